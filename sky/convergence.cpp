/*
 * Reduces each station's line of sight to its cross and dot products with the radiant, then
 * answers questions about one station or a pair from those numbers. A sight must be filled before
 * it is tested, and both sights of a pair must use the same radiant. The yes-or-no tests compare
 * products or cosines first and compute the angle only close to the bound, so they agree with the
 * angle functions. No state is kept between calls.
 */
#include "sky/convergence.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

namespace {

// A station's sight angle, deg: eraSepp(P - S, R) from the cross product's
// norm and the dot product at hand, in eraSepp's own arithmetic:
// atan2(|a x b|, a.b), 0 when both vanish.
double sight_angle_deg(const StationSight *sight) {
    const double n = sight->normal_norm;
    const double cs = sight->along;
    const double sep = n != 0.0 || cs != 0.0 ? std::atan2(n, cs) : 0.0;
    return sep * ERFA_DR2D;
}

// |cos| of the angle between two planes of sight, at most 1; -1 when a
// plane is undefined (a line of sight along the radiant).
double planes_cosine(const StationSight *a, const StationSight *b) {
    const double norms = a->normal_norm * b->normal_norm;
    // A zero norm would make the division below 0/0; -1 cannot be mistaken for a result, since the
    // absolute value is never negative.
    if (norms == 0.0) {
        return -1.0;
    }
    const double c =
        std::fabs(eraPdp(const_cast<double *>(a->normal), const_cast<double *>(b->normal))) / norms;
    // Rounding can lift the ratio for nearly parallel normals just above 1, where acos gives NaN.
    return c > 1.0 ? 1.0 : c;
}

} // namespace

void line_sight_planes(const double line_km[3], const double radiant[3], StationSight *sight) {
    // eraPxp, eraPm and eraPdp written out, in their own arithmetic.
    const double lx = line_km[0];
    const double ly = line_km[1];
    const double lz = line_km[2];
    const double rx = radiant[0];
    const double ry = radiant[1];
    const double rz = radiant[2];
    sight->normal[0] = ly * rz - lz * ry;
    sight->normal[1] = lz * rx - lx * rz;
    sight->normal[2] = lx * ry - ly * rx;
    sight->normal_norm =
        std::sqrt(sight->normal[0] * sight->normal[0] + sight->normal[1] * sight->normal[1] +
                  sight->normal[2] * sight->normal[2]);
    sight->along = lx * rx + ly * ry + lz * rz;
}

void station_sight_planes(const double aim_km[3], const double station_km[3],
                          const double radiant[3], StationSight *sight) {
    double line[3];
    eraPmp(const_cast<double *>(aim_km), const_cast<double *>(station_km), line);
    line_sight_planes(line, radiant, sight);
}

void station_sight(const double aim_km[3], const double station_km[3], const double radiant[3],
                   StationSight *sight) {
    station_sight_planes(aim_km, station_km, radiant, sight);
    sight->sight_deg = sight_angle_deg(sight);
}

double sight_planes_angle_deg(const StationSight *a, const StationSight *b) {
    const double c = planes_cosine(a, b);
    return c < 0.0 ? 0.0 : std::acos(c) * ERFA_DR2D;
}

void angle_bound(double min_angle_deg, AngleBound *bound) {
    bound->deg = min_angle_deg;
    // Comparing cosines in place of angles holds for bounds from 0 to 180 deg, where the cosine
    // only falls.
    bound->cos = std::cos(min_angle_deg * ERFA_DD2R);
}

bool sight_planes_angle_at_least(const StationSight *a, const StationSight *b,
                                 const AngleBound *bound) {
    const double c = planes_cosine(a, b);
    if (c >= 0.0) {
        // The arccosine falls as the cosine grows.
        if (c < bound->cos - SIGHT_DECISION_MARGIN) {
            return true;
        }
        if (c > bound->cos + SIGHT_DECISION_MARGIN) {
            return false;
        }
    }
    // Reached near the bound or with an undefined plane, whose angle of 0 fails every positive
    // bound.
    return sight_planes_angle_deg(a, b) >= bound->deg;
}

bool sight_near_radiant(const StationSight *sight) {
    const double n = sight->normal_norm;
    const double cs = std::fabs(sight->along);
    // For a line of length L at angle t from the radiant's axis this is L sin(20 deg - t): 100 km
    // at 10 deg gives 33.7 - 16.3 = 17.4, so near.
    const double gap =
        cs * std::sin(NEAR_RADIANT_DEG * ERFA_DD2R) - n * std::cos(NEAR_RADIANT_DEG * ERFA_DD2R);
    const double scale = n + cs;
    if (gap > SIGHT_DECISION_MARGIN * scale) {
        return true;
    }
    if (gap < -SIGHT_DECISION_MARGIN * scale) {
        return false;
    }
    // A zero-length line also ends here, as neither strict test passes; its angle of 0 counts as
    // near.
    return near_radiant(sight_angle_deg(sight));
}

void convergence_angle(const double aim_km[3], const double station_a_km[3],
                       const double station_b_km[3], const double radiant[3], double *angle_deg,
                       double *sight_a_deg, double *sight_b_deg) {
    StationSight a;
    StationSight b;
    station_sight(aim_km, station_a_km, radiant, &a);
    station_sight(aim_km, station_b_km, radiant, &b);
    *sight_a_deg = a.sight_deg;
    *sight_b_deg = b.sight_deg;
    *angle_deg = sight_planes_angle_deg(&a, &b);
}

bool near_radiant(double sight_deg) {
    // Both comparisons are strict, so exactly 20 or 160 deg is not near.
    return sight_deg < NEAR_RADIANT_DEG || sight_deg > 180.0 - NEAR_RADIANT_DEG;
}

double ground_altitude_deg(const double direction[3], const double up[3]) {
    return std::asin(std::fmax(-1.0, std::fmin(1.0, eraPdp(const_cast<double *>(direction),
                                                           const_cast<double *>(up))))) *
           ERFA_DR2D;
}
