/*
 * Computes direction vectors and their products in double from single-precision inputs, so that
 * each stored component is rounded once, at its to_single.
 */
#include "astro/vec3.h"

#include <cmath>

#include "astro/constants.h"

void sph_to_vec(float lon, float lat, Vec3 *v) {
    const double cos_lat = std::cos(static_cast<double>(lat));
    v->x = to_single(std::cos(static_cast<double>(lon)) * cos_lat);
    v->y = to_single(std::sin(static_cast<double>(lon)) * cos_lat);
    v->z = to_single(std::sin(static_cast<double>(lat)));
}

double dot3(const Vec3 *a, const Vec3 *b) {
    return static_cast<double>(a->x) * b->x + static_cast<double>(a->y) * b->y +
           static_cast<double>(a->z) * b->z;
}

void cross3(const Vec3 *a, const Vec3 *b, Vec3 *out) {
    // x is stored before the next two lines read a->x and b->x, so an out shared with an input
    // would spoil y and z.
    out->x = to_single(static_cast<double>(a->y) * b->z - static_cast<double>(a->z) * b->y);
    out->y = to_single(static_cast<double>(a->z) * b->x - static_cast<double>(a->x) * b->z);
    out->z = to_single(static_cast<double>(a->x) * b->y - static_cast<double>(a->y) * b->x);
}
