#include "sky/solar_longitude.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

namespace {

// TT - UTC where ERFA has no leap-second count for the date: TAI - UTC of
// 37 s (since 2017) plus TT - TAI, days.
constexpr double TT_MINUS_UTC_DAYS = (37.0 + 32.184) / 86400.0;

// Newton steps of a maximum; five reach the tolerance from a day away.
constexpr int MAXIMUM_ITERATIONS = 30;

// The rotation from ICRS axes to the mean ecliptic and equinox J2000.
struct EclipticJ2000 {
    double rm[3][3];
    EclipticJ2000() {
        eraEcm06(ERFA_DJ00, 0.0, rm);
    }
};

// A maximum whose neighbours cannot be nearer an instant: the bounds.
//
// The solar longitude of J2000 returns to a value once a sidereal year,
// 365.2564 days (the Earth's wobble about the Earth-Moon barycentre and the
// planets' pull move it by minutes), and within 1900-2100, eraEpv00's span,
// its rate stays within 0.953 to 1.019 deg/day: Newton's iteration with the
// mean rate then gains a factor 25 a step and ends at the root it starts
// within half a year of. A maximum found within NEAR_DATE_DAYS of its
// catalogue date in year Y thus has the next year's 365 or 366 days later
// start within a day more of the next root, which it ends at: the two
// maxima lie more than SIDEREAL_YEAR_MIN_DAYS apart, and the year before's
// likewise. An instant within SURE_NEAREST_DAYS of Y's maximum is then more
// than SIDEREAL_YEAR_MIN_DAYS - SURE_NEAREST_DAYS = 215 days from either.
constexpr double NEAR_DATE_DAYS = 60.0;
constexpr double SIDEREAL_YEAR_MIN_DAYS = 365.0;
constexpr double SURE_NEAREST_DAYS = 150.0;
constexpr int SURE_FIRST_YEAR = 1900;
constexpr int SURE_LAST_YEAR = 2100;

// Whether a year's maximum is the nearest of the three to an instant
// without the other two worked out (see the bounds above).
//
// Given:
//   stream   the catalogue's date of the maximum
//   year     the year
//   maximum  maximum_mjd(stream, year), UTC MJD
//   mjd_utc  the instant, UTC MJD
// Returned (function value):
//   true when the year before's and the year after's maxima lie farther
//   from the instant for certain
bool sure_nearest_maximum(const SkyStream *stream, int year, double maximum, double mjd_utc) {
    if (year < SURE_FIRST_YEAR || year > SURE_LAST_YEAR || !std::isfinite(maximum)) {
        return false;
    }
    double djm0 = 0.0;
    double date = 0.0;
    if (eraCal2jd(year, stream->record.max_month, stream->record.max_day, &djm0, &date) != 0) {
        return false;
    }
    static_assert(2.0 * SURE_NEAREST_DAYS < SIDEREAL_YEAR_MIN_DAYS,
                  "the neighbours lie farther than the year's own maximum");
    return std::fabs(maximum - date) <= NEAR_DATE_DAYS &&
           std::fabs(mjd_utc - maximum) <= SURE_NEAREST_DAYS;
}

} // namespace

double longitude_difference_deg(double a_deg, double b_deg) {
    double d = std::fmod(a_deg - b_deg, 360.0);
    if (d > 180.0) {
        d -= 360.0;
    } else if (d <= -180.0) {
        d += 360.0;
    }
    return d;
}

double solar_longitude_of_earth_deg(const double earth_helio_au[3]) {
    static const EclipticJ2000 ecliptic;
    double sun[3];
    eraSxp(-1.0, const_cast<double *>(earth_helio_au), sun);
    double sun_ecl[3];
    eraRxp(const_cast<double(*)[3]>(ecliptic.rm), sun, sun_ecl);
    double lon = 0.0;
    double lat = 0.0;
    eraC2s(sun_ecl, &lon, &lat);
    return eraAnp(lon) * ERFA_DR2D;
}

double solar_longitude_deg(double mjd_utc) {
    double tai1 = 0.0;
    double tai2 = 0.0;
    double tt1 = ERFA_DJM0;
    double tt2 = mjd_utc + TT_MINUS_UTC_DAYS;
    if (eraUtctai(ERFA_DJM0, mjd_utc, &tai1, &tai2) >= 0) {
        eraTaitt(tai1, tai2, &tt1, &tt2);
    }
    double pvh[2][3];
    double pvb[2][3];
    eraEpv00(tt1, tt2, pvh, pvb);
    return solar_longitude_of_earth_deg(pvh[0]);
}

double date_solar_longitude_deg(int year, int month, int day) {
    if (month < 1 || month > 12 || year < -4799) {
        return NAN;
    }
    double djm0 = 0.0;
    double djm = 0.0;
    // Status -3 (a day outside the month) still gives the running day.
    eraCal2jd(year, month, day, &djm0, &djm);
    return solar_longitude_deg(djm);
}

double kept_date_longitude_deg(const DateLongitude *kept, int month, int day) {
    if (kept->month >= 1 && kept->month <= 12 && kept->month == month && kept->day == day) {
        return kept->lambda_deg;
    }
    return date_solar_longitude_deg(CATALOGUE_DATES_YEAR, month, day);
}

DateLongitude date_longitude(int month, int day, double lambda_deg) {
    return DateLongitude{month, day, lambda_deg};
}

double maximum_mjd(const SkyStream *stream, int year) {
    double djm0 = 0.0;
    double t = 0.0;
    const int status = eraCal2jd(year, stream->record.max_month, stream->record.max_day, &djm0, &t);
    if (status == -1 || status == -2 || !std::isfinite(stream->lambda_max_deg)) {
        return NAN;
    }
    for (int i = 0; i < MAXIMUM_ITERATIONS; ++i) {
        const double step =
            longitude_difference_deg(stream->lambda_max_deg, solar_longitude_deg(t)) /
            SOLAR_LONGITUDE_RATE_DEG_PER_DAY;
        t += step;
        if (std::fabs(step) < MAXIMUM_TOLERANCE_DAYS) {
            break;
        }
    }
    return t;
}

double nearest_maximum_instant(const SkyStream *stream, double mjd_utc) {
    StreamMaxima kept = {};
    return nearest_maximum_kept(stream, mjd_utc, &kept);
}

double nearest_maximum_kept(const SkyStream *stream, double mjd_utc, StreamMaxima *kept) {
    int year = 0;
    int month = 0;
    int day = 0;
    double fraction = 0.0;
    if (eraJd2cal(ERFA_DJM0, mjd_utc, &year, &month, &day, &fraction) != 0) {
        return NAN;
    }
    if (kept->year != year || year == 0) {
        kept->year = year;
        for (int k = 0; k < 3; ++k) {
            kept->known[k] = false;
        }
    }
    const auto maximum = [&](int k) {
        if (!kept->known[k]) {
            kept->mjd[k] = maximum_mjd(stream, year - 1 + k);
            kept->known[k] = true;
        }
        return kept->mjd[k];
    };
    if (sure_nearest_maximum(stream, year, maximum(1), mjd_utc)) {
        return kept->mjd[1];
    }
    double nearest = NAN;
    for (int k = 0; k < 3; ++k) {
        const double t = maximum(k);
        if (std::isnan(nearest) || std::fabs(mjd_utc - t) < std::fabs(mjd_utc - nearest)) {
            nearest = t;
        }
    }
    return nearest;
}
