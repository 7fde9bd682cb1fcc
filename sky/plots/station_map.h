#ifndef TRELOX_SKY_PLOTS_STATION_MAP_H
#define TRELOX_SKY_PLOTS_STATION_MAP_H

// The stations on a map: a GeoJSON file (RFC 7946, WGS84 longitude and
// latitude in degrees, height in metres above the ellipsoid as the third
// coordinate) with
//   - a Point per station and one for the aiming point, properties "kind"
//     ("station" or "aiming point"), "name", "height_km", "azimuth_deg" (from
//     north through east) and "elevation_deg" (null for the aiming point);
//   - a LineString per station, its line of sight from the station to the
//     aiming point, properties "kind" "line of sight", "name",
//     "aim_height_km";
//   - with a field of view, a Polygon per station where a circular cone of
//     that full diameter around the line of sight meets the surface at the
//     aiming height above the ellipsoid, properties "kind" "field of view",
//     "name", "fov_deg", "aim_height_km".

constexpr int MAP_MAX_STATIONS = 4;
constexpr int MAP_NAME_CHARS = 48;     // names, terminating NUL included
constexpr int MAP_FIELD_VERTICES = 64; // rays around the edge of a field of view

// A place with the direction a station points in.
struct MapSite {
    char name[MAP_NAME_CHARS]; // UTF-8
    double lat_deg;            // geodetic latitude, deg, north positive
    double lon_deg;            // longitude, deg, east positive
    double height_km;          // height above the WGS84 ellipsoid, km
    double azimuth_deg;        // where a station points: from north through east, deg
    double elevation_deg;      // where a station points: above the horizon, deg
};

// Everything the map shows; filled by the caller.
struct StationMap {
    int station_count;                 // 1 to MAP_MAX_STATIONS
    MapSite station[MAP_MAX_STATIONS]; // the stations and their pointing
    MapSite aim;                       // the aiming point (its azimuth and elevation unused)
    double fov_deg;                    // full diameter of each field of view, deg; 0 for none
};

// Where the edge of a station's field of view meets the aiming height.
//
// Given:
//   station   the station (position only)
//   aim       the aiming point (position only); the field's axis runs from
//             the station to it
//   fov_deg   full diameter of the circular field, deg, > 0 and < 180
// Returned:
//   lat_deg   latitudes of the vertices, deg, in order around the edge
//   lon_deg   longitudes of the vertices, deg
//   (function value) the number of vertices, 0 to MAP_FIELD_VERTICES: rays
//             that never reach the aiming height before the ground are left out
//
// Method: in Earth-fixed coordinates, MAP_FIELD_VERTICES rays at half the
// diameter from the axis; each is followed from the station to the first
// point at the aiming height (closed form on the sphere through the aiming
// point, then bisection on the ellipsoidal height).
int field_of_view_edge(const MapSite *station, const MapSite *aim, double fov_deg,
                       double lat_deg[MAP_FIELD_VERTICES], double lon_deg[MAP_FIELD_VERTICES]);

// Writes the map.
//
// Given:
//   map   the stations, aiming point and field of view
//   path  file name
// Returned (function value):
//   true when the file was written and closed; false when it could not be
//   created, written (a full disk) or closed
bool write_station_map(const StationMap *map, const char *path);

#endif
