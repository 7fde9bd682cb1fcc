#include "sky/convergence.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

void station_sight(const double aim_km[3], const double station_km[3], const double radiant[3],
                   StationSight *sight) {
    double line[3];
    double r[3];
    eraCp(const_cast<double *>(radiant), r);
    eraPmp(const_cast<double *>(aim_km), const_cast<double *>(station_km), line);
    sight->sight_deg = eraSepp(line, r) * ERFA_DR2D;
    eraPxp(line, r, sight->normal);
    sight->normal_norm = eraPm(sight->normal);
}

double sight_planes_angle_deg(const StationSight *a, const StationSight *b) {
    const double norms = a->normal_norm * b->normal_norm;
    if (norms == 0.0) {
        return 0.0;
    }
    double c =
        std::fabs(eraPdp(const_cast<double *>(a->normal), const_cast<double *>(b->normal))) / norms;
    c = c > 1.0 ? 1.0 : c;
    return std::acos(c) * ERFA_DR2D;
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
    return sight_deg < NEAR_RADIANT_DEG || sight_deg > 180.0 - NEAR_RADIANT_DEG;
}

double ground_altitude_deg(const double direction[3], const double up[3]) {
    return std::asin(std::fmax(-1.0, std::fmin(1.0, eraPdp(const_cast<double *>(direction),
                                                           const_cast<double *>(up))))) *
           ERFA_DR2D;
}
