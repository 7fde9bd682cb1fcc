#ifndef TRELOX_SKY_SKY_BRIGHTNESS_H
#define TRELOX_SKY_SKY_BRIGHTNESS_H

// The sky's brightness in a camera's field, dark or lit by the Moon, and the
// faintest meteor the camera then records: the model of Krisciunas and
// Schaefer (1991, "A model of the brightness of moonlight", PASP 103, 1033).
// Angles in degrees; brightness in nanolamberts (nL); extinction k in
// magnitudes per airmass (V band).

// The sky's surface brightness at the zenith on a dark moonless night, V mag
// per square arcsecond: a dark site's sky, taken as every station's (an
// assumption of this program).
constexpr double DARK_ZENITH_V_MAG_ARCSEC2 = 21.9;

// Airmass of Krisciunas and Schaefer's model.
//
// Given:
//   zenith_deg  zenith distance, deg, 0 to 90 (beyond it the formula goes on
//               smoothly and stays finite)
// Returned (function value):
//   X = (1 - 0.96 sin^2 Z)^(-1/2): 1 at the zenith, 5 at the horizon
//
// Method: Krisciunas and Schaefer (1991).
double ks_airmass(double zenith_deg);

// A surface brightness in nanolamberts.
//
// Given:
//   v_mag_arcsec2  surface brightness, V mag per square arcsecond
// Returned (function value):
//   B = 34.08 exp(20.7233 - 0.92104 V), nL
//
// Method: Krisciunas and Schaefer (1991) (0.92104 = 0.4 ln 10).
double nanolamberts_of_v(double v_mag_arcsec2);

// The dark sky's brightness at a zenith distance.
//
// Given:
//   zenith_deg  zenith distance of the field, deg
//   k           extinction, mag per airmass
// Returned (function value):
//   B_dark = B_zen 10^(-0.4 k (X - 1)) X, nL; B_zen the brightness of
//   DARK_ZENITH_V_MAG_ARCSEC2 (nanolamberts_of_v), X = ks_airmass(Z)
//
// Method: Krisciunas and Schaefer (1991): the glow of the night sky grows
// with the path through the air (X) and is dimmed by the extinction on its
// way.
double dark_sky_nl(double zenith_deg, double k);

// The moonlight scattered into a field.
//
// Given:
//   separation_deg   rho, angle between the Moon and the field, deg, 0 to 180
//   phase_angle_deg  alpha, the Moon's phase angle (Sun-Moon-Earth), deg:
//                    0 full, 180 new
//   moon_zenith_deg  zenith distance of the Moon, deg
//   zenith_deg       zenith distance of the field, deg
//   k                extinction, mag per airmass
// Returned (function value):
//   B_moon = f(rho) I* 10^(-0.4 k X(Z_moon)) [1 - 10^(-0.4 k X(Z))], nL,
//   with the scattering function f(rho) = 10^5.36 (1.06 + cos^2 rho) +
//   10^(6.15 - rho / 40) (by the air's molecules, then by its aerosols,
//   which dominate within some tens of degrees of the Moon) and the Moon's
//   brightness above the atmosphere
//   I* = 10^(-0.4 (3.84 + 0.026 |alpha| + 4e-9 alpha^4))
//
// Method: Krisciunas and Schaefer (1991), X = ks_airmass. The Moon's place
// is not checked: a Moon below the horizon is the caller's to leave out
// (camera_limiting_magnitude).
double moon_sky_nl(double separation_deg, double phase_angle_deg, double moon_zenith_deg,
                   double zenith_deg, double k);

// A camera's meteor limiting magnitude with the Moon in the sky.
//
// Given:
//   lm0              the camera's limiting magnitude under a dark moonless
//                    sky in its field, mag
//   zenith_deg       zenith distance of the field's centre, deg
//   moon_alt_deg     the Moon's altitude at the camera, deg: below 0 the
//                    Moon adds nothing (the caller's altitude, refracted or
//                    not as it rules the Moon's hours)
//   moon_zenith_deg  the Moon's zenith distance for its extinction, deg
//   separation_deg   angle between the Moon and the field's centre, deg
//   phase_angle_deg  the Moon's phase angle, deg (moon_phase_angle_deg)
//   k                extinction, mag per airmass
// Returned (function value):
//   LM = lm0 - 1.25 log10((B_dark + B_moon) / B_dark), mag (dark_sky_nl,
//   moon_sky_nl); lm0 when the Moon is down
//
// Method: the faintest meteor a camera records is taken as limited by the
// noise of the sky's background, which grows with the square root of its
// brightness: the threshold's brightness goes as sqrt(B), so the limiting
// magnitude moves by 2.5 log10(sqrt(B / B_dark)). An assumption of this
// program, not part of Krisciunas and Schaefer's model (which gives B).
double camera_limiting_magnitude(double lm0, double zenith_deg, double moon_alt_deg,
                                 double moon_zenith_deg, double separation_deg,
                                 double phase_angle_deg, double k);

// What a camera's limiting magnitude needs of its line of sight: the same
// for every instant of a run.
struct SightSky {
    double lm0;          // the camera's limiting magnitude under a dark moonless sky
    double direction[3]; // the field centre, unit vector in the station's horizon
                         // frame (eraS2c of azimuth and elevation)
    double dark_nl;      // dark_sky_nl at the field centre, nL
    double clear;        // 1 - 10^(-0.4 k X(Z)) at the field centre
};

// Works out a line of sight's part.
//
// Given:
//   lm0           the camera's limiting magnitude under a dark moonless sky
//   sight_az_deg  the field centre's azimuth, deg from north via east
//   sight_el_deg  and its geometric elevation, deg
//   k             extinction, mag per airmass
// Returned:
//   sight         its part of camera_limiting_magnitude
void sight_sky(double lm0, double sight_az_deg, double sight_el_deg, double k, SightSky *sight);

// What a camera's limiting magnitude needs of the Moon at a station and an
// instant: the same for every line of sight.
struct MoonSky {
    double alt_deg;      // the Moon's altitude, deg (below 0 it adds nothing)
    double direction[3]; // the Moon, unit vector in the station's horizon frame (eraS2c)
    double light;        // I*, its brightness above the atmosphere at the phase
    double through;      // 10^(-0.4 k X(Z_moon)), the part of it through the air
};

// Works out the Moon's part.
//
// Given:
//   moon_az_deg   the Moon's azimuth at the station, deg from north via east
//   moon_alt_deg  and its altitude, deg (as moon_observed gives them)
//   phase_deg     the Moon's phase angle, deg
//   k             extinction, mag per airmass
// Returned:
//   moon          its part of camera_limiting_magnitude
void moon_sky(double moon_az_deg, double moon_alt_deg, double phase_deg, double k, MoonSky *moon);

// A camera's limiting magnitude from its two parts.
//
// Given:
//   sight  the line of sight's part (sight_sky)
//   moon   the Moon's part at the same station (moon_sky)
// Returned (function value):
//   camera_limiting_magnitude of the values they were made from (the
//   field's and the Moon's zenith distances, their separation by eraSeps),
//   the same bits
//
// Method: the separation by eraSepp of the two directions (as eraSeps takes
// it from their angles), then camera_limiting_magnitude's formula.
double limiting_magnitude_under(const SightSky *sight, const MoonSky *moon);

// The moonlight in a field from the two parts.
//
// Given:
//   sight  the line of sight's part (sight_sky)
//   moon   the Moon's part at the same station (moon_sky)
// Returned (function value):
//   B_moon at the field centre, nL (moon_sky_nl of the values the parts
//   were made from); 0 while the Moon is below the horizon
double moon_nl_under(const SightSky *sight, const MoonSky *moon);

// The Moon's phase angle: the angle at the Moon between the Sun and the Earth.
//
// Given:
//   moon_geo_au     the Moon's geocentric position, au (SkyInstant's moon_geo_au)
//   earth_helio_au  the Earth's heliocentric position, au, same axes
//                   (SkyInstant's earth_helio_au)
// Returned (function value):
//   alpha, deg, 0 (full Moon) to 180 (new Moon)
//
// Method: eraSepp of the Moon -> Sun vector (-earth_helio - moon_geo) and
// the Moon -> Earth vector (-moon_geo), as moon_illuminated_fraction.
double moon_phase_angle_deg(const double moon_geo_au[3], const double earth_helio_au[3]);

#endif
