/*
 * Turns one aiming point into the geometry a count needs: aim_geometry fills the campaign's sight
 * lines, limits and common areas, then, if cells are asked for, cuts those areas into weighted
 * sample points. Order matters, because sight_of and pair_cells read the sights, the ground site
 * and its normal back from the campaign that aim_geometry has just updated. The outlines projected
 * while measuring the common areas are reused by pair_cells, which appends each pair's cells to
 * one vector, with first holding the bounds. The sporadic areas are summed last, over the finished
 * cells.
 */
#include "engine/aim_geometry.h"

#include <cmath>

#include <GeographicLib/Ellipsoid.hpp>
#include <erfam.h>

#include "engine/cells.h"
#include "sky/common_area.h"
#include "sky/footprint.h"

namespace {

constexpr double M_PER_KM = 1000.0;
// 2.5 / ln 10: the magnitudes of a factor e.
constexpr double MAG_PER_LN = 1.0857362047581294;
// A turn of about 137.5 deg: successive azimuths spread round the circle without lining up in
// spokes.
constexpr double GOLDEN_ANGLE_RAD = 2.399963229728653; // pi (3 - sqrt 5)

// The ellipsoid's normal at a geodetic latitude and longitude.
void normal_at(double lat_deg, double lon_deg, double up[3]) {
    // The geodetic latitude is the normal's own angle to the equator, so the flattening does not
    // enter.
    const double lat = lat_deg * ERFA_DD2R;
    const double lon = lon_deg * ERFA_DD2R;
    up[0] = std::cos(lat) * std::cos(lon);
    up[1] = std::cos(lat) * std::sin(lon);
    up[2] = std::sin(lat);
}

// East and north at a ground point, ECEF unit vectors.
void east_north(double lat_deg, double lon_deg, double east[3], double north[3]) {
    const double lat = lat_deg * ERFA_DD2R;
    const double lon = lon_deg * ERFA_DD2R;
    east[0] = -std::sin(lon);
    east[1] = std::cos(lon);
    east[2] = 0.0;
    north[0] = -std::sin(lat) * std::cos(lon);
    north[1] = -std::sin(lat) * std::sin(lon);
    north[2] = std::cos(lat);
}

// A camera's field across: its width (rectangular, whatever its rotation)
// or its diameter, deg.
double field_across_deg(const Camera *camera) {
    return camera->rectangular ? camera->fov_width_deg : camera->fov_deg;
}

// A station's sight of a point of the shell.
void sight_of(const Campaign *campaign, int s, const double station_up[3], const double p_km[3],
              CellSight *sight) {
    double v[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = p_km[k] - campaign->sites[s].ecef_km[k];
    }
    const double range = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k) {
        sight->u[k] = v[k] / range;
    }
    const double cos_z =
        sight->u[0] * station_up[0] + sight->u[1] * station_up[1] + sight->u[2] * station_up[2];
    // Rounding can carry the product of two unit vectors just past 1, where acos gives NaN.
    const double zenith_deg = std::acos(cos_z < -1.0  ? -1.0
                                        : cos_z > 1.0 ? 1.0
                                                      : cos_z) *
                              ERFA_DR2D;
    const Camera *camera = &campaign->camera[s];
    // The stellar limit holds along the camera's axis, so the axis's zenith distance goes in
    // beside the point's own: elevation 60 gives 30. The frame time is the rate's inverse, 0.04 s
    // at 25 Hz.
    shell_sight(campaign->sight_star_lm[s], 90.0 - campaign->sight_el_deg[s], zenith_deg,
                campaign->extinction, range, 1.0 / camera->frame_rate_hz,
                pixel_angle_rad(field_across_deg(camera), camera->pixels), &sight->limit);
}

// An outline's box in the projection's plane: lo_x, hi_x, lo_y, hi_y, m.
void outline_box(const double *x, const double *y, int count, double box[4]) {
    // Starts from the first vertex, so count must be at least 1; pair_cells turns away outlines
    // under three.
    box[0] = box[1] = x[0];
    box[2] = box[3] = y[0];
    for (int k = 1; k < count; ++k) {
        box[0] = std::fmin(box[0], x[k]);
        box[1] = std::fmax(box[1], x[k]);
        box[2] = std::fmin(box[2], y[k]);
        box[3] = std::fmax(box[3], y[k]);
    }
}

// The cells of one pair: a grid over the common part of the two
// footprints' boxes in the projection's plane, each centre inside both.
void pair_cells(const Campaign *campaign, const ProjectedOutlines *outlines, int a, int b,
                double area_km2, const double up_at[MAX_STATIONS][3], AimCells *cells) {
    const int na = outlines->count[a];
    const int nb = outlines->count[b];
    // Such a pair adds no cells, so its range in first is empty. The negated comparison also turns
    // away a NaN area.
    if (na < 3 || nb < 3 || !(area_km2 > 0.0)) {
        return;
    }
    // The common part of the two outlines' boxes.
    double box_a[4];
    double box_b[4];
    outline_box(outlines->x[a], outlines->y[a], na, box_a);
    outline_box(outlines->x[b], outlines->y[b], nb, box_b);
    // The larger of the lows and the smaller of the highs: 0..10 and 8..20 share 8..10, while
    // 0..10 and 12..20 give 12..10, which the test below rejects.
    const double lo_x = std::fmax(box_a[0], box_b[0]);
    const double hi_x = std::fmin(box_a[1], box_b[1]);
    const double lo_y = std::fmax(box_a[2], box_b[2]);
    const double hi_y = std::fmin(box_a[3], box_b[3]);
    if (!(hi_x > lo_x && hi_y > lo_y)) {
        return;
    }
    // The sphere that osculates the ellipsoid at the ground point: its
    // radius and centre.
    const SkySite *ground = &campaign->sites[ground_site(campaign)];
    const GeographicLib::Ellipsoid &earth = GeographicLib::Ellipsoid::WGS84();
    // The geometric mean of the two principal radii, brought from metres to km: at the equator
    // 6335.4 and 6378.1 km give 6356.8 km.
    const double rho_km = std::sqrt(earth.MeridionalCurvatureRadius(ground->lat_deg) *
                                    earth.TransverseCurvatureRadius(ground->lat_deg)) /
                          M_PER_KM;
    const double *up = campaign->ground_up;
    double east[3];
    double north[3];
    east_north(ground->lat_deg, ground->lon_deg, east, north);
    double centre[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = ground->ecef_km[k] - rho_km * up[k];
    }
    const double shell_km = rho_km + campaign->aim.height_km;
    // The plane's area of the common part, about: the shell's over its scale.
    const double scale = shell_km / rho_km;
    // A 10000 km^2 area at 100 km over a 6371 km sphere shrinks by 1.0316 to about 9693 km^2,
    // which makes the first step about 6.15 km.
    const double plane_m2 = area_km2 / (scale * scale) * M_PER_KM * M_PER_KM;
    double step_m = std::sqrt(plane_m2 / CELLS_TARGET);
    // Earlier pairs' cells lie below start; each pass cuts the vector back to it, dropping only
    // this pair's coarser try.
    const size_t start = cells->cells.size();
    double weight_sum = 0.0;
    for (int refine = 0; refine <= CELLS_REFINE; ++refine) {
        cells->cells.resize(start);
        weight_sum = 0.0;
        // The grid's lines at whole steps from the ground point (a mirrored
        // campaign has the mirrored grid); a cell on the common area's edge
        // weighs the share of its four quarters whose centres lie inside,
        // its point their mean.
        const double q = 0.25 * step_m;
        // Begins at the centre of the cell that holds the low edge: with a step of 10, a low of 23
        // gives 25, the cell 20..30. The loop runs on while a cell's lower edge is below the high
        // one.
        for (double y = (std::floor(lo_y / step_m) + 0.5) * step_m; y - 2.0 * q < hi_y;
             y += step_m) {
            for (double x = (std::floor(lo_x / step_m) + 0.5) * step_m; x - 2.0 * q < hi_x;
                 x += step_m) {
                int inside = 0;
                double cx = 0.0;
                double cy = 0.0;
                for (int k = 0; k < 4; ++k) {
                    // Bit 0 of k picks the side in x and bit 1 the side in y, so k from 0 to 3
                    // visits the four quarters.
                    const double sx = x + ((k & 1) != 0 ? q : -q);
                    const double sy = y + ((k & 2) != 0 ? q : -q);
                    if (inside_outline(sx, sy, outlines->x[a], outlines->y[a], na) &&
                        inside_outline(sx, sy, outlines->x[b], outlines->y[b], nb)) {
                        ++inside;
                        cx += sx;
                        cy += sy;
                    }
                }
                if (inside == 0) {
                    continue;
                }
                cx /= inside;
                cy /= inside;
                PairCell cell = {};
                const double s_m = std::hypot(cx, cy);
                const double angle = s_m / (rho_km * M_PER_KM);
                // Distance in the plane is taken as arc length on the sphere. Dividing by s_m here
                // makes the horizontal part sin(angle) long; at the ground point itself it is
                // zero, and 0/0 is avoided.
                const double along = s_m > 0.0 ? std::sin(angle) / s_m : 0.0;
                double p[3];
                for (int k = 0; k < 3; ++k) {
                    cell.up[k] = std::cos(angle) * up[k] + along * (cx * east[k] + cy * north[k]);
                    p[k] = centre[k] + shell_km * cell.up[k];
                }
                sight_of(campaign, a, up_at[a], p, &cell.a);
                sight_of(campaign, b, up_at[b], p, &cell.b);
                cell.cos_sights = cell.a.u[0] * cell.b.u[0] + cell.a.u[1] * cell.b.u[1] +
                                  cell.a.u[2] * cell.b.u[2];
                // One magnitude of difference makes a factor of about 2.512, five make 100.
                // pair_collecting_km2 compares this with the trail terms.
                cell.static_ratio =
                    std::exp((cell.a.limit.static_mag - cell.b.limit.static_mag) / MAG_PER_LN);
                cell.area_km2 = 0.25 * inside; // its weight until the sum is known
                weight_sum += cell.area_km2;
                cells->cells.push_back(cell);
            }
        }
        if (weight_sum >= CELLS_LEAST) {
            break;
        }
        // Halves a cell's area, so the weight roughly doubles each pass: 40 becomes 80, then 160,
        // which is enough. The last pass is kept even if it falls short.
        step_m *= M_SQRT1_2;
    }
    // Turns weights into km^2 that add up to the pair's measured area, whatever the grid caught of
    // it. With no cells the loop does not run, so a zero sum is not divided by.
    for (size_t c = start; c < cells->cells.size(); ++c) {
        cells->cells[c].area_km2 *= area_km2 / weight_sum;
    }
}

} // namespace

void sporadic_directions(const double up[3], double lat_deg, double lon_deg,
                         double direction[SPORADIC_DIRECTIONS][3],
                         double weight[SPORADIC_DIRECTIONS]) {
    double east[3];
    double north[3];
    east_north(lat_deg, lon_deg, east, north);
    double sum = 0.0;
    for (int k = 0; k < SPORADIC_DIRECTIONS; ++k) {
        // Bands of equal height on a sphere have equal area, hence even steps in sin h. The half
        // keeps the ends off the horizon and the zenith: 0.002 to 0.998 for 256.
        const double sin_h = (k + 0.5) / SPORADIC_DIRECTIONS;
        const double cos_h = std::sqrt(1.0 - sin_h * sin_h);
        const double az = k * GOLDEN_ANGLE_RAD;
        for (int i = 0; i < 3; ++i) {
            direction[k][i] =
                sin_h * up[i] + cos_h * (std::cos(az) * north[i] + std::sin(az) * east[i]);
        }
        weight[k] = sin_h;
        sum += sin_h;
    }
    // The sines add up to half the number of directions, 128 for 256, so the highest direction
    // weighs about 0.0078.
    for (int k = 0; k < SPORADIC_DIRECTIONS; ++k) {
        weight[k] /= sum;
    }
}

void aim_geometry(const CampaignPlace *aim, Campaign *campaign, AimCells *cells) {
    const int g = ground_site(campaign);
    site_from_geodetic(aim->lat_deg, aim->lon_deg, aim->height_km, &campaign->aim);
    site_from_geodetic(aim->lat_deg, aim->lon_deg, 0.0, &campaign->sites[g]);
    campaign->pressure_hpa[g] =
        site_pressure_hpa(campaign->sites[g].height_km, campaign->refraction);
    for (int i = 0; i < campaign->station_count; ++i) {
        StationView view;
        station_view(&campaign->aim, &campaign->sites[i], &view);
        campaign->sight_az_deg[i] = view.azimuth_deg;
        campaign->sight_el_deg[i] = view.elevation_deg;
        // With the limits held, the reference zenith distance follows the sight, so moved_star_lm
        // starts and ends at the same one: at elevation 50 both are 40.
        if (campaign->limits_held) {
            campaign->star_lm_zenith_deg[i] = 90.0 - view.elevation_deg;
        }
        campaign->sight_star_lm[i] =
            moved_star_lm(campaign->camera[i].star_lm, campaign->star_lm_zenith_deg[i],
                          90.0 - view.elevation_deg, campaign->extinction);
        sight_sky(campaign->sight_star_lm[i], view.azimuth_deg, view.elevation_deg,
                  campaign->extinction, &campaign->sight_sky[i]);
    }
    normal_at(aim->lat_deg, aim->lon_deg, campaign->ground_up);
    // The pairs' common areas depend on the geometry alone: each camera's
    // footprint once for all its pairs (as common_area_km2 makes them).
    double edge_lat[MAX_STATIONS][FOOTPRINT_RAYS];
    double edge_lon[MAX_STATIONS][FOOTPRINT_RAYS];
    int count[MAX_STATIONS];
    for (int i = 0; i < campaign->station_count; ++i) {
        count[i] = footprint_edge(&campaign->sites[i], &campaign->aim, &campaign->camera[i],
                                  edge_lat[i], edge_lon[i]);
    }
    ProjectedOutlines outlines;
    // The common areas are filled in either way; the projected outlines are asked for only when
    // pair_cells will need them.
    pairs_common_area_km2(&campaign->aim, edge_lat, edge_lon, count, campaign->station_count,
                          campaign->common_km2, cells != nullptr ? &outlines : nullptr);
    if (cells == nullptr) {
        return;
    }
    double up_at[MAX_STATIONS][3];
    // Each station's normal is worked out once here, since a station belongs to several pairs.
    for (int i = 0; i < campaign->station_count; ++i) {
        normal_at(campaign->sites[i].lat_deg, campaign->sites[i].lon_deg, up_at[i]);
        sight_of(campaign, i, up_at[i], campaign->aim.ecef_km, &cells->aim[i]);
    }
    cells->cells.clear();
    const int pairs = pair_count(campaign->station_count);
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(campaign->station_count, p, &a, &b);
        cells->first[p] = static_cast<int>(cells->cells.size());
        pair_cells(campaign, &outlines, a, b, campaign->common_km2[p], up_at, cells);
    }
    // The closing bound lets the last pair's length be read as first[p + 1] - first[p], like the
    // others.
    cells->first[pairs] = static_cast<int>(cells->cells.size());
    // Cleared first, so that a reused AimCells keeps no areas from an earlier point when the
    // sporadic rate is zero.
    for (int p = 0; p < pairs; ++p) {
        cells->sporadic_km2[p] = 0.0;
    }
    if (campaign->sporadic_hr > 0.0) {
        double direction[SPORADIC_DIRECTIONS][3];
        double weight[SPORADIC_DIRECTIONS];
        sporadic_directions(campaign->ground_up, aim->lat_deg, aim->lon_deg, direction, weight);
        for (int p = 0; p < pairs; ++p) {
            // The pointer is taken only now that the vector has stopped growing; an append could
            // move the cells.
            cells->sporadic_km2[p] = sporadic_collecting_km2(
                cells->cells.data() + cells->first[p], cells->first[p + 1] - cells->first[p],
                direction, weight, campaign->min_angle_deg);
        }
    }
}
