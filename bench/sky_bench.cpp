// Time of the sky program's row work per (row x station x object) against
// the bare ERFA transform it needs: eraAtciq + eraAtioq for one object after
// one eraApco13. One run prints both and their ratio (target: at most 3).
#include <chrono>
#include <cstdio>

#include <erfa.h>
#include <erfam.h>

#include "sky/convergence.h"
#include "sky/darkness.h"
#include "sky/ephemeris.h"
#include "sky/streams.h"

namespace {

constexpr int STATIONS = 4;
constexpr int RADIANTS = 4;           // active streams in a row
constexpr int OBJECTS = RADIANTS + 2; // and the Sun and the Moon
constexpr int STEPS = 20000;          // rows (time steps)
constexpr double FIRST_MJD = 61263.8; // 2026-08-11 19h UT
constexpr double STEP_DAYS = 10.0 / 1440.0;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main() {
    SkySite sites[STATIONS + 1];
    const double places[STATIONS][2] = {{52.09, 5.16}, {50.85, 4.35}, {51.44, 7.01}, {52.3, 6.2}};
    for (int i = 0; i < STATIONS; ++i) {
        site_from_geodetic(places[i][0], places[i][1], 0.05, &sites[i]);
    }
    site_from_geodetic(51.5, 5.5, 0.0, &sites[STATIONS]);
    SkySite aim;
    site_from_geodetic(51.5, 5.5, 100.0, &aim);
    double pressure[STATIONS + 1];
    for (int i = 0; i <= STATIONS; ++i) {
        pressure[i] = site_pressure_hpa(sites[i].height_km, true);
    }
    const char *lines[RADIANTS] = {
        "Perseids 7/17 8/24 8/13 48 58 1.42 0.20 PER 100",
        "S_delta_Aquariids 7/12 8/23 7/31 340 -16 0.75 0.21 SDA 25",
        "Alpha_Capricornids 7/3 8/15 7/31 307 -10 0.91 0.27 CAP 5",
        "Kappa_Cygnids 8/3 8/28 8/17 286 59 0.25 0.08 KCG 3",
    };
    SkyStream streams[RADIANTS];
    for (int s = 0; s < RADIANTS; ++s) {
        parse_sky_stream(lines[s], &streams[s]);
    }

    // The program's row work: the instant, Sun and Moon at every site, each
    // radiant at every station, its Earth-fixed direction and every pair.
    double sink = 0.0;
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < STEPS; ++k) {
        SkyInstant sky;
        const double mjd = FIRST_MJD + k * STEP_DAYS;
        sky_instant(mjd, sites, pressure, STATIONS + 1, &sky);
        double sun[STATIONS + 1];
        sun_altitudes(&sky, STATIONS + 1, sun);
        sink += sun[0] + moon_illuminated_fraction(&sky);
        for (int i = 0; i < STATIONS; ++i) {
            sink += moon_altitude_deg(&sky, i);
        }
        for (int s = 0; s < RADIANTS; ++s) {
            double ra = 0.0;
            double dec = 0.0;
            stream_radiant_at(&streams[s].record, mjd, &ra, &dec);
            for (int i = 0; i < STATIONS; ++i) {
                double az = 0.0;
                double alt = 0.0;
                observed_place(ra * ERFA_DD2R, dec * ERFA_DD2R, &sky.astrom[i], &az, &alt);
                sink += alt;
            }
            double r[3];
            icrs_to_ecef(ra * ERFA_DD2R, dec * ERFA_DD2R, &sky, r);
            for (int a = 0; a < STATIONS; ++a) {
                for (int b = a + 1; b < STATIONS; ++b) {
                    double angle = 0.0;
                    double sa = 0.0;
                    double sb = 0.0;
                    convergence_angle(aim.ecef_km, sites[a].ecef_km, sites[b].ecef_km, r, &angle,
                                      &sa, &sb);
                    sink += angle;
                }
            }
        }
    }
    const double program = seconds_since(t0) / (static_cast<double>(STEPS) * STATIONS * OBJECTS);

    // The bare transform: one eraApco13, then eraAtciq + eraAtioq per object.
    eraASTROM astrom;
    double eo = 0.0;
    eraApco13(2400000.5, FIRST_MJD, 0.0, 5.16 * ERFA_DD2R, 52.09 * ERFA_DD2R, 50.0, 0.0, 0.0,
              pressure[0], AIR_TEMP_C, REL_HUMIDITY, WAVELENGTH_UM, &astrom, &eo);
    const int bare_count = STEPS * STATIONS * OBJECTS;
    t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < bare_count; ++n) {
        double ri = 0.0;
        double di = 0.0;
        double aob = 0.0;
        double zob = 0.0;
        double hob = 0.0;
        double dob = 0.0;
        double rob = 0.0;
        eraAtciq(0.8 + 1e-6 * (n % 1000), 1.0, 0.0, 0.0, 0.0, 0.0, &astrom, &ri, &di);
        eraAtioq(ri, di, &astrom, &aob, &zob, &hob, &dob, &rob);
        sink += zob;
    }
    const double bare = seconds_since(t0) / bare_count;

    std::printf("row x station x object: %.3f us (%d rows, %d stations, %d objects)\n",
                program * 1e6, STEPS, STATIONS, OBJECTS);
    std::printf("bare eraAtciq + eraAtioq: %.3f us\n", bare * 1e6);
    std::printf("ratio: %.2f (target <= 3)\n", program / bare);
    return sink == 12345.678 ? 1 : 0;
}
