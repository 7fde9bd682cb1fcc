/*
 * Prints warnings about stations for which the flat pointing model errs most. Each station is
 * measured twice, by its great-circle distance from the point below the aiming point and by the
 * elevation that station_az_el gives. The setup is only read and no result is returned, so the
 * caller cannot tell whether a warning was printed.
 */
#include "report/flat_model_warnings.h"

#include <cmath>

#include "astro/constants.h"
#include "astro/station_pointing.h"
#include "core/setup_file.h"

namespace {

constexpr double FAR_STATION_KM = 300.0; // beyond this the flat pointing model errs by degrees
constexpr double LOW_ELEVATION_DEG = 10.0;

// Distance on the sphere of the station pointing between two places, km.
double sphere_distance_km(float lat1, float lon1, float lat2, float lon2) {
    const double dlat = static_cast<double>(lat2) - lat1;
    const double dlon = static_cast<double>(lon2) - lon1;
    // The haversine form keeps its precision for places close together; h runs from 0 for the same
    // place to 1 for opposite ones.
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(static_cast<double>(lat1)) * std::cos(static_cast<double>(lat2)) *
                         std::sin(dlon / 2) * std::sin(dlon / 2);
    // Rounding can lift h just above 1 for opposite places, where asin would give NaN; capped at
    // 1, the result is half the sphere's circumference.
    return 2.0 * EARTH_RADIUS_KM * std::asin(std::sqrt(h < 1.0 ? h : 1.0));
}

} // namespace

void warn_flat_model(const RunSetup *rs, const char *program, FILE *out) {
    for (int i = 0; i < rs->station_count; ++i) {
        const int line = setup_line_station_lat(i);
        const double km =
            sphere_distance_km(rs->aim_lat, rs->aim_lon, rs->station_lat[i], rs->station_lon[i]);
        float az = 0.0F;
        float el = 0.0F;
        station_az_el(rs->aim_lat, rs->aim_lon, rs->aim_height, rs->station_lat[i],
                      rs->station_lon[i], &az, &el);
        const double el_deg = static_cast<double>(el) / RAD_PER_DEG;
        // Distance takes precedence: a station at 350 km and 8 degrees gets only this warning.
        // Exactly 300 km or exactly 10 degrees gives none.
        if (km > FAR_STATION_KM) {
            std::fprintf(out,
                         "%s: warning: station %d (setup lines %d-%d) is %.0f km from the point "
                         "below the aiming point: the flat pointing model errs by degrees there "
                         "(see the README, section Accuracy)\n",
                         program, i + 1, line, line + 1, km);
        } else if (el_deg < LOW_ELEVATION_DEG) {
            std::fprintf(out,
                         "%s: warning: station %d (setup lines %d-%d) sees the aiming point at "
                         "%.1f degrees elevation: the flat pointing model errs most near the "
                         "horizon (see the README, section Accuracy)\n",
                         program, i + 1, line, line + 1, el_deg);
        }
    }
}
