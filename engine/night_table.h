#ifndef TRELOX_ENGINE_NIGHT_TABLE_H
#define TRELOX_ENGINE_NIGHT_TABLE_H

// The night table: what a campaign's nights are, worked out once from its
// stations, cameras, options and streams, before any row is evaluated at
// any aiming point. Per night its plan (the evening's date, the night's
// bounds, the streams active on it and the maxima their radiants drift
// from); per kept step the instant's shared sky, each station's Sun and
// darkness, the Moon, and each active stream's radiant and flux.
//
// A keep policy says which steps the table holds:
// - KEEP_ROW_STEPS: every step a row may come from (the Sun below the
//   aiming point's ground point's horizon). Those steps carry the whole sky
//   of every site, which the readers print from; the night loop makes them
//   night by night (night_row_steps) as it reaches each night, so that a
//   long period never holds more than one night of them.
// - KEEP_COUNTING_STEPS: only the steps that can count, for a range of
//   aiming longitudes (two stations or more dark, a stream with a known
//   ZHR and a flux above 0 active), every night's at once and in compact
//   form: what the search asks of hundreds of aiming points.
//
// Note: what a step keeps does not depend on the aiming point, with one
// exception: a radiant's Earth-fixed direction is taken as seen from the
// table's campaign's ground point. From another ground point it differs by
// the change of diurnal aberration alone, under 0.02 arcsec for points 300
// km apart. The maximum a radiant drifts from is the one nearest the middle
// of the night at the table's aiming longitude (it changes only half a year
// from a maximum).

#include <vector>

#include "sky/activity.h"
#include "sky/campaign.h"
#include "sky/darkness.h"
#include "sky/ephemeris.h"
#include "sky/meteor_limits.h"
#include "sky/sky_brightness.h"
#include "sky/streams.h"

// Rows of one night at the shortest step: a whole day of minutes, and one.
constexpr int MAX_NIGHT_STEPS = 24 * 60 + 1;

// Which steps a table keeps.
enum StepKeep {
    KEEP_ROW_STEPS,      // every step a row may come from, night by night
    KEEP_COUNTING_STEPS, // only the steps that can count, for a range of longitudes
};

// One instant of a night's rows, shared by every stream.
struct NightStep {
    SkyInstant sky;
    // The Sun: at each station its geometric centre (darkness is judged on
    // it), at the ground point as seen through the atmosphere (the rows'
    // rule: the Sun below the horizon), deg.
    double sun_alt_deg[MAX_SKY_SITES];
    double moon_alt_deg;           // the Moon at the aiming point's ground point
    double moon_illum;             // illuminated fraction, 0 to 1
    double sky_loss[MAX_STATIONS]; // what this sky costs each camera's limit, dM_sky, mag
    double apex[3];                // the apex of the Earth's way, ECEF unit vector (apex_ecef)
};

// A stream active on a night, and the maximum its radiant drifts from.
struct ActiveStream {
    int stream;     // index among the streams given to the table
    double max_mjd; // the maximum nearest the middle of the night, UTC MJD
};

// A night's plan.
struct NightPlan {
    int year, month, day; // the evening's date
    double date_mjd;      // 0h UT of that date, UTC MJD
    double start, end;    // the night at the table's aiming longitude, UTC MJD
    int first_active;     // its active streams: table->active[first_active ...],
    int active_count;     // in the order of the streams given
};

// The parts of an instant that every site shares (SkyInstant's, without sites).
struct SharedSky {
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

// A step of a counting table.
struct TableStep {
    double mjd;                 // the instant, UTC MJD: step_index * step days
    double step_index;          // whole steps of the run's grid since MJD 0
    unsigned dark;              // bit i: station i dark (station_dark)
    double sun_ecef[3];         // the Sun's direction, ECEF unit vector
    MoonSky moon[MAX_STATIONS]; // the Moon's part of each camera's sky (moon_sky)
    SunSky sun[MAX_STATIONS];   // the Sun's part of each camera's sky (sun_sky)
    double apex[3];             // the apex of the Earth's way, ECEF unit vector (apex_ecef)
    int first_row;              // its streams: rows[first_row ...]
    int row_count;              //
    SharedSky sky;              // for the ground point's exact Sun
};

// One active stream at one step.
struct StreamStep {
    int stream;        // index among the streams given
    double radiant[3]; // direction of date, ECEF unit vector
    bool zhr_known;    // the catalogue gives the stream's ZHR
    double zhr;        // its ZHR at the instant (its activity profile); 0 unknown.
                       // The background: its hourly rate HR at the apex's horizon
    double flux;       // flux brighter than +6.5 (flux_per_km2_h), per km^2 per hour
    double r;          // population index
    double v_km_s;     // the meteors' speed before the atmosphere (stream_speed_km_s)
    bool sporadic;     // the sporadic background: no radiant of its own
};

// One night of a counting table, as made on its own (counting_night).
struct CountingNight {
    std::vector<TableStep> steps;
    std::vector<StreamStep> rows;
};

struct NightTable {
    StepKeep keep;
    int night_count;
    double first_mjd; // 0h UT of the first evening's date, UTC MJD
    int step_min;     // minutes between steps
    std::vector<NightPlan> nights;
    std::vector<ActiveStream> active;
    std::vector<ActivityProfile> profiles; // each stream's, in the order given
    // KEEP_COUNTING_STEPS: every night's kept steps, night by night in time
    // order (night n's: [night_first[n], night_first[n + 1])), and their
    // streams' rows.
    std::vector<TableStep> steps;
    std::vector<int> night_first;
    std::vector<StreamStep> rows;
    // The longitudes whose nights bound those of the range served (counting
    // tables): its ends, and both sides of the antimeridian within it.
    double lons[4];
    int lon_count;
};

// The run's grid index of a night's first step: the first whole step at or
// after its start.
//
// Given:
//   start_mjd  the night's start, UTC MJD
//   step_min   minutes between steps
// Returned (function value):
//   the index k (a whole number) of the first instant k * step_min minutes
//   from MJD 0 at or after start_mjd
double first_step_index(double start_mjd, int step_min);

// Plans a campaign's nights.
//
// Given:
//   campaign      its nights, step and aiming longitude
//   streams       stream_count catalogue streams
//   keep          the steps the table is to hold
// Returned:
//   table         every night's plan (date, bounds at the aiming point's
//                 longitude, active streams with the maxima they drift
//                 from), each stream's activity profile; no steps yet
//
// Method: a stream is active on a night when its activity covers the
// evening's date (stream_active_on_night); it drifts from its maximum
// nearest the middle of the night (nearest_maximum_kept, each stream's
// maxima kept from night to night).
void plan_nights(const Campaign *campaign, const SkyStream *streams, int stream_count,
                 StepKeep keep, NightTable *table);

// A night's row steps.
//
// Given:
//   campaign  sites, options
//   plan      the night (plan_nights)
// Given and returned:
//   track     the run's track of the sky (sky_track_init)
// Returned:
//   steps     the night's steps at which the Sun is below the aiming
//             point's ground point's horizon (refracted as the rows' rule),
//             each with the whole sky of every site, each station's Sun and
//             camera limit, and the ground point's Moon; at most
//             MAX_NIGHT_STEPS
//   (function value) the number of steps
//
// Method: every step_min minutes of the run's grid from the night's start.
// The ground point's Sun is looked at first, alone. While it stands v deg
// above the horizon it cannot set within v / max_sun_rate_deg_per_day days,
// so the steps before then are passed without computing them: the steps
// kept are those of computing every step.
int night_row_steps(const Campaign *campaign, const NightPlan *plan, SkyTrack *track,
                    NightStep *steps);

// What a step's sky costs each camera: the Moon's and the twilight's light
// in its field as its station sees them.
//
// Given:
//   campaign  the cameras' lines of sight (sight_sky) and the extinction
//   sky       the instant at every station
// Returned:
//   moon      per station, the Moon's part (moon_sky), or null
//   sun       per station, the Sun's part (sun_sky), or null
//   sky_loss  per station, dM_sky (field_sky_loss), or null
void camera_skies(const Campaign *campaign, const SkyInstant *sky, MoonSky *moon, SunSky *sun,
                  double *sky_loss);

// The apex of the Earth's way: the direction of its heliocentric velocity.
//
// Given:
//   sky   the instant, its ground point's site worked out (the last of
//         site_count)
// Returned:
//   apex  ECEF unit vector: the Earth's heliocentric velocity (eraEpv00's,
//         as the instant keeps it), turned as icrs_to_ecef
void apex_ecef(const SkyInstant *sky, double apex[3]);

// A stream's radiant and flux at a step.
//
// Given:
//   stream        the stream
//   profile       its activity profile
//   max_mjd       the maximum it drifts from (NightPlan's)
//   solar_lon_deg the step's solar longitude (solar_longitude_of_earth_deg)
//   sky           the instant, its ground point's site worked out (the last
//                 of site_count)
// Returned:
//   ra_deg, dec_deg  the radiant, J2000, deg (stream_radiant_at)
//   step          its radiant of date in Earth-fixed axes (icrs_to_ecef),
//                 its ZHR (0 where unknown), flux, population index and
//                 speed
void stream_at_step(const SkyStream *stream, const ActivityProfile *profile, double max_mjd,
                    double solar_lon_deg, const SkyInstant *sky, double *ra_deg, double *dec_deg,
                    StreamStep *step);

// The sporadic background at a step.
//
// Given:
//   stream  the background (sporadic_stream)
// Returned:
//   step    sporadic, its hourly rate HR as zhr (the apex's height, which
//           an aiming point's ground point sets, makes it the step's),
//           population index and speed; no radiant, no flux yet
void sporadic_at_step(const SkyStream *stream, StreamStep *step);

// The longitudes a counting table serves.
//
// Given:
//   lon_west_deg  the westernmost aiming longitude, deg
//   lon_east_deg  the easternmost, deg, at most 360 deg east of it
// Returned:
//   table         its lons and lon_count: the range's ends as the programs
//                 reduce them, and both sides of the antimeridian where the
//                 range crosses it
void counting_longitudes(double lon_west_deg, double lon_east_deg, NightTable *table);

// One night of a counting table.
//
// Given:
//   table        the plan (plan_nights) and the longitudes served
//                (counting_longitudes)
//   base         the campaign the table was planned for: stations, cameras,
//                options; its ground point is where the radiants'
//                Earth-fixed directions are taken
//   streams      the streams given to plan_nights
//   only_stream  index of the one stream to count, -1 for every stream
//   n            the night, from 0
// Returned:
//   out          the night's steps of the run's grid, from its earliest
//                start to its latest end over the longitudes served, at
//                which two stations or more are dark and a counted stream
//                with a known ZHR and a flux above 0 is active (the
//                sporadic background, when among the streams, at every such
//                step)
//
// Method: per step the night loop's sky (sky_track_shared, sky_track_site)
// at every station and the ground point. Nights are independent: they may
// be made in parallel, then joined in order (join_counting_nights).
void counting_night(const NightTable *table, const Campaign *base, const SkyStream *streams,
                    int only_stream, int n, CountingNight *out);

// An instant made of its kept shared parts, with no site yet.
//
// Given:
//   shared  the parts (a counting table's step)
// Returned:
//   sky     those parts, site_count 0: ready for sky_instant_site
void restore_shared_sky(const SharedSky *shared, SkyInstant *sky);

// Joins the nights of a counting table, in order.
//
// Given:
//   nights   table->night_count nights (counting_night)
// Given and returned:
//   table    its steps, night_first and rows
void join_counting_nights(const CountingNight *nights, NightTable *table);

#endif
