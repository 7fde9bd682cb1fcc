#ifndef TRELOX_SKY_EPHEMERIS_H
#define TRELOX_SKY_EPHEMERIS_H

// The real sky at one instant, from ERFA: time scales, Earth rotation,
// precession-nutation, the Sun (eraEpv00), the Moon (eraMoon98) and the
// ICRS -> observed transformation with refraction. UT is taken as UTC
// (UT1 - UTC = 0) and polar motion as zero. Times are UTC Modified Julian
// Dates (JD - 2400000.5); angles in radians unless named _deg.
//
// Notes: places given or returned as RA/Dec are ICRS (the J2000 equinox to
// within 0.02"), astrometric; observed places are of date (CIO based,
// IAU 2006/2000A) with aberration and light deflection, as ERFA's eraAtco13
// gives them. ERFA's "dubious year" status (before 1960 or long after the
// last leap second) is not an error here.

#include <erfa.h>
#include <erfam.h>

#include "core/station_limits.h"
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
    double earth_helio_vel[3];                // and its velocity, au/day (the apex of its way)
    double moon_geo_au[3];                    // Moon, geocentric GCRS position, au
    double observer_geo_au[MAX_SKY_SITES][3]; // each site, geocentric GCRS position, au
    eraASTROM astrom[MAX_SKY_SITES];          // each site's star-independent parameters
    int site_count;
    // What every site's parameters are made from (sky_track_shared):
    double earth_bary_pv[2][3]; // Earth, barycentric BCRS position (au) and velocity (au/day)
    double cip_x, cip_y, cio_s; // CIP X, Y and CIO locator s, rad
    // and the steps of eraApco that are the same at every site, no polar
    // motion (xp = yp = sp = 0):
    double cio_bpn[3][3];      // eraC2ixys(X, Y, s): GCRS to CIRS
    double earth_turn[3][3];   // eraIr, eraRz(era + sp), eraRy(-xp), eraRx(-yp): CIRS to
                               // apparent HA, Dec before the site's longitude
    double polar_motion[3][3]; // eraPom00(xp, yp, sp)
    double sin_era, cos_era;   // sine and cosine of the Earth rotation angle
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
// Method: the full computation at the instant (a run's time steps use
// sky_track_instant). eraApco13 once for the reference site; the other
// sites reuse its time-dependent parts (eraEpv00 Earth, the CIP X, Y from
// its NPB matrix, eraS06, eraEra00) in eraApco with their own position and
// refraction constants (eraRefco). Moon: eraMoon98 at TT.
[[nodiscard]] bool sky_instant(double mjd_utc, const SkySite *sites, const double *pressure,
                               int site_count, SkyInstant *sky);

// The slowly changing parts of the sky at one instant of a daily grid.
struct SkyNode {
    double mjd_utc;           // grid instant, 0h UT, UTC MJD (a whole number)
    double tt1, tt2;          // the same instant, TT, two-part JD
    double x, y, s;           // CIP X, Y (IAU 2006/2000A) and CIO locator s, rad
    double earth_helio[2][3]; // Earth, heliocentric BCRS position (au) and velocity (au/day)
    double earth_bary[2][3];  // Earth, barycentric BCRS position (au) and velocity (au/day)
    double moon_geo[2][3];    // Moon, geocentric GCRS position (au) and velocity (au/day)
    bool valid;               // filled
};

// Grid nodes kept by a track: a noon-to-noon night touches three days.
constexpr int SKY_TRACK_NODES = 4;
// Spacing of the grid, days.
constexpr double SKY_NODE_DAYS = 1.0;

// What eraApco works out from a site and its pressure alone: the same at
// every instant, so worked out once per site (site_constants).
struct SiteConstants {
    // The site and pressure these are of, as given:
    double lat_deg, lon_deg, height_km; // geodetic latitude and longitude, deg; height, km
    double pressure_hpa;                // hPa (0: no refraction)
    double sin_elong, cos_elong;        // sine and cosine of the longitude (eraRz of it)
    double sphi, cphi;                  // sine and cosine of the geodetic latitude
    double refa, refb;                  // refraction constants (eraRefco), rad
    // The site's geocentric position, m, Earth-fixed axes: eraGd2gc (WGS84)
    // turned by the zero polar motion's matrix (eraPom00(0, 0, 0), eraTrxp),
    // as eraPvtob forms it.
    double xyz[3];
};

// What eraUtctai works out from a UTC date alone (sky_track_shared keeps
// it for the instants of the date).
struct UtcDay {
    bool valid;           // filled
    int year, month, day; // the date
    int status;           // the eraDat statuses' outcome: < 0 refused
    double dat0;          // TAI - UTC at 0h of the date, s (eraDat)
    double leap_scale;    // (86400 + dleap) / 86400: a leap second spread over the day
    double drift_scale;   // (86400 + dlod) / 86400: pre-1972 UTC seconds to SI seconds
    double z1, z2;        // eraCal2jd of the date: its 0h as a two-part JD
    double dat0_days;     // dat0 / 86400
};

// Dates whose UTC offsets a track keeps: a night's two.
constexpr int SKY_TRACK_UTC_DAYS = 2;

// The grid nodes a run has computed, kept for the instants that follow.
// Each node lives in slot (day mod SKY_TRACK_NODES); what an instant
// receives depends only on the instant, never on the order of the calls.
// The sites' constants are kept beside them, one per site slot, each with
// the site and pressure it is of.
struct SkyTrack {
    SkyNode node[SKY_TRACK_NODES];
    SiteConstants site[MAX_SKY_SITES];
    bool site_kept[MAX_SKY_SITES];      // site[i] filled
    UtcDay utc_day[SKY_TRACK_UTC_DAYS]; // slot (day of the month mod 2)
};

// An empty track.
//
// Returned:
//   track  no node filled
void sky_track_init(SkyTrack *track);

// The star-independent parameters of every site at one instant, with the
// slowly changing parts taken from a daily grid.
//
// Given:
//   mjd_utc     instant, UTC MJD
//   sites       site_count sites
//   pressure    site_count pressures, hPa (0: no refraction)
//   site_count  1 to MAX_SKY_SITES
// Given and returned:
//   track       grid nodes, filled as needed (at most one or two per new day)
// Returned:
//   sky         filled for every site (the last site serves icrs_to_ecef)
//   (function value) false when ERFA refuses the date
//
// Method: at 0h UT of each day (the grid node) ERFA's models as eraApco13
// uses them: eraEpv00 Earth, eraPnm06a -> eraBpn2xy CIP X, Y, eraS06 s, and
// eraMoon98. Between the two nodes around the instant, in TT: X, Y and s
// linearly, the Earth's and the Moon's positions and velocities by cubic
// Hermite interpolation of the nodes' positions and velocities. At the
// instant itself: TT, the Earth rotation angle (eraEra00, UT1 = UTC) and,
// per site, eraRefco and eraApco. Over 2020-2030 the observed places agree
// with sky_instant's (eraApco13, eraEpv00, eraMoon98 at the instant) within
// 1.2e-6 deg for the Sun and a radiant and 2.1e-4 deg for the Moon.
[[nodiscard]] bool sky_track_instant(double mjd_utc, const SkySite *sites, const double *pressure,
                                     int site_count, SkyTrack *track, SkyInstant *sky);

// The parts of an instant that every site shares, from a daily grid.
//
// Given:
//   mjd_utc  instant, UTC MJD
// Given and returned:
//   track    grid nodes, filled as needed
// Returned:
//   sky      TT, the Earth rotation angle, the Earth and the Moon, the CIP
//            and s; no site yet (site_count 0)
//   (function value) false when ERFA refuses the date
//
// Method: as sky_track_instant, without the sites.
[[nodiscard]] bool sky_track_shared(double mjd_utc, SkyTrack *track, SkyInstant *sky);

// One site's parameters at an instant whose shared parts are filled.
//
// Given:
//   site      the place
//   pressure  hPa at the site (0: no refraction)
//   index     the site's slot, 0 to MAX_SKY_SITES - 1
// Given and returned:
//   sky       astrom[index] and observer_geo_au[index] filled (site_count
//             is the caller's)
//
// Method: eraRefco, then eraApco with the instant's shared parts: the same
// values as sky_track_instant gives the site. eraApco's steps and those of
// its eraPvtob are taken one by one, in their order, each shared one from
// the instant: the parameters are bit for bit those eraApco returns.
void sky_instant_site(const SkySite *site, double pressure, int index, SkyInstant *sky);

// What eraApco takes from a site and its pressure alone.
//
// Given:
//   site      the place
//   pressure  hPa at the site (0: no refraction)
// Returned:
//   c         its constants, the site and pressure with them
//
// Method: eraRefco; sine and cosine of the longitude and latitude (rad);
// eraGd2gc (WGS84) and eraTrxp by eraPom00(0, 0, 0), as eraApco and its
// eraPvtob take them.
void site_constants(const SkySite *site, double pressure, SiteConstants *c);

// One site's parameters at an instant whose shared parts are filled, on
// constants kept by the track.
//
// Given:
//   site      the place
//   pressure  hPa at the site (0: no refraction)
//   index     the site's slot, 0 to MAX_SKY_SITES - 1 (the constants' slot too)
// Given and returned:
//   track     the slot's constants, worked out again when they are of
//             another site or pressure (the same bits decide)
//   sky       as sky_instant_site: the same values, bit for bit
void sky_track_site(const SkySite *site, double pressure, int index, SkyTrack *track,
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

// The Moon's phase angle seen from the Earth's centre.
//
// Given:
//   sky  instant
// Returned (function value):
//   the Sun-Moon-Earth angle, rad: 0 at full Moon, pi at new Moon
double moon_phase_angle(const SkyInstant *sky);

// Illuminated fraction of the Moon's disc as seen from the Earth's centre.
//
// Given:
//   sky  instant
// Returned (function value):
//   0 (new) to 1 (full)
//
// Method: (1 + cos i) / 2, i the phase angle (moon_phase_angle: eraSepp of
// the Moon -> Sun and Moon -> Earth vectors).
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
