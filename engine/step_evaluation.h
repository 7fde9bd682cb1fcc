#ifndef TRELOX_ENGINE_STEP_EVALUATION_H
#define TRELOX_ENGINE_STEP_EVALUATION_H

// The one evaluation of a step: given a stream's radiant and flux at one
// step of the night table, the step's sky and an aiming point's geometry,
// which of the pairs' rows count and how many well-triangulated
// double-station meteors each expects. The home of the rows' rules: every
// program calls it, trelox-sky for the rows its readers print, trelox-aim
// for the sums of its search.

#include "engine/best_rows.h"
#include "engine/night_table.h"
#include "sky/campaign.h"
#include "sky/convergence.h"
#include "sky/sky_brightness.h"

// What an evaluation fills.
enum StepFill {
    FILL_ROWS, // the whole row of every pair: angles, flags, rate, expected meteors
    FILL_SUMS, // only the expected meteors of the pairs that count, added to sums
};

// One row of one stream: a time step and every pair.
struct StreamRow {
    double mjd;
    double radiant_alt_deg[MAX_STATIONS];
    double angle_deg[MAX_PAIRS];
    double sight_a_deg[MAX_PAIRS];
    double sight_b_deg[MAX_PAIRS];
    unsigned flags[MAX_PAIRS]; // ROW_DARK, ROW_LOW_RADIANT, ROW_NEAR_RADIANT, ROW_MOON_UP
    bool has_rate[MAX_PAIRS];
    double rate[MAX_PAIRS];     // ZHR(t) * sin(lower radiant altitude of the pair)
    double zhr;                 // the stream's ZHR at the instant (its activity profile)
    double ground_alt_deg;      // the radiant's geometric altitude at the ground point, deg
    double expected[MAX_PAIRS]; // well-triangulated double-station meteors of the step
};

// What an aiming point's evaluation shares over every step.
struct StepGeometry {
    int pairs;                     // pair_count of the stations
    int pair_a[MAX_PAIRS];         // each pair's stations (pair_stations)
    int pair_b[MAX_PAIRS];         //
    double lines[MAX_STATIONS][3]; // each station's line of sight P - S, ECEF, km
    AngleBound min_angle;          // the least angle that counts (--min-angle)
    double step_hours;             // hours a step stands for
};

// A step's sky as the evaluation reads it.
struct StepSky {
    unsigned dark;       // bit i: station i dark (station_dark)
    bool moon_up;        // the Moon above the ground point's horizon (flag M)
    const MoonSky *moon; // each station's Moon (moon_sky); read while lm is unknown
    bool lm_known;       // lm holds each camera's limit under this sky
    double lm[MAX_STATIONS];
};

// The geometry of an aiming point's evaluation.
//
// Given:
//   campaign  the campaign aimed at the point (aim_geometry)
// Returned:
//   geometry  its pairs, lines of sight (eraPmp), least angle (angle_bound)
//             and step in hours
void step_geometry(const Campaign *campaign, StepGeometry *geometry);

// A row step's sky.
//
// Given:
//   campaign  the stations and the darkness limit (--sun)
//   step      the step (night_row_steps)
// Returned:
//   sky       each station's darkness, the ground point's Moon and the
//             cameras' limits (lm known)
void row_step_sky(const Campaign *campaign, const NightStep *step, StepSky *sky);

// Evaluates a step: each of its streams for every pair.
//
// Given:
//   campaign      the campaign aimed at the point: stations, aiming point,
//                 ground point's normal, cameras' sights, common areas, the
//                 options
//   geometry      step_geometry of campaign
//   streams       stream_count streams at the step: each one's radiant, ZHR,
//                 flux and population index (stream_at_step; a counting
//                 table's rows)
//   fill          what to fill
// Given and returned:
//   sky           the step's sky; its lm worked out from its Moon when first
//                 needed, kept for the step's other streams
//   rows          FILL_ROWS: stream_count rows, each given its mjd and
//                 radiant_alt_deg (each station's observed altitude of the
//                 radiant, deg); returned with every pair's angle, sight
//                 angles, flags, rate and expected meteors, the ZHR and the
//                 ground point's radiant altitude. FILL_SUMS: unused (null)
//   sums          FILL_SUMS: each pair's expected meteors, stream by stream
//                 and pair by pair, added to per_pair[p] and, in the same
//                 order, to *total. FILL_ROWS: unused (null)
//
// Method: the radiant's weight is the sine of its geometric altitude at
// the ground point (radiant_weight). A pair's row counts (row_qualifies)
// when both stations are dark, neither line of sight lies near the
// radiant, the radiant is up at the ground point and the convergence angle
// is at least --min-angle; it then expects the flux down to the pair's
// limit (the fainter camera's lm no further than the brighter one's, under
// the step's sky) times the common area, the weight and the step's hours.
// FILL_SUMS passes over the pairs that cannot count without their geometry,
// decides the angle without an arccosine (sight_planes_angle_at_least) and
// takes a counting table's moonless fluxes where the Moon is down at both
// stations: the same sums as adding up FILL_ROWS's expected meteors.
struct StepSums {
    double *per_pair; // pair sums
    double *total;    // the sum over pairs and calls
};
void evaluate_step(const Campaign *campaign, const StepGeometry *geometry,
                   const StreamStep *streams, int stream_count, StepFill fill, StepSky *sky,
                   StreamRow *rows, const StepSums *sums);

// The expected meteors of an aiming point, from a counting table.
//
// Given:
//   table      a counting table (KEEP_COUNTING_STEPS), its longitudes
//              covering the point's
//   campaign   the table's campaign aimed at the point (aim_geometry)
// Returned:
//   per_pair   pair_count totals, or null
//   per_night  night_count totals, or null
//   (function value) the sum over nights, steps, streams and pairs of
//              trelox-sky's `expected` for this campaign
//
// Method: per night the table's steps within the night's bounds at the
// point's longitude at which the Sun is below the ground point's horizon
// (refracted as the rows' rule; taken from the Sun's Earth-fixed
// direction where it is more than 1.5 deg below or 0.05 deg above the
// horizon, else exactly through eraApco at the ground point); per stream
// evaluate_step with FILL_SUMS. Allocates nothing and writes nothing.
double table_expected(const NightTable *table, const Campaign *campaign, double *per_pair,
                      double *per_night);

#endif
