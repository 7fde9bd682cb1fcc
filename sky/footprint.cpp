#include "sky/footprint.h"

#include <GeographicLib/Geocentric.hpp>
#include <erfam.h>

#include <cmath>
#include <utility>

namespace {

constexpr double M_PER_KM = 1000.0;
constexpr double BRACKET_START_M = 1000.0; // first half-width of the bisection bracket
constexpr int BRACKET_DOUBLINGS = 20;      // bracket grows to about 1000 km at most
constexpr double BISECTION_TOL_M = 1e-3;   // bisection stops when the bracket is this narrow
constexpr int BISECTION_MAX = 80;
constexpr double GROUND_MARGIN_M = 1.0; // a ray this far below the ground counts as blocked
constexpr int RAYS_PER_SIDE = FOOTPRINT_RAYS / 4; // a rectangle's rays, from a corner to the next
static_assert(FOOTPRINT_RAYS % 4 == 0, "a rectangle's corners are among its rays");
constexpr int EDGE_BISECTIONS = 48; // where an edge goes under: to 4e-15 of a side
// How far either side of a ray's estimated crossing of the aiming height the
// bisection still looks at the height itself, m: its last steps, narrower
// than this, are the only ones near enough to the crossing to need it.
constexpr double CROSSING_BAND_M = 1e-3;
constexpr int CROSSING_SECANTS = 3; // secant steps from the bracket to the crossing

struct V3 {
    double x;
    double y;
    double z;
};

V3 add(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 scale(V3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 unit(V3 a) {
    return scale(a, 1.0 / std::sqrt(dot(a, a)));
}

// An angle reduced to -pi..pi, rad.
double wrap_pi(double a) {
    return std::remainder(a, 2.0 * ERFA_DPI);
}

// A station's horizon frame: the ellipsoid's normal and the directions north
// and east in the horizon plane.
struct Horizon {
    V3 up;
    V3 north;
    V3 east;
};

Horizon horizon_at(const SkySite *station) {
    const double phi = station->lat_deg * ERFA_DD2R;
    const double lam = station->lon_deg * ERFA_DD2R;
    return {{std::cos(phi) * std::cos(lam), std::cos(phi) * std::sin(lam), std::sin(phi)},
            {-std::sin(phi) * std::cos(lam), -std::sin(phi) * std::sin(lam), std::cos(phi)},
            {-std::sin(lam), std::cos(lam), 0.0}};
}

// Azimuth of a direction, rad from north via east.
double azimuth_of(const Horizon &hz, V3 d) {
    return std::atan2(dot(d, hz.east), dot(d, hz.north));
}

// The direction at the lowest elevation of the footprint, at an azimuth.
V3 at_lowest(const Horizon &hz, double azimuth) {
    const double c = std::cos(FOOTPRINT_MIN_ELEVATION_DEG * ERFA_DD2R);
    return add(scale(hz.up, std::sin(FOOTPRINT_MIN_ELEVATION_DEG * ERFA_DD2R)),
               add(scale(hz.north, c * std::cos(azimuth)), scale(hz.east, c * std::sin(azimuth))));
}

V3 earth_fixed(const GeographicLib::Geocentric &earth, double lat, double lon, double h_m) {
    V3 p;
    earth.Forward(lat, lon, h_m, p.x, p.y, p.z);
    return p;
}

// Whether a point lies below an ellipsoidal height (below_height).
bool below(V3 p, double h_m) {
    const double ecef_m[3] = {p.x, p.y, p.z};
    return below_height(ecef_m, h_m);
}

// The estimated height (height_estimate_m) at t along a ray, less h_m, m.
double estimated_off(V3 s, V3 d, double t, double h_m) {
    const V3 p = add(s, scale(d, t));
    const double ecef_m[3] = {p.x, p.y, p.z};
    return height_estimate_m(ecef_m) - h_m;
}

// Whether the point at t along a ray lies below h_m (below_height), with
// the offset of its estimate from h_m, off (estimated_off), at hand: the
// estimate off + h_m is the estimate to within an ulp, far within the bound.
bool below_along(V3 s, V3 d, double t, double h_m, double off) {
    const V3 p = add(s, scale(d, t));
    const double ecef_m[3] = {p.x, p.y, p.z};
    return below_height_estimated(ecef_m, h_m, off + h_m);
}

// Where a ray crosses the height h_m within a bracket [lo, hi] whose lo is
// under it and hi over it, when it can be shown that every point of the
// bracket further than CROSSING_BAND_M from the crossing lies on the side a
// search by heights finds it on.
//
// Note: the height above the ellipsoid never exceeds the distance from the
// solid ellipsoid, and equals it outside; that distance is convex along a
// straight line (the solid is convex). So with the heights at lo and at
// under (the crossing less the band) surely below h_m (their estimates more
// than twice HEIGHT_ESTIMATE_BOUND_M below, h_m itself above that), every
// point between lies below h_m; with the height at over (the crossing plus
// the band) surely above h_m, every point beyond it lies further above (the
// distance grows past over at least as fast as from under to over). Reverse
// gives the heights to rounding, far within these margins.
bool certified_crossing(V3 s, V3 d, double h_m, double lo, double off_lo, double hi, double off_hi,
                        double *under, double *over) {
    const double margin = 2.0 * HEIGHT_ESTIMATE_BOUND_M;
    double a = lo;
    double fa = off_lo;
    if (!(fa < -margin) || !(h_m > margin)) {
        return false;
    }
    double b = hi;
    double fb = off_hi;
    for (int k = 0; k < CROSSING_SECANTS && fb != fa; ++k) {
        const double c = b - fb * (b - a) / (fb - fa);
        a = b;
        fa = fb;
        b = c;
        fb = estimated_off(s, d, b, h_m);
    }
    *under = b - CROSSING_BAND_M;
    *over = b + CROSSING_BAND_M;
    return *under > lo && *over < hi && estimated_off(s, d, *under, h_m) < -margin &&
           estimated_off(s, d, *over, h_m) > margin;
}

// Longitude moved by whole turns to within half a turn of a reference
// (std::remainder: one step for any longitude, however many turns).
double near_lon(double lon, double ref) {
    return ref + std::remainder(lon - ref, 360.0);
}

// The lines of sight across a circular field's edge, clipped at the lowest
// elevation: FOOTPRINT_RAYS rays at half the diameter from the axis u.
// False when the whole field lies below the lowest elevation.
bool circle_rays(const Horizon &hz, V3 u, double fov_deg, V3 d[FOOTPRINT_RAYS]) {
    // Two unit vectors across the axis; the pole direction unless the axis is along it.
    V3 across = cross(u, V3{0.0, 0.0, 1.0});
    if (dot(across, across) < 1e-12) {
        across = cross(u, V3{1.0, 0.0, 0.0});
    }
    const V3 e1 = unit(across);
    const V3 e2 = cross(u, e1);
    const double half = 0.5 * fov_deg * ERFA_DPI / 180.0;
    // The edge ray at phi is u cos(half) + sin(half) (e1 cos phi + e2 sin phi);
    // its height over the horizon plane, sin(elevation), is
    // c0 + r cos(phi - phi_top).
    const double low = std::sin(FOOTPRINT_MIN_ELEVATION_DEG * ERFA_DD2R);
    const double c0 = std::cos(half) * dot(u, hz.up);
    const double c1 = std::sin(half) * dot(e1, hz.up);
    const double c2 = std::sin(half) * dot(e2, hz.up);
    const double r = std::hypot(c1, c2);
    if (c0 + r < low) {
        return false; // the whole field lies below the lowest elevation
    }
    // Where the edge runs below the lowest elevation, its rays are raised to
    // it at their azimuths, held within the azimuths where the edge crosses
    // it (lowest_az +- lowest_half): an edge that widens in azimuth below
    // the crossings does not fold back on itself.
    const double phi_top = std::atan2(c2, c1);
    double lowest_az = 0.0;
    double lowest_half = 0.0;
    if (c0 - r < low) {
        const double beta = std::acos((low - c0) / r);
        const V3 crossing = add(scale(u, std::cos(half)),
                                add(scale(e1, std::sin(half) * std::cos(phi_top + beta)),
                                    scale(e2, std::sin(half) * std::sin(phi_top + beta))));
        const V3 bottom =
            add(scale(u, std::cos(half)), add(scale(e1, -std::sin(half) * std::cos(phi_top)),
                                              scale(e2, -std::sin(half) * std::sin(phi_top))));
        const double across_bottom = std::hypot(dot(bottom, hz.east), dot(bottom, hz.north));
        lowest_az = across_bottom > 1e-12 ? azimuth_of(hz, bottom) : azimuth_of(hz, u);
        lowest_half = std::fabs(wrap_pi(azimuth_of(hz, crossing) - lowest_az));
    }
    for (int k = 0; k < FOOTPRINT_RAYS; ++k) {
        const double phi = 2.0 * ERFA_DPI * k / FOOTPRINT_RAYS;
        d[k] = add(scale(u, std::cos(half)), add(scale(e1, std::sin(half) * std::cos(phi)),
                                                 scale(e2, std::sin(half) * std::sin(phi))));
        if (dot(d[k], hz.up) < low) {
            const double off = wrap_pi(azimuth_of(hz, d[k]) - lowest_az);
            d[k] = at_lowest(hz, lowest_az + std::fmax(-lowest_half, std::fmin(off, lowest_half)));
        }
    }
    return true;
}

// A rectangular field's image frame: its axis, the directions of the
// image's right and top, and the tangents of its half width and height.
struct ImageFrame {
    V3 axis;
    V3 right;
    V3 top;
    double half_w; // tan(width / 2)
    double half_h; // tan(height / 2)
};

// The line of sight through the image's tangent-plane point (x, y), unit.
V3 image_ray(const ImageFrame &f, double x, double y) {
    return unit(add(f.axis, add(scale(f.right, x), scale(f.top, y))));
}

// Where the image's edge from (x0, y0), at or over the lowest elevation, to
// (x1, y1), below it, goes under: the line of sight there (bisection along
// the straight side in the tangent plane).
V3 edge_goes_under(const ImageFrame &f, const Horizon &hz, double low, double x0, double y0,
                   double x1, double y1) {
    double lo = 0.0; // over
    double hi = 1.0; // under
    for (int k = 0; k < EDGE_BISECTIONS; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (dot(image_ray(f, x0 + mid * (x1 - x0), y0 + mid * (y1 - y0)), hz.up) < low) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    const double t = 0.5 * (lo + hi);
    return image_ray(f, x0 + t * (x1 - x0), y0 + t * (y1 - y0));
}

// The lines of sight round a rectangular field's edge, clipped at the
// lowest elevation (see footprint_edge). False when every one lies below.
bool rectangle_rays(const Horizon &hz, V3 u, const Camera *camera, V3 d[FOOTPRINT_RAYS]) {
    ImageFrame f;
    f.axis = u;
    // The image's right at rotation 0: horizontal, across the line of sight;
    // for a vertical line of sight, the top points north.
    const V3 level = cross(u, hz.up);
    if (dot(level, level) < 1e-12) {
        const V3 top = unit(add(hz.north, scale(u, -dot(hz.north, u))));
        f.right = cross(u, top);
        f.top = top;
    } else {
        f.right = unit(level);
        f.top = cross(f.right, u);
    }
    // Turned clockwise as the camera sees it: the right towards the bottom,
    // the top towards the right.
    const double rot = camera->rotation_deg * ERFA_DD2R;
    const V3 right = add(scale(f.right, std::cos(rot)), scale(f.top, -std::sin(rot)));
    const V3 top = add(scale(f.top, std::cos(rot)), scale(f.right, std::sin(rot)));
    f.right = right;
    f.top = top;
    f.half_w = std::tan(0.5 * camera->fov_width_deg * ERFA_DD2R);
    f.half_h = std::tan(0.5 * camera->fov_height_deg * ERFA_DD2R);
    // Round the edge from the top right corner, through the top left, bottom
    // left and bottom right.
    const double corner_x[4] = {f.half_w, -f.half_w, -f.half_w, f.half_w};
    const double corner_y[4] = {f.half_h, f.half_h, -f.half_h, -f.half_h};
    double x[FOOTPRINT_RAYS];
    double y[FOOTPRINT_RAYS];
    bool under[FOOTPRINT_RAYS]; // below the lowest elevation, as first aimed
    const double low = std::sin(FOOTPRINT_MIN_ELEVATION_DEG * ERFA_DD2R);
    int first_over = -1;
    for (int side = 0; side < 4; ++side) {
        const int next = (side + 1) % 4;
        for (int j = 0; j < RAYS_PER_SIDE; ++j) {
            const int k = side * RAYS_PER_SIDE + j;
            const double t = static_cast<double>(j) / RAYS_PER_SIDE;
            x[k] = corner_x[side] + t * (corner_x[next] - corner_x[side]);
            y[k] = corner_y[side] + t * (corner_y[next] - corner_y[side]);
            d[k] = image_ray(f, x[k], y[k]);
            under[k] = dot(d[k], hz.up) < low;
            if (first_over < 0 && !under[k]) {
                first_over = k;
            }
        }
    }
    if (first_over < 0) {
        return false;
    }
    // Each stretch of rays below the lowest elevation, between the rays
    // before and after it, which lie over it.
    for (int step = 1; step < FOOTPRINT_RAYS; ++step) {
        const int first = (first_over + step) % FOOTPRINT_RAYS;
        const int before = (first + FOOTPRINT_RAYS - 1) % FOOTPRINT_RAYS;
        if (!under[first] || under[before]) {
            continue;
        }
        int count = 1;
        while (under[(first + count) % FOOTPRINT_RAYS]) {
            ++count;
        }
        const int last = (first + count - 1) % FOOTPRINT_RAYS;
        const int after = (last + 1) % FOOTPRINT_RAYS;
        const V3 goes_under = edge_goes_under(f, hz, low, x[before], y[before], x[first], y[first]);
        const V3 comes_over = edge_goes_under(f, hz, low, x[after], y[after], x[last], y[last]);
        // Azimuths along the stretch, from where it goes under, unwrapped;
        // held within the span from there to where it comes back over.
        const double az_under = azimuth_of(hz, goes_under);
        double az_prev = az_under;
        double off[FOOTPRINT_RAYS];
        double run = 0.0;
        for (int j = 0; j < count; ++j) {
            const double az = azimuth_of(hz, d[(first + j) % FOOTPRINT_RAYS]);
            run += wrap_pi(az - az_prev);
            az_prev = az;
            off[j] = run;
        }
        run += wrap_pi(azimuth_of(hz, comes_over) - az_prev);
        const double lo = std::fmin(0.0, run);
        const double hi = std::fmax(0.0, run);
        for (int j = 0; j < count; ++j) {
            d[(first + j) % FOOTPRINT_RAYS] =
                at_lowest(hz, az_under + std::fmax(lo, std::fmin(off[j], hi)));
        }
    }
    return true;
}

} // namespace

double ray_to_height_m(const double station_m[3], const double direction[3], double height_m,
                       double sphere_r_m, double ground_h_m) {
    const V3 s = {station_m[0], station_m[1], station_m[2]};
    const V3 d = {direction[0], direction[1], direction[2]};
    const double h_m = height_m;
    const double sphere_r = sphere_r_m;
    // Closed form on the sphere of radius sphere_r: |s + t d| = sphere_r.
    const double b = dot(s, d);
    const double c = dot(s, s) - sphere_r * sphere_r;
    const double disc = b * b - c;
    if (disc < 0.0) {
        return -1.0;
    }
    const double root = std::sqrt(disc);
    double t = -b - root;
    if (t <= 0.0) {
        t = -b + root;
    }
    if (t <= 0.0) {
        return -1.0;
    }
    // Blocked when the ray dips under the ground before it gets there.
    const double t_low = std::fmin(std::fmax(-b, 0.0), t);
    if (below(add(s, scale(d, t_low)), ground_h_m - GROUND_MARGIN_M)) {
        return -1.0;
    }
    // Bisection on the ellipsoidal height in a bracket around the sphere's root.
    // below(tt): the ray's point at tt lies under the aiming height.
    auto below_at = [&](double tt) { return below(add(s, scale(d, tt)), h_m); };
    double lo = t;
    double hi = t;
    double off_lo = 0.0;
    double off_hi = 0.0;
    bool lo_below = false;
    double half = BRACKET_START_M;
    bool bracketed = false;
    for (int k = 0; k < BRACKET_DOUBLINGS && !bracketed; ++k, half *= 2.0) {
        lo = std::fmax(t - half, 0.0);
        hi = t + half;
        off_lo = estimated_off(s, d, lo, h_m);
        off_hi = estimated_off(s, d, hi, h_m);
        lo_below = below_along(s, d, lo, h_m, off_lo);
        bracketed = lo_below != below_along(s, d, hi, h_m, off_hi);
    }
    if (!bracketed) {
        return t;
    }
    const bool rising = lo_below;
    // Away from the crossing, the side of each step is known beforehand
    // (certified_crossing): the same steps, without their heights.
    double under = 0.0;
    double over = 0.0;
    const bool known =
        rising && certified_crossing(s, d, h_m, lo, off_lo, hi, off_hi, &under, &over);
    int k = 0;
    if (known) {
        // rising: under the crossing lo moves up, over it hi moves down.
        for (; k < BISECTION_MAX && hi - lo > BISECTION_TOL_M; ++k) {
            const double mid = 0.5 * (lo + hi);
            if (mid <= under) {
                lo = mid;
            } else if (mid >= over) {
                hi = mid;
            } else {
                break; // near the crossing: this step and the next by their heights
            }
        }
    }
    for (; k < BISECTION_MAX && hi - lo > BISECTION_TOL_M; ++k) {
        const double mid = 0.5 * (lo + hi);
        bool is_below = false;
        if (known && mid <= under) {
            is_below = true;
        } else if (known && mid >= over) {
            is_below = false;
        } else {
            is_below = below_at(mid);
        }
        if (is_below == rising) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

int footprint_edge(const SkySite *station, const SkySite *aim, const Camera *camera,
                   double lat_deg[FOOTPRINT_RAYS], double lon_deg[FOOTPRINT_RAYS]) {
    const GeographicLib::Geocentric &earth = GeographicLib::Geocentric::WGS84();
    const double aim_h_m = aim->height_km * M_PER_KM;
    const double stn_h_m = station->height_km * M_PER_KM;
    const V3 s = earth_fixed(earth, station->lat_deg, station->lon_deg, stn_h_m);
    const V3 a = earth_fixed(earth, aim->lat_deg, aim->lon_deg, aim_h_m);
    const V3 axis_raw = add(a, scale(s, -1.0));
    const bool sized = camera->rectangular
                           ? camera->fov_width_deg > 0.0 && camera->fov_width_deg < 180.0 &&
                                 camera->fov_height_deg > 0.0 && camera->fov_height_deg < 180.0
                           : camera->fov_deg > 0.0 && camera->fov_deg < 180.0;
    if (!sized || dot(axis_raw, axis_raw) <= 0.0) {
        return 0;
    }
    const V3 u = unit(axis_raw);
    const Horizon hz = horizon_at(station);
    V3 d[FOOTPRINT_RAYS];
    if (!(camera->rectangular ? rectangle_rays(hz, u, camera, d)
                              : circle_rays(hz, u, camera->fov_deg, d))) {
        return 0;
    }
    const double sphere_r = std::sqrt(dot(a, a));
    const double ground_h_m = std::fmin(0.0, stn_h_m);
    int n = 0;
    for (int k = 0; k < FOOTPRINT_RAYS; ++k) {
        const double station_m[3] = {s.x, s.y, s.z};
        const double direction[3] = {d[k].x, d[k].y, d[k].z};
        const double t = ray_to_height_m(station_m, direction, aim_h_m, sphere_r, ground_h_m);
        if (t < 0.0) {
            continue;
        }
        const V3 p = add(s, scale(d[k], t));
        double h;
        earth.Reverse(p.x, p.y, p.z, lat_deg[n], lon_deg[n], h);
        ++n;
    }
    // Counter-clockwise seen from above (positive area in lon-lat), about the
    // aiming point's longitude taken into [-180, 180].
    const double ref_lon = std::remainder(aim->lon_deg, 360.0);
    double area2 = 0.0;
    for (int k = 0; k < n; ++k) {
        const int j = (k + 1) % n;
        const double xk = near_lon(lon_deg[k], ref_lon);
        const double xj = near_lon(lon_deg[j], ref_lon);
        area2 += xk * lat_deg[j] - xj * lat_deg[k];
    }
    if (area2 < 0.0) {
        for (int k = 0, j = n - 1; k < j; ++k, --j) {
            std::swap(lat_deg[k], lat_deg[j]);
            std::swap(lon_deg[k], lon_deg[j]);
        }
    }
    return n;
}
