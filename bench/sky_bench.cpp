// Time of the sky program's work per (row x station x object) against the
// bare ERFA transform it needs: eraAtciq + eraAtioq for one object after one
// eraApco13. One run prints both and their ratio (target: at most 3).
//
// A row is one time step; its objects are the active streams' radiants, the
// Sun and the Moon. Two figures are measured, both with the program's own
// functions:
//   rows:  the work of the rows themselves: each step's instant (the
//          program's daily grid and eraApco per site), the Sun at every site
//          and the Moon, then every radiant at every station, its
//          Earth-fixed direction and every pair's angle;
//   run:   whole nights through run_nights with the text and CSV readers,
//          into temporary files buffered as the program's outputs are: the
//          rows, the nights' dark-window and Moon searches, the steps of the
//          day that are passed, and the text and CSV formatting. Rows and
//          objects are counted from the CSV it wrote.
// The bare transform's time is measured in the same run.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <erfa.h>
#include <erfam.h>

#include "campaign/campaign_build.h"
#include "engine/engine.h"
#include "outputs/csv_report.h"
#include "outputs/text_report.h"
#include "sky/convergence.h"
#include "sky/darkness.h"
#include "sky/ephemeris.h"
#include "sky/solar_longitude.h"
#include "sky/streams.h"

namespace {

constexpr int STATIONS = 4;
constexpr int RADIANTS = 4;           // active streams in a row
constexpr int OBJECTS = RADIANTS + 2; // and the Sun and the Moon
constexpr int STEPS = 20000;          // rows (time steps) of the row figure
constexpr double FIRST_MJD = 61263.8; // 2026-08-11 19h UT
constexpr double STEP_DAYS = 10.0 / 1440.0;
constexpr double FIRST_NIGHT_MJD = 61260.0; // 2026-08-08, 0h UT
constexpr int RUN_NIGHTS = 14;              // nights of the run figure
constexpr int RUN_STEP_MIN = 10;            // minutes between rows of the run figure
// Buffer of each output file, as trelox-sky gives its text and CSV files.
constexpr size_t OUTPUT_BUFFER_BYTES = 1 << 16;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Rows (distinct times) and (time, stream) rows of a CSV the campaign wrote.
void count_csv(FILE *csv, int pairs, long *times, long *time_streams) {
    std::rewind(csv);
    std::set<std::string> seen;
    long lines = 0;
    char line[512];
    bool header = true;
    while (std::fgets(line, sizeof line, csv) != nullptr) {
        if (header) {
            header = false;
            continue;
        }
        ++lines;
        const char *comma = std::strchr(line, ',');
        seen.insert(std::string(line, comma != nullptr ? comma - line : 0));
    }
    *times = static_cast<long>(seen.size());
    *time_streams = lines / pairs;
}

} // namespace

int main() {
    const CampaignPlace aim = {51.5, 5.5, 100.0};
    const CampaignPlace places[STATIONS] = {
        {52.09, 5.16, 0.05}, {50.85, 4.35, 0.05}, {51.44, 7.01, 0.05}, {52.3, 6.2, 0.05}};
    const CampaignOptions options = {-18.0,
                                     10.0,
                                     RUN_STEP_MIN,
                                     true,
                                     DEFAULT_FOV_DEG,
                                     DEFAULT_STAR_LM,
                                     DEFAULT_FRAME_RATE_HZ,
                                     DEFAULT_PIXELS,
                                     DEFAULT_EXTINCTION,
                                     DEFAULT_MIN_ANGLE_DEG,
                                     DEFAULT_EFFICIENCY,
                                     DEFAULT_SPORADIC_HR};
    Campaign campaign;
    campaign_from_places(&aim, places, STATIONS, nullptr, &options, FIRST_NIGHT_MJD, RUN_NIGHTS,
                         &campaign);
    const char *lines[RADIANTS] = {
        "Perseids 7/17 8/24 8/13 48 58 1.42 0.20 PER 100",
        "S_delta_Aquariids 7/12 8/23 7/31 340 -16 0.75 0.21 SDA 25",
        "Alpha_Capricornids 7/3 8/15 7/31 307 -10 0.91 0.27 CAP 5",
        "Kappa_Cygnids 8/3 8/28 8/17 286 59 0.25 0.08 KCG 3",
    };
    SkyStream streams[RADIANTS];
    for (int s = 0; s < RADIANTS; ++s) {
        if (!parse_sky_stream(lines[s], &streams[s])) {
            std::fprintf(stderr, "sky_bench: stream line %d is not a record\n", s + 1);
            return 1;
        }
        streams[s].line = s + 1;
    }

    // Rows: the instant, Sun at every site and Moon at the ground point (as a
    // night's step), each radiant at every station, its Earth-fixed direction
    // and every pair.
    double maxima[RADIANTS];
    for (int s = 0; s < RADIANTS; ++s) {
        maxima[s] = nearest_maximum_instant(&streams[s], FIRST_MJD);
    }
    double sink = 0.0;
    SkyTrack track;
    sky_track_init(&track);
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < STEPS; ++k) {
        SkyInstant sky;
        const double mjd = FIRST_MJD + k * STEP_DAYS;
        if (!sky_track_instant(mjd, campaign.sites, campaign.pressure_hpa, campaign.site_count,
                               &track, &sky)) {
            std::fprintf(stderr, "sky_bench: ERFA refuses MJD %.6f\n", mjd);
            return 1;
        }
        double sun[MAX_SKY_SITES];
        sun_altitudes(&sky, campaign.site_count, sun);
        sink += sun[0] + moon_illuminated_fraction(&sky) + moon_altitude_deg(&sky, STATIONS);
        for (int s = 0; s < RADIANTS; ++s) {
            double ra = 0.0;
            double dec = 0.0;
            stream_radiant_at(&streams[s].record, maxima[s], mjd, &ra, &dec);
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
                    convergence_angle(campaign.aim.ecef_km, campaign.sites[a].ecef_km,
                                      campaign.sites[b].ecef_km, r, &angle, &sa, &sb);
                    sink += angle;
                }
            }
        }
    }
    const double rows = seconds_since(t0) / (static_cast<double>(STEPS) * STATIONS * OBJECTS);

    // Run: whole nights into temporary files (removed on closing), through
    // the text and CSV readers as the program runs them.
    std::vector<NightStep> steps(MAX_NIGHT_STEPS);
    FILE *text = std::tmpfile();
    FILE *csv = std::tmpfile();
    if (text == nullptr || csv == nullptr) {
        std::fprintf(stderr, "sky_bench: no temporary file\n");
        return 1;
    }
    std::vector<char> text_buffer(OUTPUT_BUFFER_BYTES);
    std::vector<char> csv_buffer(OUTPUT_BUFFER_BYTES);
    std::setvbuf(text, text_buffer.data(), _IOFBF, text_buffer.size());
    std::setvbuf(csv, csv_buffer.data(), _IOFBF, csv_buffer.size());
    write_csv_header(csv, &campaign);
    TextReport text_report = {};
    text_report.file = text;
    text_report.campaign = &campaign;
    CsvReport csv_report = {};
    csv_report.file = csv;
    csv_report.campaign = &campaign;
    NightReader readers[2] = {text_report_reader(&text_report), csv_report_reader(&csv_report)};
    t0 = std::chrono::steady_clock::now();
    if (!run_nights(&campaign, streams, RADIANTS, readers, 2, steps.data())) {
        std::fprintf(stderr, "sky_bench: the run stopped (a report could not be written)\n");
        return 1;
    }
    std::fflush(text);
    std::fflush(csv);
    const double run_seconds = seconds_since(t0);
    long times = 0;
    long time_streams = 0;
    count_csv(csv, STATIONS * (STATIONS - 1) / 2, &times, &time_streams);
    std::fclose(text);
    std::fclose(csv);
    // Each time step's objects: its active radiants, the Sun and the Moon.
    const double run_units = static_cast<double>(time_streams + 2 * times) * STATIONS;
    const double run = run_seconds / run_units;

    // The bare transform: one eraApco13, then eraAtciq + eraAtioq per object.
    eraASTROM astrom;
    double eo = 0.0;
    eraApco13(2400000.5, FIRST_MJD, 0.0, 5.16 * ERFA_DD2R, 52.09 * ERFA_DD2R, 50.0, 0.0, 0.0,
              campaign.pressure_hpa[0], AIR_TEMP_C, REL_HUMIDITY, WAVELENGTH_UM, &astrom, &eo);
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

    std::printf("row x station x object, rows: %.3f us (%d rows, %d stations, %d objects)\n",
                rows * 1e6, STEPS, STATIONS, OBJECTS);
    std::printf("row x station x object, run:  %.3f us (%d nights at %d min: %ld rows, "
                "%ld stream rows, %.1f ms a night)\n",
                run * 1e6, RUN_NIGHTS, RUN_STEP_MIN, times, time_streams,
                run_seconds / RUN_NIGHTS * 1e3);
    std::printf("bare eraAtciq + eraAtioq: %.3f us\n", bare * 1e6);
    std::printf("ratio, rows: %.2f (target <= 3)\n", rows / bare);
    std::printf("ratio, run:  %.2f\n", run / bare);
    return sink == 12345.678 ? 1 : 0;
}
