#include "sky/ephemeris.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double M_PER_KM = 1000.0;
constexpr double KELVIN_AT_0C = 273.15;
constexpr double SCALE_HEIGHT_M_PER_K = 29.3; // isothermal scale height per kelvin, m

// One site's astrometry parameters from the instant's shared parts.
//
// Given:
//   sky        tt1, tt2 (TT, two-part JD) and era (Earth rotation angle, rad)
//   site       place on the ellipsoid
//   pressure   hPa at the site (0: no refraction)
//   ebpv       Earth's barycentric position and velocity, au, au/day, BCRS
//   eh         Earth's heliocentric position, au, BCRS
//   x, y, s    CIP coordinates and CIO locator, rad
// Returned:
//   astrom     eraASTROM of the site
//
// Method: refraction constants by eraRefco, then eraApco.
void site_astrom(const SkyInstant *sky, const SkySite *site, double pressure,
                 const double ebpv[2][3], const double eh[3], double x, double y, double s,
                 eraASTROM *astrom) {
    double refa = 0.0;
    double refb = 0.0;
    eraRefco(pressure, AIR_TEMP_C, REL_HUMIDITY, WAVELENGTH_UM, &refa, &refb);
    eraApco(sky->tt1, sky->tt2, const_cast<double(*)[3]>(ebpv), const_cast<double *>(eh), x, y, s,
            sky->era, site->lon_deg * ERFA_DD2R, site->lat_deg * ERFA_DD2R,
            site->height_km * M_PER_KM, 0.0, 0.0, 0.0, refa, refb, astrom);
}

// The Earth's rotation rate, rad/s, as eraPvtob has it.
constexpr double EARTH_TURN_RAD_PER_S = 1.00273781191135448 * ERFA_D2PI / ERFA_DAYSEC;

// The polar-motion matrix of no polar motion, eraPom00(0, 0, 0): the same
// at every instant, worked out once.
struct NoPolarMotion {
    double rpom[3][3];
    NoPolarMotion() {
        eraPom00(0.0, 0.0, 0.0, rpom);
    }
};

const NoPolarMotion &no_polar_motion() {
    static const NoPolarMotion none;
    return none;
}

// eraRz(psi, r) with the sine and cosine of psi given: eraRz's own
// products and sums, in its order.
void rotate_z(double s, double c, double r[3][3]) {
    const double a00 = c * r[0][0] + s * r[1][0];
    const double a01 = c * r[0][1] + s * r[1][1];
    const double a02 = c * r[0][2] + s * r[1][2];
    const double a10 = -s * r[0][0] + c * r[1][0];
    const double a11 = -s * r[0][1] + c * r[1][1];
    const double a12 = -s * r[0][2] + c * r[1][2];
    r[0][0] = a00;
    r[0][1] = a01;
    r[0][2] = a02;
    r[1][0] = a10;
    r[1][1] = a11;
    r[1][2] = a12;
}

// eraApco's parameters of one site from the parts of the instant that every
// site shares (sky_track_shared), without polar motion.
//
// Given:
//   sky       tt1, tt2, era, earth_bary_pv, earth_helio_au and the shared
//             steps: cio_bpn, earth_turn, sin_era, cos_era
//   c         the site's constants (site_constants)
// Returned:
//   astrom    eraASTROM of the site
//
// Method: eraApco's steps in its order (SOFA's iauApco, which ERFA
// carries): the local Earth rotation angle and polar motion from the
// CIRS-to-HA,Dec matrix turned by the site's longitude; the site's
// functions of latitude; its geocentric position and velocity as eraPvtob
// forms them (eraGd2gc, eraPom00, eraTrxp: the site's constants, then the
// turn by the Earth rotation angle), into GCRS (eraTrxpv with the CIO-based
// BPN matrix); then eraApcs. Only the steps every site shares are taken
// from the instant, and those of the site alone from its constants, so each
// value is the same operation on the same operands.
void site_astrom_shared(const SkyInstant *sky, const SiteConstants *c, eraASTROM *astrom) {
    double r[3][3];
    eraCr(const_cast<double(*)[3]>(sky->earth_turn), r);
    rotate_z(c->sin_elong, c->cos_elong, r);
    double a = r[0][0];
    double b = r[0][1];
    const double eral = (a != 0.0 || b != 0.0) ? std::atan2(b, a) : 0.0;
    astrom->eral = eral;
    a = r[0][0];
    const double rc = r[0][2];
    astrom->xpl = std::atan2(rc, std::sqrt(a * a + b * b));
    a = r[1][2];
    b = r[2][2];
    astrom->ypl = (a != 0.0 || b != 0.0) ? -std::atan2(a, b) : 0.0;
    astrom->along = eraAnpm(eral - sky->era);
    astrom->sphi = c->sphi;
    astrom->cphi = c->cphi;
    astrom->refa = c->refa;
    astrom->refb = c->refb;
    astrom->diurab = 0.0;
    // The site's geocentric position and velocity, m and m/s, CIRS (eraPvtob).
    const double x = c->xyz[0];
    const double y = c->xyz[1];
    const double z = c->xyz[2];
    const double sn = sky->sin_era;
    const double cs = sky->cos_era;
    double pvc[2][3];
    pvc[0][0] = cs * x - sn * y;
    pvc[0][1] = sn * x + cs * y;
    pvc[0][2] = z;
    pvc[1][0] = EARTH_TURN_RAD_PER_S * (-sn * x - cs * y);
    pvc[1][1] = EARTH_TURN_RAD_PER_S * (cs * x - sn * y);
    pvc[1][2] = 0.0;
    double pv[2][3];
    eraTrxpv(const_cast<double(*)[3]>(sky->cio_bpn), pvc, pv);
    eraApcs(sky->tt1, sky->tt2, pv, const_cast<double(*)[3]>(sky->earth_bary_pv),
            const_cast<double *>(sky->earth_helio_au), astrom);
    eraCr(const_cast<double(*)[3]>(sky->cio_bpn), astrom->bpn);
}

// Whether kept constants are of this site and pressure, bit for bit.
bool constants_of(const SiteConstants *c, const SkySite *site, double pressure) {
    const double given[4] = {site->lat_deg, site->lon_deg, site->height_km, pressure};
    const double kept[4] = {c->lat_deg, c->lon_deg, c->height_km, c->pressure_hpa};
    return std::memcmp(given, kept, sizeof given) == 0;
}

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
    if (eraApco13(ERFA_DJM0, mjd_utc, 0.0, r->lon_deg * ERFA_DD2R, r->lat_deg * ERFA_DD2R,
                  r->height_km * M_PER_KM, 0.0, 0.0, pressure[ref], AIR_TEMP_C, REL_HUMIDITY,
                  WAVELENGTH_UM, &sky->astrom[ref], &eo) < 0) {
        return false;
    }
    double tai1 = 0.0;
    double tai2 = 0.0;
    double ut11 = 0.0;
    double ut12 = 0.0;
    // eraApco13 has taken the date through these same steps: they cannot refuse it.
    eraUtctai(ERFA_DJM0, mjd_utc, &tai1, &tai2);
    eraTaitt(tai1, tai2, &sky->tt1, &sky->tt2);
    eraUtcut1(ERFA_DJM0, mjd_utc, 0.0, &ut11, &ut12);
    sky->era = eraEra00(ut11, ut12);
    sky->sin_era = std::sin(sky->era);
    sky->cos_era = std::cos(sky->era);

    double ehpv[2][3];
    double ebpv[2][3];
    eraEpv00(sky->tt1, sky->tt2, ehpv, ebpv);
    eraCp(ehpv[0], sky->earth_helio_au);
    eraCp(ehpv[1], sky->earth_helio_vel);
    double moon_pv[2][3];
    eraMoon98(sky->tt1, sky->tt2, moon_pv);
    eraCp(moon_pv[0], sky->moon_geo_au);

    double x = 0.0;
    double y = 0.0;
    eraBpn2xy(sky->astrom[ref].bpn, &x, &y);
    const double s = eraS06(sky->tt1, sky->tt2, x, y);
    for (int i = 0; i < ref; ++i) {
        site_astrom(sky, &sites[i], pressure[i], ebpv, ehpv[0], x, y, s, &sky->astrom[i]);
    }
    for (int i = 0; i < site_count; ++i) {
        eraPmp(sky->astrom[i].eb, ebpv[0], sky->observer_geo_au[i]);
    }
    return true;
}

namespace {

// The grid node of a day.
bool fill_node(double mjd_day, SkyNode *node) {
    double tai1 = 0.0;
    double tai2 = 0.0;
    if (eraUtctai(ERFA_DJM0, mjd_day, &tai1, &tai2) < 0) {
        return false;
    }
    eraTaitt(tai1, tai2, &node->tt1, &node->tt2);
    node->mjd_utc = mjd_day;
    eraEpv00(node->tt1, node->tt2, node->earth_helio, node->earth_bary);
    double npb[3][3];
    eraPnm06a(node->tt1, node->tt2, npb);
    eraBpn2xy(npb, &node->x, &node->y);
    node->s = eraS06(node->tt1, node->tt2, node->x, node->y);
    eraMoon98(node->tt1, node->tt2, node->moon_geo);
    node->valid = true;
    return true;
}

// The track's node of a day, computed when not yet kept.
const SkyNode *track_node(SkyTrack *track, double mjd_day) {
    // The slot only decides where the node is kept, never its values: days
    // beyond any date ERFA serves all share slot 0.
    constexpr double WHOLE_DAYS_MAX = 1e15; // whole numbers below this are exact as long long
    int slot = 0;
    if (std::fabs(mjd_day) < WHOLE_DAYS_MAX) {
        const long long day = static_cast<long long>(mjd_day);
        slot = static_cast<int>(((day % SKY_TRACK_NODES) + SKY_TRACK_NODES) % SKY_TRACK_NODES);
    }
    SkyNode *node = &track->node[slot];
    if (!node->valid || node->mjd_utc != mjd_day) {
        node->valid = false;
        if (!fill_node(mjd_day, node)) {
            return nullptr;
        }
    }
    return node;
}

// What eraUtctai takes from a UTC date alone.
//
// Given:
//   year, month, day  the date (eraJd2cal of u1, u2)
//   u1, u2            an instant of the date, two-part JD, the larger part first
//   fd                its fraction of the day (eraJd2cal's)
// Returned:
//   d                 the date's record
//
// Method: eraUtctai's steps on the date, in its order (SOFA's iauUtctai):
// TAI - UTC at 0h and 12h of the date and at 0h of the next one (that date
// from eraJd2cal(u1 + 1.5, u2 - fd): noon of the next day, whichever
// instant of the date gives it), the day's drift dlod = 2 (dat12 - dat0)
// and jump dleap = dat24 - (dat0 + dlod), and eraCal2jd of the date.
void fill_utc_day(int year, int month, int day, double u1, double u2, double fd, UtcDay *d) {
    d->valid = true;
    d->year = year;
    d->month = month;
    d->day = day;
    d->status = -1;
    double dat0 = 0.0;
    double dat12 = 0.0;
    double dat24 = 0.0;
    int next_year = 0;
    int next_month = 0;
    int next_day = 0;
    double w = 0.0;
    if (eraDat(year, month, day, 0.0, &dat0) < 0 || eraDat(year, month, day, 0.5, &dat12) < 0 ||
        eraJd2cal(u1 + 1.5, u2 - fd, &next_year, &next_month, &next_day, &w) != 0) {
        return;
    }
    const int status = eraDat(next_year, next_month, next_day, 0.0, &dat24);
    if (status < 0 || eraCal2jd(year, month, day, &d->z1, &d->z2) != 0) {
        return;
    }
    const double dlod = 2.0 * (dat12 - dat0);
    const double dleap = dat24 - (dat0 + dlod);
    d->leap_scale = (ERFA_DAYSEC + dleap) / ERFA_DAYSEC;
    d->drift_scale = (ERFA_DAYSEC + dlod) / ERFA_DAYSEC;
    d->dat0 = dat0;
    d->dat0_days = dat0 / ERFA_DAYSEC;
    d->status = status;
}

// An instant's TAI and UT1 (UT1 - UTC = 0), as eraUtctai and eraUtcut1 give
// them, on what the track keeps of its date.
//
// Given:
//   utc1, utc2  the instant, UTC, two-part JD
// Given and returned:
//   track       the date's record, filled when not kept
// Returned:
//   tai1, tai2  eraUtctai(utc1, utc2)
//   ut11, ut12  eraUtcut1(utc1, utc2, 0)
//   (function value) false where either refuses the instant
//
// Method: eraUtctai's steps in its order, those of the date alone from its
// record (fill_utc_day): eraJd2cal of the instant, its fraction of the day
// scaled for a leap second and for pre-1972 UTC, then the TAI assembled in
// the UTC's split and order. Then eraUtcut1's: TAI - UTC at 0h of the
// instant's date (eraJd2cal of utc1, utc2 as given), UT1 - TAI = 0 - that,
// and eraTaiut1 of that same TAI.
bool utc_to_tai_ut1(double utc1, double utc2, SkyTrack *track, double *tai1, double *tai2,
                    double *ut11, double *ut12) {
    const bool big1 = std::fabs(utc1) >= std::fabs(utc2);
    const double u1 = big1 ? utc1 : utc2;
    const double u2 = big1 ? utc2 : utc1;
    int year = 0;
    int month = 0;
    int day = 0;
    double fd = 0.0;
    if (eraJd2cal(u1, u2, &year, &month, &day, &fd) != 0) {
        return false;
    }
    UtcDay *d = &track->utc_day[day % SKY_TRACK_UTC_DAYS];
    if (!d->valid || d->year != year || d->month != month || d->day != day) {
        fill_utc_day(year, month, day, u1, u2, fd, d);
    }
    if (d->status < 0) {
        return false;
    }
    fd *= d->leap_scale;
    fd *= d->drift_scale;
    double a2 = d->z1 - u1;
    a2 += d->z2;
    a2 += fd + d->dat0_days;
    *tai1 = big1 ? u1 : a2;
    *tai2 = big1 ? a2 : u1;
    // eraUtcut1: the date of the instant as given (the same as above where
    // its larger part comes first).
    double dat = d->dat0;
    if (!big1) {
        double w = 0.0;
        if (eraJd2cal(utc1, utc2, &year, &month, &day, &w) != 0 ||
            eraDat(year, month, day, 0.0, &dat) < 0) {
            return false;
        }
    }
    constexpr double DUT1 = 0.0; // UT1 - UTC, s
    return eraTaiut1(*tai1, *tai2, DUT1 - dat, ut11, ut12) == 0;
}

// Cubic Hermite interpolation of a position and velocity between two nodes.
//
// Given:
//   a, b  position (any unit) and velocity (unit per day) at the two nodes
//   span  days from a to b
//   u     fraction of the span, 0 at a, 1 at b
// Returned:
//   pv    position and velocity at u
void hermite_pv(const double a[2][3], const double b[2][3], double span, double u,
                double pv[2][3]) {
    const double u2 = u * u;
    const double u3 = u2 * u;
    const double h00 = 2.0 * u3 - 3.0 * u2 + 1.0;
    const double h10 = u3 - 2.0 * u2 + u;
    const double h01 = -2.0 * u3 + 3.0 * u2;
    const double h11 = u3 - u2;
    const double d00 = (6.0 * u2 - 6.0 * u) / span;
    const double d10 = 3.0 * u2 - 4.0 * u + 1.0;
    const double d01 = (-6.0 * u2 + 6.0 * u) / span;
    const double d11 = 3.0 * u2 - 2.0 * u;
    for (int k = 0; k < 3; ++k) {
        pv[0][k] = h00 * a[0][k] + h10 * span * a[1][k] + h01 * b[0][k] + h11 * span * b[1][k];
        pv[1][k] = d00 * a[0][k] + d10 * a[1][k] + d01 * b[0][k] + d11 * b[1][k];
    }
}

} // namespace

void sky_track_init(SkyTrack *track) {
    for (int i = 0; i < SKY_TRACK_NODES; ++i) {
        track->node[i].valid = false;
        track->node[i].mjd_utc = 0.0;
    }
    for (int i = 0; i < MAX_SKY_SITES; ++i) {
        track->site_kept[i] = false;
    }
    for (int i = 0; i < SKY_TRACK_UTC_DAYS; ++i) {
        track->utc_day[i].valid = false;
    }
}

bool sky_track_shared(double mjd_utc, SkyTrack *track, SkyInstant *sky) {
    const double day = std::floor(mjd_utc / SKY_NODE_DAYS) * SKY_NODE_DAYS;
    static_assert(SKY_TRACK_NODES >= 3, "a night's three days keep their own slots");
    const SkyNode *a = track_node(track, day);
    const SkyNode *b = a != nullptr ? track_node(track, day + SKY_NODE_DAYS) : nullptr;
    if (a == nullptr || b == nullptr) {
        return false;
    }
    sky->mjd_utc = mjd_utc;
    sky->site_count = 0;
    double tai1 = 0.0;
    double tai2 = 0.0;
    double ut11 = 0.0;
    double ut12 = 0.0;
    if (!utc_to_tai_ut1(ERFA_DJM0, mjd_utc, track, &tai1, &tai2, &ut11, &ut12)) {
        return false;
    }
    eraTaitt(tai1, tai2, &sky->tt1, &sky->tt2);
    sky->era = eraEra00(ut11, ut12);

    const double span = (b->tt1 - a->tt1) + (b->tt2 - a->tt2);
    const double u = ((sky->tt1 - a->tt1) + (sky->tt2 - a->tt2)) / span;
    sky->cip_x = a->x + u * (b->x - a->x);
    sky->cip_y = a->y + u * (b->y - a->y);
    sky->cio_s = a->s + u * (b->s - a->s);
    double ehpv[2][3];
    double moon_pv[2][3];
    hermite_pv(a->earth_helio, b->earth_helio, span, u, ehpv);
    hermite_pv(a->earth_bary, b->earth_bary, span, u, sky->earth_bary_pv);
    hermite_pv(a->moon_geo, b->moon_geo, span, u, moon_pv);
    eraCp(ehpv[0], sky->earth_helio_au);
    eraCp(ehpv[1], sky->earth_helio_vel);
    eraCp(moon_pv[0], sky->moon_geo_au);
    // eraApco's steps that every site shares, as eraApco takes them with no
    // polar motion (xp = yp = sp = 0).
    constexpr double XP = 0.0;
    constexpr double YP = 0.0;
    constexpr double SP = 0.0;
    eraIr(sky->earth_turn);
    eraRz(sky->era + SP, sky->earth_turn);
    eraRy(-XP, sky->earth_turn);
    eraRx(-YP, sky->earth_turn);
    eraC2ixys(sky->cip_x, sky->cip_y, sky->cio_s, sky->cio_bpn);
    static_assert(XP == 0.0 && YP == 0.0 && SP == 0.0, "eraPom00 of no polar motion");
    std::memcpy(sky->polar_motion, no_polar_motion().rpom, sizeof sky->polar_motion);
    sky->sin_era = std::sin(sky->era);
    sky->cos_era = std::cos(sky->era);
    return true;
}

void site_constants(const SkySite *site, double pressure, SiteConstants *c) {
    c->lat_deg = site->lat_deg;
    c->lon_deg = site->lon_deg;
    c->height_km = site->height_km;
    c->pressure_hpa = pressure;
    eraRefco(pressure, AIR_TEMP_C, REL_HUMIDITY, WAVELENGTH_UM, &c->refa, &c->refb);
    const double elong = site->lon_deg * ERFA_DD2R;
    const double phi = site->lat_deg * ERFA_DD2R;
    const double hm = site->height_km * M_PER_KM;
    c->sin_elong = std::sin(elong);
    c->cos_elong = std::cos(elong);
    c->sphi = std::sin(phi);
    c->cphi = std::cos(phi);
    double xyzm[3];
    (void)eraGd2gc(1, elong, phi, hm, xyzm);
    eraTrxp(const_cast<double(*)[3]>(no_polar_motion().rpom), xyzm, c->xyz);
}

void sky_instant_site(const SkySite *site, double pressure, int index, SkyInstant *sky) {
    SiteConstants c;
    site_constants(site, pressure, &c);
    site_astrom_shared(sky, &c, &sky->astrom[index]);
    eraPmp(sky->astrom[index].eb, sky->earth_bary_pv[0], sky->observer_geo_au[index]);
}

void sky_track_site(const SkySite *site, double pressure, int index, SkyTrack *track,
                    SkyInstant *sky) {
    SiteConstants *c = &track->site[index];
    if (!track->site_kept[index] || !constants_of(c, site, pressure)) {
        site_constants(site, pressure, c);
        track->site_kept[index] = true;
    }
    site_astrom_shared(sky, c, &sky->astrom[index]);
    eraPmp(sky->astrom[index].eb, sky->earth_bary_pv[0], sky->observer_geo_au[index]);
}

bool sky_track_instant(double mjd_utc, const SkySite *sites, const double *pressure, int site_count,
                       SkyTrack *track, SkyInstant *sky) {
    if (!sky_track_shared(mjd_utc, track, sky)) {
        return false;
    }
    for (int i = 0; i < site_count; ++i) {
        sky_track_site(&sites[i], pressure[i], i, track, sky);
    }
    sky->site_count = site_count;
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

double moon_phase_angle(const SkyInstant *sky) {
    double sun_geo[3];
    double moon_to_sun[3];
    double moon_to_earth[3];
    eraSxp(-1.0, const_cast<double *>(sky->earth_helio_au), sun_geo);
    eraPmp(sun_geo, const_cast<double *>(sky->moon_geo_au), moon_to_sun);
    eraSxp(-1.0, const_cast<double *>(sky->moon_geo_au), moon_to_earth);
    return eraSepp(moon_to_sun, moon_to_earth);
}

double moon_illuminated_fraction(const SkyInstant *sky) {
    return (1.0 + std::cos(moon_phase_angle(sky))) / 2.0;
}

void icrs_to_ecef(double ra, double dec, const SkyInstant *sky, double ecef[3]) {
    double ri = 0.0;
    double di = 0.0;
    eraAtciq(ra, dec, 0.0, 0.0, 0.0, 0.0,
             const_cast<eraASTROM *>(&sky->astrom[sky->site_count - 1]), &ri, &di);
    double cirs[3];
    eraS2c(ri, di, cirs);
    // eraIr, then eraRz(era) on the instant's sine and cosine of era.
    double rotation[3][3];
    eraIr(rotation);
    rotate_z(sky->sin_era, sky->cos_era, rotation);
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
