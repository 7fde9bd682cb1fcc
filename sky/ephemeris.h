#ifndef TRELOX_SKY_EPHEMERIS_H
#define TRELOX_SKY_EPHEMERIS_H

// The real sky at one instant, from ERFA: time scales, Earth rotation,
// precession-nutation, the Sun (eraEpv00), the Moon (eraMoon98) and the
// ICRS -> observed transformation with refraction. UT is taken as UTC
// (UT1 - UTC = 0) and polar motion as zero. Times are UTC Modified Julian
// Dates (JD - 2400000.5); angles in radians unless named _deg.

#include <erfa.h>
#include <erfam.h>

#include "astro/constants.h"
#include "sky/geodesy.h"

// Sites of one run: the stations, then the aiming point's ground point.
constexpr int MAX_SKY_SITES = MAX_STATIONS + 1;

// The standard atmosphere of the refraction model.
constexpr double SEA_LEVEL_HPA = 1010.0; // pressure at sea level, hPa
constexpr double AIR_TEMP_C = 10.0;      // air temperature, deg C
constexpr double REL_HUMIDITY = 0.0;     // relative humidity, 0-1
constexpr double WAVELENGTH_UM = 0.55;   // effective wavelength, micrometres (visual)

// Pressure at a site of the standard atmosphere.
//
// Given:
//   height_km   height above the ellipsoid, km
//   refraction  false for no refraction
// Returned (function value):
//   pressure, hPa (0 switches ERFA's refraction off)
//
// Method: SEA_LEVEL_HPA * exp(-h / (29.3 K^-1 m * T)), the isothermal scale
// height that ERFA's eraApco13 documentation recommends, T = AIR_TEMP_C.
double site_pressure_hpa(double height_km, bool refraction);

// Everything that depends only on the instant and the site, for each site.
struct SkyInstant {
    double mjd_utc;                           // the instant, UTC MJD
    double tt1, tt2;                          // the same instant, TT, two-part JD
    double era;                               // Earth rotation angle, rad
    double earth_helio_au[3];                 // Earth, heliocentric BCRS position, au
    double moon_geo_au[3];                    // Moon, geocentric GCRS position, au
    double observer_geo_au[MAX_SKY_SITES][3]; // each site, geocentric GCRS position, au
    eraASTROM astrom[MAX_SKY_SITES];          // each site's star-independent parameters
    int site_count;
};

// The star-independent parameters of every site at one instant.
//
// Given:
//   mjd_utc     instant, UTC MJD
//   sites       site_count sites; the last one is the reference site
//   pressure    site_count pressures, hPa (0: no refraction)
//   site_count  1 to MAX_SKY_SITES
// Returned:
//   sky         filled for every site
//   (function value) false when ERFA refuses the date
//
// Method: eraApco13 once for the reference site; the other sites reuse its
// time-dependent parts (eraEpv00 Earth, the CIP X, Y from its NPB matrix,
// eraS06, eraEra00) in eraApco with their own position and refraction
// constants (eraRefco). Moon: eraMoon98 at TT.
bool sky_instant(double mjd_utc, const SkySite *sites, const double *pressure, int site_count,
                 SkyInstant *sky);

// Observed place of a direction given in the ICRS (J2000).
//
// Given:
//   ra, dec  ICRS right ascension and declination, rad (astrometric place)
//   astrom   the site's parameters (from sky_instant)
// Returned:
//   az       azimuth, rad, from north via east
//   alt      altitude, rad (refracted when the site's pressure was not 0)
//
// Method: eraAtciq (ICRS -> CIRS) then eraAtioq (CIRS -> observed).
void observed_place(double ra, double dec, const eraASTROM *astrom, double *az, double *alt);

// The Sun as seen from a site.
//
// Given:
//   sky   instant
//   site  site index
// Returned:
//   ra, dec  the Sun's astrometric ICRS place, rad
//
// Method: the direction opposite astrom.eh (heliocentric direction of the observer).
void sun_icrs(const SkyInstant *sky, int site, double *ra, double *dec);

// The Moon as seen from a site (topocentric, so with its parallax of up to 1 deg).
//
// Given:
//   sky   instant
//   site  site index
// Returned:
//   ra, dec  the Moon's topocentric ICRS place, rad
//
// Method: eraMoon98 geocentric position less the site's geocentric position.
void moon_icrs(const SkyInstant *sky, int site, double *ra, double *dec);

// Illuminated fraction of the Moon's disc as seen from the Earth's centre.
//
// Given:
//   sky  instant
// Returned (function value):
//   0 (new) to 1 (full)
//
// Method: (1 + cos i) / 2, i the Sun-Moon-Earth angle (eraSepp of the
// Moon -> Sun and Moon -> Earth vectors).
double moon_illuminated_fraction(const SkyInstant *sky);

// An ICRS direction in Earth-fixed axes (for the convergence geometry).
//
// Given:
//   ra, dec  ICRS place, rad
//   sky      instant (the reference site's parameters are used)
// Returned:
//   ecef     unit vector in ECEF axes (no polar motion)
//
// Method: eraAtciq to CIRS, eraS2c, then the rotation by the Earth rotation
// angle about the pole (eraRz, eraRxp).
void icrs_to_ecef(double ra, double dec, const SkyInstant *sky, double ecef[3]);

// The ICRS place toward which an observed direction looks.
//
// Given:
//   az, alt  observed azimuth (from north via east) and altitude, rad
//   astrom   the site's parameters
// Returned:
//   ra, dec  ICRS place, rad
//
// Method: eraAtoiq (observed -> CIRS) then eraAticq (CIRS -> ICRS).
void pointing_icrs(double az, double alt, const eraASTROM *astrom, double *ra, double *dec);

// The observed (refracted) altitude of a direction whose geometric altitude is known.
//
// Given:
//   az, alt_geometric  azimuth (from north via east) and geometric altitude, rad
//   astrom             the site's parameters, with refraction
// Returned (function value):
//   the altitude through the atmosphere, rad
//
// Method: eraAtoiq without refraction gives the CIRS place of the direction,
// eraAtioq with the site's refraction its observed place.
double refracted_altitude(double az, double alt_geometric, const eraASTROM *astrom);

#endif
