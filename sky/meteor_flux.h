#ifndef TRELOX_SKY_METEOR_FLUX_H
#define TRELOX_SKY_METEOR_FLUX_H

// How many meteoroids of a shower cross a square kilometre in an hour: the
// flux that the expected double-station counts are made of, from the
// shower's zenithal hourly rate and population index.
//
// Notes: the flux is counted through a surface perpendicular to the
// radiant's direction. The zenithal hourly rate (ZHR) is the rate a
// standard observer would see with the radiant at the zenith under a sky of
// limiting magnitude +6.5; the population index r is the ratio of the
// numbers of meteors in successive magnitude classes.

#include <cmath>

// Flux of meteoroids that give meteors brighter than magnitude +6.5.
//
// Given:
//   zhr  zenithal hourly rate, meteors per hour, >= 0
//   r    population index, > 12.15 / 10.65 (about 1.14: below it the
//        formula's first factor, and so the flux, is not positive)
// Returned (function value):
//   Q, meteoroids per km^2 (perpendicular to the radiant) per hour
//
// Method: Q = (10.65 r - 12.15) ZHR / (178700 r^-1.82). This is the
// spatial number density of Koschack and Rendtel (1990, WGN, the Journal of
// the IMO, 18), rho = (10.65 r - 12.15) ZHR / (3600 178700 r^-1.82 V)
// meteoroids per km^3 for V the meteoroids' speed in km/s before the
// atmosphere, times V and 3600 s an hour: the speed cancels. For ZHR 100
// and r = 2.2, Q is about 0.0265 km^-2 h^-1.
double flux_per_km2_h(double zhr, double r);

// The flux down to another limiting magnitude.
//
// Given:
//   flux_65  flux of meteors brighter than +6.5 (flux_per_km2_h), any unit
//   r        population index
//   lm       meteor limiting magnitude of the camera, mag
// Returned (function value):
//   the flux of meteors brighter than lm, in the unit of flux_65
//
// Method: flux_65 r^(lm - 6.5): each magnitude fainter multiplies the
// number of meteors by r (the definition of the population index).
double flux_to_magnitude(double flux_65, double r, double lm);

// The weight of a row by the radiant's height: the flux crosses the shell
// at the aiming height obliquely.
//
// Given:
//   ground_alt_deg  the radiant's geometric altitude at the ground point, deg
// Returned (function value):
//   sin(ground_alt_deg) above the horizon, 0 at or below it
double radiant_weight(double ground_alt_deg);

// A pair's expected well-triangulated double-station meteors in one row.
//
// Given:
//   flux_65     the shower's flux brighter than +6.5 (flux_per_km2_h),
//               per km^2 per hour
//   r           population index
//   lm_a, lm_b  the two cameras' limiting magnitudes at the row, mag
//   area_km2    the area both cameras see at the aiming height, km^2
//   weight      radiant_weight of the row
//   step_hours  hours the row stands for
// Returned (function value):
//   flux_to_magnitude(flux_65, r, lower of lm_a and lm_b) * area_km2 *
//   weight * step_hours: a pair records what its fainter-limited camera does
double pair_expected_meteors(double flux_65, double r, double lm_a, double lm_b, double area_km2,
                             double weight, double step_hours);

// The limiting magnitude a pair records to: its fainter-limited camera's.
//
// Given:
//   lm_a, lm_b  the two cameras' limiting magnitudes, mag
// Returned (function value):
//   the lower of the two, mag
inline double pair_limiting_magnitude(double lm_a, double lm_b) {
    return std::fmin(lm_a, lm_b);
}

// A pair's expected meteors in one row, from the flux at its limit.
//
// Given:
//   flux_lm     flux_to_magnitude at pair_limiting_magnitude, per km^2 per hour
//   area_km2, weight, step_hours  as for pair_expected_meteors
// Returned (function value):
//   flux_lm * area_km2 * weight * step_hours, in that order (pair_expected_meteors's)
double pair_expected_from_flux(double flux_lm, double area_km2, double weight, double step_hours);

#endif
