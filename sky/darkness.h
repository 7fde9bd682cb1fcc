#ifndef TRELOX_SKY_DARKNESS_H
#define TRELOX_SKY_DARKNESS_H

// The common dark window of the stations, the hours after sunset and the
// Moon's hours.
// Times are UTC MJD.

#include "sky/campaign.h"

// Coarse step of the searches for a crossing, and the bisection's end.
constexpr double SEARCH_STEP_DAYS = 10.0 / 1440.0;        // ten minutes
constexpr double CROSSING_TOLERANCE_DAYS = 1.0 / 86400.0; // one second
// Fastest change of the Sun's or the Moon's observed altitude at any site:
// the Earth's rotation, 15.04 deg/h, with the Moon's own motion and
// parallax, under 16 deg/h; taken as 18 deg/h (0.3 deg a minute).
constexpr double MAX_ALTITUDE_RATE_DEG_PER_DAY = 18.0 * 24.0;

// Fastest change of the Sun's observed altitude at a latitude.
//
// Given:
//   lat_deg  geodetic latitude, deg
// Returned (function value):
//   deg per day, at most MAX_ALTITUDE_RATE_DEG_PER_DAY
//
// Method: the altitude of a body of fixed declination changes at
// w cos(lat) sin(azimuth), w = 15.04 deg/h the Earth's rotation, so never
// faster than w cos(lat); the Sun's own motion adds under 0.05 deg/h, and
// refraction only slows it (it falls with altitude, and ERFA holds it fixed
// below about 3 deg). Taken as 16 cos(lat) + 1 deg/h.
double max_sun_rate_deg_per_day(double lat_deg);

// The Sun's altitude at every site.
//
// Given:
//   sky         instant
//   site_count  sites
// Returned:
//   alt_deg     the altitude of the Sun's centre at each site, deg
void sun_altitudes(const SkyInstant *sky, int site_count, double *alt_deg);

// The Sun's altitude at a site.
//
// Given:
//   sky   instant
//   site  site index
// Returned (function value):
//   altitude of the Sun's centre, deg (refracted when the site's pressure is not 0)
double sun_altitude_deg(const SkyInstant *sky, int site);

// The Sun's geometric altitude at a site: its centre without refraction,
// the altitude "dark" is judged on (astronomical twilight ends when it is
// 18 deg below the horizon).
//
// Given:
//   sky   instant
//   site  site index
// Returned (function value):
//   geometric altitude of the Sun's centre, deg
double sun_geometric_altitude_deg(const SkyInstant *sky, int site);

// The Sun's geometric place at a site: what the twilight in a camera's
// field is made of.
//
// Given:
//   sky   instant
//   site  site index
// Returned:
//   az_deg   azimuth of the Sun's centre from north via east, deg
//   alt_deg  its geometric altitude, deg (sun_geometric_altitude_deg)
void sun_geometric_place(const SkyInstant *sky, int site, double *az_deg, double *alt_deg);

// The Moon as a site sees it.
//
// Given:
//   sky   instant
//   site  site index
// Returned:
//   az_deg   azimuth from north via east, deg
//   alt_deg  altitude of the Moon's centre, deg (topocentric; refracted
//            when the site's pressure is not 0)
//
// Method: as moon_altitude_deg.
void moon_observed(const SkyInstant *sky, int site, double *az_deg, double *alt_deg);

// The Moon's altitude at a site.
//
// Given:
//   sky   instant
//   site  site index
// Returned (function value):
//   altitude of the Moon's centre, deg (topocentric; refracted when the
//   site's pressure is not 0)
//
// Method: the geometric topocentric direction (eraMoon98 less the site's
// geocentric position) rotated into CIRS by the instant's NPB matrix, then
// eraAtioq. Note: no stellar aberration, which applies to stars, not to a
// body moving with the Earth (it would displace the Moon by up to 20").
double moon_altitude_deg(const SkyInstant *sky, int site);

// An interval of UTC time.
struct TimeSpan {
    double start; // UTC MJD
    double end;
};

// The common dark window of a night.
//
// Given:
//   campaign        sites and the Sun limit
//   night_start  UTC MJD, start of the night
//   night_end    UTC MJD, end of the night
// Given and returned:
//   track        grid nodes of the sky (sky_track_instant), reused by the caller
// Returned:
//   window       the longest span in which the Sun is below the limit at
//                every station
//   (function value) false when there is no such span
//
// Method: the largest station Sun altitude (geometric, as the standard
// twilights are defined) every SEARCH_STEP_DAYS, each change of side
// bisected to CROSSING_TOLERANCE_DAYS; steps over which the altitude, at
// max_sun_rate_deg_per_day, cannot reach the limit are passed without
// computing them. When no step is dark, a window shorter than the step may
// lie between two of them: the night's lowest common Sun is found (a scan
// and a golden-section search) and, when it is below the limit, its two
// crossings bisected.
[[nodiscard]] bool dark_window(const Campaign *campaign, double night_start, double night_end,
                               SkyTrack *track, TimeSpan *window);

// The same with a track of its own.
[[nodiscard]] bool dark_window(const Campaign *campaign, double night_start, double night_end,
                               TimeSpan *window);

// The standard sunset and sunrise: the Sun's geometric centre this far
// below the horizon (refraction 34' and the semidiameter 16').
constexpr double SUNSET_ALT_DEG = -0.833;

// The hours after sunset at every station.
//
// Given:
//   campaign     sites
//   night_start  UTC MJD, start of the night
//   night_end    UTC MJD, end of the night
// Returned:
//   window       the longest span in which the Sun's geometric centre is
//                below SUNSET_ALT_DEG at every station
//   (function value) false when there is no such span
//
// Method: dark_window with SUNSET_ALT_DEG as the limit and no refraction.
[[nodiscard]] bool sun_down_window(const Campaign *campaign, double night_start, double night_end,
                                   TimeSpan *window);

// How low the Sun gets in a night, for a night without a dark window.
struct NightLowestSun {
    double common_deg;          // the lowest of the highest station's geometric Sun, deg
    double highest_station_deg; // the highest over the stations of each one's lowest Sun, deg
    double suggested_limit_deg; // the whole degree above common_deg: a --sun that gives a window
};

// How low the Sun gets at the stations in a night.
//
// Given:
//   campaign     stations
//   night_start  UTC MJD, start of the night
//   night_end    UTC MJD, end of the night
// Returned:
//   lowest       the lowest common Sun, each station's lowest (the highest
//                of them) and the --sun value in whole degrees that would
//                give a window
void night_lowest_sun(const Campaign *campaign, double night_start, double night_end,
                      NightLowestSun *lowest);

// Spans within a window in which the Moon is above the horizon at the
// aiming point's ground point.
constexpr int MAX_MOON_SPANS = 4;
//
// Given:
//   campaign   sites
//   window  span to search
// Given and returned:
//   track   grid nodes of the sky, reused by the caller
// Returned:
//   spans   up to MAX_MOON_SPANS spans, in time order
//   (function value) their number
//
// Method: as dark_window, on the Moon's altitude at the ground point.
int moon_up_spans(const Campaign *campaign, const TimeSpan *window, SkyTrack *track,
                  TimeSpan *spans);

// The same with a track of its own.
int moon_up_spans(const Campaign *campaign, const TimeSpan *window, TimeSpan *spans);

#endif
