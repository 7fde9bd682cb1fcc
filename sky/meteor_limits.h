#ifndef TRELOX_SKY_METEOR_LIMITS_H
#define TRELOX_SKY_METEOR_LIMITS_H

// The faintest meteor a video camera records at a point P of the meteor
// shell, as an absolute magnitude (the meteor's magnitude seen from 100 km
// at the zenith):
//
//   M = star_lm - dM_sky - k (X(z) - X(z0)) - 5 log10(R / 100 km)
//       - 2.5 log10(1 + omega tau / theta)
//
// star_lm the camera's stellar limiting magnitude at its field centre under
// a dark moonless sky; dM_sky what the Moon's and the twilight's light at the
// field centre cost it; then the extinction toward P against the field
// centre's, the distance to P, and the trailing loss of a meteor crossing
// pixels of angle theta at omega during a frame of tau.
//
// Angles in degrees unless named _rad; zenith distances geometric;
// brightness in nanolamberts (nL); extinction k in magnitudes per airmass
// (V band); X = ks_airmass (sky_brightness.h).

#include "sky/sky_brightness.h"

// The range at which a meteor's magnitude is its absolute magnitude, km.
constexpr double ABSOLUTE_RANGE_KM = 100.0;

// The Sun's altitude below which twilight adds nothing to the sky, deg
// (the end of astronomical twilight).
constexpr double TWILIGHT_END_SUN_ALT_DEG = -18.0;

// The twilight sky's brightness in a field: Schaefer's model.
//
// Given:
//   sun_alt_deg         h, the Sun's geometric altitude at the station, deg
//   zenith_deg          Z, the field's zenith distance, deg, 0 to 90
//   sun_separation_deg  rho, the angle between the field and the Sun, deg,
//                       0 to 180 (taken as at least 1 deg: see Notes)
//   k                   extinction, mag per airmass, >= 0
// Returned (function value):
//   B_tw, nL; 0 with the Sun below TWILIGHT_END_SUN_ALT_DEG or with k <= 0
//
// Method: Schaefer (1998, "To the visual limits", Sky & Telescope 95(5), 57),
// the twilight term of his VISLIMIT model, V band:
//   B = 10^(-0.4 (m_sun - m_0 + 32.5 - h - Z / (360 k))) (100 / rho)
//       (1 - 10^(-0.4 k X(Z)))
// with m_sun = -26.74 and m_0 = -11.05, in that model's unit of brightness,
// 1.11e-15 of which make a nanolambert. The exponent's terms are magnitudes
// by the fit: h and Z / (360 k) are degrees read as magnitudes (the sky
// dims one magnitude per degree the Sun sinks), 100 / rho is a pure number
// with rho in degrees.
//
// Notes: 100 / rho diverges at the Sun. With the Sun below the horizon a
// field above it lies at least |h| from the Sun, so the guard (rho no less
// than 1 deg) only bites for a Sun within a degree of the horizon, where the
// formula is outside its use anyway. With the Sun above the horizon the
// formula is returned as it stands (this program plans nights; Schaefer's
// daylight term is not modelled). At k = 0 the air scatters nothing and the
// value is 0; the formula itself has no limit there (Z / (360 k) grows
// without bound). Below -18 deg the term is 0 by definition, a step of a
// few hundredths of a magnitude against the dark sky (0.02 mag at the
// zenith, the Sun 100 deg away).
double twilight_sky_nl(double sun_alt_deg, double zenith_deg, double sun_separation_deg, double k);

// twilight_sky_nl with the field's scattering factor already worked out.
//
// Given:
//   sun_alt_deg, zenith_deg, sun_separation_deg, k  as twilight_sky_nl
//   clear  1 - 10^(-0.4 k X(Z)) for the same field and k (SightSky's clear)
// Returned (function value):
//   twilight_sky_nl of the same values
double twilight_sky_nl_clear(double sun_alt_deg, double zenith_deg, double sun_separation_deg,
                             double k, double clear);

// What the sky's light costs a camera's limiting magnitude.
//
// Given:
//   dark_nl      the dark sky's brightness at the field centre, nL, > 0
//                (dark_sky_nl, SightSky's dark_nl)
//   moon_nl      the Moon's light there, nL, >= 0 (moon_sky_nl; 0 when the
//                Moon is down)
//   twilight_nl  the twilight's light there, nL, >= 0 (twilight_sky_nl)
// Returned (function value):
//   dM_sky = 1.25 log10((B_dark + B_moon + B_tw) / B_dark), mag, >= 0
//
// Method: the threshold goes as the square root of the background's
// brightness, as camera_limiting_magnitude (sky_brightness.h).
double sky_loss_mag(double dark_nl, double moon_nl, double twilight_nl);

// A camera's stellar limiting magnitude with its field centre moved.
//
// Given:
//   star_lm      the limiting magnitude with the field centre at zenith0_deg,
//                dark moonless sky, mag
//   zenith0_deg  z0, the field centre's zenith distance it was given for, deg
//   zenith1_deg  z0', the field centre's new zenith distance, deg
//   k            extinction, mag per airmass
// Returned (function value):
//   star_lm' = star_lm - k (X(z0') - X(z0))
//              - 1.25 log10(B_dark(z0') / B_dark(z0)), mag
//
// Method: the stars are dimmed by the longer path through the air, and the
// brighter dark sky (dark_sky_nl) raises the threshold as sky_loss_mag.
double moved_star_lm(double star_lm, double zenith0_deg, double zenith1_deg, double k);

// The angle a meteor's image must cross to be spread: two pixels.
//
// Given:
//   field_deg  the field's width (a rectangular field, whatever its
//              rotation) or its diameter (a circular field), deg, > 0
//   pixels     the pixels across that width or diameter, > 0
// Returned (function value):
//   theta = 2 field / pixels, rad
double pixel_angle_rad(double field_deg, double pixels);

// A meteor's angular speed as a station sees it.
//
// Given:
//   v_km_s    V, the meteor's speed before the atmosphere, km/s
//   sin_eps   sin(eps), eps the angle between the line of sight to the
//             meteor and the radiant's direction, 0 to 1
//   range_km  R, the range from the station to the meteor, km, > 0
// Returned (function value):
//   omega = V sin(eps) / R, rad/s
//
// Method: the part of the velocity across the line of sight over the range.
double angular_speed_rad_s(double v_km_s, double sin_eps, double range_km);

// The trailing loss: a frame's light spread along the meteor's trail.
//
// Given:
//   omega_rad_s  the meteor's angular speed, rad/s (angular_speed_rad_s)
//   frame_s      tau, one frame's exposure, s (1 / frame rate)
//   theta_rad    the image's own width, rad (pixel_angle_rad)
// Returned (function value):
//   2.5 log10(1 + omega tau / theta), mag, >= 0
//
// Method: the light of a frame spread over theta + omega tau instead of
// theta lowers the image's peak by theta / (theta + omega tau).
double trailing_loss_mag(double omega_rad_s, double frame_s, double theta_rad);

// The range loss: a meteor's magnitude at a range against its absolute one.
//
// Given:
//   range_km  R, the range from the station to the meteor, km, > 0
// Returned (function value):
//   5 log10(R / 100 km), mag (negative nearer than 100 km)
//
// Method: the inverse square law.
double range_loss_mag(double range_km);

// The faintest meteor a station records at a point of the shell.
//
// Given:
//   star_lm      the camera's stellar limiting magnitude at its field
//                centre, dark moonless sky, mag (moved_star_lm for a field
//                aimed elsewhere than it was given for)
//   sky_loss     dM_sky at the field centre, mag (sky_loss_mag)
//   zenith0_deg  z0, the field centre's zenith distance, deg
//   zenith_deg   z, the point's zenith distance from the station, deg
//   k            extinction, mag per airmass
//   range_km     R, the range from the station to the point, km, > 0
//   v_km_s       V, the meteors' speed before the atmosphere, km/s
//   sin_eps      sin(eps), eps the angle between the line of sight to the
//                point and the radiant's direction
//   frame_s      tau, one frame's exposure, s
//   theta_rad    theta, the image's width, rad (pixel_angle_rad)
// Returned (function value):
//   M, absolute magnitude (at 100 km)
//
// Method: M = star_lm - sky_loss - k (X(z) - X(z0)) - range_loss_mag(R)
// - trailing_loss_mag(angular_speed_rad_s(V, sin eps, R), tau, theta).
double meteor_limit_mag(double star_lm, double sky_loss, double zenith0_deg, double zenith_deg,
                        double k, double range_km, double v_km_s, double sin_eps, double frame_s,
                        double theta_rad);

// What meteor_limit_mag needs of a point of the shell seen from a camera:
// the same for every stream and every instant.
struct ShellSight {
    double static_mag; // star_lm - k (X(z) - X(z0)) - 5 log10(R / 100 km), mag
    double trail;      // tau / (theta R): omega tau / theta per km/s of V sin(eps), s/km
};

// Works out a point's part.
//
// Given:
//   star_lm      the camera's stellar limiting magnitude at its field
//                centre, dark moonless sky, mag
//   zenith0_deg  z0, the field centre's zenith distance, deg
//   zenith_deg   z, the point's zenith distance from the station, deg
//   k            extinction, mag per airmass
//   range_km     R, the range from the station to the point, km, > 0
//   frame_s      tau, one frame's exposure, s
//   theta_rad    theta, the image's width, rad
// Returned:
//   sight        its part of meteor_limit_mag
void shell_sight(double star_lm, double zenith0_deg, double zenith_deg, double k, double range_km,
                 double frame_s, double theta_rad, ShellSight *sight);

// The faintest meteor of a stream at a point from the point's part.
//
// Given:
//   sight     the point's part (shell_sight)
//   sky_loss  dM_sky at the field centre, mag (sky_loss_mag)
//   v_km_s    V, the stream's speed before the atmosphere, km/s
//   sin_eps   sin(eps) of the stream's radiant from the line of sight
// Returned (function value):
//   meteor_limit_mag of the values the part was made from, to rounding
//
// Method: static_mag - sky_loss - 2.5 log10(1 + V sin(eps) trail).
double meteor_limit_from(const ShellSight *sight, double sky_loss, double v_km_s, double sin_eps);

// What the twilight in a camera's field needs of the Sun at a station and
// an instant: the same for every line of sight.
struct SunSky {
    double alt_deg;      // the Sun's geometric altitude, deg
    double direction[3]; // the Sun, unit vector in the station's horizon frame (eraS2c)
};

// Works out the Sun's part.
//
// Given:
//   sun_az_deg   the Sun's azimuth at the station, deg from north via east
//   sun_alt_deg  its geometric altitude, deg (sun_geometric_place)
// Returned:
//   sun          its part of field_sky_loss
void sun_sky(double sun_az_deg, double sun_alt_deg, SunSky *sun);

// What the sky's light costs a camera at an instant: dM_sky at its field
// centre.
//
// Given:
//   sight  the line of sight's part (sight_sky): the field centre, its dark
//          sky and clearness
//   moon   the Moon's part at the station (moon_sky)
//   sun    the Sun's part at the station (sun_sky)
//   k      extinction, mag per airmass
// Returned (function value):
//   sky_loss_mag of the dark sky, the moonlight (moon_nl_under) and the
//   twilight (twilight_sky_nl_clear, the Sun's separation from the field
//   centre by eraSepp of the two directions), mag
double field_sky_loss(const SightSky *sight, const MoonSky *moon, const SunSky *sun, double k);

#endif
