/*
 * Turns a shower's zenithal hourly rate into a flux, scales that to the limiting magnitude of a
 * camera pair, and multiplies by area, radiant weight and hours for the expected meteors.
 */
#include "sky/meteor_flux.h"

#include <cmath>

#include <erfam.h>

namespace {

// The reference limiting magnitude of a zenithal hourly rate.
constexpr double ZHR_LIMITING_MAGNITUDE = 6.5;

} // namespace

double flux_per_km2_h(double zhr, double r) {
    return (10.65 * r - 12.15) * zhr / (178700.0 * std::pow(r, -1.82));
}

double flux_to_magnitude(double flux_65, double r, double lm) {
    // With r = 2 and lm = 4.5 the factor is 2^-2, so a quarter of the +6.5 flux is left.
    return flux_65 * std::pow(r, lm - ZHR_LIMITING_MAGNITUDE);
}

double radiant_weight(double ground_alt_deg) {
    return ground_alt_deg > 0.0 ? std::sin(ground_alt_deg * ERFA_DD2R) : 0.0;
}

double pair_expected_meteors(double flux_65, double r, double lm_a, double lm_b, double area_km2,
                             double weight, double step_hours) {
    return pair_expected_from_flux(
        flux_to_magnitude(flux_65, r, pair_limiting_magnitude(lm_a, lm_b)), area_km2, weight,
        step_hours);
}

double pair_expected_from_flux(double flux_lm, double area_km2, double weight, double step_hours) {
    return flux_lm * area_km2 * weight * step_hours;
}
