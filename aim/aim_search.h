#ifndef TRELOX_AIM_AIM_SEARCH_H
#define TRELOX_AIM_AIM_SEARCH_H

// The search for the aiming point of the most expected well-triangulated
// double-station meteors: over the region where every station sees the
// aiming point high enough, a coarse grid, then a local refinement around
// its best cells. Each point's value is table_expected over one counting table;
// the points are evaluated in parallel (oneTBB) and every choice is made in
// a fixed order afterwards, so that the result is the same whatever the
// number of threads. Computes and writes nothing else.

#include <vector>

#include "campaign/campaign_build.h"
#include "engine/aim_geometry.h"
#include "engine/night_table.h"

// A trial aiming point.
struct AimPoint {
    double lat_deg;   // geodetic latitude, deg
    double lon_deg;   // longitude, deg, east positive (any turn: reduced where used)
    double height_km; // above the ellipsoid, km
};

// The campaign with another aiming point.
//
// Given:
//   base   the campaign as read (stations, cameras, options, nights, names)
//   point  the aiming point
// Returned:
//   out    base aimed at the point (aim_geometry, its longitude reduced):
//          the stations, cameras, options, nights, names and time zone kept
//   cells  its cells, or null (aim_geometry)
void aim_campaign(const Campaign *base, const AimPoint *point, Campaign *out, AimCells *cells);

// The counting table of a search.
//
// Given:
//   base          the campaign as read: its aiming point's ground point is
//                 where the radiants' Earth-fixed directions are taken
//   streams       stream_count catalogue streams
//   only_stream   index of the one stream to count, -1 for every stream
//   lon_west_deg  the westernmost aiming longitude the table serves, deg
//   lon_east_deg  the easternmost, deg, at most 360 deg east of it
// Returned:
//   table         KEEP_COUNTING_STEPS for campaigns with base's cameras and
//                 options aimed within those longitudes (table_expected)
//
// Method: plan_nights, counting_longitudes, then counting_night for every
// night in parallel (oneTBB), joined in their order.
void build_search_table(const Campaign *base, const SkyStream *streams, int stream_count,
                        int only_stream, double lon_west_deg, double lon_east_deg,
                        NightTable *table);

// The least elevation at which every station must see the aiming point, deg.
constexpr double DEFAULT_MIN_ELEVATION_DEG = 20.0;

// Coarse grid: points along the longer side of the region's box (the other
// side in proportion, cells about square on the ground), and height levels
// when the height varies (with fewer points a side then).
constexpr int AIM_GRID_SIDE = 16;
constexpr int AIM_GRID_SIDE_HEIGHTS = 11;
constexpr int AIM_GRID_MIN_SIDE = 5;
constexpr int AIM_HEIGHT_LEVELS = 3;
// Refinement: the best coarse cells it starts from, how often its steps
// are halved, and how many moves it makes at one step size.
constexpr int AIM_REFINE_STARTS = 3;
constexpr int AIM_REFINE_LEVELS = 4;
constexpr int AIM_REFINE_MOVES = 2;

struct AimSearchOptions {
    double min_elevation_deg; // every station sees the aiming point at least this high, deg
    bool vary_height;         // the height is searched too
    double height_lo_km;      // with vary_height: the range, km
    double height_hi_km;
};

// A point evaluated.
struct AimCandidate {
    AimPoint point;
    double expected; // table_expected; 0 outside the region (not evaluated)
    bool in_region;  // every station sees it at least min_elevation_deg high
    int order;       // place in the search's fixed order: ties go to the lower
};

// The coarse grid: cell centres at south + (row + 1/2) lat_step etc.
struct AimGrid {
    double lat_south_deg, lat_step_deg;
    int rows;
    double lon_west_deg, lon_step_deg; // continuous across the antimeridian
    int cols;
    double height_low_km, height_step_km;
    int levels;
};

struct AimSearchResult {
    bool has_region;                   // some point of the grid lies in the region
    AimGrid grid;                      // the coarse grid (of the region's box)
    std::vector<AimCandidate> coarse;  // levels x rows x cols, (level * rows + row) * cols + col
    std::vector<AimCandidate> refined; // the refinement's points, in their fixed order
    AimCandidate given;                // the campaign's own point (order 0)
    AimCandidate best;                 // the best of all, the given point on a tie
    int evaluations;                   // table_expected calls, the given point's included
};

// The region's box.
//
// Given:
//   base     the campaign as read (stations, the given aiming point)
//   options  least elevation; the heights searched (the highest gives the
//            widest region)
// Returned:
//   lat_south_deg, lat_north_deg, lon_west_deg, lon_east_deg
//            the box around every point that every station sees at least
//            min_elevation_deg high; longitudes continuous around the given
//            point's (west < east, within half a turn of it)
//   (function value) false when no such box exists (the stations' discs
//            do not overlap)
//
// Method: per station, along 32 bearings from it on the ellipsoid
// (GeographicLib's geodesic), the farthest ground distance at which a point
// at the height is seen that high (bisection of station_view's elevation,
// which falls with the distance), taken 3 % wider; the stations' boxes
// intersected.
[[nodiscard]] bool aim_region_box(const Campaign *base, const AimSearchOptions *options,
                                  double *lat_south_deg, double *lat_north_deg,
                                  double *lon_west_deg, double *lon_east_deg);

// Whether every station sees a point at least min_elevation_deg high.
//
// Given:
//   base               the stations
//   point              the aiming point
//   min_elevation_deg  the limit, deg (geometric elevation, station_view)
// Returned (function value):
//   true when every station's elevation is at least the limit
bool aim_in_region(const Campaign *base, const AimPoint *point, double min_elevation_deg);

// The expected meteors of one aiming point.
//
// Given:
//   table  the shared astronomy
//   base   the campaign as read
//   point  the aiming point
// Returned (function value):
//   table_expected of the campaign aimed there (aim_campaign)
double aim_point_expected(const NightTable *table, const Campaign *base, const AimPoint *point);

// Searches for the best aiming point.
//
// Given:
//   table    the shared astronomy, covering the region's longitudes
//   base     the campaign as read: its aiming point is the given one
//   options  the region and the heights
// Returned:
//   result   every point evaluated and the best
//
// Method: the coarse grid over the region's box (aim_region_box), its
// points in the region evaluated in parallel; then from each of the
// AIM_REFINE_STARTS best coarse points (each more than one cell from those
// taken before) a compass search: the 8 neighbours at the current steps in
// latitude and longitude (and 2 in height when it varies) evaluated in
// parallel, a move to the best when it beats the centre (at most
// AIM_REFINE_MOVES times a level), else the steps halved, from half the
// grid's cells for AIM_REFINE_LEVELS levels; points outside the region are
// passed. The best is the highest value of all, the lowest order on a tie:
// the given point, then the grid in its index order, then the refinement's
// points in theirs.
void aim_search(const NightTable *table, const Campaign *base, const AimSearchOptions *options,
                AimSearchResult *result);

// The distinct runners-up.
//
// Given:
//   result  a search
//   count   how many, at most
// Returned:
//   out     the best candidates in the region, by value (order on a tie),
//           each more than 1.5 grid cells (in latitude or longitude) from
//           the best and from every one taken before it
void aim_alternatives(const AimSearchResult *result, int count, std::vector<AimCandidate> *out);

#endif
