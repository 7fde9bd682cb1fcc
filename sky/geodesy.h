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

#endif
