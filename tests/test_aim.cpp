// The aiming-point evaluation against the night engine run anew for each
// point, and the search against a brute-force scan of a fine grid and
// against the symmetry of a symmetric campaign.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/step_evaluation.h"
#ifdef TRELOX_HAVE_AIM_OUTPUTS
#include "aim/aim_report.h"
#endif
#include "aim/aim_search.h"
#include "engine/engine.h"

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

// The rows' sum for a campaign: every night run through run_nights.
ExpectedSum engine_sum(const Campaign *campaign, const std::vector<SkyStream> &streams) {
    ExpectedSum sum;
    sum.pairs = pair_count(campaign->station_count);
    sum.night.assign(static_cast<size_t>(campaign->night_count), 0.0);
    NightReader reader = {};
    reader.context = &sum;
    reader.night = sum_night;
    reader.stream_row = sum_row;
    std::vector<NightStep> steps(MAX_NIGHT_STEPS);
    EXPECT_TRUE(run_nights(campaign, streams.data(), static_cast<int>(streams.size()), &reader, 1,
                           steps.data()));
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
    bool own_cameras; // each station a camera of its own field and limit
};

// Cameras of their own: fields and limiting magnitudes that differ.
Camera own_camera(double fov_deg, double star_lm) {
    Camera c = {};
    c.fov_deg = fov_deg;
    c.star_lm = star_lm;
    c.frame_rate_hz = DEFAULT_FRAME_RATE_HZ;
    c.pixels = DEFAULT_PIXELS;
    return c;
}

// The step evaluation's two fills agree: the search's sums from a counting
// table (its steps kept for a range of longitudes, its moonless fluxes, the
// ground point's Sun from its direction, the angle decided by its cosine)
// are the rows' expected meteors of run_nights on a campaign built anew for
// each point, in total, per pair and per night.
TEST(AimExpected, TheSearchsSumsAreTheRowsExpectedMeteorsAtEachPoint) {
    const std::vector<EngineCase> cases = {
        {"Perseids, no Moon",
         NIGHT_MJD_2026_08_11,
         2,
         30,
         -18.0,
         true,
         {51.5, 5.5, 100.0},
         {{51.9, 5.1, 100.0}, {51.2, 6.3, 90.0}, {50.9, 5.9, 120.0}},
         false},
        {"Perseids, no Moon, cameras of their own",
         NIGHT_MJD_2026_08_11,
         1,
         30,
         -18.0,
         true,
         {51.5, 5.5, 100.0},
         {{51.9, 5.1, 100.0}, {51.2, 6.3, 90.0}},
         true},
        // The Moon 70 % lit: the cameras' limits move with their lines of sight.
        {"Moon up",
         NIGHT_MJD_2026_08_11 + 11,
         2,
         20,
         -12.0,
         true,
         {51.5, 5.5, 100.0},
         {{51.8, 4.8, 100.0}, {51.1, 6.6, 100.0}},
         true},
        // The stations dark while the Sun is near the ground point's
        // horizon: its exact refracted altitude decides the rows.
        {"dark with the Sun near the horizon",
         NIGHT_MJD_2026_08_11,
         1,
         1,
         2.0,
         true,
         {51.5, 5.5, 100.0},
         {{51.9, 6.8, 100.0}, {50.9, 4.1, 100.0}},
         false},
        {"no refraction",
         NIGHT_MJD_2026_08_11,
         1,
         1,
         2.0,
         false,
         {51.5, 5.5, 100.0},
         {{51.3, 6.2, 100.0}},
         false},
    };
    const std::vector<SkyStream> streams = streams_of({PERSEIDS, KAPPA_CYGNIDS, CAPRICORNIDS});
    for (const EngineCase &c : cases) {
        SCOPED_TRACE(c.what);
        const CampaignOptions options = {c.sun_deg,
                                         10.0,
                                         c.step_min,
                                         c.refraction,
                                         DEFAULT_FOV_DEG,
                                         DEFAULT_STAR_LM,
                                         DEFAULT_FRAME_RATE_HZ,
                                         DEFAULT_PIXELS,
                                         DEFAULT_EXTINCTION,
                                         DEFAULT_MIN_ANGLE_DEG,
                                         DEFAULT_EFFICIENCY,
                                         DEFAULT_SPORADIC_HR};
        const CampaignPlace given = {c.given.lat_deg, c.given.lon_deg, c.given.height_km};
        const Camera own[3] = {own_camera(50.0, 4.5), own_camera(60.0, 3.0), own_camera(40.0, 5.0)};
        const Camera *cameras = c.own_cameras ? own : nullptr;
        Campaign base;
        campaign_from_places(&given, BENELUX, 3, cameras, &options, c.first_mjd, c.nights, &base);
        NightTable table;
        build_search_table(&base, streams.data(), static_cast<int>(streams.size()), -1, 3.0, 8.0,
                           &table);
        std::vector<AimPoint> points = {c.given};
        points.insert(points.end(), c.others.begin(), c.others.end());
        for (const AimPoint &point : points) {
            SCOPED_TRACE(point.lat_deg);
            // The base aimed at the point: its cameras' stellar limits moved
            // to their new pointings, as trelox-aim writes them.
            Campaign aimed;
            AimCells cells;
            aim_campaign(&base, &point, &aimed, &cells);
            const ExpectedSum want = engine_sum(&aimed, streams);
            ASSERT_GT(want.total, 0.1);
            double pair[MAX_PAIRS];
            std::vector<double> night(static_cast<size_t>(c.nights));
            const double got = table_expected(&table, &aimed, &cells, pair, night.data());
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

// A table of one campaign's astronomy over its whole region.
struct SearchCase {
    Campaign base;
    NightTable table;
    AimSearchOptions options;
};

void make_search_case(const CampaignPlace *aim, const CampaignPlace *stations, int count,
                      int step_min, double first_mjd, int nights,
                      const std::vector<SkyStream> &streams, SearchCase *c) {
    const CampaignOptions options = {-18.0,
                                     10.0,
                                     step_min,
                                     true,
                                     DEFAULT_FOV_DEG,
                                     DEFAULT_STAR_LM,
                                     DEFAULT_FRAME_RATE_HZ,
                                     DEFAULT_PIXELS,
                                     DEFAULT_EXTINCTION,
                                     DEFAULT_MIN_ANGLE_DEG,
                                     DEFAULT_EFFICIENCY,
                                     0.0}; // no background among the streams: its sums unread
    campaign_from_places(aim, stations, count, nullptr, &options, first_mjd, nights, &c->base);
    c->options = {DEFAULT_MIN_ELEVATION_DEG, false, 0.0, 0.0};
    double south = 0.0, north = 0.0, west = 0.0, east = 0.0;
    ASSERT_TRUE(aim_region_box(&c->base, &c->options, &south, &north, &west, &east));
    build_search_table(&c->base, streams.data(), static_cast<int>(streams.size()), -1, west, east,
                       &c->table);
}

// The best point of a brute-force scan of a fine grid over the region's box.
AimCandidate brute_force(const SearchCase &c, double step_deg) {
    double south = 0.0, north = 0.0, west = 0.0, east = 0.0;
    EXPECT_TRUE(aim_region_box(&c.base, &c.options, &south, &north, &west, &east));
    AimCandidate best = {};
    best.expected = -1.0;
    for (double lat = south; lat <= north; lat += step_deg) {
        for (double lon = west; lon <= east; lon += step_deg) {
            const AimPoint p = {lat, lon, c.base.aim.height_km};
            if (!aim_in_region(&c.base, &p, c.options.min_elevation_deg)) {
                continue;
            }
            const double e = aim_point_expected(&c.table, &c.base, &p);
            if (e > best.expected) {
                best = {p, e, true, 0};
            }
        }
    }
    return best;
}

// The search finds the brute-force optimum of a fine grid: within one
// fine step of it, with at least 99 % of its value.
TEST(AimSearch, FindsTheBruteForceOptimum) {
    const std::vector<SkyStream> streams = streams_of({PERSEIDS});
    const CampaignPlace aim = {51.5, 5.5, 100.0};
    const CampaignPlace stations[2] = {BENELUX[0], BENELUX[2]};
    SearchCase c;
    make_search_case(&aim, stations, 2, 30, NIGHT_MJD_2026_08_11 + 1, 1, streams, &c);
    const double fine_deg = 0.05;
    const AimCandidate want = brute_force(c, fine_deg);
    AimSearchResult result;
    aim_search(&c.table, &c.base, &c.options, &result);
    std::printf("brute force: %.4f %.4f %.3f; search (%d evaluations): %.4f %.4f %.3f\n",
                want.point.lat_deg, want.point.lon_deg, want.expected, result.evaluations,
                result.best.point.lat_deg, result.best.point.lon_deg, result.best.expected);
    EXPECT_LE(std::fabs(result.best.point.lat_deg - want.point.lat_deg), fine_deg);
    EXPECT_LE(std::fabs(result.best.point.lon_deg - want.point.lon_deg), fine_deg);
    EXPECT_GE(result.best.expected, 0.99 * want.expected);
    EXPECT_GE(result.best.expected, result.given.expected);
}

// A given point beyond the region is still a candidate: it is evaluated
// with its own count, and the best point found never expects less.
TEST(AimSearch, GivenPointIsACandidate) {
    const std::vector<SkyStream> streams = streams_of({PERSEIDS});
    const CampaignPlace far = {49.8, 8.2, 100.0};
    const CampaignPlace stations[2] = {BENELUX[0], BENELUX[2]};
    SearchCase c;
    make_search_case(&far, stations, 2, 30, NIGHT_MJD_2026_08_11 + 1, 1, streams, &c);
    AimSearchResult result;
    aim_search(&c.table, &c.base, &c.options, &result);
    ASSERT_FALSE(result.given.in_region);
    ASSERT_TRUE(result.has_region);
    const AimPoint given = {far.lat_deg, far.lon_deg, far.height_km};
    EXPECT_EQ(result.given.expected, aim_point_expected(&c.table, &c.base, &given));
    EXPECT_GT(result.given.expected, 0.0);
    EXPECT_GE(result.best.expected, result.given.expected);
}

// Two stations symmetric about the meridian 10 E and a radiant that passes
// near the zenith at local midnight, on a night without the Moon: the best
// point lies on the meridian, and the objective is mirrored about it (to
// the cells' share of the count: a percent, where the rules' bounds cross
// the common area).
TEST(AimSearch, SymmetricCampaignAimsOnTheLineOfSymmetry) {
    // A stream active all year, radiant at declination 45 deg, its right
    // ascension the sidereal time of local midnight at 10 E in mid-August.
    const std::vector<SkyStream> streams =
        streams_of({"Zenithids 1/1 12/31 8/12 320.5 45 0 0 ZEN 50"});
    const CampaignPlace aim = {45.3, 10.0, 100.0};
    const CampaignPlace stations[2] = {{45.0, 9.0, 0.0}, {45.0, 11.0, 0.0}};
    SearchCase c;
    make_search_case(&aim, stations, 2, 10, NIGHT_MJD_2026_08_11 + 1, 1, streams, &c);
    AimSearchResult result;
    aim_search(&c.table, &c.base, &c.options, &result);
    std::printf("symmetric: best %.4f %.4f %.3f\n", result.best.point.lat_deg,
                result.best.point.lon_deg, result.best.expected);
    // The count's cells move with the point: its optimum lies on the
    // meridian to within their share of the count, a tenth of a degree or two.
    EXPECT_LE(std::fabs(result.best.point.lon_deg - 10.0), 0.2);
    // Mirrored points give the same value; those in the region less than the best.
    for (const double dlat : {0.0, 0.5, 1.5}) {
        for (const double dlon : {0.1, 0.4, 1.0}) {
            const AimPoint east = {result.best.point.lat_deg + dlat, 10.0 + dlon, 100.0};
            const AimPoint west = {result.best.point.lat_deg + dlat, 10.0 - dlon, 100.0};
            const double e = aim_point_expected(&c.table, &c.base, &east);
            const double w = aim_point_expected(&c.table, &c.base, &west);
            EXPECT_NEAR(e, w, 0.01 * (e + w));
            if (aim_in_region(&c.base, &east, c.options.min_elevation_deg)) {
                EXPECT_LT(e, result.best.expected);
            }
        }
    }
}

#ifdef TRELOX_HAVE_AIM_OUTPUTS
// Angles as the setup file writes them and reads them back: whole seconds,
// the minus of an angle between 0 and -1 deg on the minutes and seconds.
// A counting table's longitudes: the range's ends as the programs reduce
// them, and both sides of the antimeridian when the range reaches across
// it, however little.
TEST(AimTable, LongitudesServedTakeBothSidesOfTheAntimeridianWhenCrossed) {
    struct Case {
        double west, east;
        std::vector<double> lons;
    };
    const double just_west_of_it = std::nextafter(-180.0, 0.0);
    const std::vector<Case> cases = {
        {3.0, 8.0, {3.0, 8.0}},
        {170.0, 179.9, {170.0, 179.9}},
        {179.9, 180.1, {179.9, -179.9, 180.0, just_west_of_it}},
        {-180.1, -179.9, {179.9, -179.9, 180.0, just_west_of_it}},
        {-170.0, 170.0, {-170.0, 170.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.west);
        NightTable table;
        counting_longitudes(c.west, c.east, &table);
        ASSERT_EQ(table.lon_count, static_cast<int>(c.lons.size()));
        for (int i = 0; i < table.lon_count; ++i) {
            EXPECT_NEAR(table.lons[i], c.lons[static_cast<size_t>(i)], 1e-12);
        }
    }
}

TEST(AimSetupFile, AnglesToWholeSecondsReadBackAsWritten) {
    const struct {
        double deg;
        float d, m, s;
    } cases[] = {
        {51.5, 51, 30, 0},           {5.508333, 5, 30, 30}, {-5.5, -5, 30, 0},
        {-0.5, 0, -30, 0},           {-0.000139, 0, 0, -1}, {0.0001, 0, 0, 0},
        {-156.341667, -156, 20, 30}, {89.999999, 90, 0, 0}, {-0.016667, 0, -1, 0},
    };
    for (const auto &c : cases) {
        SetupDms dms;
        setup_dms(c.deg, &dms);
        EXPECT_EQ(dms.degrees, c.d) << c.deg;
        EXPECT_EQ(dms.minutes, c.m) << c.deg;
        EXPECT_EQ(dms.seconds, c.s) << c.deg;
        EXPECT_NEAR(setup_degrees(&dms), c.deg, 0.5 / 3600.0) << c.deg;
    }
}

#endif

} // namespace
