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
            kept->mjd[k] = maximum_mjd(stream, year - 1 + k);
        }
    }
    double nearest = NAN;
    for (int k = 0; k < 3; ++k) {
        const double t = kept->mjd[k];
        if (std::isnan(nearest) || std::fabs(mjd_utc - t) < std::fabs(mjd_utc - nearest)) {
            nearest = t;
        }
    }
    return nearest;
}
