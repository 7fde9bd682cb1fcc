#ifndef TRELOX_SKY_COMMON_AREA_H
#define TRELOX_SKY_COMMON_AREA_H

// The area on the shell at the aiming height that both cameras of a pair
// see: where meteors can be recorded by both, the area the expected
// double-station counts are made of. Angles in degrees, areas in km^2,
// positions on the WGS84 ellipsoid.
//
// Notes: the area depends on the stations, the aiming point and the fields
// alone, not on the time: a run computes it once per pair. Needs GEOS (its
// reentrant C API) for the intersection of the two footprints.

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
// (distances and directions from it are true), made valid where they are
// not (GEOSMakeValid: a self-touching outline), intersected (GEOSIntersection)
// and the intersection's area taken (GEOSArea). The ellipsoid's area there
// is taken to the shell by (1 + H/M)(1 + H/N) at the aiming point's latitude,
// M and N the WGS84 meridional and transverse radii of curvature
// (GeographicLib::Ellipsoid). The projection keeps areas to 1 + (s/R)^2/6
// at a distance s from its centre (R the Earth's radius): within 0.3 % out
// to 800 km. Any outline can be given here; the fields of two cameras have
// common_area_km2.
double outlines_common_area_km2(const SkySite *aim, const double *lat_a, const double *lon_a,
                                int count_a, const double *lat_b, const double *lon_b, int count_b);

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
// Method: as outlines_common_area_km2, with each outline projected (and
// made valid) once for all its pairs.
void pairs_common_area_km2(const SkySite *aim, const double (*lat)[FOOTPRINT_RAYS],
                           const double (*lon)[FOOTPRINT_RAYS], const int *count, int outline_count,
                           double *area_km2);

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
