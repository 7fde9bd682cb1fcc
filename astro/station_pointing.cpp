#include "astro/station_pointing.h"

#include <cmath>

#include "astro/constants.h"

void station_az_el(float aim_lat, float aim_lon, float aim_height, float stn_lat, float stn_lon,
                   float *az, float *el) {
    // Longitude difference, taken the shorter way round (one correction each way).
    float dlon = to_single(static_cast<double>(aim_lon) - stn_lon);
    if (dlon > PI) {
        dlon = to_single(dlon - TWO_PI);
    }
    if (dlon < -PI) {
        dlon = to_single(dlon + TWO_PI);
    }

    // Horizontal offset in km: east along the parallel, north along the meridian.
    const float x = to_single(dlon * EARTH_RADIUS_KM * std::cos(static_cast<double>(aim_lat)));
    const float y = to_single((static_cast<double>(aim_lat) - stn_lat) * EARTH_RADIUS_KM);
    const float d = to_single(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                                        static_cast<double>(aim_height) * aim_height));

    if (x == 0.0F && y == 0.0F) {
        *az = 0.0F;
        *el = ZENITH_EL_RAD;
        return;
    }

    // Angle from east toward north, turned into an azimuth from south through west.
    float a = to_single(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    a = to_single(TWO_PI - a);
    a = to_single(a - HALF_PI);
    if (a > TWO_PI) {
        a = to_single(a - TWO_PI);
    }
    *az = a;
    *el = to_single(std::asin(static_cast<double>(aim_height) / d));
}
