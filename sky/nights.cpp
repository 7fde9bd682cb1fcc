/*
 * Turns a run's start and end dates into a first MJD and a count of nights, and gives a night's
 * noon-to-noon bounds and calendar date.
 */
#include "sky/nights.h"

#include <erfa.h>
#include <erfam.h>

namespace {

constexpr double DEG_PER_FULL_DAY = 360.0; // degrees of longitude per day of mean time
constexpr double NOON_DAYS = 0.5;          // 12h, days

} // namespace

void campaign_nights(const RunSetup *rs, double *first_mjd, int *night_count) {
    double djm0 = 0.0;
    double end_mjd = 0.0;
    eraCal2jd(rs->start_year, rs->start_month, rs->start_day, &djm0, first_mjd);
    eraCal2jd(rs->end_year, rs->end_month, rs->end_day, &djm0, &end_mjd);
    *night_count = end_mjd > *first_mjd ? static_cast<int>(end_mjd - *first_mjd) : 1;
}

void night_bounds(double mjd_date, double lon_deg, double *start, double *end) {
    *start = mjd_date + NOON_DAYS - lon_deg / DEG_PER_FULL_DAY;
    *end = *start + 1.0;
}

void night_date(double mjd_date, int *year, int *month, int *day) {
    double fraction = 0.0;
    // The date goes in as a two-part Julian date, ERFA's MJD zero point plus mjd_date; the
    // fraction of day is dropped.
    eraJd2cal(ERFA_DJM0, mjd_date, year, month, day, &fraction);
}
