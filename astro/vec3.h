#ifndef TRELOX_ASTRO_VEC3_H
#define TRELOX_ASTRO_VEC3_H

// A direction in the equatorial frame: x toward RA 0h on the equator,
// y toward RA 6h on the equator, z toward the north celestial pole.
struct Vec3 {
    float x;
    float y;
    float z;
};

// Unit vector of a direction given by two spherical angles.
//
// Given:
//   lon  float  longitude angle (right ascension), rad
//   lat  float  latitude angle (declination), rad
// Returned:
//   v    Vec3   (cos lon cos lat, sin lon cos lat, sin lat), each component
//               rounded to single; nothing normalised, nothing snapped to zero
void sph_to_vec(float lon, float lat, Vec3 *v);

// Scalar product a . b, summed x, y, z in that order.
//
// Given:
//   a, b  Vec3
// Returned (function value):
//   double, at working precision, not rounded to single
double dot3(const Vec3 *a, const Vec3 *b);

// Right-handed vector product a x b.
//
// Given:
//   a, b  Vec3
// Returned:
//   out   Vec3, each component rounded to single; must not be a or b
void cross3(const Vec3 *a, const Vec3 *b, Vec3 *out);

#endif
