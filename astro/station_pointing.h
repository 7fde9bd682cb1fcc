#ifndef TRELOX_ASTRO_STATION_POINTING_H
#define TRELOX_ASTRO_STATION_POINTING_H

// Azimuth and elevation at which a station sees the aiming point, in a flat
// local model: the horizontal offset to the point below the aiming point is
// measured on a sphere (east-west along the aiming point's parallel,
// north-south along the meridian) and laid into the station's horizontal
// plane; the aiming point stands at its height above that plane.
//
// Given:
//   aim_lat     float  latitude of the aiming point, rad, north positive
//   aim_lon     float  longitude of the aiming point, rad, east positive
//   aim_height  float  height of the aiming point, km
//   stn_lat     float  latitude of the station, rad, north positive
//   stn_lon     float  longitude of the station, rad, east positive
// Returned:
//   az          float  azimuth, rad, from south through west, in [0, 2pi)
//   el          float  elevation above the horizontal plane, rad
//
// Method: az = 3pi/2 - atan2(north, east) reduced into [0, 2pi),
// el = asin(height / distance). A station straight below the aiming point
// gets az 0 and the zenith.
void station_az_el(float aim_lat, float aim_lon, float aim_height, float stn_lat, float stn_lon,
                   float *az, float *el);

#endif
