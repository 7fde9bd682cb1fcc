// A rectangular camera's image frame worked out with rotation matrices, for
// the tests: a camera that looks north along the horizon (the image's right
// to the east, its top up) is turned clockwise about its axis as it sees it
// by the rotation, tilted up about the east by the line of sight's
// elevation, then turned from north towards east by its azimuth. A camera
// that looks straight up is one that looked south before it was tilted: the
// top of its image points north.
#ifndef TRELOX_TESTS_CAMERA_FRAME_H
#define TRELOX_TESTS_CAMERA_FRAME_H

#include <cmath>

struct CameraFrame {
    double right[3]; // Earth-fixed unit vectors: the image's right,
    double top[3];   // its top,
    double axis[3];  // and the line of sight
};

namespace camera_frame_detail {

constexpr double DEG = 3.14159265358979323846 / 180.0;

// c = a b, 3 x 3.
inline void mat_mul(const double a[3][3], const double b[3][3], double c[3][3]) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
    }
}

} // namespace camera_frame_detail

// The frame of a camera at station (Earth-fixed, any unit) whose line of
// sight runs to aim, at geodetic lat_deg, lon_deg, turned by rotation_deg.
inline CameraFrame camera_frame(double lat_deg, double lon_deg, const double station[3],
                                const double aim[3], double rotation_deg) {
    using namespace camera_frame_detail;
    const double phi = lat_deg * DEG;
    const double lam = lon_deg * DEG;
    const double east[3] = {-std::sin(lam), std::cos(lam), 0.0};
    const double north[3] = {-std::sin(phi) * std::cos(lam), -std::sin(phi) * std::sin(lam),
                             std::cos(phi)};
    const double up[3] = {std::cos(phi) * std::cos(lam), std::cos(phi) * std::sin(lam),
                          std::sin(phi)};
    double v_e = 0.0, v_n = 0.0, v_u = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double v = aim[i] - station[i];
        v_e += v * east[i];
        v_n += v * north[i];
        v_u += v * up[i];
    }
    const double level = std::hypot(v_e, v_n);
    const double el = std::atan2(v_u, level);
    const double az = level > 1e-9 * std::fabs(v_u) ? std::atan2(v_e, v_n) : 180.0 * DEG;
    const double r = rotation_deg * DEG;
    // Columns: the image's right, top and axis in the camera's own frame
    // after the turn (clockwise as it sees it: the right dips, the top leans right).
    const double roll[3][3] = {
        {std::cos(r), std::sin(r), 0.0}, {-std::sin(r), std::cos(r), 0.0}, {0.0, 0.0, 1.0}};
    // The camera's own x (right), y (top), z (axis) as east, north, up when it looks north.
    const double to_enu[3][3] = {{1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}};
    // Tilted up about the east: north to up.
    const double tilt[3][3] = {
        {1.0, 0.0, 0.0}, {0.0, std::cos(el), -std::sin(el)}, {0.0, std::sin(el), std::cos(el)}};
    // Turned about the up from north towards east.
    const double turn[3][3] = {
        {std::cos(az), std::sin(az), 0.0}, {-std::sin(az), std::cos(az), 0.0}, {0.0, 0.0, 1.0}};
    double a[3][3], b[3][3], m[3][3];
    mat_mul(to_enu, roll, a);
    mat_mul(tilt, a, b);
    mat_mul(turn, b, m);
    CameraFrame f;
    double *out[3] = {f.right, f.top, f.axis};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            out[j][i] = m[0][j] * east[i] + m[1][j] * north[i] + m[2][j] * up[i];
        }
    }
    return f;
}

#endif
