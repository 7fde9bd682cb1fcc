// The values trelox-sky prints, against an independent computation in the
// test: the WGS84 geometry in closed form (eraGd2gc, east-north-up frames)
// and GeographicLib's geodesic; the sky by ERFA's full chain at each instant
// (eraApco13, eraAtco13, eraAtoc13, eraMoon98), where the program carries a
// daily grid; the dark window and the Moon's hours by a brute-force scan in
// one-second steps, where the program bisects. Only the binary is run; its
// outputs are read back as a user's script would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <erfa.h>
#include <erfam.h>

#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;

constexpr double MJD_ZERO = 2400000.5;
constexpr double SECONDS_PER_DAY = 86400.0;

// The standard atmosphere trelox-sky documents (man page, --refraction):
// 1010 hPa at sea level scaled with height by the isothermal scale height
// that ERFA's eraApco13 documentation gives (29.3 m per kelvin), 10 C,
// humidity 0, visual wavelength 0.55 micrometres.
constexpr double SEA_LEVEL_HPA = 1010.0;
constexpr double AIR_C = 10.0;
constexpr double HUMIDITY = 0.0;
constexpr double WAVELENGTH_UM = 0.55;

// ---------------------------------------------------------------------------
// Reading the outputs.

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Fields of a CSV line without quoted fields.
std::vector<std::string> fields_of(const std::string &line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ',') {
        fields.push_back("");
    }
    return fields;
}

// The numbers of a line, separated by blanks.
std::vector<double> numbers_of(const std::string &line) {
    std::vector<double> v;
    std::istringstream in(line);
    double x = 0.0;
    while (in >> x) {
        v.push_back(x);
    }
    return v;
}

// A setup file of the fixed layout.
std::string setup_text(const std::string &start, const std::string &end, const std::string &height,
                       const std::vector<std::string> &positions) {
    std::string s = " Start date:  " + start + "\n End date:    " + end +
                    "\n Height of aiming point (km): " + height + "\n";
    const char *labels[2] = {" Latitude  of position:      ", " Longitude of position:      "};
    for (size_t i = 0; i < positions.size(); ++i) {
        s += labels[i % 2] + positions[i] + " \n";
    }
    return s;
}

// The README's Perseid campaign: aiming point over the Dutch-Belgian border,
// Utrecht, Brussels, Essen.
const std::vector<std::string> PERSEID_POSITIONS = {"51 30  0", " 5 30  0", "52  5 24", " 5  9 48",
                                                    "50 50 51", " 4 21 10", "51 26 30", " 7  0 36"};

std::string perseid_setup(const std::string &height = "100") {
    return setup_text("2026  8 11", "2026  8 13", height, PERSEID_POSITIONS);
}

std::string shipped_catalogue() {
    return read_file(std::string(TRELOX_SOURCE_DIR) + "/data/trelox.dat");
}

// A run of trelox-sky in a fresh directory with its three outputs.
struct SkyRun {
    RunResult result;
    std::string text;
    std::vector<std::string> csv;      // lines of PREFIX.csv
    std::vector<std::string> stations; // lines of PREFIX-stations.csv
};

SkyRun run_sky(const std::string &setup, const std::vector<std::string> &options,
               const std::string &catalogue = shipped_catalogue()) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", setup);
    write_file(dir + "/trelox.dat", catalogue);
    std::vector<std::string> args = options;
    args.push_back("setup.frm");
    SkyRun run;
    run.result = run_binary(SKY, dir, args);
    run.text = read_file(dir + "/trelox-sky.txt");
    run.csv = lines_of(read_file(dir + "/trelox-sky.csv"));
    run.stations = lines_of(read_file(dir + "/trelox-sky-stations.csv"));
    return run;
}

// One line of PREFIX.csv.
struct CsvRow {
    std::string utc, night, stream, pair, flags, rate;
    double zhr, lm_a, lm_b, common_km2, effective_km2, expected;
    double sun_min, sun_max, moon_alt, moon_illum;
    double alt_a, alt_b, angle, sight_a, sight_b;
    int a, b; // the pair's stations, from 0
};

std::vector<CsvRow> csv_rows(const SkyRun &run) {
    std::vector<CsvRow> rows;
    for (size_t i = 1; i < run.csv.size(); ++i) {
        const std::vector<std::string> f = fields_of(run.csv[i]);
        EXPECT_EQ(f.size(), 21U) << run.csv[i];
        // The sporadic background's rows have no radiant: their own tests.
        if (f.size() != 21U || f[6] == "Sporadic") {
            continue;
        }
        CsvRow r;
        r.utc = f[0];
        r.night = f[1];
        r.sun_min = std::stod(f[2]);
        r.sun_max = std::stod(f[3]);
        r.moon_alt = std::stod(f[4]);
        r.moon_illum = std::stod(f[5]);
        r.stream = f[6];
        r.pair = f[7];
        r.alt_a = std::stod(f[8]);
        r.alt_b = std::stod(f[9]);
        r.angle = std::stod(f[10]);
        r.sight_a = std::stod(f[11]);
        r.sight_b = std::stod(f[12]);
        r.flags = f[13];
        r.rate = f[14];
        r.zhr = std::stod(f[15]);
        r.lm_a = std::stod(f[16]);
        r.lm_b = std::stod(f[17]);
        r.common_km2 = std::stod(f[18]);
        r.effective_km2 = std::stod(f[19]);
        r.expected = std::stod(f[20]);
        r.a = f[7][0] - '1';
        r.b = f[7][2] - '1';
        rows.push_back(r);
    }
    return rows;
}

// The text of one night of PREFIX.txt, from its head to the next night's.
std::string night_text(const std::string &text, const std::string &date) {
    const std::string head = "========== Night " + date + " ==========";
    const size_t from = text.find(head);
    if (from == std::string::npos) {
        return "";
    }
    const size_t to = text.find("========== Night", from + head.size());
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// ---------------------------------------------------------------------------
// Time.

double mjd_of(int y, int m, int d) {
    double djm0 = 0.0;
    double djm = 0.0;
    eraCal2jd(y, m, d, &djm0, &djm);
    return djm;
}

// "YYYY-MM-DDTHH:MM:SSZ" as UTC MJD.
double mjd_of_iso(const std::string &iso) {
    int y = 0;
    int mo = 0;
    int d = 0;
    int h = 0;
    int mi = 0;
    int s = 0;
    EXPECT_EQ(std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%dZ", &y, &mo, &d, &h, &mi, &s), 6) << iso;
    double d1 = 0.0;
    double d2 = 0.0;
    eraDtf2d("UTC", y, mo, d, h, mi, s, &d1, &d2);
    return (d1 - MJD_ZERO) + d2;
}

std::string iso_of(double mjd) {
    int y = 0;
    int mo = 0;
    int d = 0;
    int hmsf[4];
    eraD2dtf("UTC", 0, MJD_ZERO, mjd, &y, &mo, &d, hmsf);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, mo, d, hmsf[0], hmsf[1],
                  hmsf[2]);
    return text;
}

// Seconds of the UT day of an instant.
double seconds_of_day(double mjd) {
    return (mjd - std::floor(mjd)) * SECONDS_PER_DAY;
}

// Whether a printed "HH:MM" is the instant rounded to the nearest minute;
// one minute either way when the instant lies within `slack` seconds of a
// half minute, where the program's bisection to a second may round the
// other way.
bool clock_matches(const std::string &hhmm, double mjd, double slack = 3.0) {
    int h = 0;
    int m = 0;
    if (std::sscanf(hhmm.c_str(), "%d:%d", &h, &m) != 2) {
        return false;
    }
    const double minutes = seconds_of_day(mjd) / 60.0;
    const int nearest = static_cast<int>(std::lround(minutes)) % 1440;
    const int printed = h * 60 + m;
    if (printed == nearest) {
        return true;
    }
    const double off_half = std::fabs(minutes - std::floor(minutes) - 0.5) * 60.0;
    const int other =
        static_cast<int>(minutes - std::floor(minutes) < 0.5 ? nearest + 1 : nearest + 1439) % 1440;
    return off_half < slack && printed == other;
}

// ---------------------------------------------------------------------------
// Places on the WGS84 ellipsoid, in closed form.

struct Place {
    double lat_deg;
    double lon_deg;
    double height_km;
};

double dms(double d, double m, double s) {
    const double sign = d < 0.0 ? -1.0 : 1.0;
    return d + sign * m / 60.0 + sign * s / 3600.0;
}

const Place PERSEID_AIM = {dms(51, 30, 0), dms(5, 30, 0), 100.0};
const Place PERSEID_GROUND = {dms(51, 30, 0), dms(5, 30, 0), 0.0};
const std::vector<Place> PERSEID_STATIONS = {{dms(52, 5, 24), dms(5, 9, 48), 0.0},
                                             {dms(50, 50, 51), dms(4, 21, 10), 0.0},
                                             {dms(51, 26, 30), dms(7, 0, 36), 0.0}};

// Earth-fixed position, km (eraGd2gc, WGS84).
void ecef_km(const Place &p, double xyz[3]) {
    eraGd2gc(ERFA_WGS84, p.lon_deg * ERFA_DD2R, p.lat_deg * ERFA_DD2R, p.height_km * 1000.0, xyz);
    for (int k = 0; k < 3; ++k) {
        xyz[k] /= 1000.0;
    }
}

// How a station sees a point: azimuth from north via east in [0, 360),
// geometric elevation above the ellipsoidal horizon, slant range.
struct View {
    double azimuth_deg;
    double elevation_deg;
    double range_km;
};

View view_of(const Place &station, const Place &target) {
    double s[3];
    double t[3];
    ecef_km(station, s);
    ecef_km(target, t);
    double d[3];
    eraPmp(t, s, d);
    const double phi = station.lat_deg * ERFA_DD2R;
    const double lam = station.lon_deg * ERFA_DD2R;
    const double east[3] = {-std::sin(lam), std::cos(lam), 0.0};
    const double north[3] = {-std::sin(phi) * std::cos(lam), -std::sin(phi) * std::sin(lam),
                             std::cos(phi)};
    const double up[3] = {std::cos(phi) * std::cos(lam), std::cos(phi) * std::sin(lam),
                          std::sin(phi)};
    const double e = eraPdp(d, const_cast<double *>(east));
    const double n = eraPdp(d, const_cast<double *>(north));
    const double u = eraPdp(d, const_cast<double *>(up));
    View v;
    v.azimuth_deg = std::atan2(e, n) * ERFA_DR2D;
    if (v.azimuth_deg < 0.0) {
        v.azimuth_deg += 360.0;
    }
    v.elevation_deg = std::atan2(u, std::hypot(e, n)) * ERFA_DR2D;
    v.range_km = eraPm(d);
    return v;
}

// Geodesic distance (km) and azimuth at the first point toward the second (deg, [0, 360)).
void geodesic(const Place &from, const Place &to, double *km, double *azi_deg) {
    double s12 = 0.0;
    double azi1 = 0.0;
    double azi2 = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(from.lat_deg, from.lon_deg, to.lat_deg, to.lon_deg,
                                             s12, azi1, azi2);
    *km = s12 / 1000.0;
    *azi_deg = azi1 < 0.0 ? azi1 + 360.0 : azi1;
}

// ---------------------------------------------------------------------------
// The sky, by ERFA's full chain at each instant.

double pressure_hpa(double height_km) {
    return SEA_LEVEL_HPA * std::exp(-height_km * 1000.0 / (29.3 * (AIR_C + 273.15)));
}

// The elevation through the standard atmosphere of a direction whose
// geometric elevation is known: ERFA's model (eraRefco), solved exactly:
// zd_vacuum - zd_observed = A tan(zd_observed) + B tan^3(zd_observed).
double refracted_deg(double geometric_deg, double height_km) {
    double a = 0.0;
    double b = 0.0;
    eraRefco(pressure_hpa(height_km), AIR_C, HUMIDITY, WAVELENGTH_UM, &a, &b);
    const double zv = (90.0 - geometric_deg) * ERFA_DD2R;
    double z = zv;
    for (int i = 0; i < 50; ++i) {
        const double t = std::tan(z);
        z = zv - (a * t + b * t * t * t);
    }
    return 90.0 - z * ERFA_DR2D;
}

// A site's star-independent parameters at an instant (UT1 = UTC, no polar motion).
eraASTROM astrom_at(double mjd, const Place &p, bool refraction = true) {
    eraASTROM astrom;
    double eo = 0.0;
    eraApco13(MJD_ZERO, mjd, 0.0, p.lon_deg * ERFA_DD2R, p.lat_deg * ERFA_DD2R,
              p.height_km * 1000.0, 0.0, 0.0, refraction ? pressure_hpa(p.height_km) : 0.0, AIR_C,
              HUMIDITY, WAVELENGTH_UM, &astrom, &eo);
    return astrom;
}

// Observed altitude of an ICRS place for a site, deg.
double altitude_deg(double ra, double dec, eraASTROM *astrom) {
    double ri = 0.0;
    double di = 0.0;
    eraAtciq(ra, dec, 0.0, 0.0, 0.0, 0.0, astrom, &ri, &di);
    double az = 0.0;
    double zd = 0.0;
    double ha = 0.0;
    double d = 0.0;
    double r = 0.0;
    eraAtioq(ri, di, astrom, &az, &zd, &ha, &d, &r);
    return 90.0 - zd * ERFA_DR2D;
}

// The Sun's centre at a site: the direction opposite the observer's
// heliocentric direction, observed with refraction or geometric (the
// altitude darkness is judged on).
double sun_alt_deg(double mjd, const Place &p, bool refraction = true) {
    eraASTROM astrom = astrom_at(mjd, p, refraction);
    double toward[3];
    eraSxp(-1.0, astrom.eh, toward);
    double ra = 0.0;
    double dec = 0.0;
    eraC2s(toward, &ra, &dec);
    return altitude_deg(ra, dec, &astrom);
}

void tt_of(double mjd, double *tt1, double *tt2) {
    double tai1 = 0.0;
    double tai2 = 0.0;
    eraUtctai(MJD_ZERO, mjd, &tai1, &tai2);
    eraTaitt(tai1, tai2, tt1, tt2);
}

// The Moon's topocentric ICRS place at a site (eraMoon98, less the site's
// geocentric position).
void moon_place(double mjd, const Place &p, eraASTROM *astrom, double *ra, double *dec) {
    *astrom = astrom_at(mjd, p);
    double tt1 = 0.0;
    double tt2 = 0.0;
    tt_of(mjd, &tt1, &tt2);
    double moon[2][3];
    eraMoon98(tt1, tt2, moon);
    double ph[2][3];
    double pb[2][3];
    eraEpv00(tt1, tt2, ph, pb);
    double site_geo[3];
    eraPmp(astrom->eb, pb[0], site_geo);
    double topo[3];
    eraPmp(moon[0], site_geo, topo);
    eraC2s(topo, ra, dec);
    *ra = eraAnp(*ra);
}

// The Moon's observed altitude: its geometric topocentric direction turned
// into CIRS by the instant's NPB matrix (no stellar aberration: the Moon
// moves with the Earth), then observed with refraction.
double moon_alt_deg(double mjd, const Place &p) {
    eraASTROM astrom;
    double ra = 0.0;
    double dec = 0.0;
    moon_place(mjd, p, &astrom, &ra, &dec);
    double topo[3];
    eraS2c(ra, dec, topo);
    double cirs[3];
    eraRxp(astrom.bpn, topo, cirs);
    double ri = 0.0;
    double di = 0.0;
    eraC2s(cirs, &ri, &di);
    double az = 0.0;
    double zd = 0.0;
    double ha = 0.0;
    double d = 0.0;
    double r = 0.0;
    eraAtioq(eraAnp(ri), di, &astrom, &az, &zd, &ha, &d, &r);
    return 90.0 - zd * ERFA_DR2D;
}

// Illuminated fraction seen from the Earth's centre: (1 + cos i) / 2, i the
// Sun-Moon-Earth angle.
double moon_lit_fraction(double mjd) {
    double tt1 = 0.0;
    double tt2 = 0.0;
    tt_of(mjd, &tt1, &tt2);
    double moon[2][3];
    eraMoon98(tt1, tt2, moon);
    double ph[2][3];
    double pb[2][3];
    eraEpv00(tt1, tt2, ph, pb);
    double sun[3];
    eraSxp(-1.0, ph[0], sun);
    double to_sun[3];
    double to_earth[3];
    eraPmp(sun, moon[0], to_sun);
    eraSxp(-1.0, moon[0], to_earth);
    return (1.0 + std::cos(eraSepp(to_sun, to_earth))) / 2.0;
}

// A catalogue radiant: J2000 place at the maximum and its daily drifts, as
// the catalogue holds them (single precision), with the maximum's date in
// the year that lies nearest the instants of a test (written by hand).
struct Radiant {
    const char *name;
    float ra, dec, ra_drift, dec_drift;
    int max_year, max_month, max_day;
};

// The Sun's geometric longitude on the mean ecliptic and equinox of J2000:
// its geocentric direction (eraEpv00, equatorial axes of J2000 within the
// frame bias's 0.02") turned about the x axis by the mean obliquity of
// J2000, 84381.406" (IAU 2006).
double sun_longitude_j2000_deg(double mjd) {
    double tt1 = 0.0;
    double tt2 = 0.0;
    tt_of(mjd, &tt1, &tt2);
    double ph[2][3];
    double pb[2][3];
    eraEpv00(tt1, tt2, ph, pb);
    const double eps = 84381.406 / 3600.0 * ERFA_DD2R;
    const double x = -ph[0][0];
    const double y = -ph[0][1] * std::cos(eps) - ph[0][2] * std::sin(eps);
    return eraAnp(std::atan2(y, x)) * ERFA_DR2D;
}

// The instant of a classic catalogue stream's maximum in a year: where the
// Sun's longitude is that of 0h UT of the maximum date in 2026 (the dates
// of the catalogue), found by bisection within three days of the date.
double maximum_instant(const Radiant &r) {
    const double lambda = sun_longitude_j2000_deg(mjd_of(2026, r.max_month, r.max_day));
    double lo = mjd_of(r.max_year, r.max_month, r.max_day) - 3.0;
    double hi = lo + 6.0;
    const auto behind = [&](double t) {
        return std::remainder(sun_longitude_j2000_deg(t) - lambda, 360.0) < 0.0;
    };
    while (hi - lo > 0.1 / 86400.0) {
        const double mid = 0.5 * (lo + hi);
        (behind(mid) ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

void radiant_at(const Radiant &r, double mjd, double *ra_rad, double *dec_rad) {
    // The drift counts from the instant of the maximum nearest the night.
    const double days = mjd - maximum_instant(r);
    *ra_rad =
        eraAnp((static_cast<double>(r.ra) + static_cast<double>(r.ra_drift) * days) * ERFA_DD2R);
    *dec_rad = (static_cast<double>(r.dec) + static_cast<double>(r.dec_drift) * days) * ERFA_DD2R;
}

// Observed (refracted) altitude of an ICRS place at a site, by eraAtco13.
double icrs_altitude_deg(double ra, double dec, double mjd, const Place &p) {
    double az = 0.0;
    double zd = 0.0;
    double ha = 0.0;
    double d = 0.0;
    double r = 0.0;
    double eo = 0.0;
    eraAtco13(ra, dec, 0.0, 0.0, 0.0, 0.0, MJD_ZERO, mjd, 0.0, p.lon_deg * ERFA_DD2R,
              p.lat_deg * ERFA_DD2R, p.height_km * 1000.0, 0.0, 0.0, pressure_hpa(p.height_km),
              AIR_C, HUMIDITY, WAVELENGTH_UM, &az, &zd, &ha, &d, &r, &eo);
    return 90.0 - zd * ERFA_DR2D;
}

// An ICRS direction of date in Earth-fixed axes: CIRS place at the ground
// point (eraApco13, eraAtciq), turned by the Earth rotation angle.
void icrs_to_earth_fixed(double ra, double dec, double mjd, const Place &ground, double v[3]) {
    eraASTROM astrom = astrom_at(mjd, ground, false);
    double ri = 0.0;
    double di = 0.0;
    eraAtciq(ra, dec, 0.0, 0.0, 0.0, 0.0, &astrom, &ri, &di);
    double cirs[3];
    eraS2c(ri, di, cirs);
    double r[3][3];
    eraIr(r);
    eraRz(eraEra00(MJD_ZERO, mjd), r);
    eraRxp(r, cirs, v);
}

// Pair geometry: the angle between the planes each line of sight spans with
// the radiant, and each line of sight's angle to the radiant, deg.
void pair_geometry(const Place &aim, const Place &sa, const Place &sb, const double radiant[3],
                   double *angle, double *sight_a, double *sight_b) {
    double p[3];
    double a[3];
    double b[3];
    ecef_km(aim, p);
    ecef_km(sa, a);
    ecef_km(sb, b);
    double la[3];
    double lb[3];
    eraPmp(p, a, la);
    eraPmp(p, b, lb);
    double r[3];
    eraCp(const_cast<double *>(radiant), r);
    double na[3];
    double nb[3];
    eraPxp(la, r, na);
    eraPxp(lb, r, nb);
    *angle = std::acos(std::fabs(eraPdp(na, nb)) / (eraPm(na) * eraPm(nb))) * ERFA_DR2D;
    *sight_a = std::acos(eraPdp(la, r) / (eraPm(la) * eraPm(r))) * ERFA_DR2D;
    *sight_b = std::acos(eraPdp(lb, r) / (eraPm(lb) * eraPm(r))) * ERFA_DR2D;
}

// ---------------------------------------------------------------------------
// Brute-force scans.

// Spans within [start, end) where f(t) < 0, by looking at every minute and
// then at every second of the minute in which f changes side; each change
// lies within half a second of the value returned.
template <typename F>
std::vector<std::pair<double, double>> spans_below_zero(F f, double start, double end) {
    const double minute = 60.0 / SECONDS_PER_DAY;
    const double second = 1.0 / SECONDS_PER_DAY;
    std::vector<std::pair<double, double>> spans;
    double t0 = start;
    bool inside = f(t0) < 0.0;
    double open = start;
    while (t0 < end) {
        const double t1 = std::min(t0 + minute, end);
        if ((f(t1) < 0.0) != inside) {
            double s = t0;
            while (s + second < t1 && (f(s + second) < 0.0) == inside) {
                s += second;
            }
            const double crossing = s + 0.5 * second;
            if (inside) {
                spans.emplace_back(open, crossing);
            } else {
                open = crossing;
            }
            inside = !inside;
        }
        t0 = t1;
    }
    if (inside) {
        spans.emplace_back(open, end);
    }
    return spans;
}

// The night of an evening's date: local mean noon to noon at the aiming
// point's longitude, east positive.
void night_of(double mjd_date, double lon_deg, double *start, double *end) {
    *start = mjd_date + 0.5 - lon_deg / 360.0;
    *end = *start + 1.0;
}

// The common dark window of a night: the longest span with the Sun's
// geometric centre below the limit at every station (astronomical twilight
// as defined: no refraction).
bool dark_window(const std::vector<Place> &stations, double mjd_date, double lon_deg,
                 double limit_deg, double *from, double *to) {
    double start = 0.0;
    double end = 0.0;
    night_of(mjd_date, lon_deg, &start, &end);
    const auto highest = [&](double t) {
        double h = -90.0;
        for (const Place &s : stations) {
            h = std::max(h, sun_alt_deg(t, s, false));
        }
        return h - limit_deg;
    };
    const auto spans = spans_below_zero(highest, start, end);
    if (spans.empty()) {
        return false;
    }
    auto best = spans[0];
    for (const auto &s : spans) {
        if (s.second - s.first > best.second - best.first) {
            best = s;
        }
    }
    *from = best.first;
    *to = best.second;
    return true;
}

} // namespace

// ===========================================================================
// Stations: the text block and PREFIX-stations.csv.

TEST(SkyValues, StationBlockIsTheWgs84GeometryOfEachStation) {
    struct Case {
        const char *name;
        std::string aim_height;
        std::vector<std::string> options;
        std::vector<double> heights; // km, per station
        std::vector<std::string> height_fields;
    };
    const Case cases[] = {
        {"on the ellipsoid", "100", {}, {0.0, 0.0, 0.0}, {"0.0000", "0.0000", "0.0000"}},
        {"station 1 500 m up",
         "100",
         {"--heights", "0.5,0,0"},
         {0.5, 0.0, 0.0},
         {"0.5000", "0.0000", "0.0000"}},
        {"README heights",
         "100",
         {"--heights", "0.0,0.1,0.06"},
         {0.0, 0.1, 0.06},
         {"0.0000", "0.1000", "0.0600"}},
        {"aiming point at 150 km", "150", {}, {0.0, 0.0, 0.0}, {"0.0000", "0.0000", "0.0000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SkyRun run = run_sky(perseid_setup(c.aim_height), c.options);
        ASSERT_EQ(run.result.status, 0) << run.result.console;
        ASSERT_EQ(run.stations.size(), 4U);
        Place aim = PERSEID_AIM;
        aim.height_km = std::stod(c.aim_height);
        char aiming[80];
        std::snprintf(aiming, sizeof aiming,
                      "Aiming    51.5000 5.5000, %.1f km above the ellipsoid", aim.height_km);
        EXPECT_NE(run.text.find(aiming), std::string::npos) << aiming;

        // The two blocks of the text, one line per station after their heads.
        const std::vector<std::string> text = lines_of(run.text);
        std::vector<std::vector<double>> places;
        std::vector<std::vector<double>> pointing;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i].rfind("  #  latitude", 0) == 0 || text[i].rfind("  #  azimuth", 0) == 0) {
                for (size_t k = 1; k <= 3 && i + k < text.size(); ++k) {
                    (text[i][5] == 'l' ? places : pointing).push_back(numbers_of(text[i + k]));
                }
            }
        }
        ASSERT_EQ(places.size(), 3U);
        ASSERT_EQ(pointing.size(), 3U);

        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("station " + std::to_string(i + 1));
            Place st = PERSEID_STATIONS[static_cast<size_t>(i)];
            st.height_km = c.heights[static_cast<size_t>(i)];
            double distance = 0.0;
            double bearing = 0.0;
            geodesic(PERSEID_GROUND, st, &distance, &bearing);
            const View v = view_of(st, aim);
            const double refracted = refracted_deg(v.elevation_deg, st.height_km);
            // Azimuth from south via west, as trelox.
            const double south = std::fmod(v.azimuth_deg + 180.0, 360.0);

            const std::vector<std::string> f = fields_of(run.stations[static_cast<size_t>(i) + 1]);
            ASSERT_EQ(f.size(), 15U);
            EXPECT_EQ(f[0], std::to_string(i + 1));
            EXPECT_NEAR(std::stod(f[1]), st.lat_deg, 1e-6);
            EXPECT_NEAR(std::stod(f[2]), st.lon_deg, 1e-6);
            EXPECT_EQ(f[3], c.height_fields[static_cast<size_t>(i)]);
            EXPECT_NEAR(std::stod(f[4]), distance, 1e-4);
            EXPECT_NEAR(std::stod(f[5]), bearing, 1e-4);
            EXPECT_NEAR(std::stod(f[6]), v.azimuth_deg, 1e-4);
            EXPECT_NEAR(std::stod(f[7]), south, 1e-4);
            EXPECT_NEAR(std::stod(f[8]), refracted, 1e-4);
            EXPECT_NEAR(std::stod(f[9]), v.elevation_deg, 1e-4);
            EXPECT_NEAR(std::stod(f[10]), v.range_km, 1e-4);
            // The lift by the atmosphere itself, to the printed digits.
            EXPECT_NEAR(std::stod(f[8]) - std::stod(f[9]), refracted - v.elevation_deg, 1.5e-4);

            const std::vector<double> &p = places[static_cast<size_t>(i)];
            ASSERT_EQ(p.size(), 7U);
            EXPECT_EQ(p[0], i + 1);
            EXPECT_NEAR(p[1], st.lat_deg, 6e-5);
            EXPECT_NEAR(p[2], st.lon_deg, 6e-5);
            EXPECT_NEAR(p[3], st.height_km, 6e-4);
            EXPECT_NEAR(p[4], distance, 6e-3);
            EXPECT_NEAR(p[5], bearing, 6e-3);
            EXPECT_NEAR(p[6], v.range_km, 6e-3);
            const std::vector<double> &q = pointing[static_cast<size_t>(i)];
            ASSERT_EQ(q.size(), 9U);
            EXPECT_NEAR(q[1], v.azimuth_deg, 6e-4);
            EXPECT_NEAR(q[2], south, 6e-4);
            EXPECT_NEAR(q[3], refracted, 6e-4);
            EXPECT_NEAR(q[4], v.elevation_deg, 6e-4);
        }
    }
}

// Hand-checked anchors of the README example: Essen looks west (274.13 deg
// from north, not -85.87), station 1's slant range is about 122 km though the
// ground point lies 70 km away.
TEST(SkyValues, PerseidStationsLookWhereTheMapSays) {
    const SkyRun run = run_sky(perseid_setup(), {});
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    ASSERT_EQ(run.stations.size(), 4U);
    EXPECT_NEAR(std::stod(fields_of(run.stations[3])[6]), 274.13, 0.005);
    EXPECT_NEAR(std::stod(fields_of(run.stations[1])[10]), 122.2, 0.1);
    EXPECT_NEAR(std::stod(fields_of(run.stations[1])[4]), 69.6, 0.1);
    // trelox's flat model, as trelox itself prints it (one decimal).
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", perseid_setup());
    write_file(dir + "/trelox.dat", shipped_catalogue());
    ASSERT_EQ(run_trelox(dir, {"setup.frm"}).status, 0);
    const std::string classic = read_file(dir + "/trelox.out");
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string> f = fields_of(run.stations[static_cast<size_t>(i)]);
        std::smatch m;
        const std::string station = std::to_string(i);
        ASSERT_TRUE(std::regex_search(classic, m,
                                      std::regex("Azimuth for station " + station +
                                                 ": +([0-9.]+)\\s+Elevation for station " +
                                                 station + ": +([0-9.]+)")));
        EXPECT_NEAR(std::stod(f[11]), std::stod(m[1]), 0.051);
        EXPECT_NEAR(std::stod(f[12]), std::stod(m[2]), 0.051);
    }
}

// ===========================================================================
// Rows: the pair geometry recomputed from scratch.

TEST(SkyValues, RowGeometryIsTheRadiantOfDateInEarthFixedAxes) {
    struct Case {
        const char *name;
        std::string start, end;
        Radiant radiant;
        std::vector<std::string> nights;
    };
    // Catalogue values of data/trelox.dat; the maximum in the year nearest
    // the nights: for the Comae Berenicids on 5 January 2027 the maximum of
    // 23 December 2026, 13 days before, not that of December 2027.
    const Case cases[] = {
        {"Perseids at maximum",
         "2026  8 11",
         "2026  8 13",
         {"Perseids", 48.0F, 58.0F, 1.42F, 0.20F, 2026, 8, 13},
         {"2026-08-11", "2026-08-12"}},
        {"S delta Aquariids, 11 and 12 days after maximum",
         "2026  8 11",
         "2026  8 13",
         {"S_delta_Aquariids", 340.0F, -16.0F, 0.75F, 0.21F, 2026, 7, 31},
         {"2026-08-11", "2026-08-12"}},
        {"Comae Berenicids from the December before",
         "2027  1  5",
         "2027  1  6",
         {"Comae_Berenicids", 164.0F, 29.0F, 0.90F, -0.35F, 2026, 12, 23},
         {"2027-01-05"}},
        {"Quadrantids two days after maximum",
         "2027  1  5",
         "2027  1  6",
         {"Quadrantids", 230.0F, 49.0F, 0.68F, -0.19F, 2027, 1, 3},
         {"2027-01-05"}},
    };
    // One unit of the printed third decimal, with the program's daily grid
    // (1.2e-6 deg).
    constexpr double TOL = 1.1e-3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SkyRun run = run_sky(setup_text(c.start, c.end, "100", PERSEID_POSITIONS), {});
        ASSERT_EQ(run.result.status, 0) << run.result.console;
        size_t checked = 0;
        for (const CsvRow &r : csv_rows(run)) {
            if (r.stream != c.radiant.name) {
                continue;
            }
            SCOPED_TRACE(r.utc + " " + r.pair);
            EXPECT_TRUE(std::find(c.nights.begin(), c.nights.end(), r.night) != c.nights.end());
            const double t = mjd_of_iso(r.utc);
            double ra = 0.0;
            double dec = 0.0;
            radiant_at(c.radiant, t, &ra, &dec);
            const Place &sa = PERSEID_STATIONS[static_cast<size_t>(r.a)];
            const Place &sb = PERSEID_STATIONS[static_cast<size_t>(r.b)];
            EXPECT_NEAR(r.alt_a, icrs_altitude_deg(ra, dec, t, sa), TOL);
            EXPECT_NEAR(r.alt_b, icrs_altitude_deg(ra, dec, t, sb), TOL);
            double radiant[3];
            icrs_to_earth_fixed(ra, dec, t, PERSEID_GROUND, radiant);
            double angle = 0.0;
            double sight_a = 0.0;
            double sight_b = 0.0;
            pair_geometry(PERSEID_AIM, sa, sb, radiant, &angle, &sight_a, &sight_b);
            EXPECT_NEAR(r.angle, angle, TOL);
            EXPECT_NEAR(r.sight_a, sight_a, TOL);
            EXPECT_NEAR(r.sight_b, sight_b, TOL);
            ++checked;
        }
        EXPECT_GE(checked, 9U * 3U);
    }
}

// ===========================================================================
// Which steps are rows: the Sun below the horizon at the aiming point's
// ground point, dark or not.

TEST(SkyValues, RowsAreTheStepsWithTheSunDownAtTheGroundPoint) {
    struct Case {
        const char *name;
        std::string setup;
        std::vector<std::string> options;
        Place ground;
        int step_min;
        int first_y, first_m, first_d;
        int nights;
    };
    const Case cases[] = {
        {"Perseids, default step", perseid_setup(), {}, PERSEID_GROUND, 60, 2026, 8, 11, 2},
        {"Perseids, ten minutes",
         perseid_setup(),
         {"--step", "10"},
         PERSEID_GROUND,
         10,
         2026,
         8,
         11,
         2},
        // East of Greenwich by 151 deg the night of a date begins at 01:55 UT
        // of that date: its rows fall on the same UT date.
        {"Sydney, 20 minutes",
         setup_text("2026 12  1", "2026 12  3", "100",
                    {"-33 52  0", "151 12  0", "-33 20  0", "151  0  0", "-34 20  0", "150 50  0"}),
         {"--step", "20"},
         {dms(-33, 52, 0), dms(151, 12, 0), 0.0},
         20,
         2026,
         12,
         1,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SkyRun run = run_sky(c.setup, c.options);
        ASSERT_EQ(run.result.status, 0) << run.result.console;
        std::map<std::string, std::set<std::string>> printed; // night -> utc of its rows
        for (const CsvRow &r : csv_rows(run)) {
            printed[r.night].insert(r.utc);
        }
        EXPECT_EQ(printed.size(), static_cast<size_t>(c.nights));
        for (int n = 0; n < c.nights; ++n) {
            const double date = mjd_of(c.first_y, c.first_m, c.first_d) + n;
            const std::string night = iso_of(date).substr(0, 10);
            SCOPED_TRACE(night);
            double start = 0.0;
            double end = 0.0;
            night_of(date, c.ground.lon_deg, &start, &end);
            const std::set<std::string> &got = printed[night];
            // The whole multiples of the step within the night.
            size_t listed = 0;
            size_t below = 0;
            const long first = static_cast<long>(std::ceil(start * 1440.0 / c.step_min - 1e-9));
            for (long k = first; static_cast<double>(k * c.step_min) / 1440.0 < end; ++k) {
                const double t = static_cast<double>(k * c.step_min) / 1440.0;
                const double sun = sun_alt_deg(t, c.ground);
                const bool is_row = got.count(iso_of(t)) == 1;
                listed += is_row ? 1 : 0;
                if (std::fabs(sun) < 0.002) {
                    continue; // on the horizon within the program's accuracy
                }
                EXPECT_EQ(is_row, sun < 0.0) << iso_of(t) << " Sun " << sun;
                below += sun < 0.0 ? 1 : 0;
            }
            // No row at another time.
            EXPECT_EQ(got.size(), listed);
            EXPECT_GT(below, 0U);
        }
    }
}

// ===========================================================================
// Nights: the dark window, the Moon, the pointing at mid-dark.

struct NightCase {
    const char *name;
    std::string setup;
    std::vector<std::string> options;
    std::vector<Place> stations;
    Place aim;
    std::string night; // the evening's date
    double sun_limit;
};

std::vector<NightCase> night_cases() {
    const Place sydney_aim = {dms(-33, 52, 0), dms(151, 12, 0), 100.0};
    const std::vector<Place> sydney = {{dms(-33, 20, 0), dms(151, 0, 0), 0.0},
                                       {dms(-34, 20, 0), dms(150, 50, 0), 0.0}};
    const std::string sydney_setup =
        setup_text("2026 12  1", "2026 12  3", "100",
                   {"-33 52  0", "151 12  0", "-33 20  0", "151  0  0", "-34 20  0", "150 50  0"});
    std::vector<Place> readme = PERSEID_STATIONS;
    readme[1].height_km = 0.1;
    readme[2].height_km = 0.06;
    return {
        {"Perseids, first night",
         perseid_setup(),
         {},
         PERSEID_STATIONS,
         PERSEID_AIM,
         "2026-08-11",
         -18.0},
        {"Perseids, second night",
         perseid_setup(),
         {},
         PERSEID_STATIONS,
         PERSEID_AIM,
         "2026-08-12",
         -18.0},
        {"Perseids, README heights, Sun limit -15",
         perseid_setup(),
         {"--heights", "0.0,0.1,0.06", "--sun", "-15"},
         readme,
         PERSEID_AIM,
         "2026-08-11",
         -15.0},
        {"Sydney, first night", sydney_setup, {}, sydney, sydney_aim, "2026-12-01", -18.0},
        {"Sydney, second night", sydney_setup, {}, sydney, sydney_aim, "2026-12-02", -18.0},
    };
}

TEST(SkyValues, DarkWindowIsTheBruteForceScanRoundedToTheMinute) {
    for (const NightCase &c : night_cases()) {
        SCOPED_TRACE(c.name);
        const SkyRun run = run_sky(c.setup, c.options);
        ASSERT_EQ(run.result.status, 0) << run.result.console;
        const std::string night = night_text(run.text, c.night);
        ASSERT_FALSE(night.empty()) << run.text;
        double from = 0.0;
        double to = 0.0;
        const double date = mjd_of_iso(c.night + "T00:00:00Z");
        ASSERT_TRUE(dark_window(c.stations, date, c.aim.lon_deg, c.sun_limit, &from, &to));
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            night, m,
            std::regex(R"(Dark window (\d\d:\d\d) to (\d\d:\d\d) UT, ([0-9.]+) h \(Sun below )"
                       R"((-?[0-9.]+) deg at every station\))")));
        EXPECT_TRUE(clock_matches(m[1], from)) << m[1] << " for " << iso_of(from);
        EXPECT_TRUE(clock_matches(m[2], to)) << m[2] << " for " << iso_of(to);
        EXPECT_NEAR(std::stod(m[3]), (to - from) * 24.0, 0.0051 + 2.0 / 3600.0);
        EXPECT_NEAR(std::stod(m[4]), c.sun_limit, 1e-9);
        // The middle of the window, to the second, on the right date.
        ASSERT_TRUE(
            std::regex_search(night, m, std::regex(R"(Pointing at mid-dark (\S+), J2000)")));
        EXPECT_NEAR(mjd_of_iso(m[1]) * SECONDS_PER_DAY, 0.5 * (from + to) * SECONDS_PER_DAY, 2.0)
            << m[1] << " for " << iso_of(0.5 * (from + to));
    }
}

// The README's figure: 21:45 to 01:44 UT on the first Perseid night, with
// the README's station heights and the Sun's geometric centre 18 deg down
// (astronomical twilight; the refracted Sun gave 21:47 to 01:43). The scan
// puts the ends at 21:44:32 and within a second of 01:44:30, the half
// minute: there either minute is right to the scan's second.
TEST(SkyValues, FirstPerseidNightIsDarkFrom2145To0144) {
    const SkyRun run = run_sky(perseid_setup(), {"--heights", "0.01,0.1,0.05"});
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    const std::string night = night_text(run.text, "2026-08-11");
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(night, m, std::regex(R"(Dark window (\d\d:\d\d) to (\d\d:\d\d))")));
    EXPECT_EQ(m[1], "21:45");
    std::vector<Place> st = PERSEID_STATIONS;
    st[0].height_km = 0.01;
    st[1].height_km = 0.1;
    st[2].height_km = 0.05;
    double from = 0.0;
    double to = 0.0;
    ASSERT_TRUE(dark_window(st, mjd_of(2026, 8, 11), PERSEID_AIM.lon_deg, -18.0, &from, &to));
    EXPECT_TRUE(clock_matches("21:45", from)) << iso_of(from);
    EXPECT_NEAR(seconds_of_day(to), 1 * 3600 + 44 * 60 + 30, 1.5) << iso_of(to);
    EXPECT_TRUE(clock_matches(m[2], to)) << m[2] << " for " << iso_of(to);
}

// A night without a dark window says how low the Sun gets: the highest
// over the stations of each one's lowest geometric Sun, and the whole degree
// above the lowest common Sun as the --sun that would give a window. At
// 60 N on 1 August the Sun stays near -11 deg at its lowest. Expected from a
// scan of each station's geometric Sun every 20 s over the night.
TEST(SkyValues, NightWithoutDarkWindowSaysHowLowTheSunGets) {
    const std::vector<Place> stations = {{60.5, 10.0, 0.0}, {59.6, 10.9, 0.0}};
    const Place aim = {60.0, 10.5, 100.0};
    const SkyRun run = run_sky(
        setup_text("2026  8  1", "2026  8  2", "100",
                   {"60  0  0", "10 30  0", "60 30  0", "10  0  0", "59 36  0", "10 54  0"}),
        {});
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    double start = 0.0;
    double end = 0.0;
    night_of(mjd_of(2026, 8, 1), aim.lon_deg, &start, &end);
    double highest_lowest = -90.0;
    double common_lowest = 90.0;
    std::vector<double> own(stations.size(), 90.0);
    for (double t = start; t < end; t += 20.0 / 86400.0) {
        double common = -90.0;
        for (size_t i = 0; i < stations.size(); ++i) {
            const double h = sun_alt_deg(t, stations[i], false);
            own[i] = std::min(own[i], h);
            common = std::max(common, h);
        }
        common_lowest = std::min(common_lowest, common);
    }
    for (double h : own) {
        highest_lowest = std::max(highest_lowest, h);
    }
    ASSERT_GT(common_lowest, -18.0);
    const std::string night = night_text(run.text, "2026-08-01");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        night, m,
        std::regex(
            R"(No dark window: the Sun gets no lower than (-?[0-9.]+) deg \(--sun (-?\d+) would give one\))")))
        << night;
    EXPECT_NEAR(std::stod(m[1]), highest_lowest, 0.051);
    EXPECT_EQ(std::stoi(m[2]), static_cast<int>(std::floor(common_lowest)) + 1);
}

TEST(SkyValues, MoonOfEachNightIsEraMoon98SeenFromTheGroundPoint) {
    size_t down_all_window = 0;
    size_t up_spans = 0;
    for (const NightCase &c : night_cases()) {
        SCOPED_TRACE(c.name);
        const SkyRun run = run_sky(c.setup, c.options);
        ASSERT_EQ(run.result.status, 0) << run.result.console;
        const std::string night = night_text(run.text, c.night);
        double from = 0.0;
        double to = 0.0;
        ASSERT_TRUE(dark_window(c.stations, mjd_of_iso(c.night + "T00:00:00Z"), c.aim.lon_deg,
                                c.sun_limit, &from, &to));
        const double mid = 0.5 * (from + to);
        const Place ground = {c.aim.lat_deg, c.aim.lon_deg, 0.0};
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            night, m,
            std::regex(R"(Moon ([0-9.]+)% lit, altitude (-?[0-9.]+) deg at mid-dark; ([^\n]*))")));
        EXPECT_NEAR(std::stod(m[1]), 100.0 * moon_lit_fraction(mid), 0.051);
        EXPECT_NEAR(std::stod(m[2]), moon_alt_deg(mid, ground), 0.051);
        const auto up =
            spans_below_zero([&](double t) { return -moon_alt_deg(t, ground); }, from, to);
        const std::string hours = m[3];
        if (up.empty()) {
            EXPECT_EQ(hours, "down all window");
            ++down_all_window;
            continue;
        }
        ++up_spans;
        // "up HH:MM-HH:MM ... UT"; a span that reaches a window end ends with it.
        const std::regex span(R"((\d\d:\d\d)-(\d\d:\d\d))");
        std::vector<std::pair<std::string, std::string>> printed;
        for (auto it = std::sregex_iterator(hours.begin(), hours.end(), span);
             it != std::sregex_iterator(); ++it) {
            printed.emplace_back((*it)[1], (*it)[2]);
        }
        EXPECT_TRUE(hours.rfind("up ", 0) == 0 && ends_with(hours, " UT")) << hours;
        ASSERT_EQ(printed.size(), up.size()) << hours;
        for (size_t i = 0; i < up.size(); ++i) {
            EXPECT_TRUE(clock_matches(printed[i].first, up[i].first))
                << printed[i].first << " for " << iso_of(up[i].first);
            EXPECT_TRUE(clock_matches(printed[i].second, up[i].second))
                << printed[i].second << " for " << iso_of(up[i].second);
        }
    }
    // The cases hold both kinds of night.
    EXPECT_GE(down_all_window, 1U);
    EXPECT_GE(up_spans, 1U);
}

TEST(SkyValues, PointingAtMidDarkIsTheRefractedSightInJ2000) {
    for (const NightCase &c : night_cases()) {
        SCOPED_TRACE(c.name);
        const SkyRun run = run_sky(c.setup, c.options);
        ASSERT_EQ(run.result.status, 0) << run.result.console;
        const std::string night = night_text(run.text, c.night);
        double from = 0.0;
        double to = 0.0;
        ASSERT_TRUE(dark_window(c.stations, mjd_of_iso(c.night + "T00:00:00Z"), c.aim.lon_deg,
                                c.sun_limit, &from, &to));
        const double mid = 0.5 * (from + to);
        const std::regex line(
            R"re(station (\d)  RA (\d\d)h(\d\d)m(\d\d)s  Dec ([+-])(\d\d) (\d\d)'(\d\d)"  )re"
            R"re(Moon +([0-9.]+) deg away)re");
        size_t seen = 0;
        for (auto it = std::sregex_iterator(night.begin(), night.end(), line);
             it != std::sregex_iterator(); ++it) {
            const std::smatch &m = *it;
            const size_t i = static_cast<size_t>(std::stoi(m[1]) - 1);
            ASSERT_LT(i, c.stations.size());
            SCOPED_TRACE("station " + std::to_string(i + 1));
            const Place &st = c.stations[i];
            const View v = view_of(st, c.aim);
            const double zd = (90.0 - refracted_deg(v.elevation_deg, st.height_km)) * ERFA_DD2R;
            double ra = 0.0;
            double dec = 0.0;
            eraAtoc13("A", v.azimuth_deg * ERFA_DD2R, zd, MJD_ZERO, mid, 0.0,
                      st.lon_deg * ERFA_DD2R, st.lat_deg * ERFA_DD2R, st.height_km * 1000.0, 0.0,
                      0.0, pressure_hpa(st.height_km), AIR_C, HUMIDITY, WAVELENGTH_UM, &ra, &dec);
            const double ra_s = std::stod(m[2]) * 3600.0 + std::stod(m[3]) * 60.0 + std::stod(m[4]);
            const double dec_as =
                (m[5] == "-" ? -1.0 : 1.0) *
                (std::stod(m[6]) * 3600.0 + std::stod(m[7]) * 60.0 + std::stod(m[8]));
            // Rounded to the second of time and of arc; the mid instant
            // within half a second of the bisections' ends.
            const double ra_expected = eraAnp(ra) * ERFA_DR2D * 240.0;
            EXPECT_NEAR(std::remainder(ra_s - ra_expected, 86400.0), 0.0, 2.0);
            EXPECT_NEAR(dec_as, dec * ERFA_DR2D * 3600.0, 6.0);
            eraASTROM astrom;
            double moon_ra = 0.0;
            double moon_dec = 0.0;
            moon_place(mid, st, &astrom, &moon_ra, &moon_dec);
            EXPECT_NEAR(std::stod(m[9]), eraSeps(ra, dec, moon_ra, moon_dec) * ERFA_DR2D, 0.06);
            ++seen;
        }
        EXPECT_EQ(seen, c.stations.size());
    }
}

TEST(SkyValues, HeaderNamesTheNightsFromTheFirstToTheLastEvening) {
    struct Case {
        std::string start, end, expected;
    };
    const Case cases[] = {
        {"2026  8 11", "2026  8 13", "Nights    2, evenings 2026-08-11 to 2026-08-12"},
        {"2026  8 11", "2026  8 11", "Nights    1, evenings 2026-08-11 to 2026-08-11"},
        {"2026  7 30", "2026  8  2", "Nights    3, evenings 2026-07-30 to 2026-08-01"},
        {"2026 12 31", "2027  1  2", "Nights    2, evenings 2026-12-31 to 2027-01-01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const SkyRun run = run_sky(setup_text(c.start, c.end, "100", PERSEID_POSITIONS), {});
        ASSERT_EQ(run.result.status, 0) << run.result.console;
        EXPECT_NE(run.text.find(c.expected + "\n"), std::string::npos) << run.text.substr(0, 600);
    }
}

// ===========================================================================
// Streams.

TEST(SkyValues, StreamIsActiveFromItsFirstToItsLastDayBothIncluded) {
    const std::string catalogue = "# streams about the night of 11 August\n"
                                  "# name first last max ra dec dra ddec\n"
                                  "Ends_That_Night     8/1  8/11  8/5  300 20 1.0 0.0 AAA 10\n"
                                  "Ended_The_Day_Before 8/1 8/10  8/5  300 20 1.0 0.0 BBB 10\n"
                                  "Begins_That_Night  8/11  8/20 8/15  300 20 1.0 0.0 CCC 10\n"
                                  "Begins_Next_Day    8/12  8/20 8/15  300 20 1.0 0.0 DDD 10\n"
                                  "Across_New_Year   12/20  8/11  1/5  300 20 1.0 0.0 EEE 10\n";
    const SkyRun run =
        run_sky(setup_text("2026  8 11", "2026  8 11", "100", PERSEID_POSITIONS), {}, catalogue);
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    std::set<std::string> with_rows;
    for (const CsvRow &r : csv_rows(run)) {
        with_rows.insert(r.stream);
    }
    EXPECT_EQ(with_rows,
              (std::set<std::string>{"Ends_That_Night", "Begins_That_Night", "Across_New_Year"}));
    EXPECT_NE(run.text.find("  Ends_That_Night  8/1 to 8/11, max 8/5, ZHR 10\n"),
              std::string::npos);
    EXPECT_EQ(run.text.find("Ended_The_Day_Before"), std::string::npos);
}

TEST(SkyValues, CatalogueProblemNamesTheLineOfTheFile) {
    struct Case {
        const char *name;
        std::string catalogue;
        std::string message;
    };
    const std::string head = "# name first last max ra dec dra ddec\n# ----\n";
    const Case cases[] = {
        {"a radiant that is not a number on line 5",
         head + "Perseids 7/17 8/24 8/13 48 58 1.42 0.20 PER 100\n\n"
                "Bad_Radiant 7/17 8/24 8/13 nan 58 1.42 0.20\n",
         "trelox-sky: trelox.dat: line 5: radiant or drift is not a number\n"},
        {"after a line that yields no stream, a bad month on line 4",
         head + "this line holds no stream\n"
                "Bad_Month 13/17 8/24 8/13 48 58 1.42 0.20\n",
         "trelox-sky: trelox.dat: line 4: date 13/17 of Bad_Month is not a day of the year\n"},
        {"a drift that is not a number on line 3",
         head + "Bad_Drift 7/17 8/24 8/13 48 58 inf 0.20\n",
         "trelox-sky: trelox.dat: line 3: radiant or drift is not a number\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SkyRun run = run_sky(perseid_setup(), {}, c.catalogue);
        EXPECT_EQ(run.result.status, 1);
        EXPECT_EQ(run.result.errors, c.message);
    }
}

// ===========================================================================
// Flags, rates and the Sun and Moon columns of every row, with one station
// far enough north to stay in twilight after the others are dark.

namespace {

const std::vector<std::string> NORTHERN_POSITIONS = {
    "51 30  0", " 5 30  0", "52  5 24", " 5  9 48", "50 50 51", " 4 21 10", "53 50  0", " 6  0  0"};
const std::vector<Place> NORTHERN_STATIONS = {{dms(52, 5, 24), dms(5, 9, 48), 0.0},
                                              {dms(50, 50, 51), dms(4, 21, 10), 0.0},
                                              {dms(53, 50, 0), dms(6, 0, 0), 0.0}};

struct StreamZhr {
    Radiant radiant;
    double zhr;                 // at the maximum
    int first_month, first_day; // the activity's dates in the catalogue
    int last_month, last_day;
};

// The streams of data/trelox.dat active on 11 and 12 August 2026.
const std::vector<StreamZhr> AUGUST_STREAMS = {
    {{"S_delta_Aquariids", 340.0F, -16.0F, 0.75F, 0.21F, 2026, 7, 31}, 25.0, 7, 12, 8, 23},
    {{"Alpha_Capricornids", 307.0F, -10.0F, 0.91F, 0.27F, 2026, 7, 31}, 5.0, 7, 3, 8, 15},
    {{"Eta_Eridanids", 41.0F, -11.0F, 0.86F, 0.34F, 2026, 8, 7}, 3.0, 7, 31, 8, 19},
    {{"Perseids", 48.0F, 58.0F, 1.42F, 0.20F, 2026, 8, 13}, 100.0, 7, 17, 8, 24},
    {{"Kappa_Cygnids", 286.0F, 59.0F, 0.25F, 0.08F, 2026, 8, 17}, 3.0, 8, 3, 8, 28},
};

// A classic stream's ZHR at an instant (Jenniskens 1994's form): the ZHR at
// maximum times 10^(-B |lambda - lambda_max|), B on each side such that the
// activity's first and last days (0h UT, 2026) see a fiftieth of it.
double zhr_now(const StreamZhr &s, double mjd) {
    const double max =
        sun_longitude_j2000_deg(mjd_of(2026, s.radiant.max_month, s.radiant.max_day));
    const double first = sun_longitude_j2000_deg(mjd_of(2026, s.first_month, s.first_day));
    const double last = sun_longitude_j2000_deg(mjd_of(2026, s.last_month, s.last_day));
    const double d = std::remainder(sun_longitude_j2000_deg(mjd) - max, 360.0);
    const double width =
        d < 0.0 ? std::remainder(max - first, 360.0) : std::remainder(last - max, 360.0);
    return s.zhr * std::pow(10.0, -std::log10(50.0) / width * std::fabs(d));
}

const SkyRun &northern_run() {
    static const SkyRun run = run_sky(
        setup_text("2026  8 11", "2026  8 13", "100", NORTHERN_POSITIONS), {"--step", "10"});
    return run;
}

} // namespace

TEST(SkyValues, FlagsRatesSunAndMoonOfEveryRow) {
    const SkyRun &run = northern_run();
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    const std::vector<CsvRow> rows = csv_rows(run);
    ASSERT_GT(rows.size(), 1000U);
    // Margins within which the program's grid may fall on either side.
    constexpr double EDGE = 0.002;
    size_t d_split = 0;
    size_t l_split = 0;
    size_t moon_up = 0;
    size_t empty_rate = 0;
    std::map<std::string, std::vector<double>> sun_cache;
    for (const CsvRow &r : rows) {
        SCOPED_TRACE(r.utc + " " + r.stream + " " + r.pair);
        const StreamZhr *s = nullptr;
        for (const StreamZhr &z : AUGUST_STREAMS) {
            s = r.stream == z.radiant.name ? &z : s;
        }
        ASSERT_NE(s, nullptr) << r.stream;
        const double t = mjd_of_iso(r.utc);
        std::vector<double> &sun = sun_cache[r.utc];
        if (sun.empty()) {
            for (const Place &p : NORTHERN_STATIONS) {
                sun.push_back(sun_alt_deg(t, p, false));
            }
        }
        EXPECT_NEAR(r.sun_min, *std::min_element(sun.begin(), sun.end()), 1.1e-3);
        EXPECT_NEAR(r.sun_max, *std::max_element(sun.begin(), sun.end()), 1.1e-3);
        const double moon = moon_alt_deg(t, PERSEID_GROUND);
        // Printed to 0.001 deg; the Moon's grid agrees within 0.0003 deg.
        EXPECT_NEAR(r.moon_alt, moon, 1e-3);
        EXPECT_NEAR(r.moon_illum, moon_lit_fraction(t), 1e-4);

        double ra = 0.0;
        double dec = 0.0;
        radiant_at(s->radiant, t, &ra, &dec);
        const Place &sa = NORTHERN_STATIONS[static_cast<size_t>(r.a)];
        const Place &sb = NORTHERN_STATIONS[static_cast<size_t>(r.b)];
        const double alt_a = icrs_altitude_deg(ra, dec, t, sa);
        const double alt_b = icrs_altitude_deg(ra, dec, t, sb);
        EXPECT_NEAR(r.alt_a, alt_a, 1.1e-3);
        EXPECT_NEAR(r.alt_b, alt_b, 1.1e-3);
        const double lower = std::min(alt_a, alt_b);
        double radiant[3];
        icrs_to_earth_fixed(ra, dec, t, PERSEID_GROUND, radiant);
        double angle = 0.0;
        double sight_a = 0.0;
        double sight_b = 0.0;
        pair_geometry(PERSEID_AIM, sa, sb, radiant, &angle, &sight_a, &sight_b);

        const double sun_a = sun[static_cast<size_t>(r.a)];
        const double sun_b = sun[static_cast<size_t>(r.b)];
        const bool near_edge =
            std::fabs(sun_a + 18.0) < EDGE || std::fabs(sun_b + 18.0) < EDGE ||
            std::fabs(lower - 10.0) < EDGE || std::fabs(moon) < EDGE ||
            std::fabs(sight_a - 20.0) < EDGE || std::fabs(sight_a - 160.0) < EDGE ||
            std::fabs(sight_b - 20.0) < EDGE || std::fabs(sight_b - 160.0) < EDGE;
        if (!near_edge) {
            std::string flags;
            flags += sun_a < -18.0 && sun_b < -18.0 ? "D" : "";
            flags += lower < 10.0 ? "L" : "";
            const auto near = [](double x) { return x < 20.0 || x > 160.0; };
            flags += near(sight_a) || near(sight_b) ? "R" : "";
            flags += moon > 0.0 ? "M" : "";
            EXPECT_EQ(r.flags, flags);
        }
        d_split += (sun_a < -18.0) != (sun_b < -18.0) ? 1 : 0;
        l_split += (alt_a < 10.0) != (alt_b < 10.0) ? 1 : 0;
        moon_up += moon > 0.0 ? 1 : 0;
        if (std::fabs(lower) > EDGE) {
            if (lower > 0.0) {
                ASSERT_FALSE(r.rate.empty());
                EXPECT_NEAR(std::stod(r.rate), zhr_now(*s, t) * std::sin(lower * ERFA_DD2R), 0.051);
            } else {
                EXPECT_EQ(r.rate, "");
                ++empty_rate;
            }
        }
    }
    // The run holds the cases the rules tell apart.
    EXPECT_GT(d_split, 0U);
    EXPECT_GT(l_split, 0U);
    EXPECT_GT(moon_up, 0U);
    EXPECT_GT(empty_rate, 0U);
}

// The "best" lines of the text: the three largest angles among the pair's
// rows of the night that are dark, with the radiant above the low limit and
// without R (taken here from the CSV rows of the same run).
TEST(SkyValues, BestLinesAreTheRowsOfTheMostExpectedMeteors) {
    // Per night, stream and pair: the rows that count (expected > 0), most
    // expected first, an equal count in time order; at most three.
    const SkyRun &run = northern_run();
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    struct Candidate {
        double expected, angle;
        std::string clock;
    };
    std::map<std::string, std::vector<Candidate>> candidates;
    for (const CsvRow &r : csv_rows(run)) {
        const std::string key = r.night + "|" + r.stream + "|" + r.pair;
        candidates[key];
        if (r.expected > 0.0) {
            candidates[key].push_back({r.expected, r.angle, r.utc.substr(11, 5)});
        }
    }
    size_t lines = 0;
    size_t listed = 0;
    for (auto &entry : candidates) {
        const std::string &key = entry.first;
        std::vector<Candidate> &rows = entry.second;
        SCOPED_TRACE(key);
        const std::string night = key.substr(0, 10);
        const size_t bar = key.find('|', 11);
        const std::string stream = key.substr(11, bar - 11);
        const std::string pair = key.substr(bar + 1);
        const std::string text = night_text(run.text, night);
        const size_t head = text.find("\n  " + stream + "  ");
        ASSERT_NE(head, std::string::npos);
        const size_t at = text.find("  best " + pair + ":", head);
        ASSERT_NE(at, std::string::npos);
        const std::string line = text.substr(at, text.find('\n', at) - at);
        std::stable_sort(rows.begin(), rows.end(), [](const Candidate &x, const Candidate &y) {
            return x.expected > y.expected;
        });
        ++lines;
        if (rows.empty()) {
            EXPECT_EQ(line, "  best " + pair +
                                ": no row that counts (dark, cells with the radiant up, 20+ deg "
                                "from it, angle 15+ deg)");
            continue;
        }
        const std::regex item(R"((\d\d:\d\d) UT ([0-9.]+) at ([0-9.]+) deg;)");
        std::vector<Candidate> printed;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), item);
             it != std::sregex_iterator(); ++it) {
            printed.push_back({std::stod((*it)[2]), std::stod((*it)[3]), (*it)[1]});
        }
        ASSERT_EQ(printed.size(), std::min<size_t>(3, rows.size())) << line;
        for (size_t k = 0; k < printed.size(); ++k) {
            EXPECT_EQ(printed[k].clock, rows[k].clock) << line;
            EXPECT_NEAR(printed[k].expected, rows[k].expected, 0.0051) << line;
            EXPECT_NEAR(printed[k].angle, rows[k].angle, 0.0505) << line;
        }
        ++listed;
    }
    EXPECT_GT(lines, 10U);
    EXPECT_GT(listed, 5U);
}

// ===========================================================================
// Setup checks and options.

TEST(SkyValues, PositionsBetweenZeroAndOneDegreeKeepTheirSign) {
    const SkyRun run = run_sky(
        setup_text("2026  8 11", "2026  8 12", "100",
                   {"51 30  0", " 0  0  0", "51  0  0", " 0 30  0", "52  0  0", " 0 -30  0"}),
        {});
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    ASSERT_EQ(run.stations.size(), 3U);
    EXPECT_EQ(fields_of(run.stations[1])[2], "0.500000");
    EXPECT_EQ(fields_of(run.stations[2])[2], "-0.500000");
    // And the geometry follows: station 1 south-east of the ground point.
    double km = 0.0;
    double bearing = 0.0;
    geodesic({51.5, 0.0, 0.0}, {51.0, 0.5, 0.0}, &km, &bearing);
    EXPECT_NEAR(std::stod(fields_of(run.stations[1])[5]), bearing, 1e-4);
}

TEST(SkyValues, EveryStationsLatitudeIsCheckedTheLastIncluded) {
    std::vector<std::string> four = PERSEID_POSITIONS;
    four.push_back("95  0  0");
    four.push_back(" 6  0  0");
    const SkyRun run = run_sky(setup_text("2026  8 11", "2026  8 13", "100", four), {});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_NE(run.result.errors.find(
                  "trelox-sky: setup.frm: line 12: latitude of station 4 95 deg is beyond +-90 "
                  "deg\n"),
              std::string::npos)
        << run.result.errors;
}

TEST(SkyValues, DefaultsAreStep60SunMinus18LowRadiant10Refraction) {
    const SkyRun plain = run_sky(perseid_setup(), {});
    const SkyRun spelled = run_sky(
        perseid_setup(), {"--step", "60", "--sun", "-18", "--min-radiant", "10", "--refraction"});
    ASSERT_EQ(plain.result.status, 0) << plain.result.console;
    ASSERT_EQ(spelled.result.status, 0) << spelled.result.console;
    EXPECT_NE(plain.text.find("\nOptions   step 60 min, dark below Sun -18.0 deg, low radiant "
                              "below 10.0 deg\n          refraction on: 10 C, 1010 hPa at sea "
                              "level, scaled with height\n"),
              std::string::npos);
    EXPECT_EQ(plain.text, spelled.text);
    EXPECT_EQ(plain.csv, spelled.csv);
    EXPECT_EQ(plain.stations, spelled.stations);
    // Rows on the whole hours only.
    const std::vector<CsvRow> rows = csv_rows(plain);
    ASSERT_FALSE(rows.empty());
    for (const CsvRow &r : rows) {
        EXPECT_EQ(r.utc.substr(13), ":00:00Z") << r.utc;
    }
}

TEST(SkyValues, AFailedWriteOfAnyOutputEndsWithStatusOne) {
    struct Case {
        std::string file;
        bool directory; // a directory in the file's place, else a link to /dev/full
        std::string message;
    };
    const Case cases[] = {
        {"plan.txt", false, "trelox-sky: plan.txt: could not be written in full (disk full?)\n"},
        {"plan.csv", false, "trelox-sky: plan.csv: could not be written in full (disk full?)\n"},
        {"plan-stations.csv", false,
         "trelox-sky: plan-stations.csv: could not be written in full (disk full?)\n"},
        {"plan-stations.csv", true, "trelox-sky: plan-stations.csv: cannot be created\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file + (c.directory ? " (directory)" : ""));
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", perseid_setup());
        write_file(dir + "/trelox.dat", shipped_catalogue());
        if (c.directory) {
            ASSERT_EQ(mkdir((dir + "/" + c.file).c_str(), 0777), 0);
        } else {
            ASSERT_EQ(symlink("/dev/full", (dir + "/" + c.file).c_str()), 0);
        }
        const RunResult r = run_binary(SKY, dir, {"-o", "plan", "setup.frm"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, c.message);
    }
}

// ===========================================================================
// Warnings about the setup file, under trelox-sky's own name.

TEST(SkyValues, SetupWarningsReadAsTheUserSeesThem) {
    struct Case {
        const char *name;
        std::string setup;
        std::vector<std::string> warnings;
        int status;
    };
    std::vector<std::string> seconds = PERSEID_POSITIONS;
    seconds[0] = "51 29 60";
    std::vector<std::string> minus = PERSEID_POSITIONS;
    minus[3] = " 5  9 -48";
    std::vector<std::string> south = PERSEID_POSITIONS;
    south[4] = "-95  0  0";
    // trelox's flat-model distance warnings are not trelox-sky's: a station
    // 381 km away (51 26 30 N, 11 E) that still sees the aiming point 13 deg
    // up is fine; one at 14 E sees it below 10 deg and is warned of, with its
    // elevation and range on the ellipsoid (closed-form WGS84).
    std::vector<std::string> far = PERSEID_POSITIONS;
    far[7] = "11  0  0";
    std::vector<std::string> low = PERSEID_POSITIONS;
    low[7] = "14  0  0";
    const View low_view = view_of({dms(51, 26, 30), 14.0, 0.0}, PERSEID_AIM);
    ASSERT_LT(low_view.elevation_deg, 10.0);
    ASSERT_GT(view_of({dms(51, 26, 30), 11.0, 0.0}, PERSEID_AIM).elevation_deg, 10.0);
    char low_sight[300];
    std::snprintf(low_sight, sizeof low_sight,
                  "trelox-sky: warning: station 3 (setup lines 10-11) sees the aiming point %.1f "
                  "deg above its horizon, %.0f km away: meteors that low are far and faint; aim "
                  "nearer the station or move it closer",
                  low_view.elevation_deg, low_view.range_km);
    const Case cases[] = {
        {"octal month",
         setup_text("2026 08 11", "2026  8 13", "100", PERSEID_POSITIONS),
         {"trelox-sky: warning: setup line 1 (start date): \"08\" has a leading zero and is read "
          "as an octal number, which ends before its 8: it reads as 0, and 8 as the next value; "
          "write 8 without the zero, padded with a blank",
          "trelox-sky: setup.frm: line 1: start month 0 is outside 1-12"},
         1},
        {"seconds of 60",
         setup_text("2026  8 11", "2026  8 13", "100", seconds),
         {"trelox-sky: warning: setup line 4 (latitude of the aiming point): minutes or seconds "
          "of 60 or more; carry them into the degrees or minutes"},
         0},
        {"minus on the seconds",
         setup_text("2026  8 11", "2026  8 13", "100", minus),
         {"trelox-sky: warning: setup line 7 (longitude of station 1): minutes and seconds take "
          "the sign of the degrees, so a minus of their own turns them back; write 5 9 48"},
         0},
        {"beyond the south pole",
         setup_text("2026  8 11", "2026  8 13", "100", south),
         {"trelox-sky: warning: setup line 8 (latitude of station 2): -95 degrees lies beyond "
          "the pole; a latitude is -90 to 90",
          "trelox-sky: setup.frm: line 8: latitude of station 2 -95 deg is beyond +-90 deg"},
         1},
        {"a station 381 km away", setup_text("2026  8 11", "2026  8 13", "100", far), {}, 0},
        {"a station that sees the aiming point low",
         setup_text("2026  8 11", "2026  8 13", "100", low),
         {low_sight},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SkyRun run = run_sky(c.setup, {});
        EXPECT_EQ(run.result.status, c.status);
        EXPECT_EQ(lines_of(run.result.errors), c.warnings);
    }
}

// ===========================================================================
// What trelox-sky refuses in a setup that trelox would take as written.

TEST(SkyValues, RefusesWhatCannotBeRightWithWhatToWriteInstead) {
    struct Case {
        const char *name;
        std::vector<std::string> positions;
        std::vector<std::string> options;
        std::string message; // the whole of standard error's last line
        int status;
    };
    // Station 2's lines shifted by one: its latitude reads the longitude
    // 4 21 10 and its longitude station 3's latitude 51 26 30: a place
    // 4903 km away in Somalia, the aiming point far below its horizon.
    std::vector<std::string> shifted = {"51 30  0", " 5 30  0", "52  5 24", " 5  9 48",
                                        " 4 21 10", "51 26 30", " 7  0 36"};
    shifted.resize(6);
    const View below = view_of({dms(4, 21, 10), dms(51, 26, 30), 0.0}, PERSEID_AIM);
    ASSERT_LT(below.elevation_deg, 0.0);
    char below_text[300];
    std::snprintf(below_text, sizeof below_text,
                  "trelox-sky: setup.frm: station 2 (lines 8-9) sees the aiming point %.1f deg "
                  "below its horizon, %.0f km away: a line deleted, added or shifted?",
                  -below.elevation_deg, below.range_km);
    // A station 1200 km east sees the aiming point just under its horizon.
    std::vector<std::string> just_below = PERSEID_POSITIONS;
    just_below[7] = "22 48  0";
    const View grazing = view_of({dms(51, 26, 30), dms(22, 48, 0), 0.0}, PERSEID_AIM);
    ASSERT_LT(grazing.elevation_deg, 0.0);
    ASSERT_GT(grazing.elevation_deg, -1.0);
    char grazing_text[300];
    std::snprintf(grazing_text, sizeof grazing_text,
                  "trelox-sky: setup.frm: station 3 (lines 10-11) sees the aiming point %.1f deg "
                  "below its horizon, %.0f km away: a line deleted, added or shifted?",
                  -grazing.elevation_deg, grazing.range_km);
    std::vector<std::string> minus_zero = PERSEID_POSITIONS;
    minus_zero[3] = "-0 19 41";
    std::vector<std::string> twice = PERSEID_POSITIONS;
    twice[4] = twice[2];
    twice[5] = twice[3];
    const Case cases[] = {
        {"a line shifted", shifted, {}, below_text, 1},
        {"a sight just under the horizon", just_below, {}, grazing_text, 1},
        {"-0 degrees with minutes",
         minus_zero,
         {},
         "trelox-sky: setup.frm: line 7: longitude of station 1: -0 degrees with minutes or "
         "seconds is ambiguous; write 0 -19 -41 for a position south or west of 0, or 0 19 41 "
         "for north or east",
         1},
        {"heights in metres",
         PERSEID_POSITIONS,
         {"--heights", "650,530,1000"},
         "trelox-sky: --heights: station 1 at 650 km is outside -0.5 to 9 km: heights are in km "
         "(650 m is 0.65)",
         1},
        {"a station as high as the aiming point", PERSEID_POSITIONS, {"--heights", "0,0,0"}, "", 0},
        {"one station twice",
         twice,
         {},
         "trelox-sky: setup.frm: stations 1 and 2 (lines 6-7 and 8-9) are 0 m apart: a pair "
         "needs two places; a station entered twice?",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SkyRun run =
            run_sky(setup_text("2026  8 11", "2026  8 13", "100", c.positions), c.options);
        EXPECT_EQ(run.result.status, c.status) << run.result.console;
        const std::vector<std::string> lines = lines_of(run.result.errors);
        if (c.message.empty()) {
            continue;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.message);
        EXPECT_TRUE(run.text.empty()) << "no output file is written";
        EXPECT_TRUE(run.csv.empty());
        EXPECT_TRUE(run.stations.empty());
    }
    // A station at the aiming height: the aiming point 0.5 km up (its range
    // starts at -1 km) and a station on a 0.5 km hill.
    const SkyRun high = run_sky(setup_text("2026  8 11", "2026  8 13", "0.5", PERSEID_POSITIONS),
                                {"--heights", "0.5,0,0"});
    EXPECT_EQ(high.result.status, 1);
    EXPECT_EQ(lines_of(high.result.errors).back(),
              "trelox-sky: setup.frm: line 3: station 1 at 0.5 km stands at or above the aiming "
              "point's 0.5 km: heights are in km (650 m is 0.65)");
}

TEST(SkyValues, LongitudesAreReducedWhereRead) {
    // 354 30 0 east is 5 30 0 west: the run is that of -5.5, named so.
    std::vector<std::string> east = {"51 30  0",  "354 30  0", "52  5 24",
                                     "355  9 48", "50 50 51",  "355 21 10"};
    std::vector<std::string> west = {"51 30  0", "-5 30  0", "52  5 24",
                                     "-4 50 12", "50 50 51", "-4 38 50"};
    const SkyRun a = run_sky(setup_text("2026  8 11", "2026  8 12", "100", east), {});
    const SkyRun b = run_sky(setup_text("2026  8 11", "2026  8 12", "100", west), {});
    ASSERT_EQ(a.result.status, 0) << a.result.console;
    ASSERT_EQ(b.result.status, 0) << b.result.console;
    EXPECT_EQ(a.csv, b.csv);
    // The stations alike, but for the last two columns: trelox's own flat
    // model, in single precision, from the longitudes as written.
    ASSERT_EQ(a.stations.size(), b.stations.size());
    for (size_t i = 0; i < a.stations.size(); ++i) {
        std::vector<std::string> fa = fields_of(a.stations[i]);
        std::vector<std::string> fb = fields_of(b.stations[i]);
        ASSERT_EQ(fa.size(), 15U);
        fa.resize(11);
        fb.resize(11);
        EXPECT_EQ(fa, fb);
    }
    EXPECT_NE(a.text.find("Aiming    51.5000 -5.5000"), std::string::npos);
}

TEST(SkyValues, YearsOutsideErfasModelsAreWarnedOf) {
    const SkyRun run =
        run_sky(setup_text("1850  8 11", "1850  8 12", "100", PERSEID_POSITIONS), {});
    EXPECT_EQ(run.result.status, 0) << run.result.console;
    EXPECT_EQ(lines_of(run.result.errors),
              std::vector<std::string>{
                  "trelox-sky: warning: setup line 1: 1850 lies outside 1900-2100, the years "
                  "ERFA's Sun, Moon and leap seconds are made for (its \"dubious year\"): "
                  "positions and times may be off"});
}

// ===========================================================================
// The expected well-triangulated double-station meteors.

// The shipped shower catalogue's ZHRs from 8 to 13 August 2026: the
// Perseids' by the NASA Meteoroid Environment Office's forecast profile of
// the table's numbers, ZHR = 100 [0.777 * 10^(-0.35 |l - 140|) + 0.223 *
// 10^(-B |l - 140.05|)], B = 0.05 before 140.05 and 0.092 after; the Eta
// Eridanids', which the table gives no profile, a fiftieth at 0h UT of their
// first and last days (31 July, 19 August) from their maximum at 135.
// The header names the streams of each kind of profile.
TEST(SkyValues, ShippedShowersZhrByTheirProfiles) {
    const SkyRun run =
        // The catalogue's showers alone, without the sporadic background.
        run_sky(setup_text("2026  8  8", "2026  8 13", "100", NORTHERN_POSITIONS),
                {"--step", "30", "--sporadic-hr", "0"},
                read_file(std::string(TRELOX_SOURCE_DIR) + "/data/showers.tsv"));
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    const double eri_before = 135.0 - sun_longitude_j2000_deg(mjd_of(2026, 7, 31));
    const double eri_after = sun_longitude_j2000_deg(mjd_of(2026, 8, 19)) - 135.0;
    size_t perseids = 0;
    size_t eridanids = 0;
    double per_lowest = 100.0;
    for (const CsvRow &row : csv_rows(run)) {
        SCOPED_TRACE(row.utc + " " + row.stream + " " + row.pair);
        const double l = sun_longitude_j2000_deg(mjd_of_iso(row.utc));
        double zhr = NAN;
        if (row.stream == "Perseids") {
            const double base_b = l < 140.05 ? 0.05 : 0.092;
            zhr = 100.0 * (0.777 * std::pow(10.0, -0.35 * std::fabs(l - 140.0)) +
                           0.223 * std::pow(10.0, -base_b * std::fabs(l - 140.05)));
            per_lowest = std::min(per_lowest, row.zhr);
            ++perseids;
        } else if (row.stream == "Eta_Eridanids") {
            const double d = l - 135.0;
            zhr = 3.0 * std::pow(50.0, -std::fabs(d) / (d < 0.0 ? eri_before : eri_after));
            ++eridanids;
        } else {
            continue;
        }
        EXPECT_NEAR(row.zhr, zhr, 0.0011 + 1e-4 * zhr);
    }
    EXPECT_GT(perseids, 100U);
    EXPECT_GT(eridanids, 100U);
    // The night of 8 to 9 August, from 12h to 4h UT 4.39 to 3.83 deg
    // before the maximum (about 2h UT on 13 August, the Sun 0.958 deg a
    // day): 0.777 * 10^(-0.35 * 4.39) + 0.223 * 10^(-0.05 * 4.44) = 0.156
    // to 0.178 of it, where the peak alone would leave 0.03 to 0.05.
    EXPECT_GT(per_lowest, 15.5);
    EXPECT_LT(per_lowest, 18.0);

    // The header: the 21 streams of the table's profile, the 14 others.
    const size_t from = run.text.find("\nProfiles  ");
    const size_t to = run.text.find("\nNights ");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string block = run.text.substr(from + 1, to - from - 1);
    std::string words;
    std::istringstream in(block);
    for (std::string line; std::getline(in, line);) {
        EXPECT_LT(line.size(), 100U) << line;
        words += line;
    }
    words = std::regex_replace(words, std::regex(" +"), " ");
    EXPECT_EQ(words,
              "Profiles NASA MEO forecast: Quadrantids, Lyrids, Eta_Aquariids, Daytime_Arietids, "
              "S_delta_Aquariids, Alpha_Capricornids, Perseids, Kappa_Cygnids, Alpha_Aurigids, "
              "Sep_Eps_Perseids, Daytime_Sextantids, Draconids, Orionids, Leonis_Minorids, "
              "Southern_Taurids, Northern_Taurids, Leonids, Dec_Monocerotids, Sigma_Hydrids, "
              "Geminids, Ursids from the activity dates: Gam_Ursae_Minorids, Alpha_Centaurids, "
              "Gamma_Normids, Eta_Lyrids, July_Pegasids, July_Gam_Draconids, Eta_Eridanids, "
              "Sep_Lyncids, Oct_Camelopard, Eps_Geminids, Alpha_Monocerotids, November_Orionids, "
              "Puppid_Velids, Comae_Berenicids");
}

TEST(SkyValues, ExpectedMeteorsOfEveryRowFollowTheModel) {
    // N = eta Q A_eff dt, with eta = 0.55, Q = (10.65 r - 12.15) ZHR(t) /
    // (178700 r^-1.82) (Koschack and Rendtel 1990), r = 2.5 for a classic
    // catalogue, ZHR(t) the activity profile, A_eff the pair's collecting
    // area (its integral over the cells is pinned on its own), dt the step
    // in hours; 0, and A_eff 0, unless dark at both stations. The R flag and
    // the printed angle no longer zero a row. Each station's limit at the
    // aiming point, with the Sun 18 deg down and the Moon below the horizon:
    // 6 - 5 log10(R / 100 km) - 2.5 log10(1 + V sin(e) / R tau / theta),
    // R the range of the stations CSV, e the printed sight angle, V = 45
    // km/s (a classic catalogue gives none), tau = 1/25 s, theta two pixels
    // of 1280 across 60 deg.
    const SkyRun &run = northern_run();
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    const double r = 2.5;
    double range_km[3];
    for (int i = 0; i < 3; ++i) {
        range_km[i] = std::stod(fields_of(run.stations[static_cast<size_t>(i) + 1])[10]);
    }
    const double theta = 2.0 * 60.0 * ERFA_DD2R / 1280.0;
    size_t counted = 0;
    size_t zero = 0;
    size_t near_counted = 0;
    size_t limits = 0;
    for (const CsvRow &row : csv_rows(run)) {
        SCOPED_TRACE(row.utc + " " + row.stream + " " + row.pair);
        const StreamZhr *s = nullptr;
        for (const StreamZhr &z : AUGUST_STREAMS) {
            s = row.stream == z.radiant.name ? &z : s;
        }
        ASSERT_NE(s, nullptr);
        const double t = mjd_of_iso(row.utc);
        const double zhr = zhr_now(*s, t);
        EXPECT_NEAR(row.zhr, zhr, 0.0011 + 1e-4 * zhr);
        const bool dark = row.flags.find('D') != std::string::npos;
        const double q = (10.65 * r - 12.15) * zhr / (178700.0 * std::pow(r, -1.82));
        const double n = dark ? 0.55 * q * row.effective_km2 * (10.0 / 60.0) : 0.0;
        // Printed to 1e-6, the area to its three decimals.
        EXPECT_NEAR(row.expected, n, 2e-6 + 1e-3 * n);
        if (!dark) {
            EXPECT_EQ(row.effective_km2, 0.0);
        }
        (n > 0.0 ? counted : zero) += 1;
        near_counted += n > 0.0 && row.flags.find('R') != std::string::npos ? 1 : 0;
        if (row.sun_max < -18.5 && row.moon_alt < -1.0) {
            const double sights[2] = {row.sight_a, row.sight_b};
            const double lms[2] = {row.lm_a, row.lm_b};
            const int stations[2] = {row.a, row.b};
            for (int k = 0; k < 2; ++k) {
                const double range = range_km[stations[k]];
                const double omega = 45.0 * std::sin(sights[k] * ERFA_DD2R) / range;
                const double lm = 6.0 - 5.0 * std::log10(range / 100.0) -
                                  2.5 * std::log10(1.0 + omega / 25.0 / theta);
                EXPECT_NEAR(lms[k], lm, 0.0011);
                ++limits;
            }
        }
    }
    EXPECT_GT(counted, 50U);
    EXPECT_GT(zero, 50U);
    EXPECT_GT(near_counted, 0U);
    EXPECT_GT(limits, 100U);
}

TEST(SkyValues, ARadiantThatNeverRisesExpectsNothing) {
    // A radiant at -70 deg never rises at 51.5 N; one at the Perseids'
    // place does.
    const std::string catalogue =
        "Never_Up and Up\n"
        "Name First Last Max RA Dec dRA dDec\n"
        "Never_Up            8/1  8/31  8/12    48   -70    0.00     0.00  NEV 100\n"
        "Perseids_Like       8/1  8/31  8/12    48    58    0.00     0.00  PLK 100\n";
    const SkyRun run = run_sky(perseid_setup(), {"--step", "30"}, catalogue);
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    double never = 0.0;
    double up = 0.0;
    for (const std::string &line : run.csv) {
        const std::vector<std::string> f = fields_of(line);
        if (f.size() == 21U && f[6] == "Never_Up") {
            never += std::stod(f[20]);
        } else if (f.size() == 21U && f[6] == "Perseids_Like") {
            up += std::stod(f[20]);
        }
    }
    EXPECT_EQ(never, 0.0);
    EXPECT_GT(up, 1.0);
}

TEST(SkyValues, PerseidsOfLateAugustAreAFractionOfTheMaximumsAndTheSummaryRanksTheNights) {
    const SkyRun peak =
        run_sky(setup_text("2026  8 12", "2026  8 13", "100", PERSEID_POSITIONS), {});
    const SkyRun late =
        run_sky(setup_text("2026  8 24", "2026  8 25", "100", PERSEID_POSITIONS), {});
    ASSERT_EQ(peak.result.status, 0) << peak.result.console;
    ASSERT_EQ(late.result.status, 0) << late.result.console;
    const auto perseids = [](const SkyRun &run) {
        double sum = 0.0;
        for (const std::string &line : run.csv) {
            const std::vector<std::string> f = fields_of(line);
            if (f.size() == 21U && f[6] == "Perseids") {
                sum += std::stod(f[20]);
            }
        }
        return sum;
    };
    EXPECT_GT(perseids(peak), 1.0);
    EXPECT_LT(perseids(late), 0.1 * perseids(peak));
    // The summary lists each night with its total, the largest first.
    const std::string text = peak.text;
    const size_t at = text.find("Campaign summary: expected well-triangulated double-station");
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(at, text.find("========== Night"));
    EXPECT_NE(text.find("  2026-08-12  dark "), std::string::npos);
}

TEST(SkyValues, MoonlightLowersTheCamerasAndThePairTakesTheLowerAndTheSummaryRanksByTotal) {
    // From the first quarter to the full Moon of 28 August 2026, cameras of
    // +4.0 stars (--star-lm, for the limits to hold whatever the default).
    // With the Sun 18 deg down and the Moon below the horizon a station's
    // faintest meteor at the aiming point is 4 - 5 log10(R / 100 km) - 2.5
    // log10(1 + V sin(e) / R tau / theta), as for +6 above; the Moon's sky
    // loss L is what a row of the same geometry lacks of it with the Moon
    // well up: over a tenth of a magnitude. A pair counts each cell with the
    // lower of its two stations' limits there, each lowered by its camera's
    // L: its collecting area of the same geometry shrinks by a factor
    // between r^-max(L) and r^-min(L) of its two cameras. The summary's
    // totals are the nights' sums of the CSV, the largest first. The stream
    // alone: the sporadic background has its own tests.
    const std::string catalogue =
        "A stream at the full Moon\n"
        "Name First Last Max RA Dec dRA dDec\n"
        "Moonlit_Test        8/20   9/5  8/28   300    40    0.00     0.00  MLT 50\n";
    const SkyRun run = run_sky(setup_text("2026  8 20", "2026  8 30", "100", NORTHERN_POSITIONS),
                               {"--step", "20", "--star-lm", "4", "--sporadic-hr", "0"}, catalogue);
    ASSERT_EQ(run.result.status, 0) << run.result.console;
    const StreamZhr moonlit = {
        {"Moonlit_Test", 300.0F, 40.0F, 0.0F, 0.0F, 2026, 8, 28}, 50.0, 8, 20, 9, 5};
    double range_km[3];
    for (int i = 0; i < 3; ++i) {
        range_km[i] = std::stod(fields_of(run.stations[static_cast<size_t>(i) + 1])[10]);
    }
    const double theta = 2.0 * 60.0 * ERFA_DD2R / 1280.0;
    const double r = 2.5;
    // A row's limits without the Moon, from its geometry.
    const auto moonless = [&](const CsvRow &row, int k) {
        const double range = range_km[k == 0 ? row.a : row.b];
        const double omega =
            45.0 * std::sin((k == 0 ? row.sight_a : row.sight_b) * ERFA_DD2R) / range;
        return 4.0 - 5.0 * std::log10(range / 100.0) - 2.5 * std::log10(1.0 + omega / 25.0 / theta);
    };
    const std::vector<CsvRow> rows = csv_rows(run);
    std::map<std::string, const CsvRow *> by_time; // "utc pair"
    size_t dimmed = 0;
    size_t dark_sky = 0;
    size_t unequal = 0;
    std::map<std::string, double> per_night;
    for (const CsvRow &row : rows) {
        SCOPED_TRACE(row.utc + " " + row.pair);
        by_time[row.utc + " " + row.pair] = &row;
        per_night[row.night] += row.expected;
        const bool deep = row.sun_max < -18.5;
        if (deep && row.moon_alt < -2.0) {
            EXPECT_NEAR(row.lm_a, moonless(row, 0), 0.0011);
            EXPECT_NEAR(row.lm_b, moonless(row, 1), 0.0011);
            ++dark_sky;
        } else if (deep && row.moon_alt > 20.0) {
            EXPECT_LT(row.lm_a, moonless(row, 0) - 0.1);
            EXPECT_LT(row.lm_b, moonless(row, 1) - 0.1);
            ++dimmed;
            const double loss_a = moonless(row, 0) - row.lm_a;
            const double loss_b = moonless(row, 1) - row.lm_b;
            unequal += std::fabs(loss_a - loss_b) > 0.05 ? 1 : 0;
        }
        const bool dark = row.flags.find('D') != std::string::npos;
        const double q = (10.65 * r - 12.15) * zhr_now(moonlit, mjd_of_iso(row.utc)) /
                         (178700.0 * std::pow(r, -1.82));
        const double n = dark ? 0.55 * q * row.effective_km2 * (20.0 / 60.0) : 0.0;
        EXPECT_NEAR(row.expected, n, 2e-6 + 1e-3 * n);
    }
    EXPECT_GT(dimmed, 10U);
    EXPECT_GT(dark_sky, 10U);
    EXPECT_GT(unequal, 10U);
    // Rows of the same geometry: five sidereal days (430820 s) on, less 20
    // s of the Earth's turn (0.08 deg), the step grid's 430800 s.
    size_t same_geometry = 0;
    for (const CsvRow &lit : rows) {
        if (lit.sun_max >= -18.5 || lit.moon_alt <= 20.0 || lit.effective_km2 < 1.0) {
            continue;
        }
        const double t = mjd_of_iso(lit.utc) - 430800.0 / SECONDS_PER_DAY;
        for (const auto &entry : by_time) {
            const CsvRow &dark = *entry.second;
            if (dark.pair != lit.pair ||
                std::fabs(mjd_of_iso(dark.utc) - t) * SECONDS_PER_DAY > 1.0 ||
                dark.sun_max >= -18.5 || dark.moon_alt >= -2.0) {
                continue;
            }
            SCOPED_TRACE(lit.utc + " against " + dark.utc + " " + lit.pair);
            EXPECT_NEAR(lit.angle, dark.angle, 0.2);
            const double loss_a = moonless(lit, 0) - lit.lm_a;
            const double loss_b = moonless(lit, 1) - lit.lm_b;
            const double ratio = lit.effective_km2 / dark.effective_km2;
            EXPECT_GT(ratio, 0.98 * std::pow(r, -std::max(loss_a, loss_b)));
            EXPECT_LT(ratio, 1.02 * std::pow(r, -std::min(loss_a, loss_b)));
            ++same_geometry;
        }
    }
    EXPECT_GT(same_geometry, 10U);
    // The summary: nights by their totals, largest first.
    const std::regex night(R"(\n  (\d{4}-\d\d-\d\d)  [^\n]*: ([0-9.]+)\n)");
    std::vector<double> totals;
    for (auto it = std::sregex_iterator(run.text.begin(), run.text.end(), night);
         it != std::sregex_iterator(); ++it) {
        EXPECT_NEAR(std::stod((*it)[2]), per_night[(*it)[1]], 0.006) << (*it)[1];
        totals.push_back(std::stod((*it)[2]));
    }
    ASSERT_EQ(totals.size(), 10U);
    EXPECT_TRUE(std::is_sorted(totals.rbegin(), totals.rend()));
    EXPECT_GT(totals.front(), totals.back());
}
