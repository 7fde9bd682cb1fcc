#ifndef TRELOX_SKY_GEODESY_H
#define TRELOX_SKY_GEODESY_H

// Positions on the WGS84 ellipsoid and the geometry between a station and
// the aiming point, all from GeographicLib. Angles in degrees, lengths in km.
//
// Notes: azimuths run from north through east, 0 to 360 deg (trelox's own
// run from south through west); elevations are above the ellipsoid's
// horizon plane at the station; Earth-fixed (ECEF) axes have x toward
// longitude 0 on the equator and z toward the north pole.

// A place given by its geodetic coordinates, with its Earth-fixed position.
struct SkySite {
    double lat_deg;    // geodetic latitude, deg, north positive
    double lon_deg;    // longitude, deg, east positive
    double height_km;  // height above the ellipsoid, km
    double ecef_km[3]; // Earth-fixed (ECEF) position, km: x to 0 lon, z to north pole
};

// Fills a site from its geodetic coordinates.
//
// Given:
//   lat_deg    geodetic latitude, deg, north positive
//   lon_deg    longitude, deg, east positive
//   height_km  height above the WGS84 ellipsoid, km
// Returned:
//   site       the three values and the ECEF position, km
//
// Method: GeographicLib::Geocentric::WGS84().Forward.
void site_from_geodetic(double lat_deg, double lon_deg, double height_km, SkySite *site);

// How a station sees the aiming point.
struct StationView {
    double distance_km;   // geodesic distance from the point below the aiming point, km
    double bearing_deg;   // geodesic azimuth there toward the station, deg from north via east
    double azimuth_deg;   // azimuth of the aiming point at the station, deg from north via east
    double elevation_deg; // geometric elevation of the aiming point above the station's
                          // ellipsoidal horizon, deg
    double range_km;      // straight-line (slant) distance station to aiming point, km
};

// Geometry between a station and the aiming point.
//
// Given:
//   aim      aiming point (its height above the ellipsoid)
//   station  station
// Returned:
//   view     distance and bearing on the ellipsoid from the aiming point's
//            ground point; azimuth, geometric elevation and range at the station
//
// Method: GeographicLib::Geodesic::WGS84().Inverse for distance and bearing;
// the aiming point in the station's east-north-up frame
// (GeographicLib::LocalCartesian) for azimuth = atan2(e, n),
// elevation = atan2(u, hypot(e, n)) and range = |enu|.
void station_view(const SkySite *aim, const SkySite *station, StationView *view);

// Ellipsoidal height of an Earth-fixed point, estimated without trigonometry.
//
// Given:
//   ecef_m  Earth-fixed position, m (not the Earth's centre)
// Returned (function value):
//   its height above the WGS84 ellipsoid, m: within HEIGHT_ESTIMATE_BOUND_M
//   of GeographicLib::Geocentric::WGS84().Reverse's for heights from -20 km
//   to 20000 km
//
// Method: Bowring's (1976) single iteration from the parametric latitude,
// its sines and cosines by normalising, then h = p cos(phi) + z sin(phi)
// - a sqrt(1 - e^2 sin^2(phi)). That height is stationary in phi at the
// true latitude, so the latitude's small error enters it squared.
double height_estimate_m(const double ecef_m[3]);

// How far height_estimate_m may lie from GeographicLib's height, m: about a
// thousand times the largest difference met (a few 1e-9 m, rounding).
constexpr double HEIGHT_ESTIMATE_BOUND_M = 1e-5;

// Whether an Earth-fixed point lies below an ellipsoidal height, decided
// exactly as GeographicLib::Geocentric::WGS84().Reverse's height decides it.
//
// Given:
//   ecef_m    Earth-fixed position, m
//   height_m  height above the WGS84 ellipsoid, m
// Returned (function value):
//   Reverse's height < height_m
//
// Method: height_estimate_m where it lies more than HEIGHT_ESTIMATE_BOUND_M
// from height_m (and so decides alike), else Reverse itself: a search for
// where a line of sight reaches a height costs a fraction of Reverse calls
// and ends on the very same steps.
bool below_height(const double ecef_m[3], double height_m);

// The same, the point's height_estimate_m already at hand.
//
// Given:
//   ecef_m      Earth-fixed position, m
//   height_m    height above the WGS84 ellipsoid, m
//   estimate_m  height_estimate_m(ecef_m), m
// Returned (function value):
//   below_height(ecef_m, height_m)
bool below_height_estimated(const double ecef_m[3], double height_m, double estimate_m);

// A longitude in the usual range.
//
// Given:
//   lon_deg  longitude, deg, east positive, finite
// Returned (function value):
//   the same meridian in (-180, 180] deg (354.5 is -5.5)
double reduced_longitude(double lon_deg);

#endif
