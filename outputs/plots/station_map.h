#ifndef TRELOX_SKY_PLOTS_STATION_MAP_H
#define TRELOX_SKY_PLOTS_STATION_MAP_H

// The stations on a map: a GeoJSON file (RFC 7946, WGS84 longitude and
// latitude in degrees, height in metres above the ellipsoid as the third
// coordinate) with
//   - a Point per station and one for the aiming point, properties "kind"
//     ("station" or "aiming point"), "name", "height_km", "azimuth_deg" (from
//     north through east) and "elevation_deg" (null for the aiming point);
//   - a LineString (or MultiLineString, below) per station, its line of
//     sight from the station to the aiming point, properties "kind" "line of
//     sight", "name", "aim_height_km";
//   - a Polygon (or MultiPolygon, below) per station whose field has at
//     least three vertices: where its field meets the surface at the aiming
//     height above the ellipsoid (the caller's footprint), properties
//     "kind" "field of view", "name", "aim_height_km" and the field's size:
//     "fov_deg" for a circle; "fov_width_deg", "fov_height_deg" and
//     "rotation_deg" for a rectangle.
//
//   - a Polygon (or MultiPolygon) per pair whose cameras share an area: the
//     area both fields see at the aiming height, properties "kind" "common
//     area", "pair" ("1-2", the stations counted from 1), "name" ("A / B"),
//     "names" (its two stations' as an array), "area_km2" (on the shell at
//     the aiming height) and
//     "aim_height_km"; a pair that shares none has no feature.
//
// Every longitude is written in [-180, 180], whatever number of turns the
// caller's value holds. Lines and polygons are straight in longitude and
// latitude and take the short way round (sides of at most half a turn of
// longitude); as RFC 7946 section 3.1.9 asks, one that crosses the
// antimeridian is cut there, never drawn as a band round the globe:
//   - a line of sight that crosses it is a MultiLineString of two parts, the
//     first ending at longitude +180 (eastward) or -180 (westward), the
//     second starting at the other, both at the latitude and height
//     interpolated linearly in longitude along it;
//   - a field that crosses it is a MultiPolygon of the parts on either side,
//     each closed along +180 or -180 through the points where the field's
//     sides cross it (latitude interpolated linearly in longitude);
//   - a field that goes round a pole is one Polygon that runs from -180 to
//     +180 along its edge and closes along the antimeridian through the pole
//     (latitude +90 or -90).
// Each polygon runs counter-clockwise seen from above.
//
// With the coast given, the features begin with the coastlines and then the
// borders inside the map's box (the stations, the aiming point and the
// fields, widened on each side by a fifth of its size, at least half a
// degree), each a MultiLineString of [lon, lat] on the ground, properties
// "kind" "coastline" or "border" and "name" "Natural Earth": they come first
// so that viewers that draw in order draw them underneath.

#include "outputs/plots/coastlines.h"

#include <vector>

constexpr int MAP_MAX_STATIONS = 4;
constexpr int MAP_NAME_CHARS = 48;     // names, terminating NUL included
constexpr int MAP_FIELD_VERTICES = 64; // vertices of a field of view's edge at most

// A station's field of view as the map describes it.
struct MapField {
    bool rectangular;    // a rectangle; otherwise a circle
    double fov_deg;      // a circle's full diameter, deg
    double width_deg;    // a rectangle's full width, deg
    double height_deg;   // a rectangle's full height, deg
    double rotation_deg; // a rectangle's turn about the line of sight, deg
};

// A place with the direction a station points in.
struct MapSite {
    char name[MAP_NAME_CHARS]; // UTF-8
    double lat_deg;            // geodetic latitude, deg, north positive
    double lon_deg;            // longitude, deg, east positive
    double height_km;          // height above the WGS84 ellipsoid, km
    double azimuth_deg;        // where a station points: from north through east, deg
    double elevation_deg;      // where a station points: above the horizon, deg
    int field_count;           // vertices of the station's field at the aiming height, 0 for none
    double field_lat_deg[MAP_FIELD_VERTICES]; // the field's edge, counter-clockwise from above
    double field_lon_deg[MAP_FIELD_VERTICES];
    MapField field; // what the field is, for its description
};

// The area a pair's two cameras both see, as the map describes it.
struct MapPairArea {
    int a, b;        // its stations: indices into StationMap::station, a < b
    double area_km2; // its area on the shell at the aiming height, km^2
    // Its parts' edges, each counter-clockwise seen from above, the first
    // vertex not repeated: geodetic latitude and longitude, deg.
    std::vector<std::vector<double>> part_lat_deg;
    std::vector<std::vector<double>> part_lon_deg;
};

// Everything the map shows; filled by the caller.
struct StationMap {
    int station_count;                 // 1 to MAP_MAX_STATIONS
    MapSite station[MAP_MAX_STATIONS]; // the stations and their pointing
    MapSite aim;                       // the aiming point (its azimuth, elevation, field unused)
    const Coastlines *coast;           // the coastlines and borders; null for none
    const MapPairArea *pairs;          // pair_count pairs' common areas (null for none)
    int pair_count;
};

// Writes the map.
//
// Given:
//   map   the stations, aiming point and fields of view
//   path  file name
// Returned (function value):
//   true when the file was written and closed; false when it could not be
//   created, written (a full disk) or closed
[[nodiscard]] bool write_station_map(const StationMap *map, const char *path);

#endif
