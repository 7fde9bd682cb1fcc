/*
 * Places sites on the WGS84 ellipsoid, works out how a station sees an aiming point, and decides
 * on which side of a given height a point lies. The site functions work in km and convert to
 * metres around each GeographicLib call, while the height functions take metres throughout. Height
 * tests run from a cheap estimate to GeographicLib's Reverse only when the two heights are too
 * close to tell apart. No state is kept between calls.
 */
#include "sky/geodesy.h"

#include <cmath>

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <erfam.h>

namespace {

constexpr double M_PER_KM = 1000.0;
// The WGS84 ellipsoid's equatorial radius, m, and flattening (NIMA TR8350.2).
constexpr double WGS84_A_M = 6378137.0;
constexpr double WGS84_F = 1.0 / 298.257223563;

} // namespace

// The ECEF position is derived here once, so changing a coordinate field afterwards leaves ecef_km
// stale until this is called again.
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
    // The aiming point goes first because azi1 is the azimuth at the first point; swapped, the
    // bearing would be the one at the station.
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

double height_estimate_m(const double ecef_m[3]) {
    constexpr double a = WGS84_A_M;
    constexpr double b = a * (1.0 - WGS84_F);
    constexpr double e2 = WGS84_F * (2.0 - WGS84_F); // first eccentricity squared
    constexpr double ep2 = e2 / (1.0 - e2);          // second eccentricity squared
    const double x = ecef_m[0];
    const double y = ecef_m[1];
    const double z = ecef_m[2];
    const double p = std::sqrt(x * x + y * y);
    // Parametric latitude beta: tan(beta) = a z / (b p).
    const double bu = std::sqrt(z * a * z * a + p * b * p * b);
    // bu is zero only at the Earth's centre, where these quotients are undefined; on the polar
    // axis p = 0 gives sine +-1 and cosine 0.
    const double sin_beta = z * a / bu;
    const double cos_beta = p * b / bu;
    // Geodetic latitude phi, Bowring's step.
    const double num = z + ep2 * b * sin_beta * sin_beta * sin_beta;
    const double den = p - e2 * a * cos_beta * cos_beta * cos_beta;
    const double r = std::sqrt(num * num + den * den);
    const double sin_phi = num / r;
    const double cos_phi = den / r;
    // On the equator z = 0 and cos_phi = 1, leaving p - a: p = 6378237 m gives 100 m.
    return p * cos_phi + z * sin_phi - a * std::sqrt(1.0 - e2 * sin_phi * sin_phi);
}

bool below_height(const double ecef_m[3], double height_m) {
    return below_height_estimated(ecef_m, height_m, height_estimate_m(ecef_m));
}

bool below_height_estimated(const double ecef_m[3], double height_m, double estimate) {
    // For height_m = 100000, an estimate of 99999.9 settles it here, but 100000.000001 goes on to
    // Reverse.
    if (std::fabs(estimate - height_m) > HEIGHT_ESTIMATE_BOUND_M) {
        return estimate < height_m;
    }
    double lat = 0.0;
    double lon = 0.0;
    double h = 0.0;
    GeographicLib::Geocentric::WGS84().Reverse(ecef_m[0], ecef_m[1], ecef_m[2], lat, lon, h);
    return h < height_m;
}

double reduced_longitude(double lon_deg) {
    const double r = std::remainder(lon_deg, 360.0);
    // remainder rounds ties to the even quotient, so 180 stays 180 but 540 gives -180, which is
    // folded to 180 here.
    return r == -180.0 ? 180.0 : r;
}
