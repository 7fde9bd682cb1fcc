#include "sky/meteor_limits.h"

#include <algorithm>
#include <cmath>

#include <erfa.h>
#include <erfam.h>

#include "sky/sky_brightness.h"

namespace {

// Schaefer's (1998) twilight term, V band: the Sun's magnitude, the band's
// zero point m_0, the fit's constant, all mag; the model's unit of
// brightness in nanolamberts; and the least angle from the Sun the formula
// is taken at, deg (its 100 / rho diverges at the Sun).
constexpr double SUN_V_MAG = -26.74;
constexpr double SCHAEFER_V_M0 = -11.05;
constexpr double SCHAEFER_TWILIGHT_MAG = 32.5;
constexpr double SCHAEFER_UNIT_PER_NL = 1.11e-15;
constexpr double SCHAEFER_MIN_SUN_SEPARATION_DEG = 1.0;

// The image's width in pixels: a meteor's light is spread over two.
constexpr double IMAGE_PIXELS = 2.0;

// 10^(-0.4 m): the ratio of brightness of m magnitudes.
double dimming(double mag) {
    return std::pow(10.0, -0.4 * mag);
}

// The threshold's magnitude over a background brighter by a ratio.
double background_loss(double ratio) {
    return 1.25 * std::log10(ratio);
}

// The trailing loss from omega tau / theta.
double trail_loss(double spread) {
    return 2.5 * std::log10(1.0 + spread);
}

// star_lm - k (X(z) - X(z0)) - 5 log10(R / 100 km).
double static_limit(double star_lm, double zenith0_deg, double zenith_deg, double k,
                    double range_km) {
    return star_lm - k * (ks_airmass(zenith_deg) - ks_airmass(zenith0_deg)) -
           range_loss_mag(range_km);
}

} // namespace

double twilight_sky_nl_clear(double sun_alt_deg, double zenith_deg, double sun_separation_deg,
                             double k, double clear) {
    if (sun_alt_deg < TWILIGHT_END_SUN_ALT_DEG || k <= 0.0) {
        return 0.0;
    }
    const double rho = std::max(sun_separation_deg, SCHAEFER_MIN_SUN_SEPARATION_DEG);
    const double mag =
        SUN_V_MAG - SCHAEFER_V_M0 + SCHAEFER_TWILIGHT_MAG - sun_alt_deg - zenith_deg / (360.0 * k);
    return dimming(mag) * (100.0 / rho) * clear / SCHAEFER_UNIT_PER_NL;
}

double twilight_sky_nl(double sun_alt_deg, double zenith_deg, double sun_separation_deg, double k) {
    const double clear = 1.0 - dimming(k * ks_airmass(zenith_deg));
    return twilight_sky_nl_clear(sun_alt_deg, zenith_deg, sun_separation_deg, k, clear);
}

double sky_loss_mag(double dark_nl, double moon_nl, double twilight_nl) {
    return background_loss((dark_nl + moon_nl + twilight_nl) / dark_nl);
}

double moved_star_lm(double star_lm, double zenith0_deg, double zenith1_deg, double k) {
    return star_lm - k * (ks_airmass(zenith1_deg) - ks_airmass(zenith0_deg)) -
           background_loss(dark_sky_nl(zenith1_deg, k) / dark_sky_nl(zenith0_deg, k));
}

double pixel_angle_rad(double field_deg, double pixels) {
    return IMAGE_PIXELS * field_deg * ERFA_DD2R / pixels;
}

double angular_speed_rad_s(double v_km_s, double sin_eps, double range_km) {
    return v_km_s * sin_eps / range_km;
}

double trailing_loss_mag(double omega_rad_s, double frame_s, double theta_rad) {
    return trail_loss(omega_rad_s * frame_s / theta_rad);
}

double range_loss_mag(double range_km) {
    return 5.0 * std::log10(range_km / ABSOLUTE_RANGE_KM);
}

double meteor_limit_mag(double star_lm, double sky_loss, double zenith0_deg, double zenith_deg,
                        double k, double range_km, double v_km_s, double sin_eps, double frame_s,
                        double theta_rad) {
    const double omega = angular_speed_rad_s(v_km_s, sin_eps, range_km);
    return static_limit(star_lm, zenith0_deg, zenith_deg, k, range_km) - sky_loss -
           trailing_loss_mag(omega, frame_s, theta_rad);
}

void shell_sight(double star_lm, double zenith0_deg, double zenith_deg, double k, double range_km,
                 double frame_s, double theta_rad, ShellSight *sight) {
    sight->static_mag = static_limit(star_lm, zenith0_deg, zenith_deg, k, range_km);
    sight->trail = frame_s / (theta_rad * range_km);
}

double meteor_limit_from(const ShellSight *sight, double sky_loss, double v_km_s, double sin_eps) {
    return sight->static_mag - sky_loss - trail_loss(v_km_s * sin_eps * sight->trail);
}

void sun_sky(double sun_az_deg, double sun_alt_deg, SunSky *sun) {
    sun->alt_deg = sun_alt_deg;
    eraS2c(sun_az_deg * ERFA_DD2R, sun_alt_deg * ERFA_DD2R, sun->direction);
}

double field_sky_loss(const SightSky *sight, const MoonSky *moon, const SunSky *sun, double k) {
    double twilight = 0.0;
    if (sun->alt_deg >= TWILIGHT_END_SUN_ALT_DEG) {
        const double separation_deg =
            eraSepp(const_cast<double *>(sight->direction), const_cast<double *>(sun->direction)) *
            ERFA_DR2D;
        const double zenith_deg =
            90.0 - std::asin(sight->direction[2] > 1.0 ? 1.0 : sight->direction[2]) * ERFA_DR2D;
        twilight = twilight_sky_nl_clear(sun->alt_deg, zenith_deg, separation_deg, k, sight->clear);
    }
    return sky_loss_mag(sight->dark_nl, moon_nl_under(sight, moon), twilight);
}
