#include "sky/ephemeris.h"

#include <cmath>

namespace {

constexpr double MJD_ZERO = 2400000.5; // JD of MJD 0
constexpr double M_PER_KM = 1000.0;
constexpr double RAD_PER_DEGREE = 0.017453292519943295; // pi / 180
constexpr double KELVIN_AT_0C = 273.15;
constexpr double SCALE_HEIGHT_M_PER_K = 29.3; // isothermal scale height per kelvin, m

} // namespace

double site_pressure_hpa(double height_km, bool refraction) {
    if (!refraction) {
        return 0.0;
    }
    return SEA_LEVEL_HPA *
           std::exp(-height_km * M_PER_KM / (SCALE_HEIGHT_M_PER_K * (AIR_TEMP_C + KELVIN_AT_0C)));
}

bool sky_instant(double mjd_utc, const SkySite *sites, const double *pressure, int site_count,
                 SkyInstant *sky) {
    sky->mjd_utc = mjd_utc;
    sky->site_count = site_count;
    const int ref = site_count - 1;
    const SkySite *r = &sites[ref];
    double eo = 0.0;
    if (eraApco13(MJD_ZERO, mjd_utc, 0.0, r->lon_deg * RAD_PER_DEGREE, r->lat_deg * RAD_PER_DEGREE,
                  r->height_km * M_PER_KM, 0.0, 0.0, pressure[ref], AIR_TEMP_C, REL_HUMIDITY,
                  WAVELENGTH_UM, &sky->astrom[ref], &eo) < 0) {
        return false;
    }
    double tai1 = 0.0;
    double tai2 = 0.0;
    double ut11 = 0.0;
    double ut12 = 0.0;
    eraUtctai(MJD_ZERO, mjd_utc, &tai1, &tai2);
    eraTaitt(tai1, tai2, &sky->tt1, &sky->tt2);
    eraUtcut1(MJD_ZERO, mjd_utc, 0.0, &ut11, &ut12);
    sky->era = eraEra00(ut11, ut12);

    double ehpv[2][3];
    double ebpv[2][3];
    eraEpv00(sky->tt1, sky->tt2, ehpv, ebpv);
    eraCp(ehpv[0], sky->earth_helio_au);
    double moon_pv[2][3];
    eraMoon98(sky->tt1, sky->tt2, moon_pv);
    eraCp(moon_pv[0], sky->moon_geo_au);

    double x = 0.0;
    double y = 0.0;
    eraBpn2xy(sky->astrom[ref].bpn, &x, &y);
    const double s = eraS06(sky->tt1, sky->tt2, x, y);
    for (int i = 0; i < ref; ++i) {
        double refa = 0.0;
        double refb = 0.0;
        eraRefco(pressure[i], AIR_TEMP_C, REL_HUMIDITY, WAVELENGTH_UM, &refa, &refb);
        eraApco(sky->tt1, sky->tt2, ebpv, ehpv[0], x, y, s, sky->era,
                sites[i].lon_deg * RAD_PER_DEGREE, sites[i].lat_deg * RAD_PER_DEGREE,
                sites[i].height_km * M_PER_KM, 0.0, 0.0, 0.0, refa, refb, &sky->astrom[i]);
    }
    for (int i = 0; i < site_count; ++i) {
        eraPmp(sky->astrom[i].eb, ebpv[0], sky->observer_geo_au[i]);
    }
    return true;
}

void observed_place(double ra, double dec, const eraASTROM *astrom, double *az, double *alt) {
    double ri = 0.0;
    double di = 0.0;
    eraAtciq(ra, dec, 0.0, 0.0, 0.0, 0.0, const_cast<eraASTROM *>(astrom), &ri, &di);
    double zd = 0.0;
    double hob = 0.0;
    double dob = 0.0;
    double rob = 0.0;
    eraAtioq(ri, di, const_cast<eraASTROM *>(astrom), az, &zd, &hob, &dob, &rob);
    *alt = ERFA_DPI / 2.0 - zd;
}

void sun_icrs(const SkyInstant *sky, int site, double *ra, double *dec) {
    double toward_sun[3];
    eraSxp(-1.0, const_cast<double *>(sky->astrom[site].eh), toward_sun);
    eraC2s(toward_sun, ra, dec);
    *ra = eraAnp(*ra);
}

void moon_icrs(const SkyInstant *sky, int site, double *ra, double *dec) {
    double topo[3];
    eraPmp(const_cast<double *>(sky->moon_geo_au), const_cast<double *>(sky->observer_geo_au[site]),
           topo);
    eraC2s(topo, ra, dec);
    *ra = eraAnp(*ra);
}

double moon_illuminated_fraction(const SkyInstant *sky) {
    double sun_geo[3];
    double moon_to_sun[3];
    double moon_to_earth[3];
    eraSxp(-1.0, const_cast<double *>(sky->earth_helio_au), sun_geo);
    eraPmp(sun_geo, const_cast<double *>(sky->moon_geo_au), moon_to_sun);
    eraSxp(-1.0, const_cast<double *>(sky->moon_geo_au), moon_to_earth);
    const double phase_angle = eraSepp(moon_to_sun, moon_to_earth);
    return (1.0 + std::cos(phase_angle)) / 2.0;
}

void icrs_to_ecef(double ra, double dec, const SkyInstant *sky, double ecef[3]) {
    double ri = 0.0;
    double di = 0.0;
    eraAtciq(ra, dec, 0.0, 0.0, 0.0, 0.0,
             const_cast<eraASTROM *>(&sky->astrom[sky->site_count - 1]), &ri, &di);
    double cirs[3];
    eraS2c(ri, di, cirs);
    double rotation[3][3];
    eraIr(rotation);
    eraRz(sky->era, rotation);
    eraRxp(rotation, cirs, ecef);
}

void pointing_icrs(double az, double alt, const eraASTROM *astrom, double *ra, double *dec) {
    double ri = 0.0;
    double di = 0.0;
    eraAtoiq("A", az, ERFA_DPI / 2.0 - alt, const_cast<eraASTROM *>(astrom), &ri, &di);
    eraAticq(ri, di, const_cast<eraASTROM *>(astrom), ra, dec);
    *ra = eraAnp(*ra);
}

double refracted_altitude(double az, double alt_geometric, const eraASTROM *astrom) {
    eraASTROM geometric = *astrom;
    geometric.refa = 0.0;
    geometric.refb = 0.0;
    double ri = 0.0;
    double di = 0.0;
    eraAtoiq("A", az, ERFA_DPI / 2.0 - alt_geometric, &geometric, &ri, &di);
    double az_obs = 0.0;
    double zd = 0.0;
    double hob = 0.0;
    double dob = 0.0;
    double rob = 0.0;
    eraAtioq(ri, di, const_cast<eraASTROM *>(astrom), &az_obs, &zd, &hob, &dob, &rob);
    return ERFA_DPI / 2.0 - zd;
}
