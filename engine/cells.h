#ifndef TRELOX_ENGINE_CELLS_H
#define TRELOX_ENGINE_CELLS_H

// The count of a pair over its cells: the one home of the per-cell rules
// (which meteors count where) and of the collecting area they make.

#include "engine/aim_geometry.h"

// What the per-cell rules need of a radiant and the run.
struct CellRules {
    double radiant[3];    // the radiant's direction of date, ECEF unit vector
    double v_km_s;        // V, the meteors' speed before the atmosphere, km/s
    double ln_r;          // ln r, r the population index
    double cos_min_angle; // cos of the least convergence angle that counts (--min-angle)
    double sin2_near;     // sin^2 of the near-radiant bound (NEAR_RADIANT_DEG)
    bool by_height;       // weigh each cell by sin h (a shower); not for the background
};

// The rules of a radiant.
//
// Given:
//   radiant        the radiant's direction of date, ECEF unit vector
//   v_km_s         V, km/s
//   r              population index
//   min_angle_deg  the least convergence angle that counts, deg
//   by_height      weigh by sin h
// Returned:
//   rules
void cell_rules(const double radiant[3], double v_km_s, double r, double min_angle_deg,
                bool by_height, CellRules *rules);

// A pair's collecting area for a radiant: its count's integral over the
// common area.
//
// Given:
//   cells          count cells of the pair (AimCells)
//   rules          the radiant and the rules (cell_rules)
//   sky_loss_a     dM_sky of the pair's first station's camera, mag
//   sky_loss_b     and of the second's
// Returned (function value):
//   sum over the cells that count of a_c w_c r^(M_c - 6.5), km^2: w_c =
//   sin h_c (by_height) or 1, M_c the lower of the two stations' faintest
//   meteors there (meteor_limit_from); the area that collects as many
//   meteors as a square kilometre facing the radiant collects of those
//   brighter than +6.5
//
// Method: a cell counts when the radiant stands above its ground point's
// horizon (h_c > 0), neither line of sight to it lies within
// NEAR_RADIANT_DEG of the radiant or of the point opposite, and the planes
// that each station's line of sight to it spans with the radiant meet at
// least at the least angle: |cos| = |u_a.u_b - (u_a.R)(u_b.R)| / (sin e_a
// sin e_b) (the normals (u x R) of the two planes), e_s the angle between
// u_s and R.
double pair_collecting_km2(const PairCell *cells, int count, const CellRules *rules,
                           double sky_loss_a, double sky_loss_b);

// The sporadic background's collecting area of a pair, without the sky.
//
// Given:
//   cells          count cells of the pair
//   direction      SPORADIC_DIRECTIONS radiant directions (sporadic_directions)
//   weight         their weights, summing to 1
//   min_angle_deg  the least convergence angle that counts, deg
// Returned (function value):
//   sum over the directions of weight x pair_collecting_km2 for a
//   radiant there (SPORADIC_V_KM_S, SPORADIC_R, not weighted by height,
//   no sky loss: the step applies the pair's larger dM_sky to the whole,
//   r^-max), km^2
double sporadic_collecting_km2(const PairCell *cells, int count, const double direction[][3],
                               const double *weight, double min_angle_deg);

#endif
