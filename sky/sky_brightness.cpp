/*
 * Computes how bright the dark sky and scattered moonlight are in a field, and how far that
 * background lowers a camera's limiting magnitude. One route takes all angles in a single call;
 * the other stores the field's terms and the Moon's terms separately, so that each can be reused
 * in many pairings. Both parts must be filled before they are combined, with the same k and in the
 * same station's horizon frame, since nothing checks that they match.
 */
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
    // At the zenith X is 1 and the dimming drops out. At the horizon with k = 0.2, X = 5 gives
    // 10^(-0.32) * 5, about 2.4 times the zenith's brightness.
    return nanolamberts_of_v(DARK_ZENITH_V_MAG_ARCSEC2) * dimming(k * (x - 1.0)) * x;
}

namespace {

// f(rho): the scattering of moonlight toward a separation, deg.
double scattering(double separation_deg) {
    const double c = std::cos(separation_deg * ERFA_DD2R);
    // At 0 deg the second term is the larger, about 1.41e6 against 4.7e5; at 90 deg it is only
    // about 7.9e3 against 2.4e5.
    return std::pow(10.0, 5.36) * (1.06 + c * c) + std::pow(10.0, 6.15 - separation_deg / 40.0);
}

// I*: the Moon's brightness above the atmosphere at a phase angle, deg.
double moon_light(double phase_angle_deg) {
    // The sign is dropped, so waxing and waning phases give the same light.
    const double a = std::fabs(phase_angle_deg);
    return dimming(3.84 + 0.026 * a + 4e-9 * a * a * a * a);
}

// 10^(-0.4 k X(Z)): the part of a light through the air at a zenith distance.
double through_air(double zenith_deg, double k) {
    return dimming(k * ks_airmass(zenith_deg));
}

// The limiting magnitude over a background of the dark sky and the Moon's.
double limit_over(double lm0, double dark_nl, double moon_nl) {
    // Moonlight equal to the dark sky doubles the background and costs 1.25 log10(2), about 0.38
    // mag.
    return lm0 - 1.25 * std::log10((dark_nl + moon_nl) / dark_nl);
}

} // namespace

double moon_sky_nl(double separation_deg, double phase_angle_deg, double moon_zenith_deg,
                   double zenith_deg, double k) {
    return scattering(separation_deg) * moon_light(phase_angle_deg) *
           through_air(moon_zenith_deg, k) * (1.0 - through_air(zenith_deg, k));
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
    return limit_over(lm0, dark, moon);
}

double moon_phase_angle_deg(const double moon_geo_au[3], const double earth_helio_au[3]) {
    double moon_to_sun[3];
    double moon_to_earth[3];
    for (int i = 0; i < 3; ++i) {
        // With the Earth at +1 au on x and the Moon 0.0026 au farther out, both vectors point
        // along -x: angle 0, a full Moon.
        moon_to_sun[i] = -earth_helio_au[i] - moon_geo_au[i];
        moon_to_earth[i] = -moon_geo_au[i];
    }
    return eraSepp(moon_to_sun, moon_to_earth) * ERFA_DR2D;
}

void sight_sky(double lm0, double sight_az_deg, double sight_el_deg, double k, SightSky *sight) {
    sight->lm0 = lm0;
    eraS2c(sight_az_deg * ERFA_DD2R, sight_el_deg * ERFA_DD2R, sight->direction);
    sight->dark_nl = dark_sky_nl(90.0 - sight_el_deg, k);
    sight->clear = 1.0 - through_air(90.0 - sight_el_deg, k);
}

void moon_sky(double moon_az_deg, double moon_alt_deg, double phase_deg, double k, MoonSky *moon) {
    moon->alt_deg = moon_alt_deg;
    eraS2c(moon_az_deg * ERFA_DD2R, moon_alt_deg * ERFA_DD2R, moon->direction);
    moon->light = moon_light(phase_deg);
    moon->through = through_air(90.0 - moon_alt_deg, k);
}

double limiting_magnitude_under(const SightSky *sight, const MoonSky *moon) {
    // An altitude of exactly 0 still counts as up.
    if (moon->alt_deg < 0.0) {
        return sight->lm0;
    }
    const double separation =
        eraSepp(const_cast<double *>(sight->direction), const_cast<double *>(moon->direction)) *
        ERFA_DR2D;
    // The factors stand in moon_sky_nl's order; regrouping them could change the last bits of the
    // result.
    const double moon_nl = scattering(separation) * moon->light * moon->through * sight->clear;
    return limit_over(sight->lm0, sight->dark_nl, moon_nl);
}

double moon_nl_under(const SightSky *sight, const MoonSky *moon) {
    if (moon->alt_deg < 0.0) {
        return 0.0;
    }
    const double separation =
        eraSepp(const_cast<double *>(sight->direction), const_cast<double *>(moon->direction)) *
        ERFA_DR2D;
    return scattering(separation) * moon->light * moon->through * sight->clear;
}
