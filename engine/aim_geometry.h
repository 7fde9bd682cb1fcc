#ifndef TRELOX_ENGINE_AIM_GEOMETRY_H
#define TRELOX_ENGINE_AIM_GEOMETRY_H

// The aiming geometry: what a campaign's aiming point decides, made anew
// for each point the stations may aim at. The stations, their cameras, the
// options and the nights stay as they are; the night table's astronomy does
// not depend on the point at all. Per point: the lines of sight, each
// camera's sight of the sky and its stellar limit there, the footprints and
// the pairs' common areas, and the cells each pair's count is summed over.

#include <vector>

#include "sky/campaign.h"
#include "sky/meteor_limits.h"

// Cells a pair's common area is cut into, about: a grid of equal cells in
// the common areas' plane, a cell counting where its centre lies inside
// both footprints. Fewer than CELLS_LEAST inside (a thin sliver): the grid
// is made finer, up to CELLS_REFINE times.
constexpr int CELLS_TARGET = 256;
constexpr int CELLS_LEAST = 128;
constexpr int CELLS_REFINE = 4;
// Directions of the sporadic background's radiants: an even lattice over
// the upper hemisphere.
constexpr int SPORADIC_DIRECTIONS = 256;

// A station's sight of a point of the shell at the aiming height.
struct CellSight {
    double u[3];      // unit vector from the station to the point, ECEF
    ShellSight limit; // the fixed part of the faintest meteor it records there (shell_sight)
};

// A cell of a pair's common area: a point of the shell with its share of
// the area, as both stations of the pair see it.
struct PairCell {
    double up[3];      // the shell's normal at the point, ECEF unit vector
    double area_km2;   // its share of the pair's common area, km^2
    double cos_sights; // u_a . u_b: the two lines of sight to it
    // exp((static_mag_a - static_mag_b) / (2.5 / ln 10)): which station's
    // meteor is the fainter there is read from it without a logarithm
    double static_ratio;
    CellSight a, b; // the pair's first and second station
};

// The cells of every pair of a campaign aimed at a point, and what the
// sporadic background makes of them.
struct AimCells {
    int first[MAX_PAIRS + 1];       // pair p's cells: cells[first[p]] to cells[first[p + 1] - 1]
    std::vector<PairCell> cells;    //
    CellSight aim[MAX_STATIONS];    // each station's sight of the aiming point itself
    double sporadic_km2[MAX_PAIRS]; // the background's collecting area without the sky
                                    // (sporadic_collecting_km2), km^2
};

// Aims a campaign's stations at a point.
//
// Given:
//   aim       the aiming point (geodetic latitude, deg; longitude, deg,
//             east positive, as the campaign keeps it; height, km)
// Given and returned:
//   campaign  given: its stations (sites 0 to station_count - 1 with their
//             pressures), site_count, cameras (each star_lm as it holds at
//             star_lm_zenith_deg), extinction, refraction and the rules of
//             a count (min_angle_deg); returned: the aiming point, its
//             ground point as the last site with its refraction pressure
//             (site_pressure_hpa), each camera's line of sight (azimuth from
//             north, geometric elevation), the sky along it (sight_sky) and
//             its stellar limit there (sight_star_lm: moved_star_lm, or
//             star_lm itself where the campaign's limits_held), the
//             ground point's ellipsoid normal, and each pair's common area
//             at the aiming height
// Returned:
//   cells     when not null: every pair's cells, the stations' sights of
//             the aiming point, and the sporadic background's collecting
//             areas (those only when campaign->sporadic_hr > 0)
//
// Method: the sites from their geodetic coordinates (site_from_geodetic);
// each camera's footprint once for all its pairs (footprint_edge), the
// pairs' common areas from them (pairs_common_area_km2). A pair's cells:
// a grid of about CELLS_TARGET equal squares over its common area in that
// projection's plane, those whose centre lies inside both footprints,
// each given the common area's share (the area over their number); each
// centre taken to the shell by the sphere that osculates the ellipsoid at
// the ground point (tens of metres from the ellipsoid's shell over 300 km:
// nothing to a cell some 10 km wide).
void aim_geometry(const CampaignPlace *aim, Campaign *campaign, AimCells *cells);

// The directions of the sporadic background's radiants over a ground
// point, and their weights.
//
// Given:
//   up      the ground point's ellipsoid normal, ECEF unit vector
//   lat_deg, lon_deg  its geodetic latitude and longitude, deg
// Returned:
//   direction  SPORADIC_DIRECTIONS directions, ECEF unit vectors
//   weight     each one's share of the background's flux: sin h dOmega,
//              normalised to sum to 1
//
// Method: a Fibonacci lattice over the upper hemisphere (sin h evenly
// spaced from (k + 1/2) / N, the azimuth turned by the golden angle each
// step): every direction stands for the same solid angle. The density of
// radiants over the sky is taken proportional to sin h: an assumption of
// this program (the background's radiants gather toward the apex; spread
// evenly here), so that its meteors come as a shower's would from every
// height of the sky at once.
void sporadic_directions(const double up[3], double lat_deg, double lon_deg,
                         double direction[SPORADIC_DIRECTIONS][3],
                         double weight[SPORADIC_DIRECTIONS]);

#endif
