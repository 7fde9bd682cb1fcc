#ifndef TRELOX_SKY_AIM_ASTRONOMY_H
#define TRELOX_SKY_AIM_ASTRONOMY_H

// The campaign's expected well-triangulated double-station meteors for any
// aiming point, from astronomy worked out once: the search for the best
// aiming point asks for hundreds of points, and what the Sun, the Moon and
// the radiants do at the stations does not depend on where they aim.
//
// What is kept per step (the steps of the day at which two stations or more
// are dark: no other step can count): the instant, each station's darkness,
// the Moon at each station, the Moon's phase, the Sun's direction in
// Earth-fixed axes and the instant's shared sky (for the ground point's
// sunset, taken exactly where it is close); per active stream with a known
// ZHR, its radiant in Earth-fixed axes and its flux. What an aiming point
// sets anew: the nights' bounds (local mean noon at its longitude), the
// ground point's Sun and radiant altitudes, the lines of sight (and so the
// cameras' limits under the Moon), the convergence geometry and the pairs'
// common areas. The rules are the night engine's (best_rows, meteor_flux,
// convergence, sky_brightness); the sum is trelox-sky's `expected` column.
//
// Note: the radiant's Earth-fixed direction is taken as seen from the given
// aiming point's ground point. From another ground point it differs by the
// change of diurnal aberration alone, under 0.02 arcsec for points 300 km
// apart; the maximum a radiant drifts from is the one nearest the middle of
// the night at the given point's longitude (it changes only half a year
// from a maximum).

#include <vector>

#include "sky/campaign.h"
#include "sky/streams.h"

// The parts of an instant that every site shares (SkyInstant's, without sites).
struct AimSharedSky {
    double mjd_utc;
    double tt1, tt2;
    double era;
    double earth_helio_au[3];
    double moon_geo_au[3];
    double earth_bary_pv[2][3];
    double cip_x, cip_y, cio_s;
    // The steps of eraApco that every site shares (SkyInstant's).
    double cio_bpn[3][3];
    double earth_turn[3][3];
    double polar_motion[3][3];
    double sin_era, cos_era;
};

// One step of the table.
struct AimStep {
    double mjd;                 // the instant, UTC MJD: step_index * step days
    double step_index;          // whole steps of the run's grid since MJD 0
    unsigned dark;              // bit i: station i dark (station_dark)
    double sun_ecef[3];         // the Sun's direction, ECEF unit vector
    MoonSky moon[MAX_STATIONS]; // the Moon's part of each camera's limit (moon_sky)
    int first_row;              // its stream rows: rows[first_row ...]
    int row_count;              //
    AimSharedSky sky;           // for the ground point's exact Sun
};

// One active stream at one step.
struct AimStreamRow {
    int stream;        // index among the streams given
    double radiant[3]; // direction of date, ECEF unit vector
    double flux;       // flux brighter than +6.5 (flux_per_km2_h), per km^2 per hour
    double r;          // population index
    // Per pair, the flux down to its limit where the Moon is down at both
    // of its stations (flux_to_magnitude at pair_limiting_magnitude of the
    // cameras' own lm, which no aiming point changes); 0 where it is up.
    double moonless_flux[MAX_PAIRS];
};

// The table of every step of every night a range of aiming longitudes needs.
struct AimAstronomy {
    int night_count;
    double first_mjd;
    int step_min;
    std::vector<AimStep> steps;   // night by night, in time order
    std::vector<int> night_first; // night n's steps: [night_first[n], night_first[n + 1])
    std::vector<AimStreamRow> rows;
};

// A trial aiming point.
struct AimPoint {
    double lat_deg;   // geodetic latitude, deg
    double lon_deg;   // longitude, deg, east positive (any turn: reduced where used)
    double height_km; // above the ellipsoid, km
};

// The campaign with another aiming point.
//
// Given:
//   base   the campaign as read (stations, cameras, options, nights, names)
//   point  the aiming point
// Returned:
//   out    base with the aiming point, its ground point, the lines of sight
//          and the pairs' common areas made anew (campaign_from_places); the
//          names and the time zone kept
void aim_campaign(const Campaign *base, const AimPoint *point, Campaign *out);

// Builds the table.
//
// Given:
//   base          the campaign as read: its aiming point's ground point is
//                 where the radiants' Earth-fixed directions are taken
//   streams       stream_count catalogue streams
//   only_stream   index of the one stream to count, -1 for every stream
//   lon_west_deg  the westernmost aiming longitude the table serves, deg
//   lon_east_deg  the easternmost, deg, at most 360 deg east of it
// Returned:
//   table         for campaigns with base's cameras and options: every
//                 step of the run's grid, within any of those
//                 longitudes' nights, at which two stations or more are
//                 dark and a counted stream with a known ZHR is active
//   (function value) false when ERFA refused a date of the period
//
// Method: per night, the steps from local mean noon at the eastern
// longitude to local mean noon the next day at the western one (both ends
// of the antimeridian where the range crosses it); per step the engine's
// sky (sky_track_shared, sky_track_site) at every station and the given
// ground point. The nights are computed in parallel, each with its own
// daily grid, and joined in their order.
bool build_aim_astronomy(const Campaign *base, const SkyStream *streams, int stream_count,
                         int only_stream, double lon_west_deg, double lon_east_deg,
                         AimAstronomy *table);

// The expected meteors of an aiming point.
//
// Given:
//   table      the shared astronomy (its longitudes covering the point's)
//   campaign   the campaign aimed at the point (aim_campaign): the table's
//              base with another aiming point, its cameras and options kept
// Returned:
//   per_pair   pair_count totals, or null
//   per_night  night_count totals, or null
//   (function value) the sum over nights, steps, streams and pairs of
//              trelox-sky's `expected` for this campaign
//
// Method: per night the table's steps within the night's bounds at the
// point's longitude at which the Sun is below the ground point's horizon
// (refracted as the engine's rows rule; taken from the Sun's Earth-fixed
// direction where it is more than 1.5 deg below or 0.05 deg above the
// horizon, else exactly through eraApco at the ground point); per stream
// row and pair the engine's rules (row_counts, pair_expected_meteors).
// Allocates nothing and writes nothing.
double aim_expected(const AimAstronomy *table, const Campaign *campaign, double *per_pair,
                    double *per_night);

#endif
