/*
 * Splits a UTC MJD into calendar fields through ERFA and formats them; only a negative status
 * gives "?", so a dubious-year warning still yields a time.
 */
#include "sky/time_text.h"

#include <cstdio>

#include <erfa.h>
#include <erfam.h>

namespace {

constexpr double HALF_MINUTE_DAYS = 30.0 / 86400.0;

} // namespace

void iso_time(double mjd, char *text, int size) {
    int y = 0;
    int m = 0;
    int d = 0;
    int hmsf[4];
    if (eraD2dtf("UTC", 0, ERFA_DJM0, mjd, &y, &m, &d, hmsf) < 0) {
        std::snprintf(text, static_cast<size_t>(size), "?");
        return;
    }
    std::snprintf(text, static_cast<size_t>(size), "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d,
                  hmsf[0], hmsf[1], hmsf[2]);
}

void clock_time(double mjd, char *text, int size) {
    int ymd[3];
    int hmsf[4];
    // Half a minute is added and the seconds dropped: 21:14:40 becomes 21:15:10, written "21:15";
    // 23:59:40 becomes "00:00".
    if (eraD2dtf("UTC", 0, ERFA_DJM0, mjd + HALF_MINUTE_DAYS, &ymd[0], &ymd[1], &ymd[2], hmsf) <
        0) {
        std::snprintf(text, static_cast<size_t>(size), "?");
        return;
    }
    std::snprintf(text, static_cast<size_t>(size), "%02d:%02d", hmsf[0], hmsf[1]);
}
