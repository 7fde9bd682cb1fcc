// Time of one aiming point's evaluation against a trelox-sky run of the same
// campaign, in the same run, and the search's parallel speed-up.
//
// The campaign: the Perseids 2026, five nights (8 to 13 August) at 10-minute
// steps, the README's three stations, the shipped catalogue (its streams of
// August active) and the sporadic background after it, as both programs add
// it. Measured:
//   run:     as trelox-sky runs it: the campaign assembled (its pairs' common
//            areas), then run_nights with the text and CSV readers into
//            temporary files (median of RUNS);
//   table:   the shared astronomy (build_search_table) over the region;
//   point:   one aiming point's expected meteors from the table
//            (aim_point_expected: the campaign aimed there with its common
//            areas, then every step), the mean over POINTS points of the
//            region, on one thread (median of RUNS rounds, as the run);
//   search:  a whole aim_search, the table included, in point evaluations;
//   threads: a batch of BATCH points on 1 and on 8 threads (oneTBB's
//            global_control), each the median of BATCH_RUNS after one
//            unmeasured batch (which starts the threads), their ratio the
//            speed-up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include "aim/aim_search.h"
#include "engine/engine.h"
#include "engine/step_evaluation.h"
#include "outputs/csv_report.h"
#include "outputs/text_report.h"
#include "sky/shower_catalogue.h"
#include "sky/streams.h"

namespace {

constexpr double FIRST_NIGHT_MJD = 61260.0; // 2026-08-08, 0h UT
constexpr int NIGHTS = 5;
constexpr int STEP_MIN = 10;
constexpr int RUNS = 5;
constexpr int POINTS = 64;
constexpr int BATCH = 256;
constexpr int BATCH_RUNS = 5;
constexpr int THREADS = 8;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A run as trelox-sky makes it, into temporary files (removed on closing).
double time_run(const CampaignPlace *aim, const CampaignPlace *places,
                const CampaignOptions *options, const SkyStream *streams, int stream_count) {
    std::vector<NightStep> steps(MAX_NIGHT_STEPS);
    FILE *text = std::tmpfile();
    FILE *csv = std::tmpfile();
    if (text == nullptr || csv == nullptr) {
        std::fprintf(stderr, "aim_bench: no temporary file\n");
        return 0.0;
    }
    const auto t0 = std::chrono::steady_clock::now();
    Campaign assembled;
    campaign_from_places(aim, places, 3, nullptr, options, FIRST_NIGHT_MJD, NIGHTS, &assembled);
    const Campaign *campaign = &assembled;
    write_csv_header(csv, campaign);
    TextReport text_report = {};
    text_report.file = text;
    text_report.campaign = campaign;
    CsvReport csv_report = {};
    csv_report.file = csv;
    csv_report.campaign = campaign;
    NightReader readers[2] = {text_report_reader(&text_report), csv_report_reader(&csv_report)};
    if (!run_nights(campaign, streams, stream_count, readers, 2, steps.data())) {
        std::fprintf(stderr, "aim_bench: the run stopped (a report could not be written)\n");
    }
    std::fflush(text);
    std::fflush(csv);
    const double s = seconds_since(t0);
    std::fclose(text);
    std::fclose(csv);
    return s;
}

// The median time of BATCH_RUNS batches after one unmeasured, s; the sum of
// the values into sink.
template <typename F>
double median_batch_time(F run_batch, double *sink) {
    *sink += run_batch();
    std::vector<double> times;
    for (int k = 0; k < BATCH_RUNS; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        *sink += run_batch();
        times.push_back(seconds_since(t0));
    }
    std::sort(times.begin(), times.end());
    return times[BATCH_RUNS / 2];
}

// A batch of points evaluated in parallel; the sum, so that none is passed.
double batch(const NightTable *table, const Campaign *base, const std::vector<AimPoint> &points,
             std::vector<double> *values) {
    tbb::parallel_for(size_t{0}, points.size(), [&](size_t k) {
        (*values)[k] = aim_point_expected(table, base, &points[k]);
    });
    double sum = 0.0;
    for (double v : *values) {
        sum += v;
    }
    return sum;
}

} // namespace

int main() {
    const CampaignPlace aim = {51.5, 5.5, 100.0};
    const CampaignPlace places[3] = {
        {52.09, 5.163333, 0.01}, {50.8475, 4.352778, 0.1}, {51.441667, 7.01, 0.05}};
    const CampaignOptions options = {-18.0,
                                     10.0,
                                     STEP_MIN,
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
    campaign_from_places(&aim, places, 3, nullptr, &options, FIRST_NIGHT_MJD, NIGHTS, &campaign);
    std::vector<SkyStream> streams;
    InputProblem problem = {};
    if (!read_shower_catalogue(TRELOX_SOURCE_DIR "/data/showers.tsv", &streams, &problem)) {
        std::fprintf(stderr, "aim_bench: the shipped catalogue cannot be read\n");
        return 1;
    }
    SkyStream sporadic;
    sporadic_stream(options.sporadic_hr, &sporadic);
    streams.push_back(sporadic);
    const int stream_count = static_cast<int>(streams.size());

    std::vector<double> runs;
    for (int k = 0; k < RUNS; ++k) {
        runs.push_back(time_run(&aim, places, &options, streams.data(), stream_count));
    }
    std::sort(runs.begin(), runs.end());
    const double run = runs[RUNS / 2];

    const AimSearchOptions search_options = {DEFAULT_MIN_ELEVATION_DEG, false, 0.0, 0.0};
    double south = 0.0, north = 0.0, west = 0.0, east = 0.0;
    if (!aim_region_box(&campaign, &search_options, &south, &north, &west, &east)) {
        std::fprintf(stderr, "aim_bench: the stations see no common region\n");
        return 1;
    }
    NightTable table;
    auto t0 = std::chrono::steady_clock::now();
    build_search_table(&campaign, streams.data(), stream_count, -1, west, east, &table);
    const double table_s = seconds_since(t0);

    // Points spread over the region's box (those outside it cost the same).
    std::vector<AimPoint> points;
    for (int k = 0; k < BATCH; ++k) {
        const double u = (k % 16 + 0.5) / 16.0;
        const double v = (k / 16 + 0.5) / 16.0;
        points.push_back({south + u * (north - south), west + v * (east - west), 100.0});
    }
    std::vector<double> values(points.size());
    double sink = 0.0;
    double point = 0.0;
    double one = 0.0;
    double eight = 0.0;
    {
        tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
        std::vector<double> rounds;
        for (int r = 0; r < RUNS; ++r) {
            t0 = std::chrono::steady_clock::now();
            for (int k = 0; k < POINTS; ++k) {
                sink += aim_point_expected(&table, &campaign, &points[static_cast<size_t>(k * 4)]);
            }
            rounds.push_back(seconds_since(t0) / POINTS);
        }
        std::sort(rounds.begin(), rounds.end());
        point = rounds[RUNS / 2];
        one = median_batch_time([&] { return batch(&table, &campaign, points, &values); }, &sink);
    }
    {
        tbb::global_control many(tbb::global_control::max_allowed_parallelism, THREADS);
        eight = median_batch_time([&] { return batch(&table, &campaign, points, &values); }, &sink);
    }
    AimSearchResult result;
    t0 = std::chrono::steady_clock::now();
    {
        NightTable search_table;
        build_search_table(&campaign, streams.data(), stream_count, -1, west, east, &search_table);
        aim_search(&search_table, &campaign, &search_options, &result);
    }
    const double search = seconds_since(t0);
    std::printf(
        "campaign: %d nights at %d min, 3 stations, the shipped catalogue and the background "
        "(%d streams); "
        "table %zu steps, %zu stream rows\n",
        NIGHTS, STEP_MIN, stream_count, table.steps.size(), table.rows.size());
    std::printf(
        "run (campaign, run_nights with the text and CSV readers): %.2f ms (median of %d)\n",
        run * 1e3, RUNS);
    std::printf("table (build_search_table): %.2f ms\n", table_s * 1e3);
    std::printf("point (aim_point_expected, 1 thread): %.3f ms (mean of %d, median of %d)\n",
                point * 1e3, POINTS, RUNS);
    std::printf("search (table and aim_search, all cores): %.1f ms wall, %d points and the table: "
                "%.0f point evaluations (target <= 500; %u cores here)\n",
                search * 1e3, result.evaluations, result.evaluations + table_s / point,
                std::thread::hardware_concurrency());
    std::printf("batch of %d points: %.1f ms on 1 thread, %.1f ms on %d threads (medians of %d)\n",
                BATCH, one * 1e3, eight * 1e3, THREADS, BATCH_RUNS);
    std::printf("ratio, point/run: %.4f (target <= 0.05)\n", point / run);
    std::printf("speed-up, %d threads: %.2f\n", THREADS, one / eight);
    return sink == 12345.678 ? 1 : 0;
}
