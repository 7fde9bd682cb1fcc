#ifndef TRELOX_ASTRO_HORIZON_TO_EQUATOR_H
#define TRELOX_ASTRO_HORIZON_TO_EQUATOR_H

// Hour angle and declination of a direction fixed to the ground.
//
// Given:
//   azimuth      float  rad, from south through west (south 0, west pi/2)
//   elevation    float  rad, above the horizon
//   latitude     float  geographic latitude of the observer, rad, north positive
// Returned:
//   hour_angle   float  rad, westward from the southern meridian, in [0, 2pi]
//   declination  float  rad, north positive
//
// Method: standard spherical relations for a south-counted azimuth;
// declination from its sine, hour angle from its cosine with the quadrant
// taken from the sign of its sine. Both outputs hold the intermediate
// sine and cosine on the way. Arc sine and arc cosine arguments are clamped
// into [-1, 1], so a pointing on the meridian or at a pole stays finite.
void horizon_to_equator(float azimuth, float elevation, float latitude, float *hour_angle,
                        float *declination);

#endif
