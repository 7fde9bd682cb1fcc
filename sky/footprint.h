#ifndef TRELOX_SKY_FOOTPRINT_H
#define TRELOX_SKY_FOOTPRINT_H

// Where a camera's field of view meets the shell at the aiming height: the
// footprint that the map draws and that the common area of a pair is made
// of. Angles in degrees; positions on the WGS84 ellipsoid.

#include "sky/campaign.h"
#include "sky/geodesy.h"

// Rays around the edge of a field of view.
constexpr int FOOTPRINT_RAYS = 64;
// Lowest elevation a footprint reaches over the station's horizon, deg: the
// field is clipped there (meteors lower down are too far, too faint and
// behind too much air to count).
constexpr double FOOTPRINT_MIN_ELEVATION_DEG = 3.0;

// Where the edge of a station's field of view meets the aiming height.
//
// Given:
//   station   the station (position only)
//   aim       the aiming point (position only); the field's axis runs from
//             the station to it
//   camera    the station's camera: its field's shape and size (its limiting
//             magnitude unused); a circular field of fov_deg, > 0 and < 180,
//             or a rectangle of fov_width_deg by fov_height_deg, each > 0
//             and < 180, turned by rotation_deg
// Returned:
//   lat_deg   geodetic latitudes of the vertices, deg, in order around the edge
//   lon_deg   longitudes of the vertices, deg
//   (function value) the number of vertices, 0 to FOOTPRINT_RAYS: rays that
//             never reach the aiming height before the ground are left out,
//             and a field wholly below FOOTPRINT_MIN_ELEVATION_DEG has none,
//             nor one whose size is out of range
//
// Method: in Earth-fixed coordinates, FOOTPRINT_RAYS edge rays.
//   - A circular field: rays at half the diameter from the axis. A ray lower
//     than FOOTPRINT_MIN_ELEVATION_DEG over the station's ellipsoidal
//     horizon is raised to that elevation at its own azimuth, the azimuth
//     held between the two where the field's edge crosses that elevation
//     (found in closed form): the footprint is the field clipped there, its
//     lower side along that elevation, and its edge never folds back on
//     itself (a field whose widest azimuths lie below the crossings).
//   - A rectangle: the directions whose gnomonic (tangent-plane)
//     coordinates across the axis lie within +-tan(width/2) along the
//     image's horizontal and +-tan(height/2) along its vertical. At
//     rotation 0 the image's horizontal lies in the station's horizon plane
//     (the line of sight crossed with the ellipsoid's normal points to the
//     image's right) and its top towards the zenith; for a line of sight
//     within 1e-6 rad of the vertical, the top points north. A positive
//     rotation turns the image clockwise as the camera sees it (looking
//     along its axis): at rotation 90 the width runs vertically and the top
//     of the image points to what was its right. The rays start at a corner
//     and run round the edge, FOOTPRINT_RAYS / 4 to a side, evenly spaced in
//     the tangent plane, the four corners among them. Each stretch of rays
//     below FOOTPRINT_MIN_ELEVATION_DEG is raised to it at their azimuths,
//     held between the azimuths where the edge goes under and comes back
//     over that elevation (bisection along the side), as for a circle.
// The map's field polygons are these footprints, clipped alike. Each ray is
// followed from the station to the first point at the aiming height (closed
// form on the sphere through the aiming point, then bisection on the
// ellipsoidal height). The vertices run counter-clockwise seen from above.
int footprint_edge(const SkySite *station, const SkySite *aim, const Camera *camera,
                   double lat_deg[FOOTPRINT_RAYS], double lon_deg[FOOTPRINT_RAYS]);

// How far along a ray from a station the aiming height is first reached.
//
// Given:
//   station_m   the ray's start, ECEF, m
//   direction   its direction, ECEF unit vector
//   height_m    the height above the WGS84 ellipsoid to reach, m
//   sphere_r_m  radius of the sphere about the Earth's centre that the
//               search starts from, m (through the aiming point)
//   ground_h_m  the ground's height, m: a ray that dips more than 1 m under
//               it on its way up is blocked
// Returned (function value):
//   the distance, m, to within a millimetre; negative when the ray misses
//   the sphere or is blocked
//
// Method: the sphere's closed-form root, then a bracket of +-1 km about it
// (doubled until the height changes side), then bisection on the height
// (GeographicLib's Geocentric Reverse, decided by below_height) to 1 mm.
// Away from the crossing the bisection's steps need no height: their side
// is known from a crossing found by secant steps on height_estimate_m and
// proved (the distance from the solid ellipsoid is convex along a line);
// the steps, and so the result, are those of asking every height.
double ray_to_height_m(const double station_m[3], const double direction[3], double height_m,
                       double sphere_r_m, double ground_h_m);

#endif
