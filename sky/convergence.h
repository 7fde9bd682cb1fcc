#ifndef TRELOX_SKY_CONVERGENCE_H
#define TRELOX_SKY_CONVERGENCE_H

// Triangulation geometry of a station pair for one radiant, in Earth-fixed
// (ECEF) axes: the radiant's direction of date (icrs_to_ecef), the stations
// and the aiming point on the WGS84 ellipsoid.

// Lines of sight within this angle of the radiant or of the point opposite
// it give planes whose angle is not representative (flag R).
//
// Note: trelox marks such hours with bounds on |cos| of its own, 0.94 for
// the pair's first station and 0.9 for the second (about 20 and 26 deg);
// trelox-sky takes one bound for both stations, so the pair's order does
// not change its flag.
constexpr double NEAR_RADIANT_DEG = 20.0;

// What one station's line of sight gives every pair it belongs to, for one
// radiant.
struct StationSight {
    double normal[3];   // n = (P - S) x R, the normal of the plane of sight and radiant, km
    double normal_norm; // |n|, km
    double along;       // (P - S).R, km
    double sight_deg;   // angle between the line of sight and the radiant, 0 to 180 deg
                        // (station_sight; station_sight_planes leaves it unset)
};

// A station's plane of sight and radiant, without the sight angle.
//
// Given:
//   aim_km      aiming point P, ECEF, km
//   station_km  station S, ECEF, km
//   radiant     unit vector toward the radiant R, ECEF
// Returned:
//   sight       n = (P - S) x R (eraPxp), |n| (eraPm) and (P - S).R
//               (eraPdp); sight_deg not set
void station_sight_planes(const double aim_km[3], const double station_km[3],
                          const double radiant[3], StationSight *sight);

// The same from the line of sight itself.
//
// Given:
//   line_km  the line of sight P - S, ECEF, km (eraPmp of the two)
//   radiant  unit vector toward the radiant R, ECEF
// Returned:
//   sight    as station_sight_planes, bit for bit (eraPxp, eraPm, eraPdp in
//            their own arithmetic): for many radiants along one line
void line_sight_planes(const double line_km[3], const double radiant[3], StationSight *sight);

// A station's part of the convergence geometry.
//
// Given:
//   aim_km      aiming point P, ECEF, km
//   station_km  station S, ECEF, km
//   radiant     unit vector toward the radiant R, ECEF
// Returned:
//   sight       station_sight_planes's, and the sight angle,
//               atan2(|n|, (P - S).R) as eraSepp takes it (the same bits)
void station_sight(const double aim_km[3], const double station_km[3], const double radiant[3],
                   StationSight *sight);

// The angle between the planes of two stations' sights.
//
// Given:
//   a, b  the stations' sights (station_sight), same radiant
// Returned (function value):
//   arccos(|n1.n2| / (|n1||n2|)), 0 to 90 deg; 0 when a plane is undefined
double sight_planes_angle_deg(const StationSight *a, const StationSight *b);

// A least angle between planes of sight, with its cosine.
struct AngleBound {
    double deg; // the angle, deg
    double cos; // its cosine
};

// Makes a bound for sight_planes_angle_at_least.
//
// Given:
//   min_angle_deg  the least angle, deg
// Returned:
//   bound          it and its cosine
void angle_bound(double min_angle_deg, AngleBound *bound);

// Whether the angle between two planes of sight reaches a bound.
//
// Given:
//   a, b   the stations' sights (station_sight_planes), same radiant
//   bound  the least angle (angle_bound)
// Returned (function value):
//   sight_planes_angle_deg(a, b) >= bound->deg, the same answer
//
// Method: the cosine against the bound's where it lies more than
// SIGHT_DECISION_MARGIN from it, else the angle itself: a search over
// aiming points asks this for every row and needs no arccosine.
bool sight_planes_angle_at_least(const StationSight *a, const StationSight *b,
                                 const AngleBound *bound);

// Whether a station's line of sight lies near the radiant.
//
// Given:
//   sight  the station's sight (station_sight_planes)
// Returned (function value):
//   near_radiant of its sight angle (station_sight's), the same answer
//
// Method: with alpha = NEAR_RADIANT_DEG, near when |n| cos(alpha) <
// |(P - S).R| sin(alpha); where the two sides lie within
// SIGHT_DECISION_MARGIN of each other (relative to |n| + |(P - S).R|), the
// angle itself.
bool sight_near_radiant(const StationSight *sight);

// Where a cosine or a scaled difference decides a bound without the angle:
// 1e-9 of it is over 1e-9 rad of angle, a million times the rounding of
// the arccosine or arctangent it stands for.
constexpr double SIGHT_DECISION_MARGIN = 1e-9;

// Angle between the planes that two lines of sight span with the radiant.
//
// Given:
//   aim_km        aiming point P, ECEF, km
//   station_a_km  station S1, ECEF, km
//   station_b_km  station S2, ECEF, km
//   radiant       unit vector toward the radiant, ECEF
// Returned:
//   angle_deg     0 to 90 deg; 0 when a plane is undefined (a line of sight
//                 along the radiant)
//   sight_a_deg   angle between S1's line of sight and the radiant, 0 to 180 deg
//   sight_b_deg   the same for S2
//
// Method: station_sight for each station, then sight_planes_angle_deg; a
// row's pairs share their stations' sights.
void convergence_angle(const double aim_km[3], const double station_a_km[3],
                       const double station_b_km[3], const double radiant[3], double *angle_deg,
                       double *sight_a_deg, double *sight_b_deg);

// Whether a line of sight lies within NEAR_RADIANT_DEG of the radiant or its opposite.
//
// Given:
//   sight_deg  angle between the line of sight and the radiant, deg
// Returned (function value):
//   true when within NEAR_RADIANT_DEG of 0 or of 180 deg
bool near_radiant(double sight_deg);

// The geometric altitude of a direction over a ground point's horizon.
//
// Given:
//   direction  unit vector, ECEF (the radiant of date, icrs_to_ecef)
//   up         the ground point's ellipsoid normal, ECEF unit vector
// Returned (function value):
//   asin(direction . up), deg, -90 to 90 (refraction has no part in it)
double ground_altitude_deg(const double direction[3], const double up[3]);

#endif
