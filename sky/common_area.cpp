#include "sky/common_area.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <GeographicLib/Ellipsoid.hpp>
#include <geos_c.h>

#include "sky/footprint.h"

namespace {

constexpr double M2_PER_KM2 = 1e6;

// How near, in metres of the projection's plane, a vertex of one ring may
// come to the line of an edge of the other ring (or of its own ring, for
// non-adjacent edges) before the pair is left to GEOS. The projected
// coordinates reach some 2000 km (2e6 m, an ulp of 5e-10 m), so an
// orientation's rounding, over edges of up to 2e6 m, moves a distance by
// about 1e-9 m: 1 micrometre is a thousand times that, so that every
// crossing decided here is decided by the geometry and not by rounding; and
// a footprint comes that close to another one's edge once in some 1e11
// pairs, so that GEOS is seldom called.
constexpr double TOUCH_M = 1e-6;

// How near, as a fraction of an edge's length, a crossing may come to the
// edge's ends before the pair is left to GEOS: closer, the crossing's
// parameter (a few ulps of rounding, amplified where the edges are almost
// parallel) no longer says for certain on which side of the vertex the
// other ring passes.
constexpr double END_FRACTION = 1e-9;

// Crossings of one edge with the other ring that the walk keeps; a pair
// with more is left to GEOS (two footprints, each nearly convex, cross an
// edge at most twice).
constexpr int EDGE_CROSSINGS = 8;

// How far the boundary's sum may stray outside [0, the smaller ring's
// area], relative to that area, before it counts as not closing up
// consistently: a thousand times the sum's rounding.
constexpr double AREA_SLACK = 1e-12;

// A GEOS context of its own (the reentrant API), silent: a failure shows
// in the results. Made on first use: a run whose pairs all take the
// arithmetic route never starts GEOS.
class GeosContext {
  public:
    GeosContext() = default;
    ~GeosContext() {
        if (handle_ != nullptr) {
            GEOS_finish_r(handle_);
        }
    }
    GeosContext(const GeosContext &) = delete;
    GeosContext &operator=(const GeosContext &) = delete;
    GEOSContextHandle_t handle() {
        if (handle_ == nullptr) {
            handle_ = GEOS_init_r();
            GEOSContext_setNoticeMessageHandler_r(handle_, quiet, nullptr);
            GEOSContext_setErrorMessageHandler_r(handle_, quiet, nullptr);
        }
        return handle_;
    }

  private:
    static void quiet(const char *, void *) {}
    GEOSContextHandle_t handle_ = nullptr;
};

// A geometry owned with its context (nullptr: none, or GEOS failed).
class GeosGeometry {
  public:
    GeosGeometry(GEOSContextHandle_t handle, GEOSGeometry *geometry)
        : handle_(handle), geometry_(geometry) {}
    ~GeosGeometry() {
        if (geometry_ != nullptr) {
            GEOSGeom_destroy_r(handle_, geometry_);
        }
    }
    GeosGeometry(const GeosGeometry &) = delete;
    GeosGeometry &operator=(const GeosGeometry &) = delete;
    const GEOSGeometry *get() const {
        return geometry_;
    }

  private:
    GEOSContextHandle_t handle_;
    GEOSGeometry *geometry_;
};

// A ring of projected vertices with what the pairs' arithmetic needs of it.
struct ProjectedRing {
    int count;                     // vertices, no two in a row alike
    double x[FOOTPRINT_RAYS];      // east of the projection's centre, m
    double y[FOOTPRINT_RAYS];      // north of it, m
    double length[FOOTPRINT_RAYS]; // edge k, from vertex k to k + 1, m
    double lo_x[FOOTPRINT_RAYS];   // edge k's bounding box, m
    double hi_x[FOOTPRINT_RAYS];
    double lo_y[FOOTPRINT_RAYS];
    double hi_y[FOOTPRINT_RAYS];
    int by_lo_x[FOOTPRINT_RAYS];        // the edges in the order of their boxes' lo_x
    double sorted_lo_x[FOOTPRINT_RAYS]; // those lo_x, ascending, m
    double widest;                      // the widest edge box in x, m
    double box[4];                      // the ring's: lo_x, hi_x, lo_y, hi_y, m
    double area_m2;                     // its area, m^2 (positive)
    double sense;                       // +1 counter-clockwise, -1 clockwise
    bool simple;                        // no edge touches or crosses another
};

// Projects an outline's vertices.
//
// Given:
//   projection  the AzimuthalEquidistant projection of WGS84
//   aim         its centre: the aiming point's ground point
//   lat, lon    the vertices, deg
//   count       how many
// Returned:
//   x, y        each vertex east and north of the centre, m
void project_outline(const GeographicLib::AzimuthalEquidistant &projection, const SkySite *aim,
                     const double *lat, const double *lon, int count, double *x, double *y) {
    for (int k = 0; k < count; ++k) {
        projection.Forward(aim->lat_deg, aim->lon_deg, lat[k], lon[k], x[k], y[k]);
    }
}

// Cross product of (ax, ay) and (bx, by): twice the signed area of the
// triangle they span, positive when b lies counter-clockwise of a.
double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Whether a point comes within TOUCH_M of a segment.
//
// Given:
//   px, py          the point, m
//   x0, y0, x1, y1  the segment's ends, m
// Returned (function value):
//   whether the least distance from the point to the segment is TOUCH_M or
//   less (squared distances compared: no root taken)
bool near_segment(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double ex = px - (x0 + t * dx);
    const double ey = py - (y0 + t * dy);
    return ex * ex + ey * ey <= TOUCH_M * TOUCH_M;
}

// Whether two edges' bounding boxes come within TOUCH_M of each other.
bool boxes_near(double lo_x0, double hi_x0, double lo_y0, double hi_y0, double lo_x1, double hi_x1,
                double lo_y1, double hi_y1) {
    return lo_x0 <= hi_x1 + TOUCH_M && lo_x1 <= hi_x0 + TOUCH_M && lo_y0 <= hi_y1 + TOUCH_M &&
           lo_y1 <= hi_y0 + TOUCH_M;
}

// The edges of a ring whose boxes may come within TOUCH_M of an x range:
// by_lo_x[*first .. *last). An edge box ends at most widest beyond its lo_x
// (TOUCH_M more is kept for the rounding of that width): every edge that
// boxes_near can find near the range is among them.
void edges_near_x(const ProjectedRing *ring, double lo_x, double hi_x, int *first, int *last) {
    const double *begin = ring->sorted_lo_x;
    const double *end = begin + ring->count;
    *first =
        static_cast<int>(std::lower_bound(begin, end, lo_x - 2.0 * TOUCH_M - ring->widest) - begin);
    *last = static_cast<int>(std::upper_bound(begin, end, hi_x + TOUCH_M) - begin);
}

// A ring made of projected vertices, with its edges, boxes, area and
// sense, and whether it is simple.
//
// Given:
//   x, y   the vertices, m, in order around the ring
//   count  how many, 3 to FOOTPRINT_RAYS
// Returned:
//   ring   the vertices without exact repeats of the one before (a
//          footprint repeats a vertex where its clipped rays are held at
//          one azimuth: the polygon is the same), and the rest
//
// Method: a ring is simple here when no edge is shorter than TOUCH_M, no
// vertex comes within TOUCH_M of an adjacent edge (a fold back), no vertex
// comes within TOUCH_M of the line of a non-adjacent edge whose box is
// near, no two non-adjacent edges cross, and its shoelace area is not zero;
// a simple ring is a valid polygon for GEOS (GEOSisValid), so that GEOS's
// route would use it as it is. Any doubt counts as not simple.
void describe_ring(const double *x, const double *y, int count, ProjectedRing *ring) {
    int n = 0;
    for (int k = 0; k < count; ++k) {
        if (n == 0 || x[k] != ring->x[n - 1] || y[k] != ring->y[n - 1]) {
            ring->x[n] = x[k];
            ring->y[n] = y[k];
            ++n;
        }
    }
    while (n > 1 && ring->x[n - 1] == ring->x[0] && ring->y[n - 1] == ring->y[0]) {
        --n;
    }
    ring->count = n;
    double twice_area = 0.0;
    ring->simple = true;
    ring->box[0] = ring->box[2] = HUGE_VAL;
    ring->box[1] = ring->box[3] = -HUGE_VAL;
    for (int k = 0; k < n; ++k) {
        const int l = (k + 1) % n;
        const double dx = ring->x[l] - ring->x[k];
        const double dy = ring->y[l] - ring->y[k];
        ring->length[k] = std::sqrt(dx * dx + dy * dy);
        ring->lo_x[k] = std::fmin(ring->x[k], ring->x[l]);
        ring->hi_x[k] = std::fmax(ring->x[k], ring->x[l]);
        ring->lo_y[k] = std::fmin(ring->y[k], ring->y[l]);
        ring->hi_y[k] = std::fmax(ring->y[k], ring->y[l]);
        ring->box[0] = std::fmin(ring->box[0], ring->x[k]);
        ring->box[1] = std::fmax(ring->box[1], ring->x[k]);
        ring->box[2] = std::fmin(ring->box[2], ring->y[k]);
        ring->box[3] = std::fmax(ring->box[3], ring->y[k]);
        twice_area += cross(ring->x[k], ring->y[k], ring->x[l], ring->y[l]);
        if (!(ring->length[k] > TOUCH_M)) {
            ring->simple = false;
        }
    }
    ring->area_m2 = 0.5 * std::fabs(twice_area);
    ring->sense = twice_area < 0.0 ? -1.0 : 1.0;
    if (n < 3 || !(twice_area != 0.0) || !std::isfinite(twice_area)) {
        ring->simple = false;
    }
    // The edges in order of their boxes' lo_x, for the searches of edges near
    // one another (finite coordinates only: the others are not simple).
    ring->widest = 0.0;
    for (int k = 0; k < n; ++k) {
        ring->by_lo_x[k] = k;
        ring->widest = std::fmax(ring->widest, ring->hi_x[k] - ring->lo_x[k]);
        if (!std::isfinite(ring->lo_x[k]) || !std::isfinite(ring->hi_x[k])) {
            ring->simple = false;
        }
    }
    if (ring->simple) {
        const double *lo_x = ring->lo_x;
        std::sort(ring->by_lo_x, ring->by_lo_x + n,
                  [lo_x](int a, int b) { return lo_x[a] < lo_x[b]; });
    }
    for (int k = 0; k < n; ++k) {
        ring->sorted_lo_x[k] = ring->lo_x[ring->by_lo_x[k]];
    }
    for (int i = 0; i < n && ring->simple; ++i) {
        const int i1 = (i + 1) % n;
        // The next edge folds back onto this one: its far end comes near
        // this edge, or this edge's start near the next edge.
        const int i2 = (i1 + 1) % n;
        if (near_segment(ring->x[i2], ring->y[i2], ring->x[i], ring->y[i], ring->x[i1],
                         ring->y[i1]) ||
            near_segment(ring->x[i], ring->y[i], ring->x[i1], ring->y[i1], ring->x[i2],
                         ring->y[i2])) {
            ring->simple = false;
            break;
        }
        int first = 0;
        int last = 0;
        edges_near_x(ring, ring->lo_x[i], ring->hi_x[i], &first, &last);
        for (int c = first; c < last; ++c) {
            const int j = ring->by_lo_x[c];
            if (j < i + 2 || (i == 0 && j == n - 1)) {
                continue; // itself, an edge met before, or adjacent across the ring's start
            }
            if (!boxes_near(ring->lo_x[i], ring->hi_x[i], ring->lo_y[i], ring->hi_y[i],
                            ring->lo_x[j], ring->hi_x[j], ring->lo_y[j], ring->hi_y[j])) {
                continue;
            }
            const int j1 = (j + 1) % n;
            const double dxi = ring->x[i1] - ring->x[i], dyi = ring->y[i1] - ring->y[i];
            const double dxj = ring->x[j1] - ring->x[j], dyj = ring->y[j1] - ring->y[j];
            const double o0 = cross(dxj, dyj, ring->x[i] - ring->x[j], ring->y[i] - ring->y[j]);
            const double o1 = cross(dxj, dyj, ring->x[i1] - ring->x[j], ring->y[i1] - ring->y[j]);
            const double o2 = cross(dxi, dyi, ring->x[j] - ring->x[i], ring->y[j] - ring->y[i]);
            const double o3 = cross(dxi, dyi, ring->x[j1] - ring->x[i], ring->y[j1] - ring->y[i]);
            const double near_j = TOUCH_M * ring->length[j];
            const double near_i = TOUCH_M * ring->length[i];
            if (std::fabs(o0) <= near_j || std::fabs(o1) <= near_j || std::fabs(o2) <= near_i ||
                std::fabs(o3) <= near_i || ((o0 > 0.0) != (o1 > 0.0) && (o2 > 0.0) != (o3 > 0.0))) {
                ring->simple = false;
                break;
            }
        }
    }
}

// The crossings of one edge with the other ring, in the order found.
struct EdgeCrossings {
    int count;
    double t[EDGE_CROSSINGS]; // along the edge, 0 at its start, 1 at its end
    double x[EDGE_CROSSINGS]; // the crossing, m
    double y[EDGE_CROSSINGS];
};

// Whether a point lies inside a ring (crossing number of a ray toward +x).
// Sound for a point farther than TOUCH_M from every edge: the ray's
// intercepts then differ from the point's x by more than their rounding.
bool inside_ring(double px, double py, const ProjectedRing *ring) {
    bool inside = false;
    for (int k = 0, l = ring->count - 1; k < ring->count; l = k++) {
        if ((ring->y[k] > py) != (ring->y[l] > py)) {
            const double x = ring->x[k] + (py - ring->y[k]) * (ring->x[l] - ring->x[k]) /
                                              (ring->y[l] - ring->y[k]);
            if (px < x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// The shoelace sum, 2 x m^2 in the ring's own sense, of the parts of a
// ring's edges inside the other ring.
//
// Given:
//   ring       the ring walked
//   crossings  per edge, its crossings with the other ring
//   inside     whether its vertex 0 lies inside the other ring
// Returned (function value):
//   the sum of (x1 y2 - x2 y1) over the parts inside
//
// Method: the inside status starts at vertex 0 and toggles at each
// crossing, taken in order along each edge (sorted here).
double inside_sum(const ProjectedRing *ring, EdgeCrossings *crossings, bool inside) {
    double sum = 0.0;
    for (int k = 0; k < ring->count; ++k) {
        EdgeCrossings *c = &crossings[k];
        for (int i = 1; i < c->count; ++i) { // insertion sort by t
            const double t = c->t[i], x = c->x[i], y = c->y[i];
            int j = i - 1;
            for (; j >= 0 && c->t[j] > t; --j) {
                c->t[j + 1] = c->t[j];
                c->x[j + 1] = c->x[j];
                c->y[j + 1] = c->y[j];
            }
            c->t[j + 1] = t;
            c->x[j + 1] = x;
            c->y[j + 1] = y;
        }
        double x0 = ring->x[k], y0 = ring->y[k];
        for (int i = 0; i < c->count; ++i) {
            if (inside) {
                sum += cross(x0, y0, c->x[i], c->y[i]);
            }
            x0 = c->x[i];
            y0 = c->y[i];
            inside = !inside;
        }
        if (inside) {
            const int l = (k + 1) % ring->count;
            sum += cross(x0, y0, ring->x[l], ring->y[l]);
        }
    }
    return sum;
}

// The area common to two simple rings, by arithmetic alone.
//
// Given:
//   a, b     two simple rings (describe_ring)
// Returned:
//   area_m2  their common area in the plane, m^2
// Returned (function value):
//   false when the pair is degenerate or beyond the fixed bounds (a vertex
//   within TOUCH_M of the other ring's edge, collinear edges, a crossing
//   within END_FRACTION of an edge's end, more than EDGE_CROSSINGS on an
//   edge, a sum that does not close up): area_m2 is then not set and the
//   pair takes GEOS's route
//
// Method: Green's theorem over the boundary of the intersection, which is
// made of the parts of a's edges inside b and of b's edges inside a, each
// in its ring's sense: with both taken counter-clockwise, half the sum of
// their shoelace terms (x1 y2 - x2 y1) is the area. Every pair of edges
// whose boxes are near is tested for a proper crossing; each crossing
// splits an edge of a and an edge of b at the same point.
bool simple_rings_common_m2(const ProjectedRing *a, const ProjectedRing *b, double *area_m2) {
    if (!boxes_near(a->box[0], a->box[1], a->box[2], a->box[3], b->box[0], b->box[1], b->box[2],
                    b->box[3])) {
        *area_m2 = 0.0;
        return true;
    }
    EdgeCrossings on_a[FOOTPRINT_RAYS];
    EdgeCrossings on_b[FOOTPRINT_RAYS];
    for (int j = 0; j < b->count; ++j) {
        on_b[j].count = 0;
    }
    int total = 0;
    for (int i = 0; i < a->count; ++i) {
        on_a[i].count = 0;
        if (!boxes_near(a->lo_x[i], a->hi_x[i], a->lo_y[i], a->hi_y[i], b->box[0], b->box[1],
                        b->box[2], b->box[3])) {
            continue;
        }
        const int i1 = (i + 1) % a->count;
        const double px = a->x[i], py = a->y[i];
        const double dxa = a->x[i1] - px, dya = a->y[i1] - py;
        const double near_a = TOUCH_M * a->length[i];
        int first = 0;
        int last = 0;
        edges_near_x(b, a->lo_x[i], a->hi_x[i], &first, &last);
        for (int c = first; c < last; ++c) {
            const int j = b->by_lo_x[c];
            if (!boxes_near(a->lo_x[i], a->hi_x[i], a->lo_y[i], a->hi_y[i], b->lo_x[j], b->hi_x[j],
                            b->lo_y[j], b->hi_y[j])) {
                continue;
            }
            const int j1 = (j + 1) % b->count;
            const double rx = b->x[j], ry = b->y[j];
            const double dxb = b->x[j1] - rx, dyb = b->y[j1] - ry;
            const double near_b = TOUCH_M * b->length[j];
            // Each end's side of the other edge's line, times that edge's length.
            const double o_p = cross(dxb, dyb, px - rx, py - ry);
            const double o_q = cross(dxb, dyb, a->x[i1] - rx, a->y[i1] - ry);
            const double o_r = cross(dxa, dya, rx - px, ry - py);
            const double o_s = cross(dxa, dya, b->x[j1] - px, b->y[j1] - py);
            if (std::fabs(o_p) <= near_b || std::fabs(o_q) <= near_b || std::fabs(o_r) <= near_a ||
                std::fabs(o_s) <= near_a) {
                return false; // a vertex on or near the other edge, or collinear edges
            }
            if ((o_p > 0.0) == (o_q > 0.0) || (o_r > 0.0) == (o_s > 0.0)) {
                continue;
            }
            const double t = o_p / (o_p - o_q);
            const double u = o_r / (o_r - o_s);
            if (t < END_FRACTION || t > 1.0 - END_FRACTION || u < END_FRACTION ||
                u > 1.0 - END_FRACTION) {
                return false;
            }
            EdgeCrossings *ca = &on_a[i];
            EdgeCrossings *cb = &on_b[j];
            if (ca->count == EDGE_CROSSINGS || cb->count == EDGE_CROSSINGS) {
                return false;
            }
            const double x = px + t * dxa;
            const double y = py + t * dya;
            ca->t[ca->count] = t;
            ca->x[ca->count] = x;
            ca->y[ca->count] = y;
            ++ca->count;
            cb->t[cb->count] = u;
            cb->x[cb->count] = x;
            cb->y[cb->count] = y;
            ++cb->count;
            ++total;
        }
    }
    if (total % 2 != 0) {
        return false; // the boundary cannot close up
    }
    const bool a_in_b = inside_ring(a->x[0], a->y[0], b);
    const bool b_in_a = inside_ring(b->x[0], b->y[0], a);
    const double twice =
        a->sense * inside_sum(a, on_a, a_in_b) + b->sense * inside_sum(b, on_b, b_in_a);
    const double area = 0.5 * twice;
    const double smaller = std::fmin(a->area_m2, b->area_m2);
    if (!(area >= -AREA_SLACK * smaller && area <= smaller * (1.0 + AREA_SLACK))) {
        return false;
    }
    *area_m2 = std::fmax(area, 0.0);
    return true;
}

// A projected ring as a valid polygon for GEOS, made valid where it is not
// (nullptr when GEOS fails).
//
// Given:
//   handle  a GEOS context
//   x, y    the ring's vertices, m
//   count   how many (the ring is closed here)
GEOSGeometry *geos_polygon(GEOSContextHandle_t h, const double *x, const double *y, int count) {
    GEOSCoordSequence *sequence = GEOSCoordSeq_create_r(h, static_cast<unsigned>(count + 1), 2);
    if (sequence == nullptr) {
        return nullptr;
    }
    for (int k = 0; k <= count; ++k) {
        GEOSCoordSeq_setXY_r(h, sequence, static_cast<unsigned>(k), x[k % count], y[k % count]);
    }
    GEOSGeometry *shell = GEOSGeom_createLinearRing_r(h, sequence); // takes the sequence
    if (shell == nullptr) {
        return nullptr;
    }
    GEOSGeometry *polygon = GEOSGeom_createPolygon_r(h, shell, nullptr, 0); // takes the ring
    if (polygon == nullptr || GEOSisValid_r(h, polygon) == 1) {
        return polygon;
    }
    GEOSGeometry *valid = GEOSMakeValid_r(h, polygon);
    GEOSGeom_destroy_r(h, polygon);
    return valid;
}

// The common area of two GEOS polygons, in the plane, m^2 (GEOSIntersection
// then GEOSArea); -1 when GEOS cannot intersect them.
double geos_common_m2(GEOSContextHandle_t h, const GEOSGeometry *a, const GEOSGeometry *b) {
    const GeosGeometry common(h, GEOSIntersection_r(h, a, b));
    double area_m2 = 0.0;
    if (common.get() == nullptr || GEOSArea_r(h, common.get(), &area_m2) != 1) {
        return -1.0;
    }
    return area_m2;
}

// An area of the projection's plane taken to the shell at the aiming
// height, km^2 (negative, GEOS's failure, kept).
double on_shell_km2(const SkySite *aim, double area_m2) {
    if (area_m2 < 0.0) {
        return -1.0;
    }
    const GeographicLib::Ellipsoid &earth = GeographicLib::Ellipsoid::WGS84();
    const double h_m = aim->height_km * 1000.0;
    const double shell = (1.0 + h_m / earth.MeridionalCurvatureRadius(aim->lat_deg)) *
                         (1.0 + h_m / earth.TransverseCurvatureRadius(aim->lat_deg));
    return area_m2 / M2_PER_KM2 * shell;
}

// The outlines of a run, projected, with their GEOS polygons made only when
// a pair needs them.
struct OutlineSet {
    GeosContext context;
    double x[MAX_STATIONS][FOOTPRINT_RAYS]; // each outline's projected vertices, m
    double y[MAX_STATIONS][FOOTPRINT_RAYS];
    int count[MAX_STATIONS];
    ProjectedRing ring[MAX_STATIONS];
    GEOSGeometry *polygon[MAX_STATIONS] = {};
    bool made[MAX_STATIONS] = {};

    OutlineSet() = default;
    ~OutlineSet() {
        for (GEOSGeometry *p : polygon) {
            if (p != nullptr) {
                GEOSGeom_destroy_r(context.handle(), p);
            }
        }
    }
    OutlineSet(const OutlineSet &) = delete;
    OutlineSet &operator=(const OutlineSet &) = delete;

    const GEOSGeometry *geos(int i) {
        if (!made[i]) {
            polygon[i] = geos_polygon(context.handle(), x[i], y[i], count[i]);
            made[i] = true;
        }
        return polygon[i];
    }
};

// The common area of outlines i and j of a set, in the plane, m^2: by
// arithmetic for two simple rings where it is sound, else GEOS's (-1 when
// GEOS fails).
double set_common_m2(OutlineSet *set, int i, int j) {
    double area_m2 = 0.0;
    if (set->ring[i].simple && set->ring[j].simple &&
        simple_rings_common_m2(&set->ring[i], &set->ring[j], &area_m2)) {
        return area_m2;
    }
    const GEOSGeometry *a = set->geos(i);
    const GEOSGeometry *b = set->geos(j);
    if (a == nullptr || b == nullptr) {
        return -1.0;
    }
    return geos_common_m2(set->context.handle(), a, b);
}

} // namespace

double outlines_common_area_km2(const SkySite *aim, const double *lat_a, const double *lon_a,
                                int count_a, const double *lat_b, const double *lon_b,
                                int count_b) {
    if (count_a < 3 || count_b < 3) {
        return 0.0;
    }
    const GeographicLib::AzimuthalEquidistant projection(GeographicLib::Geodesic::WGS84());
    if (count_a > FOOTPRINT_RAYS || count_b > FOOTPRINT_RAYS) {
        // Beyond the fixed rings: GEOS's route alone.
        std::vector<double> xa(static_cast<size_t>(count_a)), ya(xa.size());
        std::vector<double> xb(static_cast<size_t>(count_b)), yb(xb.size());
        project_outline(projection, aim, lat_a, lon_a, count_a, xa.data(), ya.data());
        project_outline(projection, aim, lat_b, lon_b, count_b, xb.data(), yb.data());
        GeosContext context;
        const GeosGeometry a(context.handle(),
                             geos_polygon(context.handle(), xa.data(), ya.data(), count_a));
        const GeosGeometry b(context.handle(),
                             geos_polygon(context.handle(), xb.data(), yb.data(), count_b));
        if (a.get() == nullptr || b.get() == nullptr) {
            return -1.0;
        }
        return on_shell_km2(aim, geos_common_m2(context.handle(), a.get(), b.get()));
    }
    OutlineSet set;
    const double *lat[2] = {lat_a, lat_b};
    const double *lon[2] = {lon_a, lon_b};
    const int count[2] = {count_a, count_b};
    for (int i = 0; i < 2; ++i) {
        set.count[i] = count[i];
        project_outline(projection, aim, lat[i], lon[i], count[i], set.x[i], set.y[i]);
        describe_ring(set.x[i], set.y[i], count[i], &set.ring[i]);
    }
    return on_shell_km2(aim, set_common_m2(&set, 0, 1));
}

bool outlines_common_area_plain_km2(const SkySite *aim, const double *lat_a, const double *lon_a,
                                    int count_a, const double *lat_b, const double *lon_b,
                                    int count_b, double *area_km2) {
    if (count_a < 3 || count_b < 3 || count_a > FOOTPRINT_RAYS || count_b > FOOTPRINT_RAYS) {
        return false;
    }
    const GeographicLib::AzimuthalEquidistant projection(GeographicLib::Geodesic::WGS84());
    double xa[FOOTPRINT_RAYS], ya[FOOTPRINT_RAYS], xb[FOOTPRINT_RAYS], yb[FOOTPRINT_RAYS];
    project_outline(projection, aim, lat_a, lon_a, count_a, xa, ya);
    project_outline(projection, aim, lat_b, lon_b, count_b, xb, yb);
    ProjectedRing a, b;
    describe_ring(xa, ya, count_a, &a);
    describe_ring(xb, yb, count_b, &b);
    double area_m2 = 0.0;
    if (!a.simple || !b.simple || !simple_rings_common_m2(&a, &b, &area_m2)) {
        return false;
    }
    *area_km2 = on_shell_km2(aim, area_m2);
    return true;
}

void pairs_common_area_km2(const SkySite *aim, const double (*lat)[FOOTPRINT_RAYS],
                           const double (*lon)[FOOTPRINT_RAYS], const int *count, int outline_count,
                           double *area_km2, ProjectedOutlines *projected) {
    const GeographicLib::AzimuthalEquidistant projection(GeographicLib::Geodesic::WGS84());
    OutlineSet set;
    for (int i = 0; i < outline_count; ++i) {
        if (count[i] >= 3) {
            set.count[i] = count[i];
            project_outline(projection, aim, lat[i], lon[i], count[i], set.x[i], set.y[i]);
            describe_ring(set.x[i], set.y[i], count[i], &set.ring[i]);
        }
    }
    if (projected != nullptr) {
        for (int i = 0; i < outline_count; ++i) {
            projected->count[i] = count[i] >= 3 ? count[i] : 0;
            for (int k = 0; k < projected->count[i]; ++k) {
                projected->x[i][k] = set.x[i][k];
                projected->y[i][k] = set.y[i][k];
            }
        }
    }
    int p = 0;
    for (int i = 0; i < outline_count; ++i) {
        for (int j = i + 1; j < outline_count; ++j, ++p) {
            area_km2[p] =
                count[i] < 3 || count[j] < 3 ? 0.0 : on_shell_km2(aim, set_common_m2(&set, i, j));
        }
    }
}

bool inside_outline(double x, double y, const double *xs, const double *ys, int count) {
    bool inside = false;
    for (int k = 0, l = count - 1; k < count; l = k++) {
        if ((ys[k] > y) != (ys[l] > y)) {
            const double at = xs[k] + (y - ys[k]) * (xs[l] - xs[k]) / (ys[l] - ys[k]);
            if (x < at) {
                inside = !inside;
            }
        }
    }
    return inside;
}

double common_area_km2(const SkySite *aim, const SkySite *a, const SkySite *b,
                       const Camera *camera_a, const Camera *camera_b) {
    double lat_a[FOOTPRINT_RAYS], lon_a[FOOTPRINT_RAYS];
    double lat_b[FOOTPRINT_RAYS], lon_b[FOOTPRINT_RAYS];
    const int count_a = footprint_edge(a, aim, camera_a, lat_a, lon_a);
    const int count_b = footprint_edge(b, aim, camera_b, lat_b, lon_b);
    return outlines_common_area_km2(aim, lat_a, lon_a, count_a, lat_b, lon_b, count_b);
}

namespace {

// One polygon's exterior ring of an intersection, taken back to latitude
// and longitude, counter-clockwise in the plane.
//
// Given:
//   h           a GEOS context
//   polygon     a GEOS Polygon in the projection's plane, m
//   projection  the projection it is in
//   aim         the projection's centre
// Returned:
//   parts       the ring appended (nothing for an empty one, or one of
//               under 3 vertices or no area)
void add_common_part(GEOSContextHandle_t h, const GEOSGeometry *polygon,
                     const GeographicLib::AzimuthalEquidistant &projection, const SkySite *aim,
                     std::vector<CommonPart> *parts) {
    const GEOSGeometry *ring = GEOSGetExteriorRing_r(h, polygon);
    const GEOSCoordSequence *sequence = ring != nullptr ? GEOSGeom_getCoordSeq_r(h, ring) : nullptr;
    unsigned size = 0;
    if (sequence == nullptr || GEOSCoordSeq_getSize_r(h, sequence, &size) != 1 || size < 4) {
        return;
    }
    // The closing vertex repeats the first.
    const unsigned n = size - 1;
    std::vector<double> x(n), y(n);
    double twice_area = 0.0;
    for (unsigned k = 0; k < n; ++k) {
        GEOSCoordSeq_getXY_r(h, sequence, k, &x[k], &y[k]);
    }
    for (unsigned k = 0; k < n; ++k) {
        const unsigned l = (k + 1) % n;
        twice_area += cross(x[k], y[k], x[l], y[l]);
    }
    if (!(twice_area != 0.0)) {
        return;
    }
    CommonPart part;
    part.lat_deg.resize(n);
    part.lon_deg.resize(n);
    for (unsigned k = 0; k < n; ++k) {
        const unsigned from = twice_area > 0.0 ? k : n - 1 - k;
        projection.Reverse(aim->lat_deg, aim->lon_deg, x[from], y[from], part.lat_deg[k],
                           part.lon_deg[k]);
    }
    parts->push_back(std::move(part));
}

} // namespace

bool common_outline(const SkySite *aim, const double *lat_a, const double *lon_a, int count_a,
                    const double *lat_b, const double *lon_b, int count_b,
                    std::vector<CommonPart> *parts) {
    parts->clear();
    if (std::min(count_a, count_b) < 3) {
        return true; // no area
    }
    const GeographicLib::AzimuthalEquidistant projection(GeographicLib::Geodesic::WGS84());
    std::vector<double> xa(static_cast<size_t>(count_a)), ya(xa.size());
    std::vector<double> xb(static_cast<size_t>(count_b)), yb(xb.size());
    project_outline(projection, aim, lat_a, lon_a, count_a, xa.data(), ya.data());
    project_outline(projection, aim, lat_b, lon_b, count_b, xb.data(), yb.data());
    GeosContext context;
    const GEOSContextHandle_t h = context.handle();
    const GeosGeometry a(h, geos_polygon(h, xa.data(), ya.data(), count_a));
    const GeosGeometry b(h, geos_polygon(h, xb.data(), yb.data(), count_b));
    if (a.get() == nullptr || b.get() == nullptr) {
        return false;
    }
    const GeosGeometry common(h, GEOSIntersection_r(h, a.get(), b.get()));
    if (common.get() == nullptr) {
        return false;
    }
    // A Polygon, or a collection of them (with lines and points where the
    // outlines only touch: no area, left out).
    const int type = GEOSGeomTypeId_r(h, common.get());
    if (type == GEOS_POLYGON) {
        add_common_part(h, common.get(), projection, aim, parts);
        return true;
    }
    const int count = GEOSGetNumGeometries_r(h, common.get());
    for (int k = 0; k < count; ++k) {
        const GEOSGeometry *piece = GEOSGetGeometryN_r(h, common.get(), k);
        if (piece != nullptr && GEOSGeomTypeId_r(h, piece) == GEOS_POLYGON) {
            add_common_part(h, piece, projection, aim, parts);
        }
    }
    return true;
}
