#include "sky/sky_brightness.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

namespace {

// 10^(-0.4 m): the ratio of brightness of m magnitudes.
double dimming(double mag) {
    return std::pow(10.0, -0.4 * mag);
}

} // namespace

double ks_airmass(double zenith_deg) {
    const double s = std::sin(zenith_deg * ERFA_DD2R);
    return 1.0 / std::sqrt(1.0 - 0.96 * s * s);
}

double nanolamberts_of_v(double v_mag_arcsec2) {
    return 34.08 * std::exp(20.7233 - 0.92104 * v_mag_arcsec2);
}

double dark_sky_nl(double zenith_deg, double k) {
    const double x = ks_airmass(zenith_deg);
    return nanolamberts_of_v(DARK_ZENITH_V_MAG_ARCSEC2) * dimming(k * (x - 1.0)) * x;
}

double moon_sky_nl(double separation_deg, double phase_angle_deg, double moon_zenith_deg,
                   double zenith_deg, double k) {
    const double c = std::cos(separation_deg * ERFA_DD2R);
    const double f =
        std::pow(10.0, 5.36) * (1.06 + c * c) + std::pow(10.0, 6.15 - separation_deg / 40.0);
    const double a = std::fabs(phase_angle_deg);
    const double moon = dimming(3.84 + 0.026 * a + 4e-9 * a * a * a * a);
    return f * moon * dimming(k * ks_airmass(moon_zenith_deg)) *
           (1.0 - dimming(k * ks_airmass(zenith_deg)));
}

double camera_limiting_magnitude(double lm0, double zenith_deg, double moon_alt_deg,
                                 double moon_zenith_deg, double separation_deg,
                                 double phase_angle_deg, double k) {
    if (moon_alt_deg < 0.0) {
        return lm0;
    }
    const double dark = dark_sky_nl(zenith_deg, k);
    const double moon =
        moon_sky_nl(separation_deg, phase_angle_deg, moon_zenith_deg, zenith_deg, k);
    return lm0 - 1.25 * std::log10((dark + moon) / dark);
}

double moon_phase_angle_deg(const double moon_geo_au[3], const double earth_helio_au[3]) {
    double moon_to_sun[3];
    double moon_to_earth[3];
    for (int i = 0; i < 3; ++i) {
        moon_to_sun[i] = -earth_helio_au[i] - moon_geo_au[i];
        moon_to_earth[i] = -moon_geo_au[i];
    }
    return eraSepp(moon_to_sun, moon_to_earth) * ERFA_DR2D;
}

double sight_limiting_magnitude(double lm0, double sight_az_deg, double sight_el_deg,
                                double moon_az_deg, double moon_alt_deg, double phase_deg,
                                double k) {
    const double separation = eraSeps(sight_az_deg * ERFA_DD2R, sight_el_deg * ERFA_DD2R,
                                      moon_az_deg * ERFA_DD2R, moon_alt_deg * ERFA_DD2R) *
                              ERFA_DR2D;
    return camera_limiting_magnitude(lm0, 90.0 - sight_el_deg, moon_alt_deg, 90.0 - moon_alt_deg,
                                     separation, phase_deg, k);
}
