#ifndef TRELOX_CAMPAIGN_SETUP_CHECKS_H
#define TRELOX_CAMPAIGN_SETUP_CHECKS_H

// What the sky program refuses in a setup file that the classic program
// takes as written, and the positions in degrees.

#include <cstdio>
#include <string>

#include "campaign/campaign_file.h"
#include "core/input_problem.h"
#include "core/run_setup.h"
#include "core/setup_file.h"

// Lowest and highest height the sky program takes, km.
constexpr double MIN_HEIGHT_KM = -1.0;
constexpr double MAX_HEIGHT_KM = 1000.0;

// An angle of the setup file in degrees.
//
// Given:
//   dms  degrees, minutes, seconds as parsed (minutes and seconds take the
//        sign of the degrees, as for the classic program)
// Returned (function value):
//   deg, double
double setup_degrees(const SetupDms *dms);

// Checks a setup file as read.
//
// Given:
//   status   outcome of read_setup
//   rs       the run record as read
//   as_read  the positions as parsed
// Returned:
//   problem  the first problem, when there is one
//   (function value) true when the setup can be used
//
// Method: the period in order and not too long; each date a day of the
// calendar (eraCal2jd); the aiming height from MIN_HEIGHT_KM to
// MAX_HEIGHT_KM; latitudes within +-90 deg and longitudes finite; no -0
// degrees with minutes or seconds (trelox reads its minus as lost and warns;
// here the user is asked which was meant); at least two stations.
[[nodiscard]] bool check_sky_setup(SetupStatus status, const RunSetup *rs,
                                   const SetupAsRead *as_read, InputProblem *problem);

// The checks of check_sky_setup one by one, for a campaign file's values
// too. Each returns true when the value can be used; otherwise it sets
// problem->what (not its line: the caller knows where the value stands).
//
// check_calendar_date: year, month, day a day of the calendar (eraCal2jd);
//   which names the date ("start", "end").
// check_period: first_mjd, last_mjd (MJD of the evenings' dates) in order
//   and at most MAX_PERIOD_DAYS apart.
// check_aim_height: height_km from MIN_HEIGHT_KM to MAX_HEIGHT_KM.
// check_latitude: lat_deg within +-90 deg; which names the place ("the
//   aiming point", "station 2").
[[nodiscard]] bool check_calendar_date(int year, int month, int day, const char *which,
                                       InputProblem *problem);
[[nodiscard]] bool check_period(double first_mjd, double last_mjd, InputProblem *problem);
[[nodiscard]] bool check_aim_height(double height_km, InputProblem *problem);
[[nodiscard]] bool check_latitude(double lat_deg, const char *which, InputProblem *problem);

// The ranges of the run's options (RunOption, campaign/campaign_file.h), one
// home for the command line and a campaign file's [options] alike, and for
// a station's own camera keys (fov_deg, fov_width_deg, fov_height_deg take
// the rule of fov; star_lm, frame_rate and pixels their own options').
constexpr double MIN_ALTITUDE_DEG = -90.0; // sun, min_radiant
constexpr double MAX_ALTITUDE_DEG = 90.0;
constexpr int STEP_DIVIDEND_MIN = 60; // step divides the hour
constexpr double MAX_FOV_DEG = 179.0; // fov: a cone's full diameter below 180
constexpr double MIN_STAR_LM = -5.0;  // star_lm, mag
constexpr double MAX_STAR_LM = 12.0;
constexpr double MAX_FRAME_RATE_HZ = 1000.0; // frame_rate, above 0
constexpr int MIN_PIXELS = 16;               // pixels, a whole number
constexpr int MAX_PIXELS = 100000;
constexpr double MAX_EXTINCTION = 2.0;     // extinction, mag per airmass
constexpr double MAX_MIN_ANGLE_DEG = 90.0; // min_angle
constexpr double MAX_EFFICIENCY = 1.0;     // efficiency, above 0
constexpr double MAX_SPORADIC_HR = 1000.0; // sporadic_hr, per hour

// Whether an option's value is allowed.
//
// Given:
//   option  any but RUN_REFRACTION (a flag)
//   value   the value
// Returned (function value):
//   true when in range: step a whole number of minutes that divides
//   STEP_DIVIDEND_MIN; sun and min_radiant MIN_ALTITUDE_DEG to
//   MAX_ALTITUDE_DEG; fov above 0, at most MAX_FOV_DEG; star_lm MIN_STAR_LM
//   to MAX_STAR_LM; frame_rate above 0, at most MAX_FRAME_RATE_HZ; pixels a
//   whole number from MIN_PIXELS to MAX_PIXELS; extinction 0 to
//   MAX_EXTINCTION; min_angle 0 to MAX_MIN_ANGLE_DEG; efficiency above 0, at
//   most MAX_EFFICIENCY; sporadic_hr 0 to MAX_SPORADIC_HR
bool option_in_range(RunOption option, double value);

// What an option's value is, in words ("an altitude"), and what to give
// ("degrees from -90 to 90"), for the messages.
const char *option_what(RunOption option);
std::string option_give(RunOption option);

// Years in which ERFA's models hold: its Sun, Earth and Moon series are fitted
// to 1900-2100, and leap seconds are known only up to the present.
constexpr int FIRST_SOUND_YEAR = 1900;
constexpr int LAST_SOUND_YEAR = 2100;

// Warns of a period outside the years ERFA's models hold.
//
// Given:
//   rs       the period's dates
//   program  name that begins the line ("trelox-sky")
// Returned:
//   out      one line when the start or the end year lies outside
//            FIRST_SOUND_YEAR to LAST_SOUND_YEAR (ERFA's "dubious year")
void warn_dubious_years(const RunSetup *rs, const char *program, FILE *out);

// The same for one year of a campaign file.
//
// Given:
//   where    where the year stands ("FILE:3:9")
//   year     the year
//   program  name that begins the line
// Returned:
//   out      one line when year lies outside FIRST_SOUND_YEAR to LAST_SOUND_YEAR
//   (function value) true when the line was written
bool warn_dubious_year_at(const char *where, int year, const char *program, FILE *out);

#endif
