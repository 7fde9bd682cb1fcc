#ifndef TRELOX_ENGINE_STEP_EVALUATION_H
#define TRELOX_ENGINE_STEP_EVALUATION_H

// The one evaluation of a step: given the streams at one step of the night
// table, the step's sky and an aiming point's geometry, how many
// well-triangulated double-station meteors each pair expects. The home of
// the rows' rules: every program calls it, trelox-sky for the rows its
// readers print, trelox-aim for the sums of its search.
//
// The model: the count of a pair is an integral over its common area on the
// shell at the aiming height (its cells, engine/cells.h). A step expects
//   N = eta Q(t) dt sum_c a_c sin h_c r^(M_c - 6.5)
// meteors: eta the cameras' detection efficiency, Q the stream's flux
// brighter than +6.5 (flux_per_km2_h), dt the step, and per cell c its
// area, the radiant's height over its ground point and the pair's
// faintest meteor there (the lower of its stations' M, meteor_limits.h).
// The sporadic background is a stream of its own (sporadic_stream): its
// flux, from HR(t) = HR (1 + 0.5 sin h_apex) with r = 3.0, is shared among
// radiants all over the sky (AimCells::sporadic_km2), the pair's sky loss
// taken as the larger of its two cameras'.

#include "engine/aim_geometry.h"
#include "engine/best_rows.h"
#include "engine/night_table.h"
#include "sky/campaign.h"
#include "sky/convergence.h"
#include "sky/meteor_limits.h"

// What an evaluation fills.
enum StepFill {
    FILL_ROWS, // the whole row of every pair: angles, flags, rate, limits, expected meteors
    FILL_SUMS, // only the expected meteors of the pairs that are dark, added to sums
};

// One row of one stream: a time step and every pair. The printed geometry
// (angles, sight angles, the R and L flags, the radiant's altitudes) is
// the aiming point's; the count is the cells'.
struct StreamRow {
    double mjd;
    bool background; // the sporadic background: no radiant, no angles, flags D and M alone
    double radiant_alt_deg[MAX_STATIONS];
    double limit_mag[MAX_STATIONS]; // each station's faintest meteor at the aiming point, mag
                                    // (absolute; the background's without its trailing loss)
    double angle_deg[MAX_PAIRS];
    double sight_a_deg[MAX_PAIRS];
    double sight_b_deg[MAX_PAIRS];
    unsigned flags[MAX_PAIRS]; // ROW_DARK, ROW_LOW_RADIANT, ROW_NEAR_RADIANT, ROW_MOON_UP
    bool has_rate[MAX_PAIRS];
    double rate[MAX_PAIRS];          // ZHR(t) * sin(lower radiant altitude of the pair)
    double zhr;                      // the stream's ZHR at the instant (the background's HR(t))
    double ground_alt_deg;           // the radiant's geometric altitude at the ground point, deg
    double effective_km2[MAX_PAIRS]; // the pair's collecting area for meteors of +6.5, km^2
    double expected[MAX_PAIRS];      // well-triangulated double-station meteors of the step
};

// What an aiming point's evaluation shares over every step.
struct StepGeometry {
    int pairs;             // pair_count of the stations
    int pair_a[MAX_PAIRS]; // each pair's stations (pair_stations)
    int pair_b[MAX_PAIRS]; //
    double step_hours;     // hours a step stands for
};

// A step's sky as the evaluation reads it.
struct StepSky {
    unsigned dark;       // bit i: station i dark (station_dark)
    bool moon_up;        // the Moon above the ground point's horizon (flag M)
    const MoonSky *moon; // each station's Moon (moon_sky); read while sky_loss is unknown
    const SunSky *sun;   // each station's Sun (sun_sky); read while sky_loss is unknown
    const double *apex;  // the apex of the Earth's way, ECEF unit vector
    bool loss_known;     // sky_loss holds each camera's dM_sky under this sky
    double sky_loss[MAX_STATIONS];
};

// The geometry of an aiming point's evaluation.
//
// Given:
//   campaign  the campaign aimed at the point (aim_geometry)
// Returned:
//   geometry  its pairs and step in hours
void step_geometry(const Campaign *campaign, StepGeometry *geometry);

// A row step's sky.
//
// Given:
//   campaign  the stations and the darkness limit (--sun)
//   step      the step (night_row_steps)
// Returned:
//   sky       each station's darkness, the ground point's Moon, the apex and
//             the cameras' sky losses (known)
void row_step_sky(const Campaign *campaign, const NightStep *step, StepSky *sky);

// The sums a search adds to.
struct StepSums {
    double *per_pair; // pair sums
    double *total;    // the sum over pairs and calls
};

// Evaluates a step: each of its streams for every pair.
//
// Given:
//   campaign      the campaign aimed at the point: stations, aiming point,
//                 ground point's normal, cameras' sights, the options
//                 (efficiency, min_angle_deg, min_radiant_deg)
//   cells         its cells (aim_geometry)
//   geometry      step_geometry of campaign
//   streams       stream_count streams at the step: each one's radiant, ZHR,
//                 flux, population index and speed (stream_at_step,
//                 sporadic_at_step; a counting table's rows)
//   fill          what to fill
// Given and returned:
//   sky           the step's sky; its sky losses worked out from its Moon
//                 and Sun when first needed, kept for the step's other streams
//   rows          FILL_ROWS: stream_count rows, each given its mjd and
//                 radiant_alt_deg (each station's observed altitude of the
//                 radiant, deg; unread for the background); returned with
//                 every pair's geometry at the aiming point, flags, rate,
//                 collecting area and expected meteors, and each station's
//                 limit. FILL_SUMS: unused (null)
//   sums          FILL_SUMS: each pair's expected meteors, stream by stream
//                 and pair by pair, added to per_pair[p] and, in the same
//                 order, to *total. FILL_ROWS: unused (null)
//
// Method: a pair counts only where both its stations are dark; then its
// collecting area is pair_collecting_km2 over its cells (a shower), or the
// background's sporadic_km2 times r^-(the larger dM_sky); it expects
// efficiency x flux x the step's hours x that area. The flags, the angle
// and the sight angles at the aiming point are printed; they no longer
// decide a row (the cells' rules do).
void evaluate_step(const Campaign *campaign, const AimCells *cells, const StepGeometry *geometry,
                   const StreamStep *streams, int stream_count, StepFill fill, StepSky *sky,
                   StreamRow *rows, const StepSums *sums);

// The expected meteors of an aiming point, from a counting table.
//
// Given:
//   table      a counting table (KEEP_COUNTING_STEPS), its longitudes
//              covering the point's
//   campaign   the table's campaign aimed at the point (aim_geometry)
//   cells      its cells (aim_geometry)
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
// evaluate_step with FILL_SUMS. Writes nothing.
double table_expected(const NightTable *table, const Campaign *campaign, const AimCells *cells,
                      double *per_pair, double *per_night);

#endif
