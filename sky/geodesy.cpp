#include "sky/geodesy.h"

#include <cmath>

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <erfam.h>

namespace {

constexpr double M_PER_KM = 1000.0;

} // namespace

void site_from_geodetic(double lat_deg, double lon_deg, double height_km, SkySite *site) {
    site->lat_deg = lat_deg;
    site->lon_deg = lon_deg;
    site->height_km = height_km;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    GeographicLib::Geocentric::WGS84().Forward(lat_deg, lon_deg, height_km * M_PER_KM, x, y, z);
    site->ecef_km[0] = x / M_PER_KM;
    site->ecef_km[1] = y / M_PER_KM;
    site->ecef_km[2] = z / M_PER_KM;
}

void station_view(const SkySite *aim, const SkySite *station, StationView *view) {
    double s12 = 0.0;
    double azi1 = 0.0;
    double azi2 = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(aim->lat_deg, aim->lon_deg, station->lat_deg,
                                             station->lon_deg, s12, azi1, azi2);
    view->distance_km = s12 / M_PER_KM;
    view->bearing_deg = azi1 < 0.0 ? azi1 + 360.0 : azi1;

    const GeographicLib::LocalCartesian frame(station->lat_deg, station->lon_deg,
                                              station->height_km * M_PER_KM);
    double e = 0.0;
    double n = 0.0;
    double u = 0.0;
    frame.Forward(aim->lat_deg, aim->lon_deg, aim->height_km * M_PER_KM, e, n, u);
    const double horizontal = std::hypot(e, n);
    double az = std::atan2(e, n) * ERFA_DR2D;
    if (az < 0.0) {
        az += 360.0;
    }
    // Straight above the station the azimuth has no meaning: north.
    view->azimuth_deg = horizontal > 0.0 ? az : 0.0;
    view->elevation_deg = std::atan2(u, horizontal) * ERFA_DR2D;
    view->range_km = std::sqrt(e * e + n * n + u * u) / M_PER_KM;
}
