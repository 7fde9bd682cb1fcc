/*
 * Turns a ground-fixed direction into hour angle and declination, computing in double and rounding
 * at each store. Declination comes first because its cosine divides both hour-angle terms.
 */
#include "astro/horizon_to_equator.h"

#include <cmath>

#include "astro/constants.h"

namespace {

// Brings a rounded sine or cosine back into the domain of asin and acos.
double clamp_unit(float value) {
    if (value > 1.0F) {
        return 1.0;
    }
    if (value < -1.0F) {
        return -1.0;
    }
    return value;
}

} // namespace

void horizon_to_equator(float azimuth, float elevation, float latitude, float *hour_angle,
                        float *declination) {
    const double sin_a = std::sin(static_cast<double>(azimuth));
    const double cos_a = std::cos(static_cast<double>(azimuth));
    const double sin_h = std::sin(static_cast<double>(elevation));
    const double cos_h = std::cos(static_cast<double>(elevation));
    const double sin_phi = std::sin(static_cast<double>(latitude));
    const double cos_phi = std::cos(static_cast<double>(latitude));

    *declination = to_single(sin_h * sin_phi - cos_a * cos_h * cos_phi);
    *declination = to_single(std::asin(clamp_unit(*declination)));
    // Uses the declination already rounded to single, so the quotients below can slightly exceed 1
    // and need the clamp.
    const double cos_dec = std::cos(static_cast<double>(*declination));

    *hour_angle = to_single((sin_h * cos_phi + cos_a * cos_h * sin_phi) / cos_dec);
    *hour_angle = to_single(std::acos(clamp_unit(*hour_angle)));

    const float sin_ha = to_single(sin_a * cos_h / cos_dec);
    // acos yields only 0 to pi; a negative sine selects the other half. Due east on the horizon at
    // latitude 0, pi/2 becomes 3pi/2.
    if (sin_ha < 0.0F) {
        *hour_angle = to_single(TWO_PI - *hour_angle);
    }
}
