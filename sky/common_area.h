#ifndef TRELOX_SKY_COMMON_AREA_H
#define TRELOX_SKY_COMMON_AREA_H

// The area on the shell at the aiming height that both cameras of a pair
// see: where meteors can be recorded by both, the area the expected
// double-station counts are made of. Angles in degrees, areas in km^2,
// positions on the WGS84 ellipsoid.
//
// Notes: the area depends on the stations, the aiming point and the fields
// alone, not on the time: a run computes it once per pair. Two simple
// outlines are intersected by plain arithmetic; GEOS (its reentrant C API)
// intersects the rest: an outline that touches or crosses itself, and two
// that touch or run along each other.

#include <vector>

#include "sky/campaign.h"
#include "sky/footprint.h"
#include "sky/geodesy.h"

// The area common to two outlines on the shell at the aiming height.
//
// Given:
//   aim           the aiming point: its ground point is the projection's
//                 centre, its height H that of the shell
//   lat_a, lon_a  the first outline's vertices, geodetic latitude and
//                 longitude, deg, in order around it (either sense)
//   count_a       its vertices; fewer than 3: no area
//   lat_b, lon_b  the second outline's vertices, deg
//   count_b       its vertices
// Returned (function value):
//   the common area on the shell, km^2: 0 when they share none or an
//   outline has fewer than 3 vertices; negative when GEOS cannot intersect
//   them (not met with footprints, which are simple polygons)
//
// Method: both outlines are projected in GeographicLib's
// AzimuthalEquidistant projection around the aiming point's ground point
// (distances and directions from it are true). Two simple rings meeting in
// general position: the area as outlines_common_area_plain_km2 finds it.
// Otherwise GEOS's: each outline made valid where it is not (GEOSMakeValid:
// a self-touching outline), the two intersected (GEOSIntersection) and the
// intersection's area taken (GEOSArea); the two routes agree to rounding
// where both apply (some 1e-15 of a footprint's area). The ellipsoid's area
// there is taken to the shell by (1 + H/M)(1 + H/N) at the aiming point's
// latitude, M and N the WGS84 meridional and transverse radii of curvature
// (GeographicLib::Ellipsoid). The projection keeps areas to 1 + (s/R)^2/6
// at a distance s from its centre (R the Earth's radius): within 0.3 % out
// to 800 km. Any outline can be given here; the fields of two cameras have
// common_area_km2.
double outlines_common_area_km2(const SkySite *aim, const double *lat_a, const double *lon_a,
                                int count_a, const double *lat_b, const double *lon_b, int count_b);

// The area common to two outlines on the shell at the aiming height, by
// plain arithmetic alone: the route outlines_common_area_km2 takes first.
//
// Given:
//   aim, lat_a, lon_a, count_a, lat_b, lon_b, count_b
//                 as for outlines_common_area_km2
// Returned:
//   area_km2      the common area on the shell, km^2, when the function
//                 value is true (not set otherwise)
// Returned (function value):
//   false when an outline has fewer than 3 or more than FOOTPRINT_RAYS
//   vertices (exact repeats of the vertex before not counted) or is not a
//   simple ring (an edge under 1 micrometre, a vertex that near another
//   edge, two edges crossing), or when the two meet in a degenerate way (a
//   vertex within 1 micrometre of the other's edge, collinear edges, a
//   crossing within 1e-9 of an edge's length from its end, over 8
//   crossings on one edge, a boundary that does not close up): such pairs
//   are GEOS's
//
// Method: both outlines projected as for outlines_common_area_km2. By
// Green's theorem the intersection's area is half the sum of the shoelace
// terms (x1 y2 - x2 y1) along its boundary, which is made of the parts of
// each ring's edges inside the other, both rings taken counter-clockwise.
// Whether a part is inside is walked along each ring from one vertex's
// point-in-polygon test, toggled at each crossing of the other ring; every
// pair of edges whose bounding boxes meet is tested for a crossing. No
// allocation: fixed arrays of FOOTPRINT_RAYS vertices.
[[nodiscard]] bool outlines_common_area_plain_km2(const SkySite *aim, const double *lat_a,
                                                  const double *lon_a, int count_a,
                                                  const double *lat_b, const double *lon_b,
                                                  int count_b, double *area_km2);

// The areas common to every pair of several outlines on the shell at the
// aiming height.
//
// Given:
//   aim            the aiming point, as for outlines_common_area_km2
//   lat, lon       outline_count outlines' vertices, deg, FOOTPRINT_RAYS
//                  rows of them
//   count          each outline's vertices
//   outline_count  outlines, 2 to MAX_STATIONS
// Returned:
//   area_km2       per pair, in the order 1-2, 1-3, ..., 2-3: what
//                  outlines_common_area_km2 gives for the pair's two outlines
//
// Method: as outlines_common_area_km2, with each outline projected and
// checked once for all its pairs (and made a GEOS polygon only when one of
// its pairs needs it).
// Whether a point of the projection's plane lies inside an outline.
//
// Given:
//   x, y      the point, m (the plane of outlines_common_area_km2)
//   xs, ys    the outline's vertices in that plane, m
//   count     how many
// Returned (function value):
//   true inside (the crossing number of a ray toward +x is odd); a point
//   on an edge may fall either way
bool inside_outline(double x, double y, const double *xs, const double *ys, int count);

// The outlines as the common areas were made of them: projected in the
// plane of outlines_common_area_km2.
struct ProjectedOutlines {
    int count[MAX_STATIONS];                // each outline's vertices
    double x[MAX_STATIONS][FOOTPRINT_RAYS]; // east of the aiming point's ground point, m
    double y[MAX_STATIONS][FOOTPRINT_RAYS]; // north of it, m
};

void pairs_common_area_km2(const SkySite *aim, const double (*lat)[FOOTPRINT_RAYS],
                           const double (*lon)[FOOTPRINT_RAYS], const int *count, int outline_count,
                           double *area_km2, ProjectedOutlines *projected = nullptr);

// One part of the outline common to two outlines: a ring of geodetic
// positions on the shell at the aiming height.
struct CommonPart {
    std::vector<double> lat_deg; // geodetic latitude, deg, counter-clockwise seen
                                 // from above, the first vertex not repeated
    std::vector<double> lon_deg; // longitude, deg, east positive
};

// The outline of the area common to two outlines on the shell at the
// aiming height: the shape whose area outlines_common_area_km2 gives.
//
// Given:
//   aim, lat_a, lon_a, count_a, lat_b, lon_b, count_b
//                 as for outlines_common_area_km2
// Returned:
//   parts         the common area's parts (none when the outlines share no
//                 area or one has fewer than 3 vertices); each part's
//                 vertices are those of the intersection in the
//                 projection's plane, with straight sides there
// Returned (function value):
//   false when GEOS cannot intersect them (parts then empty)
//
// Method: both outlines projected as for outlines_common_area_km2 and
// made GEOS polygons (made valid where they are not), intersected
// (GEOSIntersection); each polygon of the intersection's exterior ring
// taken counter-clockwise in the plane (x east, y north) and each vertex
// taken back to latitude and longitude by the inverse of the same
// AzimuthalEquidistant projection. Holes are left out: the common area of
// two rings, each bounding one simply connected region, has none.
[[nodiscard]] bool common_outline(const SkySite *aim, const double *lat_a, const double *lon_a,
                                  int count_a, const double *lat_b, const double *lon_b,
                                  int count_b, std::vector<CommonPart> *parts);

// The area on the shell that two cameras both see.
//
// Given:
//   aim         the aiming point, at its height: both fields are centred on
//               their lines of sight to it
//   a, b        the two stations
//   camera_a    a's camera: a circular or a rectangular field (footprint_edge)
//   camera_b    b's camera
// Returned (function value):
//   km^2, as outlines_common_area_km2 of the two footprints
//
// Method: each footprint from footprint_edge (FOOTPRINT_RAYS edge rays,
// each to where it reaches the aiming height, clipped at
// FOOTPRINT_MIN_ELEVATION_DEG), then outlines_common_area_km2.
double common_area_km2(const SkySite *aim, const SkySite *a, const SkySite *b,
                       const Camera *camera_a, const Camera *camera_b);

#endif
