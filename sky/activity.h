#ifndef TRELOX_SKY_ACTIVITY_H
#define TRELOX_SKY_ACTIVITY_H

// A stream's activity profile: its zenithal hourly rate as the Earth moves
// through it, a function of the solar longitude (sky/solar_longitude.h).
//
// The form is Jenniskens' (1994, Astron. Astrophys. 287, 990): the ZHR falls
// exponentially in solar longitude on each side of the maximum, with its own
// slope B (per degree of solar longitude) before and after it, and may sit
// on a broader, weaker component of its own maximum (a base):
//
//   ZHR(lambda) = ZHR_max * [(1 - s) * 10^(-B * |lambda - lambda_max|)
//                            + s * 10^(-B_base * |lambda - lambda_base|)],
//
// s the base's share (0 without a base). Where the catalogue gives the
// profile of the NASA Meteoroid Environment Office's annual meteor shower
// forecast (its table of B's before and after the maximum and of the base,
// data/showers.tsv), that profile holds. Otherwise one component: B =
// log10(2) / w where the catalogue gives the half width w (the distance at
// which the ZHR has fallen to half); else the activity dates set it: the
// ZHR has fallen to a fiftieth at the solar longitudes of 0h UT of the
// first and of the last day of activity, B = log10(50) / dlambda. The dates
// are those of the IMO Meteor Shower Calendar 2026 (CATALOGUE_DATES_YEAR),
// and the profile so found serves every year.

#include "sky/streams.h"

// The ZHR's fall at the profile's ends without a half width: a fiftieth.
constexpr double PROFILE_END_FRACTION = 1.0 / 50.0;

// Where a stream's profile comes from.
enum ProfileKind {
    PROFILE_FORECAST,     // the NASA MEO forecast table's B's (and base)
    PROFILE_HALF_WIDTHS,  // published half widths (a side without one: as below)
    PROFILE_ACTIVITY_ENDS // a fiftieth at the activity's first and last days
};

// A stream's profile, worked out once.
struct ActivityProfile {
    ProfileKind kind;
    double zhr_max;        // ZHR at the maximum (0 when the catalogue has none)
    double lambda_max_deg; // solar longitude of the maximum, J2000, deg
    // Slopes before and after the maximum, per degree of solar longitude;
    // +infinity on a side where the dates leave no activity (the ZHR is 0 there).
    double b_before;
    double b_after;
    // The base: its share of ZHR_max (0: none, the fields below unused), the
    // solar longitude of its maximum (J2000, deg) and its slopes before and
    // after that, per degree.
    double base_share;
    double base_lambda_deg;
    double base_b_before;
    double base_b_after;
};

// Works out a stream's profile.
//
// Given:
//   stream  zhr, lambda_max_deg; forecast_profile with b_before, b_after,
//           base_share, base_b_before, base_b_after, base_lambda_deg;
//           half_width_before_deg, half_width_after_deg (NaN where none),
//           record's first and last month/day
// Returned:
//   profile  for profile_zhr
//
// Method: where forecast_profile is set, the forecast table's slopes and
// base as the catalogue gives them (PROFILE_FORECAST), whatever half widths
// it has too. Otherwise one component: on each side, B = log10(2) / half
// width where it is a number (PROFILE_HALF_WIDTHS where either side has
// one); otherwise B = log10(50) / dlambda (PROFILE_ACTIVITY_ENDS) with
//   dlambda_before = lambda_max - lambda(0h UT of the first day),
//   dlambda_after  = lambda(0h UT of the last day) - lambda_max,
// the solar longitudes at 0h UT of the dates in CATALOGUE_DATES_YEAR, each
// difference reduced into (-180, 180] (a stream across the new year, as the
// Quadrantids from 28 December to 12 January, spans 360 -> 0 deg).
//
// Note: where the maximum falls within the last day of activity (later
// than its 0h UT, as the October Camelopardalids' lambda 192.58 on 6
// October), dlambda_after runs to the end of that day (0h UT of the next);
// a side whose dlambda is still not positive has no activity (B infinite).
void activity_profile(const SkyStream *stream, ActivityProfile *profile);

// The ZHR of a profile at a solar longitude.
//
// Given:
//   profile         from activity_profile
//   lambda_sun_deg  solar longitude, J2000, deg (any range)
// Returned (function value):
//   ZHR_max * [(1 - s) * 10^(-B * |lambda_sun - lambda_max|)
//              + s * 10^(-B_base * |lambda_sun - lambda_base|)],
//   each difference reduced into (-180, 180], B the slope of its side of
//   the maximum and B_base that of its side of the base's; each term 1 at
//   its own maximum; s = 0: ZHR_max * 10^(-B * |lambda_sun - lambda_max|)
double profile_zhr(const ActivityProfile *profile, double lambda_sun_deg);

// A stream's ZHR at an instant.
//
// Given:
//   stream   as for activity_profile
//   mjd_utc  instant, UTC MJD
// Returned (function value):
//   profile_zhr of the stream's profile at solar_longitude_deg(mjd_utc)
//
// Note: this works out the profile at every call; a loop over many instants
// calls activity_profile once and profile_zhr with the solar longitude of
// each instant.
double zhr_at(const SkyStream *stream, double mjd_utc);

#endif
