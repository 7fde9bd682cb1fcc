#include "sky/convergence.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

void convergence_angle(const double aim_km[3], const double station_a_km[3],
                       const double station_b_km[3], const double radiant[3], double *angle_deg,
                       double *sight_a_deg, double *sight_b_deg) {
    double sight_a[3];
    double sight_b[3];
    double r[3];
    eraCp(const_cast<double *>(radiant), r);
    eraPmp(const_cast<double *>(aim_km), const_cast<double *>(station_a_km), sight_a);
    eraPmp(const_cast<double *>(aim_km), const_cast<double *>(station_b_km), sight_b);
    *sight_a_deg = eraSepp(sight_a, r) * ERFA_DR2D;
    *sight_b_deg = eraSepp(sight_b, r) * ERFA_DR2D;

    double n_a[3];
    double n_b[3];
    eraPxp(sight_a, r, n_a);
    eraPxp(sight_b, r, n_b);
    const double norms = eraPm(n_a) * eraPm(n_b);
    if (norms == 0.0) {
        *angle_deg = 0.0;
        return;
    }
    double c = std::fabs(eraPdp(n_a, n_b)) / norms;
    c = c > 1.0 ? 1.0 : c;
    *angle_deg = std::acos(c) * ERFA_DR2D;
}

bool near_radiant(double sight_deg) {
    return sight_deg < NEAR_RADIANT_DEG || sight_deg > 180.0 - NEAR_RADIANT_DEG;
}

double ground_altitude_deg(const double direction[3], const double up[3]) {
    return std::asin(std::fmax(-1.0, std::fmin(1.0, eraPdp(const_cast<double *>(direction),
                                                           const_cast<double *>(up))))) *
           ERFA_DR2D;
}
