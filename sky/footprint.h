#ifndef TRELOX_SKY_FOOTPRINT_H
#define TRELOX_SKY_FOOTPRINT_H

// Where a camera's field of view meets the shell at the aiming height: the
// footprint that the map draws and that the common area of a pair is made
// of. Angles in degrees; positions on the WGS84 ellipsoid.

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
//   fov_deg   full diameter of the circular field, deg, > 0 and < 180
// Returned:
//   lat_deg   geodetic latitudes of the vertices, deg, in order around the edge
//   lon_deg   longitudes of the vertices, deg
//   (function value) the number of vertices, 0 to FOOTPRINT_RAYS: rays that
//             never reach the aiming height before the ground are left out,
//             and a field wholly below FOOTPRINT_MIN_ELEVATION_DEG has none
//
// Method: in Earth-fixed coordinates, FOOTPRINT_RAYS rays at half the
// diameter from the axis. A ray lower than FOOTPRINT_MIN_ELEVATION_DEG over
// the station's ellipsoidal horizon is raised to that elevation at its own
// azimuth, the azimuth held between the two where the field's edge crosses
// that elevation (found in closed form): the footprint is the field clipped
// there, its lower side along that elevation, and its edge never folds back
// on itself (a field whose widest azimuths lie below the crossings). The
// map's field polygons are these footprints, clipped alike. Each ray is
// followed from the station to the first point at the aiming height (closed
// form on the sphere through the aiming point, then bisection on the
// ellipsoidal height). The vertices run counter-clockwise seen from above.
int footprint_edge(const SkySite *station, const SkySite *aim, double fov_deg,
                   double lat_deg[FOOTPRINT_RAYS], double lon_deg[FOOTPRINT_RAYS]);

#endif
