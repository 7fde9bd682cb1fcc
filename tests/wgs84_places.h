// WGS84 in closed form and places on it, for the tests' own routes to the
// shell's areas and positions (independent of GeographicLib's).
#ifndef TRELOX_TESTS_WGS84_PLACES_H
#define TRELOX_TESTS_WGS84_PLACES_H

#include <cmath>

#include "sky/geodesy.h"

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;

// WGS84, km.
constexpr double WGS84_A_KM = 6378.137;
constexpr double WGS84_F = 1.0 / 298.257223563;
constexpr double WGS84_E2 = WGS84_F * (2.0 - WGS84_F);

// Meridional (M) and transverse (N) radii of curvature of WGS84, km.
inline double radius_m_km(double lat_deg) {
    const double s = std::sin(lat_deg * DEG);
    return WGS84_A_KM * (1.0 - WGS84_E2) / std::pow(1.0 - WGS84_E2 * s * s, 1.5);
}
inline double radius_n_km(double lat_deg) {
    const double s = std::sin(lat_deg * DEG);
    return WGS84_A_KM / std::sqrt(1.0 - WGS84_E2 * s * s);
}

// A place by its geodetic coordinates.
struct Place {
    double lat_deg;
    double lon_deg;
    double height_km;
};

// The program's site of a place.
inline SkySite site_at(const Place &p) {
    SkySite s;
    site_from_geodetic(p.lat_deg, p.lon_deg, p.height_km, &s);
    return s;
}

#endif
