// The common area of two outlines (sky/common_area) against GEOS's
// intersection written here, on random convex and star-shaped polygons,
// nested, overlapping and disjoint, and on real footprints; and against
// squares worked by hand, touching and self-crossing ones among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <geos_c.h>

#include "campaign/campaign_build.h"
#include "sky/common_area.h"
#include "sky/footprint.h"
#include "sky/geodesy.h"
#include "wgs84_places.h"

namespace {

// An outline: its vertices' latitudes and longitudes, deg.
struct Outline {
    std::vector<double> lat;
    std::vector<double> lon;
    int count() const {
        return static_cast<int>(lat.size());
    }
};

const GeographicLib::AzimuthalEquidistant &projection() {
    static const GeographicLib::AzimuthalEquidistant p(GeographicLib::Geodesic::WGS84());
    return p;
}

// An outline from its vertices in the azimuthal equidistant plane around
// the aiming point's ground point, km east and north.
Outline outline_from_plane(const Place &aim, const std::vector<double> &x_km,
                           const std::vector<double> &y_km) {
    Outline o;
    for (size_t k = 0; k < x_km.size(); ++k) {
        double lat, lon;
        projection().Reverse(aim.lat_deg, aim.lon_deg, x_km[k] * 1000.0, y_km[k] * 1000.0, lat,
                             lon);
        o.lat.push_back(lat);
        o.lon.push_back(lon);
    }
    return o;
}

// The plane's area taken to the shell at the aiming height.
double shell_factor(const Place &aim) {
    return (1.0 + aim.height_km / radius_m_km(aim.lat_deg)) *
           (1.0 + aim.height_km / radius_n_km(aim.lat_deg));
}

// GEOS's route: both outlines projected around the aiming point's ground
// point, made valid where they are not, intersected, the intersection's
// area taken to the shell, km^2. Also each outline's own area, km^2.
struct GeosAreas {
    double common_km2;
    double a_km2;
    double b_km2;
};

GEOSGeometry *geos_outline(GEOSContextHandle_t h, const Place &aim, const Outline &o) {
    const int n = o.count();
    GEOSCoordSequence *sequence = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n + 1), 2);
    for (int k = 0; k <= n; ++k) {
        double x, y;
        projection().Forward(aim.lat_deg, aim.lon_deg, o.lat[k % n], o.lon[k % n], x, y);
        GEOSCoordSeq_setXY_r(h, sequence, static_cast<unsigned>(k), x, y);
    }
    GEOSGeometry *polygon =
        GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, sequence), nullptr, 0);
    if (GEOSisValid_r(h, polygon) == 1) {
        return polygon;
    }
    GEOSGeometry *valid = GEOSMakeValid_r(h, polygon);
    GEOSGeom_destroy_r(h, polygon);
    return valid;
}

GeosAreas geos_areas(const Place &aim, const Outline &a, const Outline &b) {
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry *ga = geos_outline(h, aim, a);
    GEOSGeometry *gb = geos_outline(h, aim, b);
    GEOSGeometry *common = GEOSIntersection_r(h, ga, gb);
    GeosAreas r{};
    GEOSArea_r(h, common, &r.common_km2);
    GEOSArea_r(h, ga, &r.a_km2);
    GEOSArea_r(h, gb, &r.b_km2);
    GEOSGeom_destroy_r(h, common);
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
    GEOS_finish_r(h);
    const double f = shell_factor(aim) / 1e6;
    r.common_km2 *= f;
    r.a_km2 *= f;
    r.b_km2 *= f;
    return r;
}

double common_km2(const Place &aim, const Outline &a, const Outline &b) {
    const SkySite s = site_at(aim);
    return outlines_common_area_km2(&s, a.lat.data(), a.lon.data(), a.count(), b.lat.data(),
                                    b.lon.data(), b.count());
}

bool plain_km2(const Place &aim, const Outline &a, const Outline &b, double *area) {
    const SkySite s = site_at(aim);
    return outlines_common_area_plain_km2(&s, a.lat.data(), a.lon.data(), a.count(), b.lat.data(),
                                          b.lon.data(), b.count(), area);
}

// The routes agree to 1e-10 of the common area, or of the smaller
// outline's area where the common part is a sliver: both sums are made of
// terms as large as the outlines, whose rounding (some 1e-16 of them) is
// what either route's area carries.
double agreement_km2(const GeosAreas &g) {
    return 1e-10 * std::fmax(g.common_km2, 1e-3 * std::fmin(g.a_km2, g.b_km2));
}

// A random polygon in the plane, km: n vertices at bearings around
// (cx, cy) each a random fraction (under 0.4) of 2 pi / n past its share,
// so that no two are more than pi apart (a simple ring), on a rotated
// ellipse (convex) or at random distances from 0.3 to 1 of r
// (star-shaped), counter-clockwise or clockwise.
void random_polygon(std::mt19937 &rng, int n, double cx, double cy, double r, bool convex,
                    bool clockwise, std::vector<double> *x, std::vector<double> *y) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> bearing(static_cast<size_t>(n));
    const double start = 2.0 * PI * unit(rng);
    for (int k = 0; k < n; ++k) {
        bearing[static_cast<size_t>(k)] = start + 2.0 * PI * (k + 0.4 * unit(rng)) / n;
    }
    if (clockwise) {
        std::reverse(bearing.begin(), bearing.end());
    }
    const double flattening = 0.3 + 0.7 * unit(rng);
    const double tilt = PI * unit(rng);
    x->clear();
    y->clear();
    for (double b : bearing) {
        double u, v;
        if (convex) {
            u = r * std::cos(b);
            v = r * flattening * std::sin(b);
        } else {
            const double d = r * (0.3 + 0.7 * unit(rng));
            u = d * std::cos(b);
            v = d * std::sin(b);
        }
        x->push_back(cx + u * std::cos(tilt) - v * std::sin(tilt));
        y->push_back(cy + u * std::sin(tilt) + v * std::cos(tilt));
    }
}

TEST(CommonAreaPlain, RandomPolygonsAgreeWithGeosIntersection) {
    std::mt19937 rng(24);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int shared = 0, none = 0, whole = 0, left = 0;
    for (int c = 0; c < 900; ++c) {
        const Place aim = {-70.0 + 140.0 * unit(rng), -180.0 + 360.0 * unit(rng),
                           80.0 + 40.0 * unit(rng)};
        const int n_a = 3 + static_cast<int>(rng() % 62);
        const int n_b = 3 + static_cast<int>(rng() % 62);
        const double r_a = 20.0 + 280.0 * unit(rng);
        double r_b = 20.0 + 280.0 * unit(rng);
        const double ca = 2.0 * PI * unit(rng);
        const double cx = 300.0 * (unit(rng) - 0.5), cy = 300.0 * (unit(rng) - 0.5);
        double offset;
        switch (c % 3) {
        case 0: // overlapping, or near
            offset = (r_a + r_b) * unit(rng);
            break;
        case 1: // the second within the first's middle
            r_b = r_a * (0.05 + 0.2 * unit(rng));
            offset = 0.05 * r_a * unit(rng);
            break;
        default: // apart
            offset = (r_a + r_b) * (1.01 + unit(rng));
            break;
        }
        std::vector<double> xa, ya, xb, yb;
        const bool convex_a = c % 4 < 2, convex_b = c % 7 < 3;
        random_polygon(rng, n_a, cx, cy, r_a, convex_a, c % 5 < 2, &xa, &ya);
        random_polygon(rng, n_b, cx + offset * std::cos(ca), cy + offset * std::sin(ca), r_b,
                       convex_b, c % 6 < 3, &xb, &yb);
        const Outline a = outline_from_plane(aim, xa, ya);
        const Outline b = outline_from_plane(aim, xb, yb);
        const GeosAreas g = geos_areas(aim, a, b);
        double plain = -1.0;
        if (plain_km2(aim, a, b, &plain)) {
            EXPECT_NEAR(plain, g.common_km2, agreement_km2(g)) << "case " << c;
        } else {
            // Left to GEOS: only where a star-shaped ring crosses an edge
            // of the other over 8 times; two convex rings meet in general
            // position.
            EXPECT_FALSE(convex_a && convex_b) << "case " << c;
            ++left;
        }
        EXPECT_NEAR(common_km2(aim, a, b), g.common_km2, agreement_km2(g)) << "case " << c;
        EXPECT_NEAR(common_km2(aim, b, a), g.common_km2, agreement_km2(g)) << "case " << c;
        const double smaller = std::fmin(g.a_km2, g.b_km2);
        if (g.common_km2 == 0.0) {
            ++none;
        } else if (std::fabs(g.common_km2 - smaller) < 1e-9 * smaller) {
            ++whole;
        } else {
            ++shared;
        }
    }
    // Every kind of meeting is among the cases.
    EXPECT_GT(shared, 150);
    EXPECT_GT(none, 150);
    EXPECT_GT(whole, 100);
    EXPECT_LT(left, 9);
}

TEST(CommonAreaPlain, FootprintsAroundAnAimingPointAgreeWithGeosIntersection) {
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int pairs = 0;
    for (int c = 0; c < 150; ++c) {
        const Place aim = {-60.0 + 120.0 * unit(rng), -180.0 + 360.0 * unit(rng),
                           85.0 + 30.0 * unit(rng)};
        const SkySite aim_site = site_at(aim);
        double lat[MAX_STATIONS][FOOTPRINT_RAYS], lon[MAX_STATIONS][FOOTPRINT_RAYS];
        int count[MAX_STATIONS];
        Outline outline[MAX_STATIONS];
        const int stations = 2 + c % (MAX_STATIONS - 1);
        for (int i = 0; i < stations; ++i) {
            // A station 30 to 250 km from the ground point, any bearing.
            const double d = 30.0 + 220.0 * unit(rng), bearing = 2.0 * PI * unit(rng);
            Outline at = outline_from_plane(aim, {d * std::sin(bearing)}, {d * std::cos(bearing)});
            const SkySite station = site_at({at.lat[0], at.lon[0], 0.5 * unit(rng)});
            Camera camera{};
            if ((c + i) % 2 == 0) {
                camera.fov_deg = 20.0 + 80.0 * unit(rng);
            } else {
                camera.rectangular = true;
                camera.fov_width_deg = 20.0 + 70.0 * unit(rng);
                camera.fov_height_deg = 15.0 + 55.0 * unit(rng);
                camera.rotation_deg = 360.0 * unit(rng);
            }
            count[i] = footprint_edge(&station, &aim_site, &camera, lat[i], lon[i]);
            outline[i].lat.assign(lat[i], lat[i] + count[i]);
            outline[i].lon.assign(lon[i], lon[i] + count[i]);
        }
        double area[MAX_PAIRS];
        pairs_common_area_km2(&aim_site, lat, lon, count, stations, area);
        int p = 0;
        for (int i = 0; i < stations; ++i) {
            for (int j = i + 1; j < stations; ++j, ++p) {
                if (count[i] < 3 || count[j] < 3) {
                    EXPECT_EQ(area[p], 0.0);
                    continue;
                }
                const GeosAreas g = geos_areas(aim, outline[i], outline[j]);
                double plain = -1.0;
                EXPECT_TRUE(plain_km2(aim, outline[i], outline[j], &plain));
                EXPECT_NEAR(plain, g.common_km2, agreement_km2(g));
                EXPECT_NEAR(area[p], g.common_km2, agreement_km2(g));
                EXPECT_GT(g.common_km2, 0.0);
                ++pairs;
            }
        }
    }
    EXPECT_GT(pairs, 250);
}

// Squares and other rings worked by hand, km in the plane around the
// aiming point's ground point: their common area there times the shell's
// factor, and whether the plain route takes them (touching rings, collinear
// edges and self-crossing rings go to GEOS).
struct HandCase {
    const char *what;
    std::vector<double> xa, ya, xb, yb;
    double plane_km2;
    bool plain;
};

const Place HAND_AIM = {50.0, 6.0, 100.0};
constexpr double L = 100.0;

const HandCase HAND[] = {
    {"squares offset by half their side",
     {0, L, L, 0},
     {0, 0, L, L},
     {L / 2, 3 * L / 2, 3 * L / 2, L / 2},
     {L / 2, L / 2, 3 * L / 2, 3 * L / 2},
     L *L / 4,
     true},
    {"the same, the second clockwise",
     {0, L, L, 0},
     {0, 0, L, L},
     {L / 2, L / 2, 3 * L / 2, 3 * L / 2},
     {L / 2, 3 * L / 2, 3 * L / 2, L / 2},
     L *L / 4,
     true},
    {"a square inside a square",
     {-150, 150, 150, -150},
     {-150, -150, 150, 150},
     {-50, 50, 50, -50},
     {-50, -50, 50, 50},
     L *L,
     true},
    {"a square around a square, clockwise",
     {-50, -50, 50, 50},
     {-50, 50, 50, -50},
     {-150, 150, 150, -150},
     {-150, -150, 150, 150},
     L *L,
     true},
    {"a square crossed by a thin bar",
     {0, L, L, 0},
     {0, 0, L, L},
     {-L, 2 * L, 2 * L, -L},
     {40, 40, 60, 60},
     20 * L,
     true},
    {"disjoint squares",
     {0, L, L, 0},
     {0, 0, L, L},
     {2 * L, 3 * L, 3 * L, 2 * L},
     {0, 0, L, L},
     0.0,
     true},
    {"squares touching along a side",
     {0, L, L, 0},
     {0, 0, L, L},
     {L, 2 * L, 2 * L, L},
     {0, 0, L, L},
     0.0,
     false},
    {"a triangle's vertex on a square's side",
     {0, L, L, 0},
     {0, 0, L, L},
     {L / 2, 3 * L / 4, L / 4},
     {0, -L / 2, -L / 2},
     0.0,
     false},
    // The same triangle moved by a whisker: within 1 micrometre of the
    // side, or crossing it within 1e-9 of its edges' length (56 km) from
    // their common end, it goes to GEOS; a millimetre off, it is plain.
    {"a triangle's vertex half a micrometre below a square's side",
     {0, L, L, 0},
     {0, 0, L, L},
     {L / 2, 3 * L / 4, L / 4},
     {-5e-10, -L / 2, -L / 2},
     0.0,
     false},
    {"a triangle's vertex 10 micrometres above a square's side",
     {0, L, L, 0},
     {0, 0, L, L},
     {L / 2, 3 * L / 4, L / 4},
     {1e-8, -L / 2, -L / 2},
     0.0,
     false},
    {"a triangle's vertex a millimetre below a square's side",
     {0, L, L, 0},
     {0, 0, L, L},
     {L / 2, 3 * L / 4, L / 4},
     {-1e-6, -L / 2, -L / 2},
     0.0,
     true},
    {"a triangle's vertex a millimetre above a square's side",
     {0, L, L, 0},
     {0, 0, L, L},
     {L / 2, 3 * L / 4, L / 4},
     {1e-6, -L / 2, -L / 2},
     0.0,
     true},
    {"squares sharing parts of two sides",
     {0, L, L, 0},
     {0, 0, L, L},
     {L / 2, 3 * L / 2, 3 * L / 2, L / 2},
     {0, 0, L, L},
     L *L / 2,
     false},
    {"a bow-tie inside a square: its two triangles",
     {0, L, 0, L},
     {0, 0, L, L},
     {-L, 2 * L, 2 * L, -L},
     {-L, -L, 2 * L, 2 * L},
     L *L / 2,
     false},
};

TEST(CommonAreaPlain, SquaresWorkedByHand) {
    const double f = shell_factor(HAND_AIM);
    for (const HandCase &h : HAND) {
        const Outline a = outline_from_plane(HAND_AIM, h.xa, h.ya);
        const Outline b = outline_from_plane(HAND_AIM, h.xb, h.yb);
        const double expected = h.plane_km2 * f;
        // The vertices come back from the projection within some 1e-9 m:
        // 1e-12 of the areas, or a square micrometre where none is shared.
        const double tolerance = std::fmax(1e-12 * expected, 1e-12);
        EXPECT_NEAR(common_km2(HAND_AIM, a, b), expected, tolerance) << h.what;
        EXPECT_NEAR(common_km2(HAND_AIM, b, a), expected, tolerance) << h.what;
        const GeosAreas g = geos_areas(HAND_AIM, a, b);
        EXPECT_NEAR(common_km2(HAND_AIM, a, b), g.common_km2, agreement_km2(g)) << h.what;
        double plain = -1.0;
        EXPECT_EQ(plain_km2(HAND_AIM, a, b, &plain), h.plain) << h.what;
        EXPECT_EQ(plain_km2(HAND_AIM, b, a, &plain), h.plain) << h.what;
        if (h.plain) {
            EXPECT_NEAR(plain, expected, tolerance) << h.what;
        }
    }
}

// A set of outlines, one of them self-crossing, pair by pair: the plain
// route where it applies, GEOS's for the bow-tie's pairs.
TEST(CommonAreaPlain, PairsOfASetWithABowTie) {
    const std::vector<std::vector<double>> x = {
        {0, L, L, 0}, {L / 2, 3 * L / 2, 3 * L / 2, L / 2}, {0, L, 0, L}};
    const std::vector<std::vector<double>> y = {
        {0, 0, L, L}, {L / 2, L / 2, 3 * L / 2, 3 * L / 2}, {0, 0, L, L}};
    double lat[MAX_STATIONS][FOOTPRINT_RAYS], lon[MAX_STATIONS][FOOTPRINT_RAYS];
    int count[MAX_STATIONS];
    for (int i = 0; i < 3; ++i) {
        const Outline o = outline_from_plane(HAND_AIM, x[i], y[i]);
        count[i] = o.count();
        std::copy(o.lat.begin(), o.lat.end(), lat[i]);
        std::copy(o.lon.begin(), o.lon.end(), lon[i]);
    }
    const SkySite aim = site_at(HAND_AIM);
    double area[3];
    pairs_common_area_km2(&aim, lat, lon, count, 3, area);
    // 1-2: a quarter of a square; 1-3: the bow-tie's two triangles, each a
    // quarter of the square; 2-3: half of the bow-tie's upper triangle.
    const double expected[3] = {L * L / 4, L * L / 2, L * L / 8};
    for (int p = 0; p < 3; ++p) {
        EXPECT_NEAR(area[p], expected[p] * shell_factor(HAND_AIM), 1e-12 * expected[p]) << p;
    }
}

// Outlines of more vertices than a footprint has take GEOS's route.
TEST(CommonAreaPlain, LongOutlinesGoToGeos) {
    std::mt19937 rng(7);
    std::vector<double> xa, ya, xb, yb;
    random_polygon(rng, 100, 0.0, 0.0, 200.0, true, false, &xa, &ya);
    random_polygon(rng, 90, 60.0, -40.0, 150.0, false, true, &xb, &yb);
    const Outline a = outline_from_plane(HAND_AIM, xa, ya);
    const Outline b = outline_from_plane(HAND_AIM, xb, yb);
    const GeosAreas g = geos_areas(HAND_AIM, a, b);
    double plain = -1.0;
    EXPECT_FALSE(plain_km2(HAND_AIM, a, b, &plain));
    EXPECT_NEAR(common_km2(HAND_AIM, a, b), g.common_km2, agreement_km2(g));
    EXPECT_GT(g.common_km2, 0.0);
}

} // namespace
