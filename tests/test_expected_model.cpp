// The parts of the expected-meteors model: the shower's flux, the Moon's
// cost in limiting magnitude and the sky two cameras share, against values
// worked out by hand, closed forms and a brute-force scan of the shell;
// and the footprints of rectangular fields.
#include <GeographicLib/Geocentric.hpp>
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "camera_frame.h"
#include "campaign/campaign_build.h"
#include "engine/aim_geometry.h"
#include "engine/cells.h"
#include "sky/common_area.h"
#include "sky/footprint.h"
#include "sky/geodesy.h"
#include "sky/meteor_flux.h"
#include "sky/sky_brightness.h"
#include "wgs84_places.h"

namespace {

// Earth-fixed position of a geodetic place, km (closed form).
void ecef_km(double lat_deg, double lon_deg, double h_km, double p[3]) {
    const double n = radius_n_km(lat_deg);
    const double cp = std::cos(lat_deg * DEG);
    const double sp = std::sin(lat_deg * DEG);
    p[0] = (n + h_km) * cp * std::cos(lon_deg * DEG);
    p[1] = (n + h_km) * cp * std::sin(lon_deg * DEG);
    p[2] = (n * (1.0 - WGS84_E2) + h_km) * sp;
}

// A camera as the brute-force scan sees it: a cone around the line of sight
// to the aiming point, above 3 deg over the station's ellipsoidal horizon.
struct Cone {
    double s[3];    // the station, km
    double axis[3]; // unit vector to the aiming point
    double up[3];   // the ellipsoid's normal at the station
    double cos_half;
};

Cone cone_of(const Place &station, const Place &aim, double fov_deg) {
    Cone c;
    double a[3];
    ecef_km(station.lat_deg, station.lon_deg, station.height_km, c.s);
    ecef_km(aim.lat_deg, aim.lon_deg, aim.height_km, a);
    double norm = 0.0;
    for (int i = 0; i < 3; ++i) {
        c.axis[i] = a[i] - c.s[i];
        norm += c.axis[i] * c.axis[i];
    }
    for (double &v : c.axis) {
        v /= std::sqrt(norm);
    }
    const double phi = station.lat_deg * DEG;
    const double lam = station.lon_deg * DEG;
    c.up[0] = std::cos(phi) * std::cos(lam);
    c.up[1] = std::cos(phi) * std::sin(lam);
    c.up[2] = std::sin(phi);
    c.cos_half = std::cos(0.5 * fov_deg * DEG);
    return c;
}

bool sees(const Cone &c, const double p[3]) {
    double v[3];
    double norm2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        v[i] = p[i] - c.s[i];
        norm2 += v[i] * v[i];
    }
    const double norm = std::sqrt(norm2);
    const double along = v[0] * c.axis[0] + v[1] * c.axis[1] + v[2] * c.axis[2];
    const double rise = v[0] * c.up[0] + v[1] * c.up[1] + v[2] * c.up[2];
    return along >= c.cos_half * norm && rise >= std::sin(3.0 * DEG) * norm;
}

// A camera as the scan sees it: a cone, or the directions within a
// rectangle of the tangent plane of its image frame (camera_frame.h), above
// 3 deg over the station's horizon alike.
struct Field {
    Cone cone;
    bool rectangular;
    CameraFrame frame;
    double tan_half_w;
    double tan_half_h;
};

bool field_sees(const Field &f, const double p[3]) {
    if (!f.rectangular) {
        return sees(f.cone, p);
    }
    double v[3];
    double norm2 = 0.0, along = 0.0, x = 0.0, y = 0.0, rise = 0.0;
    for (int i = 0; i < 3; ++i) {
        v[i] = p[i] - f.cone.s[i];
        norm2 += v[i] * v[i];
        along += v[i] * f.frame.axis[i];
        x += v[i] * f.frame.right[i];
        y += v[i] * f.frame.top[i];
        rise += v[i] * f.cone.up[i];
    }
    return along > 0.0 && std::fabs(x) <= f.tan_half_w * along &&
           std::fabs(y) <= f.tan_half_h * along && rise >= std::sin(3.0 * DEG) * std::sqrt(norm2);
}

// The area on the surface at the aiming height seen by both fields: the
// midpoints of an n x n grid of latitude and longitude within half_km of the
// aiming point's ground point, each cell of area (M + H)(N + H) cos(lat)
// dlat dlon.
double scanned_common_km2(const Place &aim, const Field &a, const Field &b, double half_km, int n) {
    const double h = aim.height_km;
    const double dlat = 2.0 * half_km / (radius_m_km(aim.lat_deg) + h) / DEG / n;
    const double dlon =
        2.0 * half_km / ((radius_n_km(aim.lat_deg) + h) * std::cos(aim.lat_deg * DEG)) / DEG / n;
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        const double lat = aim.lat_deg + (i + 0.5 - 0.5 * n) * dlat;
        const double cell = (radius_m_km(lat) + h) * (radius_n_km(lat) + h) * std::cos(lat * DEG) *
                            (dlat * DEG) * (dlon * DEG);
        for (int j = 0; j < n; ++j) {
            double p[3];
            ecef_km(lat, aim.lon_deg + (j + 0.5 - 0.5 * n) * dlon, h, p);
            if (field_sees(a, p) && field_sees(b, p)) {
                area += cell;
            }
        }
    }
    return area;
}

Camera circle(double fov_deg) {
    Camera c{};
    c.fov_deg = fov_deg;
    return c;
}

Camera rectangle(double width_deg, double height_deg, double rotation_deg) {
    Camera c{};
    c.rectangular = true;
    c.fov_width_deg = width_deg;
    c.fov_height_deg = height_deg;
    c.rotation_deg = rotation_deg;
    return c;
}

double cameras_common(const Place &aim, const Place &a, const Place &b, const Camera &camera_a,
                      const Camera &camera_b) {
    const SkySite aim_site = site_at(aim);
    const SkySite a_site = site_at(a);
    const SkySite b_site = site_at(b);
    return common_area_km2(&aim_site, &a_site, &b_site, &camera_a, &camera_b);
}

double common_of(const Place &aim, const Place &a, const Place &b, double fov_a, double fov_b) {
    return cameras_common(aim, a, b, circle(fov_a), circle(fov_b));
}

Field field_of(const Place &station, const Place &aim, const Camera &camera) {
    Field f;
    f.cone = cone_of(station, aim, camera.fov_deg);
    f.rectangular = camera.rectangular;
    double a[3];
    ecef_km(aim.lat_deg, aim.lon_deg, aim.height_km, a);
    f.frame = camera_frame(station.lat_deg, station.lon_deg, f.cone.s, a, camera.rotation_deg);
    f.tan_half_w = std::tan(0.5 * camera.fov_width_deg * DEG);
    f.tan_half_h = std::tan(0.5 * camera.fov_height_deg * DEG);
    return f;
}

// A footprint's vertices, each as its Earth-fixed point at the aiming height, km.
struct Footprint {
    int count;
    double p[FOOTPRINT_RAYS][3];
};

Footprint footprint_of(const Place &station, const Place &aim, const Camera &camera) {
    const SkySite aim_site = site_at(aim);
    const SkySite station_site = site_at(station);
    double lat[FOOTPRINT_RAYS], lon[FOOTPRINT_RAYS];
    Footprint f;
    f.count = footprint_edge(&station_site, &aim_site, &camera, lat, lon);
    for (int k = 0; k < f.count; ++k) {
        ecef_km(lat[k], lon[k], aim.height_km, f.p[k]);
    }
    return f;
}

// Angle at s between the direction to p and the unit vector d, deg.
double angle_off(const double s[3], const double p[3], const double d[3]) {
    double along = 0.0, norm2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        along += (p[i] - s[i]) * d[i];
        norm2 += (p[i] - s[i]) * (p[i] - s[i]);
    }
    return std::acos(std::fmin(1.0, along / std::sqrt(norm2))) / DEG;
}

// The least angle at the station between a direction and the footprint's
// vertices, deg.
double nearest_vertex_deg(const Footprint &f, const double s[3], const double d[3]) {
    double best = 180.0;
    for (int k = 0; k < f.count; ++k) {
        best = std::fmin(best, angle_off(s, f.p[k], d));
    }
    return best;
}

// The greatest distance from a vertex of one footprint to the nearest
// vertex of the other, km.
double vertex_gap_km(const Footprint &a, const Footprint &b) {
    double worst = 0.0;
    for (int k = 0; k < a.count; ++k) {
        double best = 1e9;
        for (int j = 0; j < b.count; ++j) {
            best = std::fmin(best, std::hypot(a.p[k][0] - b.p[j][0], a.p[k][1] - b.p[j][1],
                                              a.p[k][2] - b.p[j][2]));
        }
        worst = std::fmax(worst, best);
    }
    return worst;
}

// The aiming point of these cases, 100 km above 49.5 N 15 E, and stations
// 150 km west and south of its ground point: both see it about 33 deg up,
// their lines of sight crossing at a right angle seen from above (1 deg of
// longitude there is 72.5 km, of latitude 111.2 km).
const Place AIM = {49.5, 15.0, 100.0};
const Place BELOW = {49.5, 15.0, 0.0};
const Place WEST = {49.5, 15.0 - 150.0 / 72.5, 0.2};
const Place SOUTH = {49.5 - 150.0 / 111.2, 15.0, 0.3};
// 600 km west: the aiming point about 6.7 deg up, so that a 30 deg field
// reaches under 3 deg.
const Place FAR_WEST = {49.5, 15.0 - 600.0 / 72.5, 0.0};
// 1000 km west: the aiming point about 1.2 deg up, under 3 deg.
const Place VERY_FAR_WEST = {49.5, 15.0 - 1000.0 / 72.5, 0.0};

} // namespace

TEST(MeteorFlux, KoschackRendtelFluxForZhr100AndR22) {
    // By hand, r = 2.2: 10.65 r - 12.15 = 23.43 - 12.15 = 11.28;
    // r^-1.82 = exp(-1.82 ln 2.2) = exp(-1.82 * 0.788457) = exp(-1.434992)
    // = 0.238117; 178700 * 0.238117 = 42551.5;
    // Q = 11.28 * 100 / 42551.5 = 0.026509 per km^2 per hour.
    EXPECT_NEAR(flux_per_km2_h(100.0, 2.2), 0.026509, 0.000001);
    // The flux grows with the ZHR in proportion.
    EXPECT_NEAR(flux_per_km2_h(25.0, 2.2), 0.026509 / 4.0, 0.000001);
    // r = 3: 10.65 * 3 - 12.15 = 19.8; 3^-1.82 = exp(-1.82 * 1.098612)
    // = exp(-1.999474) = 0.135406; 178700 * 0.135406 = 24197.1;
    // Q = 19.8 * 10 / 24197.1 = 0.0081828.
    EXPECT_NEAR(flux_per_km2_h(10.0, 3.0), 0.0081828, 0.0000001);
}

TEST(MeteorFlux, EachMagnitudeFainterMultipliesByR) {
    struct Case {
        double r;
        double lm;
        double factor; // by hand
    };
    const Case cases[] = {
        {2.2, 6.5, 1.0},
        {2.2, 7.5, 2.2},
        {2.5, 4.5, 1.0 / 6.25},
        // 2.2^-2.5 = exp(-2.5 * 0.788457) = exp(-1.971143) = 0.139297
        {2.2, 4.0, 0.139297},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(flux_to_magnitude(0.03, c.r, c.lm), 0.03 * c.factor, 0.03 * 1e-6)
            << "r " << c.r << " lm " << c.lm;
    }
}

TEST(SkyBrightness, KrisciunasSchaeferWorkedByHand) {
    // Field at Z = 60 deg, Moon at Z = 45 deg, 30 deg from the field, phase
    // angle 60 deg, k = 0.25 mag per airmass, lm0 = 4.0.
    //   X(60): 1 - 0.96 * 0.75 = 0.28, X = 0.28^-1/2 = 1.889822
    //   X(45): 1 - 0.96 * 0.5 = 0.52, X = 0.52^-1/2 = 1.386750
    //   B_zen: 20.7233 - 0.92104 * 21.9 = 20.7233 - 20.170776 = 0.552524,
    //          exp(0.552524) = 1.737633, * 34.08 = 59.2185 nL
    //   B_dark(60) = 59.2185 * 10^(-0.1 * 0.889822) * 1.889822
    //              = 59.2185 * 0.814738 * 1.889822 = 91.179 nL
    //   f(30) = 10^5.36 * (1.06 + 0.75) + 10^(6.15 - 0.75)
    //         = 229086.8 * 1.81 + 251188.6 = 414647.0 + 251188.6 = 665835.7
    //   I* = 10^(-0.4 * (3.84 + 0.026 * 60 + 4e-9 * 60^4))
    //      = 10^(-0.4 * (3.84 + 1.56 + 0.05184)) = 10^(-2.180736) = 0.00659575
    //   Moon's extinction 10^(-0.1 * 1.386750) = 0.726649
    //   1 - 10^(-0.1 * 1.889822) = 1 - 0.647169 = 0.352831
    //   B_moon = 665835.7 * 0.00659575 * 0.726649 * 0.352831 = 1125.96 nL
    //   LM = 4 - 1.25 log10((91.179 + 1125.96) / 91.179)
    //      = 4 - 1.25 log10(13.3488) = 4 - 1.25 * 1.125444 = 2.593195
    EXPECT_NEAR(ks_airmass(60.0), 1.889822, 1e-6);
    EXPECT_NEAR(ks_airmass(45.0), 1.386750, 1e-6);
    EXPECT_NEAR(ks_airmass(0.0), 1.0, 1e-12);
    EXPECT_NEAR(nanolamberts_of_v(21.9), 59.2185, 1e-4);
    EXPECT_NEAR(dark_sky_nl(60.0, 0.25), 91.179, 1e-3);
    EXPECT_NEAR(moon_sky_nl(30.0, 60.0, 45.0, 60.0, 0.25), 1125.96, 0.01);
    EXPECT_NEAR(camera_limiting_magnitude(4.0, 60.0, 45.0, 45.0, 30.0, 60.0, 0.25), 2.593195, 1e-6);
    // The phase angle enters as |alpha|.
    EXPECT_NEAR(moon_sky_nl(30.0, -60.0, 45.0, 60.0, 0.25), 1125.96, 0.01);
}

TEST(SkyBrightness, TheTwoPartsGiveTheWorkedCaseAndTheWholeFormulasBits) {
    // The worked case above from its parts: field at elevation 30 (Z = 60),
    // the Moon at altitude 45 (Z = 45) and 30 deg from it, so apart in
    // azimuth by acos((cos 30 - sin 30 sin 45) / (cos 30 cos 45)), the
    // spherical law of cosines.
    const double d2r = 3.14159265358979323846 / 180.0;
    const double apart =
        std::acos((std::cos(30.0 * d2r) - std::sin(30.0 * d2r) * std::sin(45.0 * d2r)) /
                  (std::cos(30.0 * d2r) * std::cos(45.0 * d2r))) /
        d2r;
    SightSky sight;
    MoonSky moon;
    sight_sky(4.0, 200.0, 30.0, 0.25, &sight);
    moon_sky(200.0 + apart, 45.0, 60.0, 0.25, &moon);
    EXPECT_NEAR(limiting_magnitude_under(&sight, &moon), 2.593195, 1e-6);
    // Bit for bit the whole formula, the Moon up or down, over the sky.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < 500; ++k) {
        const double az = 360.0 * u(random);
        const double el = 3.0 + 87.0 * u(random);
        const double moon_az = 360.0 * u(random);
        const double moon_alt = -20.0 + 110.0 * u(random);
        const double phase = 180.0 * u(random);
        const double lm0 = 3.0 + 3.0 * u(random);
        sight_sky(lm0, az, el, 0.2, &sight);
        moon_sky(moon_az, moon_alt, phase, 0.2, &moon);
        const double separation_deg =
            eraSeps(az * ERFA_DD2R, el * ERFA_DD2R, moon_az * ERFA_DD2R, moon_alt * ERFA_DD2R) *
            ERFA_DR2D;
        EXPECT_EQ(limiting_magnitude_under(&sight, &moon),
                  camera_limiting_magnitude(lm0, 90.0 - el, moon_alt, 90.0 - moon_alt,
                                            separation_deg, phase, 0.2))
            << k;
    }
}

TEST(SkyBrightness, FullMoonNearAFieldCostsOverAMagnitudeNewOrSetMoonNothing) {
    // The Moon 50 deg from the zenith, 20 deg from a field 45 deg from it.
    const double full = camera_limiting_magnitude(4.0, 45.0, 40.0, 50.0, 20.0, 0.0, 0.25);
    EXPECT_LT(full, 3.0);
    const double new_moon = camera_limiting_magnitude(4.0, 45.0, 40.0, 50.0, 20.0, 180.0, 0.25);
    EXPECT_NEAR(new_moon, 4.0, 0.02);
    EXPECT_LE(new_moon, 4.0);
    // A quarter Moon costs less than a full and more than a new one.
    const double quarter = camera_limiting_magnitude(4.0, 45.0, 40.0, 50.0, 20.0, 90.0, 0.25);
    EXPECT_GT(quarter, full);
    EXPECT_LT(quarter, new_moon);
    // A full Moon just below the horizon adds nothing at all (its zenith
    // distance, 90.5 deg, would still light the sky in the formula).
    EXPECT_EQ(camera_limiting_magnitude(4.0, 45.0, -0.5, 90.5, 50.0, 0.0, 0.25), 4.0);
    EXPECT_LT(camera_limiting_magnitude(4.0, 45.0, 0.0, 90.0, 50.0, 0.0, 0.25), 3.5);
}

TEST(SkyBrightness, PhaseAngleIsTheSunMoonEarthAngle) {
    // The Earth 1 au from the Sun on the -x axis of the Sun, so the Sun lies
    // at +x from the Earth; the Moon 0.00257 au from the Earth.
    const double earth_helio[3] = {-1.0, 0.0, 0.0};
    struct Case {
        double moon[3];
        double alpha_deg; // by hand
    };
    const Case cases[] = {
        // Between the Earth and the Sun: new, its far side lit.
        {{0.00257, 0.0, 0.0}, 180.0},
        // Behind the Earth: full.
        {{-0.00257, 0.0, 0.0}, 0.0},
        // At quadrature: from the Moon the Earth is along -y and the Sun
        // along (1, -0.00257), 90 deg - atan(0.00257) = 90 - 0.147250 deg.
        {{0.0, 0.00257, 0.0}, 89.852750},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(moon_phase_angle_deg(c.moon, earth_helio), c.alpha_deg, 1e-5);
    }
}

// A ray's distance to a height as a plain search finds it: the sphere's
// root, the blocked test, the bracket and the bisection, every step decided
// by GeographicLib's height.
double plain_ray_to_height(const double s[3], const double d[3], double h_m, double sphere_r,
                           double ground_h_m) {
    const GeographicLib::Geocentric &earth = GeographicLib::Geocentric::WGS84();
    auto height = [&](double t) {
        double lat = 0.0;
        double lon = 0.0;
        double h = 0.0;
        earth.Reverse(s[0] + t * d[0], s[1] + t * d[1], s[2] + t * d[2], lat, lon, h);
        return h;
    };
    const double b = s[0] * d[0] + s[1] * d[1] + s[2] * d[2];
    const double c = s[0] * s[0] + s[1] * s[1] + s[2] * s[2] - sphere_r * sphere_r;
    if (b * b - c < 0.0) {
        return -1.0;
    }
    double t = -b - std::sqrt(b * b - c);
    if (t <= 0.0) {
        t = -b + std::sqrt(b * b - c);
    }
    if (t <= 0.0 || height(std::fmin(std::fmax(-b, 0.0), t)) < ground_h_m - 1.0) {
        return -1.0;
    }
    double lo = t;
    double hi = t;
    bool bracketed = false;
    for (double half = 1000.0; half < 1000.0 * 1048576.0 && !bracketed; half *= 2.0) {
        lo = std::fmax(t - half, 0.0);
        hi = t + half;
        bracketed = (height(lo) < h_m) != (height(hi) < h_m);
    }
    if (!bracketed) {
        return t;
    }
    const bool rising = height(lo) < h_m;
    for (int k = 0; k < 80 && hi - lo > 1e-3; ++k) {
        const double mid = 0.5 * (lo + hi);
        if ((height(mid) < h_m) == rising) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

TEST(Footprint, RayDistancesAreThoseOfAskingEveryHeight) {
    // Stations over the globe up to 3 km high, rays from 0.5 deg below
    // their horizon to the zenith, aiming heights from 1 to 1000 km.
    const GeographicLib::Geocentric &earth = GeographicLib::Geocentric::WGS84();
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int reached = 0;
    for (int k = 0; k < 3000; ++k) {
        const double lat = -89.0 + 178.0 * u(random);
        const double lon = -180.0 + 360.0 * u(random);
        const double station_h = 3000.0 * u(random) * u(random);
        const double aim_h =
            k % 10 == 0 ? 1000.0 + 20000.0 * u(random) : 1e3 + 999e3 * u(random) * u(random);
        double s[3];
        earth.Forward(lat, lon, station_h, s[0], s[1], s[2]);
        const double az = 2.0 * 3.14159265358979 * u(random);
        const double el = (-0.5 + 90.5 * u(random)) * 3.14159265358979 / 180.0;
        const double p = lat * 3.14159265358979 / 180.0;
        const double l = lon * 3.14159265358979 / 180.0;
        const double up[3] = {std::cos(p) * std::cos(l), std::cos(p) * std::sin(l), std::sin(p)};
        const double north[3] = {-std::sin(p) * std::cos(l), -std::sin(p) * std::sin(l),
                                 std::cos(p)};
        const double east[3] = {-std::sin(l), std::cos(l), 0.0};
        double d[3];
        for (int i = 0; i < 3; ++i) {
            d[i] = std::sin(el) * up[i] +
                   std::cos(el) * (std::cos(az) * north[i] + std::sin(az) * east[i]);
        }
        // The sphere through a point at the aiming height some way off.
        double a[3];
        const double aim_lat = std::fmax(-90.0, std::fmin(90.0, lat + 4.0 * (u(random) - 0.5)));
        earth.Forward(aim_lat, lon + 4.0 * (u(random) - 0.5), aim_h, a[0], a[1], a[2]);
        const double r = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        const double ground = std::fmin(0.0, station_h);
        const double want = plain_ray_to_height(s, d, aim_h, r, ground);
        EXPECT_EQ(ray_to_height_m(s, d, aim_h, r, ground), want) << k;
        reached += want > 0.0 ? 1 : 0;
    }
    EXPECT_GT(reached, 2500);
}

TEST(CommonArea, CameraLookingStraightUpSeesACapOfTheShell) {
    // A station under the aiming point looks straight up. On a sphere the
    // edge ray at half angle t from the station at radius R0 meets the shell
    // of radius R = R0 + H at the central angle c = t - asin(R0 sin t / R)
    // (triangle centre, station, point), a cap of 2 pi R^2 (1 - cos c). At the
    // pole the ellipsoid's curvature is a^2 / b in every direction; at
    // 49.5 N its Gaussian radius is sqrt(M N).
    struct Case {
        Place below;
        double r0_km;
        double fov_deg;
        double tol; // relative
    };
    const double b_km = WGS84_A_KM * (1.0 - WGS84_F);
    const Case cases[] = {
        {{90.0, 0.0, 0.0}, WGS84_A_KM * WGS84_A_KM / b_km, 60.0, 0.003},
        {{49.5, 15.0, 0.0}, std::sqrt(radius_m_km(49.5) * radius_n_km(49.5)), 60.0, 0.01},
        {{49.5, 15.0, 0.0}, std::sqrt(radius_m_km(49.5) * radius_n_km(49.5)), 20.0, 0.01},
    };
    for (const Case &c : cases) {
        const Place aim = {c.below.lat_deg, c.below.lon_deg, 100.0};
        const double t = 0.5 * c.fov_deg * DEG;
        const double r = c.r0_km + 100.0;
        const double central = t - std::asin(c.r0_km * std::sin(t) / r);
        const double cap = 2.0 * PI * r * r * (1.0 - std::cos(central));
        // With a wider field from the same place, the common area is the
        // narrower field's footprint; with itself, the same.
        EXPECT_NEAR(common_of(aim, c.below, c.below, c.fov_deg, c.fov_deg + 30.0), cap, c.tol * cap)
            << c.below.lat_deg << " fov " << c.fov_deg;
        EXPECT_NEAR(common_of(aim, c.below, c.below, c.fov_deg, c.fov_deg), cap, c.tol * cap)
            << c.below.lat_deg << " fov " << c.fov_deg;
    }
}

TEST(CommonArea, CrossedFieldsAgainstAScanOfTheShell) {
    struct Case {
        const char *what;
        Place a;
        Place b;
        double fov_a;
        double fov_b;
        double half_km; // the scan's reach around the aiming point, by hand
        int n;
    };
    const Case cases[] = {
        {"narrow, crossed", WEST, SOUTH, 10.0, 10.0, 60.0, 600},
        {"wide, crossed", WEST, SOUTH, 50.0, 50.0, 450.0, 900},
        {"tiny, crossed", WEST, SOUTH, 1.0, 1.0, 6.0, 400},
        {"one straight up", BELOW, WEST, 90.0, 30.0, 200.0, 800},
        {"clipped at 3 deg", FAR_WEST, FAR_WEST, 30.0, 30.0, 700.0, 900},
        {"clipped, crossed", FAR_WEST, SOUTH, 30.0, 60.0, 700.0, 900},
        {"aim under 3 deg", VERY_FAR_WEST, BELOW, 10.0, 150.0, 700.0, 900},
    };
    for (const Case &c : cases) {
        const double scanned =
            scanned_common_km2(AIM, field_of(c.a, AIM, circle(c.fov_a)),
                               field_of(c.b, AIM, circle(c.fov_b)), c.half_km, c.n);
        const double area = common_of(AIM, c.a, c.b, c.fov_a, c.fov_b);
        EXPECT_NEAR(area, scanned, 0.01 * scanned) << c.what;
    }
}

TEST(CommonArea, NarrowCrossedFieldsShareLittleWideOnesALot) {
    // Each 10 deg field alone (with itself), then the two crossed.
    const double west = common_of(AIM, WEST, WEST, 10.0, 10.0);
    const double south = common_of(AIM, SOUTH, SOUTH, 10.0, 10.0);
    const double narrow = common_of(AIM, WEST, SOUTH, 10.0, 10.0);
    const double wide = common_of(AIM, WEST, SOUTH, 50.0, 50.0);
    // Both contain the aiming point: they always share some sky, even 1 deg
    // fields.
    EXPECT_GT(common_of(AIM, WEST, SOUTH, 1.0, 1.0), 0.0);
    // Crossed, each long where the other is narrow: they share well under
    // what either sees. Fields 5 times wider see about 25 times more.
    EXPECT_LT(narrow, 0.75 * std::fmin(west, south));
    EXPECT_GT(wide, 20.0 * narrow);
}

TEST(CommonArea, FieldWhollyUnderThreeDegreesSharesNothing) {
    // 1000 km west the aiming point is about 1.2 deg up: a 2 deg field
    // stays under 3 deg and has no footprint, in either place of the pair.
    const Place very_far = VERY_FAR_WEST;
    const SkySite aim = site_at(AIM);
    const SkySite station = site_at(very_far);
    double lat[FOOTPRINT_RAYS], lon[FOOTPRINT_RAYS];
    const Camera narrow = circle(2.0);
    const Camera wider = circle(10.0);
    EXPECT_EQ(footprint_edge(&station, &aim, &narrow, lat, lon), 0);
    EXPECT_EQ(footprint_edge(&station, &aim, &wider, lat, lon), FOOTPRINT_RAYS);
    EXPECT_EQ(common_of(AIM, very_far, BELOW, 2.0, 90.0), 0.0);
    EXPECT_EQ(common_of(AIM, BELOW, very_far, 90.0, 2.0), 0.0);
    // Its 10 deg field reaches over 3 deg (to 6.2 deg), meeting the shell
    // 630 to 850 km from the station, 140 to 360 km short of the aiming
    // point: beyond the reach of a 90 deg field looking straight up from
    // below the aiming point (100 km), within that of a 150 deg one (340 km).
    EXPECT_EQ(common_of(AIM, very_far, BELOW, 10.0, 90.0), 0.0);
    EXPECT_GT(common_of(AIM, very_far, BELOW, 10.0, 150.0), 0.0);
}

TEST(RectangularField, StraightUpFromThePoleCornersSidesAndArea) {
    // A station at the north pole, longitude 0, under the aiming point looks
    // straight up: the image's top points north (towards longitude 180), its
    // right west (towards longitude -90, as seen from below). The point
    // (x, y) of the tangent plane looks t = atan(hypot(x, y)) from the
    // zenith at azimuth atan2(-x, y), less the rotation (turned clockwise as
    // the camera sees it, that is anticlockwise seen from above). On the
    // sphere of the pole's curvature, R0 = a^2 / b, it meets the shell of
    // radius R = R0 + H at the central angle c = t - asin(R0 sin t / R):
    // latitude 90 - c, longitude 180 - azimuth. The footprint's area is
    // R^2 times the integral over the image's polar angle psi of
    // 1 - cos c(t(psi)), t(psi) = atan(min(a' / |cos psi|, b' / |sin psi|)),
    // a' and b' the tangents of the half width and height (summed here at
    // 20000 midpoints).
    const double b_km = WGS84_A_KM * (1.0 - WGS84_F);
    const double r0 = WGS84_A_KM * WGS84_A_KM / b_km;
    const double r = r0 + 100.0;
    const Place pole = {90.0, 0.0, 0.0};
    const Place aim = {90.0, 0.0, 100.0};
    const double w = 60.0, h = 40.0;
    const double tw = std::tan(0.5 * w * DEG), th = std::tan(0.5 * h * DEG);
    auto central = [&](double t) { return t - std::asin(r0 * std::sin(t) / r); };
    const int steps = 20000;
    double integral = 0.0;
    for (int k = 0; k < steps; ++k) {
        const double psi = 2.0 * PI * (k + 0.5) / steps;
        const double reach =
            std::fmin(tw / std::fabs(std::cos(psi)), th / std::fabs(std::sin(psi)));
        integral += (1.0 - std::cos(central(std::atan(reach)))) * 2.0 * PI / steps;
    }
    const double area = r * r * integral;
    // The corners, then the middles of the sides.
    const double xs[8] = {tw, -tw, -tw, tw, 0.0, 0.0, tw, -tw};
    const double ys[8] = {th, th, -th, -th, th, -th, 0.0, 0.0};
    for (double rotation : {0.0, 30.0}) {
        const Camera camera = rectangle(w, h, rotation);
        const Footprint f = footprint_of(pole, aim, camera);
        ASSERT_EQ(f.count, FOOTPRINT_RAYS) << rotation;
        for (int k = 0; k < 8; ++k) {
            const double t = std::atan(std::hypot(xs[k], ys[k]));
            const double azimuth = std::atan2(-xs[k], ys[k]) / DEG - rotation;
            double p[3];
            ecef_km(90.0 - central(t) / DEG, 180.0 - azimuth, 100.0, p);
            double nearest = 1e9;
            for (int j = 0; j < f.count; ++j) {
                nearest = std::fmin(
                    nearest, std::hypot(f.p[j][0] - p[0], f.p[j][1] - p[1], f.p[j][2] - p[2]));
            }
            EXPECT_LT(nearest, 0.005) << "rotation " << rotation << " point " << k;
        }
        EXPECT_NEAR(cameras_common(aim, pole, pole, camera, camera), area, 0.001 * area)
            << rotation;
    }
    // By hand: tan 30 = 0.577350, tan 20 = 0.363970, the corners
    // atan(0.682501) = 34.3135 deg from the zenith, sin 0.563705;
    // R0 = 6399.594 km, R0 sin t / R = 0.555031, asin 33.7140 deg: 0.5995
    // deg of arc off the pole. The area is near 2 H tan 30 2 H tan 20 = 8405.6
    // km^2, somewhat less: the shell curves down, away from the plane.
    EXPECT_NEAR(central(std::atan(std::hypot(tw, th))) / DEG, 0.5995, 0.0002);
    EXPECT_LT(area, 8405.6);
    EXPECT_GT(area, 8405.6 * 0.99);
}

TEST(RectangularField, TiltedCornersLookWhereRotationMatricesPointThem) {
    // The four corners of each field are among its footprint's vertices:
    // the directions from the station to them (on the shell at the aiming
    // height) are those of the corners of the tangent-plane rectangle in the
    // frame of camera_frame.h.
    struct Case {
        Place station;
        double w, h, rotation;
    };
    const Case cases[] = {
        {WEST, 40.0, 20.0, 0.0},   {WEST, 40.0, 20.0, 25.0},  {WEST, 40.0, 20.0, 90.0},
        {WEST, 40.0, 20.0, -60.0}, {SOUTH, 30.0, 50.0, 10.0},
    };
    for (const Case &c : cases) {
        const Footprint f = footprint_of(c.station, AIM, rectangle(c.w, c.h, c.rotation));
        ASSERT_EQ(f.count, FOOTPRINT_RAYS);
        double s[3], a[3];
        ecef_km(c.station.lat_deg, c.station.lon_deg, c.station.height_km, s);
        ecef_km(AIM.lat_deg, AIM.lon_deg, AIM.height_km, a);
        const CameraFrame frame =
            camera_frame(c.station.lat_deg, c.station.lon_deg, s, a, c.rotation);
        const double tw = std::tan(0.5 * c.w * DEG), th = std::tan(0.5 * c.h * DEG);
        for (int corner = 0; corner < 4; ++corner) {
            const double x = corner == 0 || corner == 3 ? tw : -tw;
            const double y = corner < 2 ? th : -th;
            double d[3], norm2 = 0.0;
            for (int i = 0; i < 3; ++i) {
                d[i] = frame.axis[i] + x * frame.right[i] + y * frame.top[i];
                norm2 += d[i] * d[i];
            }
            for (double &v : d) {
                v /= std::sqrt(norm2);
            }
            EXPECT_LT(nearest_vertex_deg(f, s, d), 1e-5)
                << c.w << "x" << c.h << " turned " << c.rotation << " corner " << corner;
        }
    }
}

TEST(RectangularField, AQuarterTurnOfWidthByHeightIsHeightByWidth) {
    // The same directions, whichever corner the edge starts from: also where
    // the field is clipped at 3 deg (600 km away, its bottom 13 deg under
    // the aiming point's 6.7 deg).
    struct Case {
        Place station;
        double w, h;
    };
    const Case cases[] = {{WEST, 40.0, 20.0}, {FAR_WEST, 60.0, 40.0}, {SOUTH, 10.0, 70.0}};
    for (const Case &c : cases) {
        const Footprint turned = footprint_of(c.station, AIM, rectangle(c.w, c.h, 90.0));
        const Footprint upright = footprint_of(c.station, AIM, rectangle(c.h, c.w, 0.0));
        ASSERT_EQ(turned.count, upright.count) << c.w << "x" << c.h;
        EXPECT_LT(vertex_gap_km(turned, upright), 1e-4) << c.w << "x" << c.h;
        EXPECT_LT(vertex_gap_km(upright, turned), 1e-4) << c.w << "x" << c.h;
        EXPECT_GT(vertex_gap_km(upright, footprint_of(c.station, AIM, rectangle(c.w, c.h, 0.0))),
                  1.0)
            << c.w << "x" << c.h << ": not turned at all";
    }
}

TEST(RectangularField, CommonAreasAgainstAScanOfTheShell) {
    struct Case {
        const char *what;
        Place a;
        Place b;
        Camera camera_a;
        Camera camera_b;
        double half_km; // the scan's reach around the aiming point, by hand
        int n;
    };
    const Case cases[] = {
        {"rectangles crossed", WEST, SOUTH, rectangle(40.0, 20.0, 0.0), rectangle(30.0, 30.0, 45.0),
         300.0, 900},
        {"turned, one straight up", BELOW, WEST, rectangle(90.0, 60.0, 30.0),
         rectangle(40.0, 30.0, -30.0), 250.0, 900},
        {"clipped at 3 deg", FAR_WEST, FAR_WEST, rectangle(60.0, 40.0, 20.0),
         rectangle(60.0, 40.0, 20.0), 700.0, 900},
        {"clipped, crossed", FAR_WEST, SOUTH, rectangle(60.0, 40.0, 20.0), circle(60.0), 700.0,
         900},
        {"with a circle", WEST, SOUTH, circle(30.0), rectangle(50.0, 20.0, 70.0), 300.0, 900},
    };
    for (const Case &c : cases) {
        const double scanned = scanned_common_km2(AIM, field_of(c.a, AIM, c.camera_a),
                                                  field_of(c.b, AIM, c.camera_b), c.half_km, c.n);
        EXPECT_NEAR(cameras_common(AIM, c.a, c.b, c.camera_a, c.camera_b), scanned, 0.005 * scanned)
            << c.what;
    }
}

TEST(RectangularField, TheCampaignsPairsShareWhatTheirOwnCamerasSee) {
    // Three stations, each camera of its own: each pair's area from the scan
    // of that pair's two fields.
    const Place places[3] = {WEST, SOUTH, BELOW};
    const Camera cameras[3] = {rectangle(40.0, 20.0, 15.0), circle(30.0),
                               rectangle(90.0, 60.0, -20.0)};
    CampaignPlace aim = {AIM.lat_deg, AIM.lon_deg, AIM.height_km};
    CampaignPlace stations[3];
    for (int i = 0; i < 3; ++i) {
        stations[i] = {places[i].lat_deg, places[i].lon_deg, places[i].height_km};
    }
    const CampaignOptions options = {-18.0,
                                     10.0,
                                     60,
                                     true,
                                     60.0,
                                     4.0,
                                     DEFAULT_FRAME_RATE_HZ,
                                     DEFAULT_PIXELS,
                                     0.25,
                                     15.0,
                                     DEFAULT_EFFICIENCY,
                                     DEFAULT_SPORADIC_HR};
    Campaign campaign;
    campaign_from_places(&aim, stations, 3, cameras, &options, 0.0, 1, &campaign);
    for (int p = 0; p < 3; ++p) {
        int a = 0, b = 0;
        pair_stations(3, p, &a, &b);
        const double scanned = scanned_common_km2(AIM, field_of(places[a], AIM, cameras[a]),
                                                  field_of(places[b], AIM, cameras[b]), 300.0, 800);
        EXPECT_NEAR(campaign.common_km2[p], scanned, 0.005 * scanned)
            << "pair " << a + 1 << "-" << b + 1;
    }
}

TEST(RectangularField, ClippedAtThreeDegreesWithinItsSides) {
    // 900 km west the aiming point is about 2.3 deg up. Turned 45 deg, a
    // 40 x 40 deg field is a diamond whose left and right corners, its
    // widest azimuths, lie near that elevation, under 3 deg: its rays there
    // are raised to 3 deg and held between where its upper sides cross
    // 3 deg, inside the field. Every vertex is either on the field's edge
    // over 3 deg (max(|x| / tan 20, |y| / tan 20) = 1 in the tangent plane
    // of camera_frame.h) or at 3 deg inside it. Upright, a 60 x 20 deg
    // field's lower corners run under 3 deg alike.
    const Place far = {49.5, 15.0 - 900.0 / 72.5, 0.0};
    struct Case {
        double w, h, rotation;
    };
    const Case cases[] = {{40.0, 40.0, 45.0}, {60.0, 20.0, 0.0}};
    double s[3], a[3], up[3];
    ecef_km(far.lat_deg, far.lon_deg, far.height_km, s);
    ecef_km(AIM.lat_deg, AIM.lon_deg, AIM.height_km, a);
    const Cone cone = cone_of(far, AIM, 1.0);
    for (int i = 0; i < 3; ++i) {
        up[i] = cone.up[i];
    }
    for (const Case &c : cases) {
        const Footprint f = footprint_of(far, AIM, rectangle(c.w, c.h, c.rotation));
        const CameraFrame frame = camera_frame(far.lat_deg, far.lon_deg, s, a, c.rotation);
        const double tw = std::tan(0.5 * c.w * DEG), th = std::tan(0.5 * c.h * DEG);
        int at_three = 0;
        ASSERT_EQ(f.count, FOOTPRINT_RAYS);
        for (int k = 0; k < f.count; ++k) {
            double along = 0.0, x = 0.0, y = 0.0, rise = 0.0, norm2 = 0.0;
            for (int i = 0; i < 3; ++i) {
                const double v = f.p[k][i] - s[i];
                along += v * frame.axis[i];
                x += v * frame.right[i];
                y += v * frame.top[i];
                rise += v * up[i];
                norm2 += v * v;
            }
            const double elevation = std::asin(rise / std::sqrt(norm2)) / DEG;
            const double edge = std::fmax(std::fabs(x / along) / tw, std::fabs(y / along) / th);
            if (std::fabs(elevation - 3.0) < 1e-4) {
                ++at_three;
                EXPECT_LT(edge, 1.0 + 1e-6) << c.rotation << " vertex " << k;
            } else {
                EXPECT_GT(elevation, 3.0) << c.rotation << " vertex " << k;
                EXPECT_NEAR(edge, 1.0, 1e-6) << c.rotation << " vertex " << k;
            }
        }
        EXPECT_GT(at_three, 8) << c.rotation;
    }
}

// --- The count's integral over a pair's common area

namespace {

// Airmass, Krisciunas and Schaefer (1991), in the test's own words.
double airmass(double zenith_deg) {
    const double s = std::sin(zenith_deg * DEG);
    return 1.0 / std::sqrt(1.0 - 0.96 * s * s);
}

// A direction from its altitude and azimuth over a ground point.
void direction_at(const Place &ground, double alt_deg, double az_deg, double d[3]) {
    const double phi = ground.lat_deg * DEG;
    const double lam = ground.lon_deg * DEG;
    const double up[3] = {std::cos(phi) * std::cos(lam), std::cos(phi) * std::sin(lam),
                          std::sin(phi)};
    const double east[3] = {-std::sin(lam), std::cos(lam), 0.0};
    const double north[3] = {-std::sin(phi) * std::cos(lam), -std::sin(phi) * std::sin(lam),
                             std::cos(phi)};
    for (int i = 0; i < 3; ++i) {
        d[i] = std::sin(alt_deg * DEG) * up[i] +
               std::cos(alt_deg * DEG) *
                   (std::cos(az_deg * DEG) * north[i] + std::sin(az_deg * DEG) * east[i]);
    }
}

// What the scan needs of a camera beyond its cone.
struct ScanCamera {
    Cone cone;
    double star_lm;
    double zenith0_deg; // its field centre's
    double theta_rad;   // two pixels
    double frame_s;
};

// A station's faintest meteor at a point of the shell for a radiant, the
// formula written out: star_lm - k (X(z) - X(z0)) - 5 log10(R / 100) -
// 2.5 log10(1 + omega tau / theta); also the point's sight angle, deg.
double scan_limit(const ScanCamera &c, const double p[3], const double d[3], double v_km_s,
                  double k, double *sight_deg) {
    double u[3];
    double r2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        u[i] = p[i] - c.cone.s[i];
        r2 += u[i] * u[i];
    }
    const double range = std::sqrt(r2);
    for (double &x : u) {
        x /= range;
    }
    const double zenith =
        std::acos(u[0] * c.cone.up[0] + u[1] * c.cone.up[1] + u[2] * c.cone.up[2]) / DEG;
    double across[3];
    eraPxp(u, const_cast<double *>(d), across);
    *sight_deg = eraSepp(u, const_cast<double *>(d)) / DEG;
    const double omega = v_km_s * eraPm(across) / range;
    return c.star_lm - k * (airmass(zenith) - airmass(c.zenith0_deg)) -
           5.0 * std::log10(range / 100.0) -
           2.5 * std::log10(1.0 + omega * c.frame_s / c.theta_rad);
}

// The normal of the plane through a station's line of sight to a point
// and the radiant's direction.
void sight_plane(const Cone &c, const double p[3], const double d[3], double n[3]) {
    double v[3];
    eraPmp(const_cast<double *>(p), const_cast<double *>(c.s), v);
    eraPxp(v, const_cast<double *>(d), n);
}

// The integral sum over the cells of a fine latitude-longitude scan seen by
// both cameras of a_c sin h_c r^(M_c - 6.5), the cells scaled to the
// common area given; inside counts the cells.
double scanned_collecting_km2(const Place &aim, const ScanCamera &a, const ScanCamera &b,
                              double common_km2, const double d[3], double v_km_s, double r,
                              double k, double min_angle_deg, double half_km, int n, int *inside) {
    const double h = aim.height_km;
    const double dlat = 2.0 * half_km / (radius_m_km(aim.lat_deg) + h) / DEG / n;
    const double dlon =
        2.0 * half_km / ((radius_n_km(aim.lat_deg) + h) * std::cos(aim.lat_deg * DEG)) / DEG / n;
    double area = 0.0;
    double sum = 0.0;
    *inside = 0;
    for (int i = 0; i < n; ++i) {
        const double lat = aim.lat_deg + (i + 0.5 - 0.5 * n) * dlat;
        const double cell = (radius_m_km(lat) + h) * (radius_n_km(lat) + h) * std::cos(lat * DEG) *
                            (dlat * DEG) * (dlon * DEG);
        for (int j = 0; j < n; ++j) {
            const double lon = aim.lon_deg + (j + 0.5 - 0.5 * n) * dlon;
            double p[3];
            ecef_km(lat, lon, h, p);
            if (!sees(a.cone, p) || !sees(b.cone, p)) {
                continue;
            }
            ++*inside;
            area += cell;
            const double up[3] = {std::cos(lat * DEG) * std::cos(lon * DEG),
                                  std::cos(lat * DEG) * std::sin(lon * DEG), std::sin(lat * DEG)};
            const double sin_h = up[0] * d[0] + up[1] * d[1] + up[2] * d[2];
            double sight_a = 0.0;
            double sight_b = 0.0;
            const double ma = scan_limit(a, p, d, v_km_s, k, &sight_a);
            const double mb = scan_limit(b, p, d, v_km_s, k, &sight_b);
            double na[3];
            double nb[3];
            sight_plane(a.cone, p, d, na);
            sight_plane(b.cone, p, d, nb);
            const double angle =
                std::acos(std::fabs(eraPdp(na, nb)) / (eraPm(na) * eraPm(nb))) / DEG;
            const bool near =
                sight_a < 20.0 || sight_a > 160.0 || sight_b < 20.0 || sight_b > 160.0;
            if (sin_h > 0.0 && !near && angle >= min_angle_deg) {
                sum += cell * sin_h * std::pow(r, std::fmin(ma, mb) - 6.5);
            }
        }
    }
    return area > 0.0 ? sum * common_km2 / area : 0.0;
}

} // namespace

// The cells' integral agrees within 1 % with a scan of the shell of some
// 5000 cells inside the common area, written out here, for radiants high,
// low, across and along the lines of sight, slow and fast.
TEST(MeteorModel, CellsAgreeWithAFineScanOfTheShellWithinOnePercent) {
    const CampaignPlace aim = {AIM.lat_deg, AIM.lon_deg, AIM.height_km};
    const CampaignPlace stations[2] = {{WEST.lat_deg, WEST.lon_deg, WEST.height_km},
                                       {SOUTH.lat_deg, SOUTH.lon_deg, SOUTH.height_km}};
    CampaignOptions options = {};
    options.sun_limit_deg = -18.0;
    options.min_radiant_deg = 10.0;
    options.step_min = 10;
    options.refraction = false;
    options.fov_deg = 60.0;
    options.star_lm = 6.0;
    options.frame_rate_hz = 25.0;
    options.pixels = 1280;
    options.extinction = 0.25;
    options.min_angle_deg = 15.0;
    options.efficiency = 0.55;
    options.sporadic_hr = 0.0;
    Campaign campaign;
    campaign_from_places(&aim, stations, 2, nullptr, &options, 61000.0, 1, &campaign);
    AimCells cells;
    Campaign aimed = campaign;
    aim_geometry(&aim, &aimed, &cells);
    ScanCamera scan[2];
    const Place places[2] = {WEST, SOUTH};
    for (int s = 0; s < 2; ++s) {
        scan[s].cone = cone_of(places[s], AIM, 60.0);
        scan[s].star_lm = 6.0;
        scan[s].zenith0_deg = std::acos(scan[s].cone.axis[0] * scan[s].cone.up[0] +
                                        scan[s].cone.axis[1] * scan[s].cone.up[1] +
                                        scan[s].cone.axis[2] * scan[s].cone.up[2]) /
                              DEG;
        scan[s].theta_rad = 2.0 * 60.0 * DEG / 1280.0;
        scan[s].frame_s = 1.0 / 25.0;
    }
    struct Case {
        double alt_deg, az_deg, v_km_s, r;
    };
    const Case cases[] = {
        {70.0, 30.0, 59.0, 2.2},  // a Perseid high in the north-east
        {35.0, 200.0, 35.0, 2.6}, // a Geminid low in the south
        {20.0, 290.0, 66.0, 2.4}, // low in the west-north-west
        {88.0, 0.0, 41.0, 2.1},   // near the zenith
        {50.0, 120.0, 23.0, 3.0}, // slow
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.az_deg);
        double d[3];
        direction_at(BELOW, c.alt_deg, c.az_deg, d);
        CellRules rules;
        cell_rules(d, c.v_km_s, c.r, 15.0, true, &rules);
        const double got =
            pair_collecting_km2(&cells.cells[0], cells.first[1] - cells.first[0], &rules, 0.0, 0.0);
        int inside = 0;
        const double want = scanned_collecting_km2(AIM, scan[0], scan[1], aimed.common_km2[0], d,
                                                   c.v_km_s, c.r, 0.25, 15.0, 450.0, 600, &inside);
        EXPECT_GE(inside, 1600);
        ASSERT_GT(want, 0.0);
        EXPECT_NEAR(got, want, 0.01 * want);
    }
}

// The sporadic background's lattice: its weights sum to 1 and every
// direction lies above the ground point's horizon, spread over the
// hemisphere (as many above as below 30 deg, the median of sin h's density).
TEST(MeteorModel, SporadicLatticeWeightsSumToOneOverTheUpperHemisphere) {
    const double up[3] = {std::cos(50.0 * DEG) * std::cos(10.0 * DEG),
                          std::cos(50.0 * DEG) * std::sin(10.0 * DEG), std::sin(50.0 * DEG)};
    double direction[SPORADIC_DIRECTIONS][3];
    double weight[SPORADIC_DIRECTIONS];
    sporadic_directions(up, 50.0, 10.0, direction, weight);
    double sum = 0.0;
    int above_30 = 0;
    for (int k = 0; k < SPORADIC_DIRECTIONS; ++k) {
        const double sin_h = eraPdp(const_cast<double *>(up), direction[k]);
        EXPECT_GT(sin_h, 0.0);
        EXPECT_NEAR(eraPm(direction[k]), 1.0, 1e-12);
        sum += weight[k];
        above_30 += sin_h > 0.5 ? 1 : 0;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(above_30, SPORADIC_DIRECTIONS / 2);
}
