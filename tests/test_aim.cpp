// The aiming-point evaluation against the night engine run anew for each
// point, and the search against a brute-force scan of a fine grid and
// against the symmetry of a symmetric campaign.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sky/aim_astronomy.h"
#include "sky/engine.h"

namespace {

constexpr double NIGHT_MJD_2026_08_11 = 61263.0;

// Sums every row's expected meteors, per pair and per night.
struct ExpectedSum {
    double total = 0.0;
    double pair[MAX_PAIRS] = {};
    std::vector<double> night;
    int night_index = 0;
    int pairs = 0;
};

bool sum_night(void *context, const NightSummary *, const NightStep *, int, int n) {
    static_cast<ExpectedSum *>(context)->night_index = n;
    return true;
}

void sum_row(void *context, const NightStep *, const StreamRow *row) {
    ExpectedSum *sum = static_cast<ExpectedSum *>(context);
    for (int p = 0; p < sum->pairs; ++p) {
        sum->total += row->expected[p];
        sum->pair[p] += row->expected[p];
        sum->night[static_cast<size_t>(sum->night_index)] += row->expected[p];
    }
}

// The engine's sum for a campaign: every night run through run_nights.
ExpectedSum engine_sum(const Campaign *campaign, const std::vector<SkyStream> &streams) {
    ExpectedSum sum;
    sum.pairs = pair_count(campaign->station_count);
    sum.night.assign(static_cast<size_t>(campaign->night_count), 0.0);
    NightReader reader = {};
    reader.context = &sum;
    reader.night = sum_night;
    reader.stream_row = sum_row;
    std::vector<NightStep> steps(MAX_NIGHT_STEPS);
    run_nights(campaign, streams.data(), static_cast<int>(streams.size()), &reader, 1,
               steps.data());
    return sum;
}

std::vector<SkyStream> streams_of(const std::vector<const char *> &lines) {
    std::vector<SkyStream> streams(lines.size());
    for (size_t s = 0; s < lines.size(); ++s) {
        EXPECT_TRUE(parse_sky_stream(lines[s], &streams[s]));
        streams[s].line = static_cast<int>(s) + 1;
    }
    return streams;
}

const char *const PERSEIDS = "Perseids 7/17 8/24 8/13 48 58 1.42 0.20 PER 100";
const char *const KAPPA_CYGNIDS = "Kappa_Cygnids 8/3 8/28 8/17 286 59 0.25 0.08 KCG 3";
const char *const CAPRICORNIDS = "Alpha_Capricornids 7/3 8/15 7/31 307 -10 0.91 0.27 CAP 5";

// The README's three stations around the Dutch-Belgian border.
const CampaignPlace BENELUX[3] = {
    {52.09, 5.163333, 0.01}, {50.8475, 4.352778, 0.1}, {51.441667, 7.01, 0.05}};

struct EngineCase {
    const char *what;
    double first_mjd;
    int nights;
    int step_min;
    double sun_deg;
    bool refraction;
    AimPoint given;
    std::vector<AimPoint> others;
};

// aim_expected at the given point and at others agrees with run_nights on
// a campaign built anew for each point, in total, per pair and per night.
TEST(AimExpected, AgreesWithTheNightEngineAtEachPoint) {
    const std::vector<EngineCase> cases = {
        {"Perseids, no Moon",
         NIGHT_MJD_2026_08_11,
         2,
         30,
         -18.0,
         true,
         {51.5, 5.5, 100.0},
         {{51.9, 5.1, 100.0}, {51.2, 6.3, 90.0}, {50.9, 5.9, 120.0}}},
        // The Moon 70 % lit: the cameras' limits move with their lines of sight.
        {"Moon up",
         NIGHT_MJD_2026_08_11 + 11,
         2,
         20,
         -12.0,
         true,
         {51.5, 5.5, 100.0},
         {{51.8, 4.8, 100.0}, {51.1, 6.6, 100.0}}},
        // The stations dark while the Sun is near the ground point's
        // horizon: its exact refracted altitude decides the rows.
        {"dark with the Sun near the horizon",
         NIGHT_MJD_2026_08_11,
         1,
         1,
         2.0,
         true,
         {51.5, 5.5, 100.0},
         {{51.9, 6.8, 100.0}, {50.9, 4.1, 100.0}}},
        {"no refraction",
         NIGHT_MJD_2026_08_11,
         1,
         1,
         2.0,
         false,
         {51.5, 5.5, 100.0},
         {{51.3, 6.2, 100.0}}},
    };
    const std::vector<SkyStream> streams = streams_of({PERSEIDS, KAPPA_CYGNIDS, CAPRICORNIDS});
    for (const EngineCase &c : cases) {
        SCOPED_TRACE(c.what);
        const CampaignOptions options = {
            c.sun_deg,       10.0,       c.step_min,         c.refraction,
            DEFAULT_FOV_DEG, DEFAULT_LM, DEFAULT_EXTINCTION, DEFAULT_MIN_ANGLE_DEG};
        const CampaignPlace given = {c.given.lat_deg, c.given.lon_deg, c.given.height_km};
        Campaign base;
        campaign_from_places(&given, BENELUX, 3, nullptr, &options, c.first_mjd, c.nights, &base);
        AimAstronomy table;
        ASSERT_TRUE(build_aim_astronomy(&base, streams.data(), static_cast<int>(streams.size()), -1,
                                        3.0, 8.0, &table));
        std::vector<AimPoint> points = {c.given};
        points.insert(points.end(), c.others.begin(), c.others.end());
        for (const AimPoint &point : points) {
            SCOPED_TRACE(point.lat_deg);
            const CampaignPlace place = {point.lat_deg, point.lon_deg, point.height_km};
            Campaign campaign;
            campaign_from_places(&place, BENELUX, 3, nullptr, &options, c.first_mjd, c.nights,
                                 &campaign);
            const ExpectedSum want = engine_sum(&campaign, streams);
            ASSERT_GT(want.total, 0.1);
            Campaign aimed;
            aim_campaign(&base, &point, &aimed);
            double pair[MAX_PAIRS];
            std::vector<double> night(static_cast<size_t>(c.nights));
            const double got = aim_expected(&table, &aimed, pair, night.data());
            EXPECT_NEAR(got, want.total, 1e-6 * want.total);
            for (int p = 0; p < 3; ++p) {
                EXPECT_NEAR(pair[p], want.pair[p], 1e-6 * want.total);
            }
            for (int n = 0; n < c.nights; ++n) {
                EXPECT_NEAR(night[static_cast<size_t>(n)], want.night[static_cast<size_t>(n)],
                            1e-6 * want.total);
            }
        }
    }
}

} // namespace
