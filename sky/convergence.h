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
    double sight_deg;   // angle between the line of sight and the radiant, 0 to 180 deg
};

// A station's part of the convergence geometry.
//
// Given:
//   aim_km      aiming point P, ECEF, km
//   station_km  station S, ECEF, km
//   radiant     unit vector toward the radiant R, ECEF
// Returned:
//   sight       n = (P - S) x R (eraPxp), |n| (eraPm) and the sight angle (eraSepp)
void station_sight(const double aim_km[3], const double station_km[3], const double radiant[3],
                   StationSight *sight);

// The angle between the planes of two stations' sights.
//
// Given:
//   a, b  the stations' sights (station_sight), same radiant
// Returned (function value):
//   arccos(|n1.n2| / (|n1||n2|)), 0 to 90 deg; 0 when a plane is undefined
double sight_planes_angle_deg(const StationSight *a, const StationSight *b);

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
