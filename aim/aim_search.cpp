/*
 * Looks for the aiming point with the highest expected count: a coarse grid first, then a compass
 * search around its best cells. aim_region_box bounds the area, aim_search lays cell centres over
 * it and evaluates those that aim_in_region accepts, and refine walks on from the best ones that
 * lie well apart. An evaluation aims a private copy of the campaign and counts it against a
 * NightTable that the search only reads, so build_search_table has to fill that table beforehand.
 * Points are evaluated in parallel but numbered and compared in a fixed order, which keeps the
 * choice of the best independent of thread timing. aim_alternatives then draws distinct runners-up
 * from the stored points.
 */
#include "aim/aim_search.h"

#include <algorithm>
#include <cmath>

#include <GeographicLib/Geodesic.hpp>
#include <erfam.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include "engine/aim_geometry.h"
#include "engine/step_evaluation.h"
#include "sky/geodesy.h"

namespace {

constexpr int REGION_BEARINGS = 32;
constexpr double REGION_MARGIN = 0.03;    // the box taken this much wider
constexpr double REGION_FAR_KM = 20000.0; // beyond any horizon
// 20000 km halved 40 times leaves about 2e-8 km.
constexpr int REGION_BISECTIONS = 40;     // to well under a metre
constexpr double DISTINCT_CELLS = 1.5;    // alternatives this many cells apart
constexpr double DEG_PER_TURN = 360.0;

// A longitude continuous around a reference one: within half a turn of it.
double lon_near(double lon_deg, double reference_deg) {
    // remainder takes off the nearest whole number of turns: -179 near 179 gives 179 +
    // remainder(-358, 360) = 181.
    return reference_deg + std::remainder(lon_deg - reference_deg, DEG_PER_TURN);
}

// The point becomes a site of its own because station_view works between two sites. The result is
// the view's elevation, the one the reports list as geometric, and the region's limit is tested
// against it.
double station_elevation(const SkySite *station, const AimPoint *point) {
    SkySite aim;
    site_from_geodetic(point->lat_deg, point->lon_deg, point->height_km, &aim);
    StationView view;
    station_view(&aim, station, &view);
    return view.elevation_deg;
}

// Evaluates the points in region, in parallel, into their candidates.
void evaluate_all(const NightTable *table, const Campaign *base,
                  std::vector<AimCandidate> *candidates) {
    tbb::parallel_for(size_t{0}, candidates->size(), [&](size_t k) {
        // Each task writes to its own candidate and nothing else, so no lock is needed as long as
        // the vector does not change size meanwhile. A point outside the region gets 0 without the
        // cost of an evaluation.
        AimCandidate *c = &(*candidates)[k];
        c->expected = c->in_region ? aim_point_expected(table, base, &c->point) : 0.0;
    });
}

// Whether a beats b: higher, or as high and earlier.
bool better(const AimCandidate &a, const AimCandidate &b) {
    // The order number settles equal values; without it a sort could put ties in either order.
    return a.expected > b.expected || (a.expected == b.expected && a.order < b.order);
}

// One start's compass search; its points appended to path in their order.
void refine(const NightTable *table, const Campaign *base, const AimSearchOptions *options,
            const AimGrid *grid, const AimCandidate &start, std::vector<AimCandidate> *path) {
    // The start is a cell centre, so the first ring, half a step out, lies on the cell's edges.
    // Each level then halves the steps: 1/2, 1/4, 1/8 of a cell and so on.
    AimCandidate centre = start;
    double dlat = 0.5 * grid->lat_step_deg;
    double dlon = 0.5 * grid->lon_step_deg;
    double dh = 0.5 * grid->height_step_km;
    for (int level = 0; level < AIM_REFINE_LEVELS; ++level) {
        // The last pass can still move the centre before it leaves the loop, so a level makes at
        // most AIM_REFINE_MOVES + 1 moves.
        for (int move = 0; move <= AIM_REFINE_MOVES; ++move) {
            std::vector<AimCandidate> around;
            for (int i = -1; i <= 1; ++i) {
                for (int j = -1; j <= 1; ++j) {
                    if (i != 0 || j != 0) {
                        around.push_back({{centre.point.lat_deg + i * dlat,
                                           centre.point.lon_deg + j * dlon, centre.point.height_km},
                                          0.0,
                                          false,
                                          0});
                    }
                }
            }
            if (options->vary_height) {
                // Height steps are tried at the centre's own latitude and longitude, not combined
                // with sideways ones, so a ring has at most 8 + 2 points. Heights beyond the
                // options' limits are dropped.
                for (int k = -1; k <= 1; k += 2) {
                    const double h = centre.point.height_km + k * dh;
                    if (h >= options->height_lo_km && h <= options->height_hi_km) {
                        around.push_back(
                            {{centre.point.lat_deg, centre.point.lon_deg, h}, 0.0, false, 0});
                    }
                }
            }
            for (AimCandidate &c : around) {
                // A step near a pole can pass 90 deg; testing the latitude first keeps such a
                // point from the geometry behind it.
                c.in_region = std::fabs(c.point.lat_deg) <= 90.0 &&
                              aim_in_region(base, &c.point, options->min_elevation_deg);
            }
            evaluate_all(table, base, &around);
            AimCandidate top = centre;
            for (AimCandidate &c : around) {
                if (!c.in_region) {
                    continue;
                }
                c.order = start.order; // numbered by the caller; a tie keeps the centre
                // A ring around a moved centre holds the old centre again, so the same position
                // can stand in the path, and in the evaluation count, more than once.
                path->push_back(c);
                if (c.expected > top.expected) {
                    top = c;
                }
            }
            // With no strict gain the centre stays and the search goes on to the finer steps; on a
            // gain the same step size is used again around the new centre.
            if (!(top.expected > centre.expected) || move == AIM_REFINE_MOVES) {
                if (top.expected > centre.expected) {
                    centre = top;
                }
                break;
            }
            centre = top;
        }
        dlat *= 0.5;
        dlon *= 0.5;
        dh *= 0.5;
    }
}

} // namespace

void aim_campaign(const Campaign *base, const AimPoint *point, Campaign *out, AimCells *cells) {
    const CampaignPlace aim = {point->lat_deg, reduced_longitude(point->lon_deg), point->height_km};
    *out = *base;
    // Has to follow the copy: it works on out in place, and the assignment would undo it.
    aim_geometry(&aim, out, cells);
}

// Fills the table in a fixed sequence: the plan of the nights, the longitudes, then the counting
// nights. Those are computed in parallel, each into its own slot, and joined once the last is
// done, so it does not matter which finishes first.
void build_search_table(const Campaign *base, const SkyStream *streams, int stream_count,
                        int only_stream, double lon_west_deg, double lon_east_deg,
                        NightTable *table) {
    plan_nights(base, streams, stream_count, KEEP_COUNTING_STEPS, table);
    counting_longitudes(lon_west_deg, lon_east_deg, table);
    std::vector<CountingNight> nights(static_cast<size_t>(base->night_count));
    tbb::parallel_for(0, base->night_count, [&](int n) {
        counting_night(table, base, streams, only_stream, n, &nights[static_cast<size_t>(n)]);
    });
    join_counting_nights(nights.data(), table);
}

bool aim_in_region(const Campaign *base, const AimPoint *point, double min_elevation_deg) {
    for (int i = 0; i < base->station_count; ++i) {
        // Written as a negated >= so that an elevation that is not a number puts the point
        // outside. One station that fails is enough.
        if (!(station_elevation(&base->sites[i], point) >= min_elevation_deg)) {
            return false;
        }
    }
    return true;
}

// Campaign and cells are local to the call, so many calls can run at once on the same table and
// base.
double aim_point_expected(const NightTable *table, const Campaign *base, const AimPoint *point) {
    Campaign campaign;
    AimCells cells;
    aim_campaign(base, point, &campaign, &cells);
    return table_expected(table, &campaign, &cells, nullptr, nullptr);
}

bool aim_region_box(const Campaign *base, const AimSearchOptions *options, double *lat_south_deg,
                    double *lat_north_deg, double *lon_west_deg, double *lon_east_deg) {
    const GeographicLib::Geodesic &geodesic = GeographicLib::Geodesic::WGS84();
    // The higher a point, the farther off it still stands above a given elevation, so the box for
    // the top height also covers the lower ones.
    const double height = options->vary_height ? options->height_hi_km : base->aim.height_km;
    const double lon0 = base->aim.lon_deg;
    // Each station's edge along each bearing, in parallel (each its own
    // bisection); the boxes are made from them in their order afterwards.
    AimPoint edge[MAX_STATIONS][REGION_BEARINGS];
    // One index runs over stations and bearings: task 70 is station 70 / 32 = 2 and bearing 70 %
    // 32 = 6, at 67.5 deg.
    tbb::parallel_for(0, base->station_count * REGION_BEARINGS, [&](int task) {
        const int i = task / REGION_BEARINGS;
        const int b = task % REGION_BEARINGS;
        const SkySite *station = &base->sites[i];
        const double bearing = DEG_PER_TURN * b / REGION_BEARINGS;
        double near_km = 0.0;
        double far_km = REGION_FAR_KM;
        // Relies on the elevation falling with distance. near_km is 0 or a distance that passed,
        // far_km the starting limit or one that failed, so the edge stays between them.
        for (int k = 0; k < REGION_BISECTIONS; ++k) {
            const double mid = 0.5 * (near_km + far_km);
            AimPoint p = {0.0, 0.0, height};
            geodesic.Direct(station->lat_deg, station->lon_deg, bearing, mid * 1000.0, p.lat_deg,
                            p.lon_deg);
            if (station_elevation(station, &p) >= options->min_elevation_deg) {
                near_km = mid;
            } else {
                far_km = mid;
            }
        }
        AimPoint *e = &edge[i][b];
        *e = {0.0, 0.0, height};
        // The margin widens the distance found, not the box afterwards: an edge at 300 km is taken
        // at 309. Direct takes metres, hence the factor 1000.
        geodesic.Direct(station->lat_deg, station->lon_deg, bearing,
                        near_km * (1.0 + REGION_MARGIN) * 1000.0, e->lat_deg, e->lon_deg);
    });
    for (int i = 0; i < base->station_count; ++i) {
        const SkySite *station = &base->sites[i];
        double south = station->lat_deg;
        double north = station->lat_deg;
        // Minimum and maximum need longitudes without a jump. Around a reference of 179 deg, -178
        // counts as 182 and stays east of it.
        double west = lon_near(station->lon_deg, lon0);
        double east = west;
        for (int b = 0; b < REGION_BEARINGS; ++b) {
            const double lon = lon_near(edge[i][b].lon_deg, lon0);
            south = std::fmin(south, edge[i][b].lat_deg);
            north = std::fmax(north, edge[i][b].lat_deg);
            west = std::fmin(west, lon);
            east = std::fmax(east, lon);
        }
        *lat_south_deg = i == 0 ? south : std::fmax(*lat_south_deg, south);
        *lat_north_deg = i == 0 ? north : std::fmin(*lat_north_deg, north);
        *lon_west_deg = i == 0 ? west : std::fmax(*lon_west_deg, west);
        *lon_east_deg = i == 0 ? east : std::fmin(*lon_east_deg, east);
    }
    // The result is the overlap of the stations' boxes, and false when they have none. It is wider
    // than the region itself, so points inside it still need aim_in_region.
    return *lat_south_deg < *lat_north_deg && *lon_west_deg < *lon_east_deg;
}

void aim_search(const NightTable *table, const Campaign *base, const AimSearchOptions *options,
                AimSearchResult *result) {
    result->coarse.clear();
    result->refined.clear();
    // The given point has order 0, ahead of the grid's points, so it wins a tie with them. Unlike
    // those it is evaluated even when it lies outside the region.
    result->given = {{base->aim.lat_deg, base->aim.lon_deg, base->aim.height_km}, 0.0, true, 0};
    result->given.in_region = aim_in_region(base, &result->given.point, options->min_elevation_deg);
    result->evaluations = 1;

    double south = 0.0;
    double north = 0.0;
    double west = 0.0;
    double east = 0.0;
    result->has_region = aim_region_box(base, options, &south, &north, &west, &east);
    AimGrid *grid = &result->grid;
    *grid = AimGrid{};
    if (!result->has_region) {
        result->given.expected = aim_point_expected(table, base, &result->given.point);
        result->best = result->given;
        return;
    }
    // Cells about square on the ground.
    const double mid_lat = 0.5 * (south + north) * ERFA_DD2R;
    const double ns = north - south;
    // A degree of longitude shrinks with the cosine of the latitude; scaled by it, the width
    // compares with the height.
    const double ew = (east - west) * std::cos(mid_lat);
    const int side = options->vary_height ? AIM_GRID_SIDE_HEIGHTS : AIM_GRID_SIDE;
    // The longer side gets the full count and the shorter one its share, rounded, but not below
    // AIM_GRID_MIN_SIDE. If side were 40, a box of ns 4 by ew 3 would get 40 rows and int(40 * 3 /
    // 4 + 0.5) = 30 columns.
    grid->rows =
        ns >= ew ? side : std::max(AIM_GRID_MIN_SIDE, static_cast<int>(side * ns / ew + 0.5));
    grid->cols =
        ew >= ns ? side : std::max(AIM_GRID_MIN_SIDE, static_cast<int>(side * ew / ns + 0.5));
    grid->lat_south_deg = south;
    grid->lat_step_deg = ns / grid->rows;
    grid->lon_west_deg = west;
    grid->lon_step_deg = (east - west) / grid->cols;
    if (options->vary_height) {
        grid->levels = AIM_HEIGHT_LEVELS;
        // Levels are sampled at their middles like the cells: 80 to 120 km in four levels would
        // give 85, 95, 105 and 115.
        grid->height_step_km = (options->height_hi_km - options->height_lo_km) / AIM_HEIGHT_LEVELS;
        grid->height_low_km = options->height_lo_km;
    } else {
        grid->levels = 1;
        grid->height_step_km = 0.0;
        grid->height_low_km = base->aim.height_km;
    }
    int order = 1;
    for (int level = 0; level < grid->levels; ++level) {
        for (int row = 0; row < grid->rows; ++row) {
            for (int col = 0; col < grid->cols; ++col) {
                AimCandidate c = {};
                c.point.lat_deg = south + (row + 0.5) * grid->lat_step_deg;
                c.point.lon_deg = west + (col + 0.5) * grid->lon_step_deg;
                c.point.height_km = options->vary_height
                                        ? grid->height_low_km + (level + 0.5) * grid->height_step_km
                                        : grid->height_low_km;
                c.in_region = aim_in_region(base, &c.point, options->min_elevation_deg);
                c.order = order++;
                // Points outside the region are stored too, because a point's index stands for its
                // level, row and column; best_of_cell in the report relies on it.
                result->coarse.push_back(c);
            }
        }
    }
    // The given point evaluated with the grid's points.
    tbb::parallel_invoke(
        [&] { result->given.expected = aim_point_expected(table, base, &result->given.point); },
        [&] { evaluate_all(table, base, &result->coarse); });
    result->best = result->given;
    bool any = false;
    for (const AimCandidate &c : result->coarse) {
        if (c.in_region) {
            any = true;
            ++result->evaluations;
            if (better(c, result->best)) {
                result->best = c;
            }
        }
    }
    // A box may exist with none of its centres in the region. The search then reports no region,
    // and the given point stays the best.
    result->has_region = any;
    if (!any) {
        return;
    }

    // The starts: the best coarse points, each more than a cell from the others.
    std::vector<AimCandidate> ranked;
    for (const AimCandidate &c : result->coarse) {
        if (c.in_region) {
            ranked.push_back(c);
        }
    }
    std::sort(ranked.begin(), ranked.end(), better);
    std::vector<AimCandidate> starts;
    for (const AimCandidate &c : ranked) {
        if (static_cast<int>(starts.size()) == AIM_REFINE_STARTS) {
            break;
        }
        bool apart = true;
        for (const AimCandidate &s : starts) {
            // Being apart in one direction is enough. Adjacent cells are one step apart and too
            // close, while cells two steps apart pass. Height is not looked at, so two levels of
            // one cell yield a single start.
            apart =
                apart && (std::fabs(c.point.lat_deg - s.point.lat_deg) > 1.5 * grid->lat_step_deg ||
                          std::fabs(c.point.lon_deg - s.point.lon_deg) > 1.5 * grid->lon_step_deg);
        }
        if (apart) {
            starts.push_back(c);
        }
    }
    // Each start fills a path of its own, so the walks can run side by side.
    std::vector<std::vector<AimCandidate>> paths(starts.size());
    tbb::parallel_for(size_t{0}, starts.size(),
                      [&](size_t s) { refine(table, base, options, grid, starts[s], &paths[s]); });
    // Joining the paths in the order of their starts continues the grid's numbering the same way
    // on each run, and so decides ties the same way.
    for (const std::vector<AimCandidate> &path : paths) {
        for (AimCandidate c : path) {
            c.order = order++;
            ++result->evaluations;
            result->refined.push_back(c);
            if (better(c, result->best)) {
                result->best = c;
            }
        }
    }
}

void aim_alternatives(const AimSearchResult *result, int count, std::vector<AimCandidate> *out) {
    out->clear();
    std::vector<AimCandidate> all;
    for (const AimCandidate &c : result->coarse) {
        if (c.in_region) {
            all.push_back(c);
        }
    }
    // refine stores only points in the region, so these need no filter.
    all.insert(all.end(), result->refined.begin(), result->refined.end());
    std::sort(all.begin(), all.end(), better);
    const double dlat = DISTINCT_CELLS * result->grid.lat_step_deg;
    const double dlon = DISTINCT_CELLS * result->grid.lon_step_deg;
    const auto apart = [&](const AimCandidate &a, const AimCandidate &b) {
        // The difference in longitude is taken the short way round, so 179.9 and -179.9 are 0.2
        // deg apart.
        return std::fabs(a.point.lat_deg - b.point.lat_deg) > dlat ||
               std::fabs(lon_near(a.point.lon_deg, b.point.lon_deg) - b.point.lon_deg) > dlon;
    };
    for (const AimCandidate &c : all) {
        if (static_cast<int>(out->size()) == count) {
            break;
        }
        // The best point is at distance 0 from itself and drops out here, as do its close
        // neighbours. The list can therefore end with fewer than count entries, or none.
        bool distinct = apart(c, result->best);
        for (const AimCandidate &o : *out) {
            distinct = distinct && apart(c, o);
        }
        if (distinct) {
            out->push_back(c);
        }
    }
}
