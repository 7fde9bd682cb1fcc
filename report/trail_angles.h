#ifndef TRELOX_REPORT_TRAIL_ANGLES_H
#define TRELOX_REPORT_TRAIL_ANGLES_H

#include <cstdio>

#include "astro/vec3.h"
#include "core/run_setup.h"

// The plane of the average trail that one station sees: it holds the
// radiant direction and the station's pointing direction.
struct TrailPlane {
    Vec3 radiant;  // unit vector toward the radiant
    Vec3 pointing; // unit vector along the station's pointing
};

// Angle between two trail planes.
//
// Given:
//   first, second  TrailPlane, by value
// Returned:
//   trail  Vec3   unit vector of the line common to both planes, turned
//                 toward the first plane's radiant; the zero vector when the
//                 planes coincide or a pointing lies along its radiant
//   angle  float  acute angle between the planes, rad, in [0, pi/2]; 0 when
//                 the common line vanishes
//
// Method: plane normals by vector products; the angle between the two
// in-plane directions perpendicular to the common line, by its cosine.
void trail_angle(TrailPlane first, TrailPlane second, Vec3 *trail, float *angle);

// Writes the trail-angle section and the closing note: for every active
// stream of the catalogue, the hourly angle between the average trails of
// each station pair, marked with a minus sign where either station looks
// close to the radiant.
//
// Given:
//   report     report file open for writing
//   catalogue  stream catalogue, open, header lines consumed
//   rs         station_count, station_ra_base (hours, middle of the period),
//              station_dec (deg), first_hour, end_hour, and the period
void write_trail_angle_section(FILE *report, FILE *catalogue, const RunSetup *rs);

#endif
