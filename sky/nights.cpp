/*
 * Turns calendar dates into whole-day MJDs and back, and works out which noon-to-noon night an
 * instant belongs to. A night is carried everywhere as the MJD of its evening's date; its span is
 * derived from that and the longitude, so the search for the current night inverts the same
 * formula and then checks itself against it. No state is kept between calls.
 */
#include "sky/nights.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <memory>

#include "sky/darkness.h"
#include "sky/ephemeris.h"

namespace {

constexpr double DEG_PER_FULL_DAY = 360.0; // degrees of longitude per day of mean time
constexpr double NOON_DAYS = 0.5;          // 12h, days

constexpr double MIDNIGHT_DAYS = 0.5; // from a night's start (local mean noon) to its middle

} // namespace

void campaign_nights(const RunSetup *rs, double *first_mjd, int *night_count) {
    double djm0 = 0.0;
    double end_mjd = 0.0;
    eraCal2jd(rs->start_year, rs->start_month, rs->start_day, &djm0, first_mjd);
    // Both MJDs are whole numbers, so the cast below drops nothing: 60000 to 60003 gives 3 nights,
    // and an end before the start gives 1, as equal dates do.
    eraCal2jd(rs->end_year, rs->end_month, rs->end_day, &djm0, &end_mjd);
    *night_count = end_mjd > *first_mjd ? static_cast<int>(end_mjd - *first_mjd) : 1;
}

void night_bounds(double mjd_date, double lon_deg, double *start, double *end) {
    *start = mjd_date + NOON_DAYS - lon_deg / DEG_PER_FULL_DAY;
    *end = *start + 1.0;
}

bool tonight(const Campaign *campaign, double now_mjd, double *mjd_date) {
    const double lon = campaign->aim.lon_deg;
    // The date whose night (noon to noon) holds now; the bounds settle the
    // rounding at the ends.
    double date = std::floor(now_mjd - NOON_DAYS + lon / DEG_PER_FULL_DAY);
    double start = 0.0;
    double end = 0.0;
    night_bounds(date, lon, &start, &end);
    if (now_mjd < start) {
        date -= 1.0;
        night_bounds(date, lon, &start, &end);
    } else if (now_mjd >= end) {
        date += 1.0;
        night_bounds(date, lon, &start, &end);
    }
    // The Sun is tested only in the night's second half: in the first half a Sun still up means
    // afternoon, and the evening ahead already has this date.
    if (now_mjd >= start + MIDNIGHT_DAYS) {
        auto track = std::make_unique<SkyTrack>();
        sky_track_init(track.get());
        SkyInstant sky;
        if (!sky_track_instant(now_mjd, campaign->sites, campaign->pressure_hpa,
                               campaign->site_count, track.get(), &sky)) {
            return false;
        }
        if (sun_altitude_deg(&sky, ground_site(campaign)) >= 0.0) {
            // The bounds are left stale here, since only the date is returned.
            date += 1.0;
        }
    }
    *mjd_date = date;
    return true;
}

void night_date(double mjd_date, int *year, int *month, int *day) {
    double fraction = 0.0;
    // ERFA takes the date in two parts, the MJD zero point and the MJD; the day fraction is
    // discarded.
    eraJd2cal(ERFA_DJM0, mjd_date, year, month, day, &fraction);
}
