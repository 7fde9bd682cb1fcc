#include "sky/meteor_flux.h"

#include <cmath>

namespace {

// The reference limiting magnitude of a zenithal hourly rate.
constexpr double ZHR_LIMITING_MAGNITUDE = 6.5;

} // namespace

double flux_per_km2_h(double zhr, double r) {
    return (10.65 * r - 12.15) * zhr / (178700.0 * std::pow(r, -1.82));
}

double flux_to_magnitude(double flux_65, double r, double lm) {
    return flux_65 * std::pow(r, lm - ZHR_LIMITING_MAGNITUDE);
}
