/*
 * Decides whether a parsed setup can be used and, when it cannot, records which line is at fault
 * and why. The checks run in a fixed order and stop at the first failure; each ends in refuse,
 * which fills the InputProblem and returns false. Angles go through setup_degrees for the range
 * tests, but the minus on a zero is looked for in the parts as parsed, because the sum in degrees
 * loses it. The warning about years stands apart: it prints a line and refuses nothing.
 */
#include "sky/setup_checks.h"

#include <cmath>
#include <cstdio>

#include <erfa.h>
#include <erfam.h>

namespace {

// The precision 199 is the 200 bytes of problem->what less the terminating NUL; a longer text is
// cut there. on_command_line keeps the value the caller gave it.
bool refuse(InputProblem *problem, int line, const char *what) {
    problem->line = line;
    std::snprintf(problem->what, sizeof problem->what, "%.199s", what);
    return false;
}

// A date of the calendar, or the problem with it.
bool check_date(int line, int year, int month, int day, const char *which, InputProblem *problem) {
    double djm0 = 0.0;
    double djm = 0.0;
    // Only the status is used; the two parts of the date are outputs the call demands. 29 February
    // 2023 gives -3, for instance.
    const int j = eraCal2jd(year, month, day, &djm0, &djm);
    char what[160];
    if (j == -1) {
        std::snprintf(what, sizeof what, "%s year %d is before -4799", which, year);
        return refuse(problem, line, what);
    }
    if (j == -2) {
        std::snprintf(what, sizeof what, "%s month %d is outside 1-12", which, month);
        return refuse(problem, line, what);
    }
    if (j == -3) {
        std::snprintf(what, sizeof what, "%s day %d does not exist in %04d-%02d", which, day, year,
                      month);
        return refuse(problem, line, what);
    }
    return true;
}

// A minus on 0 degrees with minutes or seconds: trelox reads the minus as
// lost (the position lies north or east); trelox-sky asks which was meant.
bool check_minus_zero(int line, const SetupDms *dms, const char *what, InputProblem *problem) {
    // -0.0F compares equal to 0.0F, so only signbit shows the minus. For -0 30 0 setup_degrees
    // gives +0.5; the form the message offers, 0 -30 -0, gives -0.5.
    if (!(dms->degrees == 0.0F && std::signbit(dms->degrees) &&
          (dms->minutes != 0.0F || dms->seconds != 0.0F))) {
        return true;
    }
    char text[320];
    std::snprintf(text, sizeof text,
                  "%.40s: -0 degrees with minutes or seconds is ambiguous; write 0 -%g -%g for a "
                  "position south or west of 0, or 0 %g %g for north or east",
                  what, std::fabs(dms->minutes), std::fabs(dms->seconds), std::fabs(dms->minutes),
                  std::fabs(dms->seconds));
    return refuse(problem, line, text);
}

// The longitude is taken to stand on the line after the latitude, hence lat_line + 1. It has no
// range limit here, only finiteness.
bool check_position(int lat_line, const SetupDms *lat, const SetupDms *lon, const char *which,
                    InputProblem *problem) {
    char what[160];
    const double lat_deg = setup_degrees(lat);
    // The negated comparison refuses a NaN latitude as well, which a plain > 90 would let through.
    if (!(std::fabs(lat_deg) <= 90.0)) {
        std::snprintf(what, sizeof what, "latitude of %s %g deg is beyond +-90 deg", which,
                      lat_deg);
        return refuse(problem, lat_line, what);
    }
    if (!std::isfinite(setup_degrees(lon))) {
        std::snprintf(what, sizeof what, "longitude of %s is not a number", which);
        return refuse(problem, lat_line + 1, what);
    }
    char latitude[64];
    char longitude[64];
    std::snprintf(latitude, sizeof latitude, "latitude of %s", which);
    std::snprintf(longitude, sizeof longitude, "longitude of %s", which);
    return check_minus_zero(lat_line, lat, latitude, problem) &&
           check_minus_zero(lat_line + 1, lon, longitude, problem);
}

} // namespace

double setup_degrees(const SetupDms *dms) {
    // Minutes and seconds follow a negative degree value: -5 30 0 gives -30/60 - 5 = -5.5. With
    // degrees of 0 or -0 the factor is 1 and they keep their own sign.
    const double s = dms->degrees < 0.0F ? -1.0 : 1.0;
    return (s * dms->minutes) / 60.0 + dms->degrees + (s * dms->seconds) / 3600.0;
}

double reduced_longitude(double lon_deg) {
    // std::remainder gives -180 to 180, both ends possible: 540 is a tie between one and two
    // turns, goes to the even two and yields -180. The next line folds that onto 180, so one
    // meridian has one value.
    const double r = std::remainder(lon_deg, 360.0);
    return r == -180.0 ? 180.0 : r;
}

bool check_sky_setup(SetupStatus status, const RunSetup *rs, const SetupAsRead *as_read,
                     InputProblem *problem) {
    // The dates come before the status, so an impossible date is reported as such and not as a
    // period in the wrong order.
    if (!check_date(SETUP_LINE_START, rs->start_year, rs->start_month, rs->start_day, "start",
                    problem) ||
        !check_date(SETUP_LINE_END, rs->end_year, rs->end_month, rs->end_day, "end", problem)) {
        return false;
    }
    if (status == SetupStatus::start_after_end) {
        return refuse(problem, SETUP_LINE_END, "the end date lies before the start date");
    }
    if (status == SetupStatus::period_too_long) {
        char what[160];
        std::snprintf(what, sizeof what, "the period is longer than %d days", MAX_PERIOD_DAYS);
        return refuse(problem, SETUP_LINE_END, what);
    }
    const double h = rs->aim_height;
    // Negated so that a NaN height is refused too.
    if (!(h >= MIN_HEIGHT_KM && h <= MAX_HEIGHT_KM)) {
        char what[160];
        std::snprintf(what, sizeof what, "aiming height %g km is outside %g to %g km", h,
                      MIN_HEIGHT_KM, MAX_HEIGHT_KM);
        return refuse(problem, SETUP_LINE_HEIGHT, what);
    }
    if (!check_position(SETUP_LINE_AIM_LAT, &as_read->aim_lat, &as_read->aim_lon,
                        "the aiming point", problem)) {
        return false;
    }
    for (int i = 0; i < rs->station_count; ++i) {
        char which[32];
        std::snprintf(which, sizeof which, "station %d", i + 1);
        if (!check_position(setup_line_station_lat(i), &as_read->station_lat[i],
                            &as_read->station_lon[i], which, problem)) {
            return false;
        }
    }
    // Tested last, so a fault in the only station is reported first. The line named is the one
    // where the second station's latitude belongs.
    if (rs->station_count < 2) {
        return refuse(problem, setup_line_station_lat(1),
                      "a second station is needed (fewer than two stations)");
    }
    return true;
}

void warn_dubious_years(const RunSetup *rs, const char *program, FILE *out) {
    const int years[2] = {rs->start_year, rs->end_year};
    for (int k = 0; k < 2; ++k) {
        if (years[k] < FIRST_SOUND_YEAR || years[k] > LAST_SOUND_YEAR) {
            std::fprintf(out,
                         "%s: warning: setup line %d: %d lies outside %d-%d, the years ERFA's "
                         "Sun, Moon and leap seconds are made for (its \"dubious year\"): "
                         "positions and times may be off\n",
                         program, k == 0 ? SETUP_LINE_START : SETUP_LINE_END, years[k],
                         FIRST_SOUND_YEAR, LAST_SOUND_YEAR);
            // One warning at most: with both years outside, only the start year is named.
            return;
        }
    }
}
