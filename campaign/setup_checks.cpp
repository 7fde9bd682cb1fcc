/*
 * Validates the values of a setup, from calendar dates to camera options, and words the refusal
 * when one cannot be used. check_sky_setup runs its checks in a fixed order (dates, period, aiming
 * height, aiming point, stations) and stops at the first failure, so one InputProblem carries one
 * fault. The shared value checks write just the message; the callers here that know the setup line
 * add it and set the column to 0. The option functions stand apart from this path: one tests a
 * value, two supply words for a message. The year warnings go to a stream and refuse nothing.
 */
#include "campaign/setup_checks.h"

#include <cmath>
#include <cstdio>

#include <erfa.h>
#include <erfam.h>

#include "core/shortest_text.h"

namespace {

// The false return lets a caller refuse and leave in one statement. what must not point into
// problem->what, as snprintf may not copy between overlapping buffers; text beyond 319 characters
// is cut.
bool refuse(InputProblem *problem, int line, const char *what) {
    problem->line = line;
    problem->column = 0;
    std::snprintf(problem->what, sizeof problem->what, "%.319s", what);
    return false;
}

// A date of the calendar, or the problem with it.
bool check_date(int line, int year, int month, int day, const char *which, InputProblem *problem) {
    if (!check_calendar_date(year, month, day, which, problem)) {
        problem->line = line;
        problem->column = 0;
        return false;
    }
    return true;
}

// A minus on 0 degrees with minutes or seconds: trelox reads the minus as
// lost (the position lies north or east); trelox-sky asks which was meant.
bool check_minus_zero(int line, const SetupDms *dms, const char *what, InputProblem *problem) {
    // -0.0F compares equal to 0.0F, so signbit is what tells "-0" from "0". With -0 30 0,
    // setup_degrees would give +0.5, hence the question to the user; -0 0 0 passes, since both
    // readings give the same place.
    if (!(dms->degrees == 0.0F && std::signbit(dms->degrees) &&
          (dms->minutes != 0.0F || dms->seconds != 0.0F))) {
        return true;
    }
    char text[320];
    // fabs drops any sign the minutes and seconds carry, so the minus signs of the southern or
    // western form come from the format alone and cannot double up.
    std::snprintf(text, sizeof text,
                  "%.40s: -0 degrees with minutes or seconds is ambiguous; write 0 -%g -%g for a "
                  "position south or west of 0, or 0 %g %g for north or east",
                  what, std::fabs(dms->minutes), std::fabs(dms->seconds), std::fabs(dms->minutes),
                  std::fabs(dms->seconds));
    return refuse(problem, line, text);
}

// Relies on the longitude standing on the line right after the latitude: lat_line + 1 is reported
// for its faults.
bool check_position(int lat_line, const SetupDms *lat, const SetupDms *lon, const char *which,
                    InputProblem *problem) {
    char what[160];
    if (!check_latitude(setup_degrees(lat), which, problem)) {
        problem->line = lat_line;
        problem->column = 0;
        return false;
    }
    // A longitude has no range limit here, so 370 passes. A latitude needs no such test of its
    // own, because check_latitude already turns away NaN and infinities.
    if (!std::isfinite(setup_degrees(lon))) {
        std::snprintf(what, sizeof what, "longitude of %s is not a number", which);
        return refuse(problem, lat_line + 1, what);
    }
    char latitude[64];
    char longitude[64];
    std::snprintf(latitude, sizeof latitude, "latitude of %s", which);
    std::snprintf(longitude, sizeof longitude, "longitude of %s", which);
    // The && stops at the latitude's refusal, so the longitude's check cannot overwrite its
    // message.
    return check_minus_zero(lat_line, lat, latitude, problem) &&
           check_minus_zero(lat_line + 1, lon, longitude, problem);
}

} // namespace

bool check_calendar_date(int year, int month, int day, const char *which, InputProblem *problem) {
    double djm0 = 0.0;
    double djm = 0.0;
    // The two Julian date parts are required by the call but not used; the status alone decides.
    // ERFA tests year, month and day in that order, so 2023-13-40 is reported for its month, and
    // 2023-02-29 for its day.
    const int j = eraCal2jd(year, month, day, &djm0, &djm);
    if (j == -1) {
        std::snprintf(problem->what, sizeof problem->what, "%s year %d is before -4799", which,
                      year);
        return false;
    }
    if (j == -2) {
        std::snprintf(problem->what, sizeof problem->what, "%s month %d is outside 1-12", which,
                      month);
        return false;
    }
    if (j == -3) {
        std::snprintf(problem->what, sizeof problem->what, "%s day %d does not exist in %04d-%02d",
                      which, day, year, month);
        return false;
    }
    return true;
}

bool check_period(double first_mjd, double last_mjd, InputProblem *problem) {
    // Equal dates pass, a period with a single date.
    if (first_mjd > last_mjd) {
        std::snprintf(problem->what, sizeof problem->what,
                      "the end date lies before the start date");
        return false;
    }
    // A difference of exactly MAX_PERIOD_DAYS still passes.
    if (last_mjd - first_mjd > MAX_PERIOD_DAYS) {
        std::snprintf(problem->what, sizeof problem->what, "the period is longer than %d days",
                      MAX_PERIOD_DAYS);
        return false;
    }
    return true;
}

bool check_aim_height(double height_km, InputProblem *problem) {
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
    // refused too. Both limits themselves are accepted.
    if (!(height_km >= MIN_HEIGHT_KM && height_km <= MAX_HEIGHT_KM)) {
        std::snprintf(problem->what, sizeof problem->what,
                      "aiming height %s km is outside %g to %g km", shortest_text(height_km).text,
                      MIN_HEIGHT_KM, MAX_HEIGHT_KM);
        return false;
    }
    return true;
}

bool check_latitude(double lat_deg, const char *which, InputProblem *problem) {
    // Negated for the same reason: NaN fails the comparison and is refused, while exactly 90 and
    // -90 pass.
    if (!(std::fabs(lat_deg) <= 90.0)) {
        std::snprintf(problem->what, sizeof problem->what,
                      "latitude of %.40s %s deg is beyond "
                      "+-90 deg",
                      which, shortest_text(lat_deg).text);
        return false;
    }
    return true;
}

// NaN fails in every case, since each range is stated as comparisons that must hold.
bool option_in_range(RunOption option, double value) {
    switch (option) {
    case RUN_STEP:
        // The order matters: the range test comes first so that the cast to int cannot overflow
        // and the remainder never divides by 0. Then 2.5 fails on floor, 7 fails because 60 % 7 is
        // 4, and 12 passes with remainder 0.
        return value >= 1.0 && value <= STEP_DIVIDEND_MIN && value == std::floor(value) &&
               STEP_DIVIDEND_MIN % static_cast<int>(value) == 0;
    case RUN_SUN:
    case RUN_MIN_RADIANT:
        return value >= MIN_ALTITUDE_DEG && value <= MAX_ALTITUDE_DEG;
    case RUN_FOV:
        return value > 0.0 && value <= MAX_FOV_DEG;
    case RUN_STAR_LM:
        return value >= MIN_STAR_LM && value <= MAX_STAR_LM;
    case RUN_FRAME_RATE:
        return value > 0.0 && value <= MAX_FRAME_RATE_HZ;
    case RUN_PIXELS:
        return value >= MIN_PIXELS && value <= MAX_PIXELS && value == std::floor(value);
    case RUN_EXTINCTION:
        return value >= 0.0 && value <= MAX_EXTINCTION;
    case RUN_MIN_ANGLE:
        return value >= 0.0 && value <= MAX_MIN_ANGLE_DEG;
    case RUN_EFFICIENCY:
        return value > 0.0 && value <= MAX_EFFICIENCY;
    case RUN_SPORADIC_HR:
        return value >= 0.0 && value <= MAX_SPORADIC_HR;
    // An option without a numeric range, such as a flag, has no acceptable number.
    default:
        return false;
    }
}

const char *option_what(RunOption option) {
    switch (option) {
    case RUN_STEP:
        return "a step between rows";
    case RUN_SUN:
    case RUN_MIN_RADIANT:
        return "an altitude";
    case RUN_FOV:
        return "a field of view";
    case RUN_STAR_LM:
        return "a stellar limiting magnitude";
    case RUN_FRAME_RATE:
        return "a frame rate";
    case RUN_PIXELS:
        return "a number of pixels";
    case RUN_EXTINCTION:
        return "an extinction";
    case RUN_MIN_ANGLE:
        return "a convergence angle";
    case RUN_EFFICIENCY:
        return "a detection efficiency";
    case RUN_SPORADIC_HR:
        return "a sporadic hourly rate";
    default:
        return "true or false";
    }
}

// Returns a string by value because the text is built in a local buffer. The limits are printed
// from the constants option_in_range tests, so a changed limit shows up in the message as well.
std::string option_give(RunOption option) {
    char text[120];
    switch (option) {
    case RUN_STEP:
        // This list is spelled out by hand: it must be changed together with STEP_DIVIDEND_MIN.
        return "minutes that divide 60: 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30 or 60";
    case RUN_SUN:
    case RUN_MIN_RADIANT:
        std::snprintf(text, sizeof text, "degrees from %g to %g", MIN_ALTITUDE_DEG,
                      MAX_ALTITUDE_DEG);
        return text;
    case RUN_FOV:
        std::snprintf(text, sizeof text, "a full diameter above 0 and at most %g degrees",
                      MAX_FOV_DEG);
        return text;
    case RUN_STAR_LM:
        std::snprintf(text, sizeof text, "a magnitude from %g to %g", MIN_STAR_LM, MAX_STAR_LM);
        return text;
    case RUN_FRAME_RATE:
        std::snprintf(text, sizeof text, "frames per second above 0 and at most %g",
                      MAX_FRAME_RATE_HZ);
        return text;
    case RUN_PIXELS:
        std::snprintf(text, sizeof text, "a whole number from %d to %d", MIN_PIXELS, MAX_PIXELS);
        return text;
    case RUN_EXTINCTION:
        // The lower limit is written 0.0, not 0, because %g requires a double argument.
        std::snprintf(text, sizeof text, "a value from %g to %g", 0.0, MAX_EXTINCTION);
        return text;
    case RUN_MIN_ANGLE:
        std::snprintf(text, sizeof text, "a value from %g to %g", 0.0, MAX_MIN_ANGLE_DEG);
        return text;
    case RUN_EFFICIENCY:
        std::snprintf(text, sizeof text, "a share above 0 and at most %g", MAX_EFFICIENCY);
        return text;
    case RUN_SPORADIC_HR:
        std::snprintf(text, sizeof text, "meteors per hour from %g to %g", 0.0, MAX_SPORADIC_HR);
        return text;
    default:
        return "true or false";
    }
}

double setup_degrees(const SetupDms *dms) {
    // Minutes and seconds are given the sign of the degrees: -10 30 36 becomes -0.5 - 10 - 0.01 =
    // -10.51. A degrees value of -0 is not below 0 and so counts as positive, the case
    // check_minus_zero catches.
    const double s = dms->degrees < 0.0F ? -1.0 : 1.0;
    return (s * dms->minutes) / 60.0 + dms->degrees + (s * dms->seconds) / 3600.0;
}

bool check_sky_setup(SetupStatus status, const RunSetup *rs, const SetupAsRead *as_read,
                     InputProblem *problem) {
    // Dates are checked before the reader's status is looked at, so a day that does not exist is
    // reported rather than a period computed from it.
    if (!check_date(SETUP_LINE_START, rs->start_year, rs->start_month, rs->start_day, "start",
                    problem) ||
        !check_date(SETUP_LINE_END, rs->end_year, rs->end_month, rs->end_day, "end", problem)) {
        return false;
    }
    // The reader has compared the dates: the period's problems in its words.
    if (status == SetupStatus::start_after_end) {
        (void)check_period(1.0, 0.0, problem); // refuses, for its message
        problem->line = SETUP_LINE_END;
        problem->column = 0;
        return false;
    }
    // One day beyond the limit is the smallest whole period that check_period refuses, which
    // yields its message.
    if (status == SetupStatus::period_too_long) {
        (void)check_period(0.0, MAX_PERIOD_DAYS + 1.0, problem); // refuses, for its message
        problem->line = SETUP_LINE_END;
        problem->column = 0;
        return false;
    }
    // Refused with the height as the file wrote it.
    if (!check_aim_height(float_as_written(rs->aim_height), problem)) {
        problem->line = SETUP_LINE_HEIGHT;
        problem->column = 0;
        return false;
    }
    if (!check_position(SETUP_LINE_AIM_LAT, &as_read->aim_lat, &as_read->aim_lon,
                        "the aiming point", problem)) {
        return false;
    }
    for (int i = 0; i < rs->station_count; ++i) {
        char which[32];
        // Stations are numbered from 1 in messages but from 0 in the arrays and in
        // setup_line_station_lat.
        std::snprintf(which, sizeof which, "station %d", i + 1);
        if (!check_position(setup_line_station_lat(i), &as_read->station_lat[i],
                            &as_read->station_lon[i], which, problem)) {
            return false;
        }
    }
    // Counted after the loop, so a fault in a station that is present is reported first. Index 1
    // is the second station: the problem points to where its latitude would stand, even when no
    // station was given.
    if (rs->station_count < 2) {
        return refuse(problem, setup_line_station_lat(1),
                      "a second station is needed (fewer than two stations)");
    }
    return true;
}

void warn_dubious_years(const RunSetup *rs, const char *program, FILE *out) {
    const int years[2] = {rs->start_year, rs->end_year};
    for (int k = 0; k < 2; ++k) {
        char where[32];
        std::snprintf(where, sizeof where, "setup line %d",
                      k == 0 ? SETUP_LINE_START : SETUP_LINE_END);
        // Stops after the first warning, so a period from 1850 to 1851 gives one line, for its
        // start.
        if (warn_dubious_year_at(where, years[k], program, out)) {
            return;
        }
    }
}

bool warn_dubious_year_at(const char *where, int year, const char *program, FILE *out) {
    // Both limit years count as sound.
    if (year >= FIRST_SOUND_YEAR && year <= LAST_SOUND_YEAR) {
        return false;
    }
    std::fprintf(out,
                 "%s: warning: %s: %d lies outside %d-%d, the years ERFA's Sun, Moon and leap "
                 "seconds are made for (its \"dubious year\"): positions and times may be off\n",
                 program, where, year, FIRST_SOUND_YEAR, LAST_SOUND_YEAR);
    return true;
}
