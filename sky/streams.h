#ifndef TRELOX_SKY_STREAMS_H
#define TRELOX_SKY_STREAMS_H

// Meteor streams of the catalogue against the calendar: activity by night,
// the radiant moved by its daily drift, the ZHR of the remark.

#include <vector>

#include "core/catalogue_file.h"
#include "core/input_problem.h"

// Streams a catalogue may hold.
constexpr int MAX_SKY_STREAMS = 512;

// The year of the catalogues' dates: the IMO Meteor Shower Calendar 2026's.
// A classic catalogue's maximum date and the activity dates of both formats
// give solar longitudes in that year (see sky/activity.h).
constexpr int CATALOGUE_DATES_YEAR = 2026;

// The population index assumed for a stream of a classic catalogue, which
// has none: a middle value of the IMO working list (2.0 to 3.0).
constexpr double CLASSIC_POPULATION_INDEX = 2.5;

// Characters of a shower code and of a note.
constexpr int STREAM_CODE_MAX = 7;
constexpr int STREAM_NOTE_MAX = 79;

// Bits of SkyStream::unconfirmed: values the catalogue marks with '?'.
enum StreamUnconfirmed : unsigned {
    UNCONFIRMED_LAMBDA = 1U << 0,
    UNCONFIRMED_RA = 1U << 1,
    UNCONFIRMED_DEC = 1U << 2,
    UNCONFIRMED_RA_DRIFT = 1U << 3,
    UNCONFIRMED_DEC_DRIFT = 1U << 4,
    UNCONFIRMED_ZHR = 1U << 5,
    UNCONFIRMED_V_INF = 1U << 6,
    UNCONFIRMED_R = 1U << 7,
    UNCONFIRMED_HALF_WIDTH_BEFORE = 1U << 8,
    UNCONFIRMED_HALF_WIDTH_AFTER = 1U << 9,
    UNCONFIRMED_FORECAST_PROFILE = 1U << 10, // any of the forecast table's profile values
};

// The solar longitude of a date, kept with the date it is of.
struct DateLongitude {
    int month, day;    // the date in CATALOGUE_DATES_YEAR; month 0: none kept
    double lambda_deg; // date_solar_longitude_deg(CATALOGUE_DATES_YEAR, month, day)
};

// The activity dates whose solar longitudes a stream keeps.
enum StreamDate {
    STREAM_FIRST_DAY = 0, // 0h UT of the first day of activity
    STREAM_LAST_DAY,      // 0h UT of the last day
    STREAM_DAY_AFTER,     // 0h UT of the day after the last: the activity's end
    STREAM_DATES
};

// One catalogue stream as the sky program uses it.
//
// Note: both catalogue formats fill every field. A classic catalogue
// (trelox.dat) has no solar longitude, population index, speed or profile:
// there lambda_max_deg is the solar longitude at 0h UT of its maximum date
// in CATALOGUE_DATES_YEAR, r is CLASSIC_POPULATION_INDEX, v_inf_km_s, the
// half widths and the forecast profile's slopes are NaN, forecast_profile
// is false, base_share 0, and classic and assumed_profile are set.
struct SkyStream {
    StreamRecord record;            // the catalogue's eleven values (name, dates, radiant, drifts)
    double zhr;                     // zenithal hourly rate at maximum, 0 when not known
    bool zhr_known;                 // the remark starts with a shower code and a number
    int line;                       // line of the catalogue, from 1
    char code[STREAM_CODE_MAX + 1]; // IMO shower code, "" when not known
    double lambda_max_deg;          // solar longitude of the maximum, J2000, deg, [0, 360)
    double v_inf_km_s;              // speed before the atmosphere, km/s, NaN when not known
    double r;                       // population index
    // Solar-longitude distance from the maximum at which the ZHR has fallen
    // to half, before and after it, deg; NaN where none is published.
    double half_width_before_deg;
    double half_width_after_deg;
    // The activity profile of the NASA Meteoroid Environment Office's
    // forecast table (sky/activity.h), where forecast_profile is set: the
    // slopes before and after the maximum, per degree of solar longitude
    // (>= 0); the broad base's share of ZHR_max, in [0, 1) (0: no base), its
    // slopes before and after its own maximum, per degree, and that maximum's
    // solar longitude, J2000, deg, [0, 360). NaN where not given (base_share 0).
    bool forecast_profile;
    double b_before;
    double b_after;
    double base_share;
    double base_b_before;
    double base_b_after;
    double base_lambda_deg;
    bool classic;                   // read from a classic catalogue (trelox.dat)
    bool assumed_profile;           // r and lambda_max assumed, not the catalogue's (classic)
    unsigned unconfirmed;           // StreamUnconfirmed bits: values marked '?' in the catalogue
    char note[STREAM_NOTE_MAX + 1]; // the catalogue's note, "" without one
    // The solar longitudes of its activity dates that the reader worked out
    // (StreamDate order); none kept where it did not (a zeroed stream).
    DateLongitude date_lambda[STREAM_DATES];
    // The sporadic background (sporadic_stream), not a shower of the
    // catalogue: active every night, its radiants spread over the sky.
    bool sporadic;
};

// The sporadic background's population index and speed: assumptions of
// this program, typical of the video meteors of the background (its mean
// speed, its luminosity function).
constexpr double SPORADIC_R = 3.0;
constexpr double SPORADIC_V_KM_S = 35.0;

// A stream's speed where its catalogue gives none (a classic catalogue):
// the middle of the major showers' speeds (23 to 71 km/s), an assumption
// of this program.
constexpr double ASSUMED_V_KM_S = 45.0;

// A stream's meteors' speed before the atmosphere.
//
// Given:
//   stream  its catalogue's V (NaN when not given)
// Returned (function value):
//   V, km/s: the catalogue's, else ASSUMED_V_KM_S
double stream_speed_km_s(const SkyStream *stream);

// The sporadic background as a stream of the run.
//
// Given:
//   hourly_rate  HR, its hourly rate with the apex of the Earth's way on
//                the horizon, meteors per hour (--sporadic-hr)
// Returned:
//   stream       named "Sporadic", code "SPO", zhr = hourly_rate (known),
//                r = SPORADIC_R, V = SPORADIC_V_KM_S, sporadic; no dates
//                or radiant (it is active every night)
void sporadic_stream(double hourly_rate, SkyStream *stream);

// Parses one catalogue line with its remark.
//
// Given:
//   line    NUL-terminated text of the line
// Returned:
//   stream  record (line left as given), zhr and zhr_known, code; the values
//           a classic catalogue lacks as assumed (see SkyStream)
//   (function value) false when the line does not hold the eleven values
//
// Method: the catalogue reader's parse; then, in the text after the last
// drift, a code of 2 to 5 capital letters followed by a number is the ZHR.
// lambda_max_deg: date_solar_longitude_deg of the maximum date in
// CATALOGUE_DATES_YEAR (NaN when its month is not a month).
[[nodiscard]] bool parse_sky_stream(const char *line, SkyStream *stream);

// Reads the streams of a catalogue and refuses what cannot be right.
//
// Given:
//   path     the catalogue file
// Returned:
//   streams  its streams in catalogue order, each with its line number
//   problem  when refused: the line (0 for the file) and what is wrong
//   (function value) false when the file cannot be read, a stream's name
//            is not safe to print and draw (name_text_is_safe), a date is
//            not a day of the year, a radiant or drift is not a number, or
//            it holds more than MAX_SKY_STREAMS streams
//
// Method: the catalogue reader's lines after its header lines; lines that
// do not hold a record are skipped as by the classic program.
[[nodiscard]] bool read_sky_catalogue(const char *path, std::vector<SkyStream> *streams,
                                      InputProblem *problem);

// Whether a stream is active on a night (the per-night activity rule).
//
// Given:
//   record      stream (first_month/day, last_month/day)
//   month, day  date of the night's evening
// Returned (function value):
//   true when the date lies from the first to the last day, both included;
//   a stream whose last month comes before its first month runs across the
//   new year (first day to 31 December, then 1 January to the last day)
//
// Note: trelox decides once per period which streams it lists (its period
// rule, with the year of each date chosen by the month); trelox-sky decides
// each night by the evening's date alone, so a stream across the new year is
// active on both sides of it in any year.
bool stream_active_on_night(const StreamRecord *record, int month, int day);

// Radiant of a stream at an instant.
//
// Given:
//   record   stream (ra, dec in deg at maximum, drifts in deg per day)
//   max_mjd  the instant of the maximum to drift from, UTC MJD: the one
//            nearest the night (nearest_maximum_instant); NaN for none
//   mjd_utc  instant, UTC MJD
// Returned:
//   ra_deg, dec_deg  radiant, J2000, deg: ra reduced into [0, 360),
//                    dec as moved (limited to +-90)
//
// Method: days (with their fraction) from the maximum; the drift is linear
// in days.
//
// Note: the catalogue's radiants are J2000 (ICRS); trelox-sky takes them to
// the place of date through ERFA's precession-nutation, where trelox uses
// them as of date directly.
void stream_radiant_at(const StreamRecord *record, double max_mjd, double mjd_utc, double *ra_deg,
                       double *dec_deg);

#endif
