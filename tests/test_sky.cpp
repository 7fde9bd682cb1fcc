// The sky program's models against physical facts worked out by hand.
#include <GeographicLib/Geocentric.hpp>
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "campaign/campaign_build.h"
#include "engine/engine.h"
#include "outputs/csv_report.h"
#include "outputs/number_text.h"
#include "outputs/text_report.h"
#include "outputs/time_text.h"
#include "sky/convergence.h"
#include "sky/darkness.h"
#include "sky/ephemeris.h"
#include "sky/geodesy.h"
#include "sky/local_time.h"
#include "sky/nights.h"
#include "sky/streams.h"

namespace {

// A campaign of stations at the given places (height 0) around an aiming point.
Campaign make_model(double aim_lat, double aim_lon, double aim_height_km, int station_count,
                    const double (*stations)[2], bool refraction) {
    const CampaignPlace aim = {aim_lat, aim_lon, aim_height_km};
    CampaignPlace places[MAX_STATIONS];
    for (int i = 0; i < station_count; ++i) {
        places[i] = {stations[i][0], stations[i][1], 0.0};
    }
    const CampaignOptions options = {-18.0,
                                     10.0,
                                     60,
                                     refraction,
                                     DEFAULT_FOV_DEG,
                                     DEFAULT_STAR_LM,
                                     DEFAULT_FRAME_RATE_HZ,
                                     DEFAULT_PIXELS,
                                     DEFAULT_EXTINCTION,
                                     DEFAULT_MIN_ANGLE_DEG,
                                     DEFAULT_EFFICIENCY,
                                     DEFAULT_SPORADIC_HR};
    Campaign campaign;
    campaign_from_places(&aim, places, station_count, nullptr, &options, 0.0, 1, &campaign);
    return campaign;
}

double mjd_of(int y, int m, int d, double hours) {
    double djm0 = 0.0;
    double djm = 0.0;
    eraCal2jd(y, m, d, &djm0, &djm);
    return djm + hours / 24.0;
}

// Everything written to a temporary file (closed here).
std::string text_of(FILE *file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

// Degrees of latitude in one km on the meridian, roughly (1 km is 0.009 deg).
constexpr double KM_LAT_DEG = 1.0 / 111.0;

} // namespace

TEST(SkyGeodesy, StationOneKmDueSouthOrWestOfTheGroundPoint) {
    struct Case {
        double lat;
        double d_lat; // station offset, deg
        double d_lon;
        double azimuth;       // from north via east
        double azimuth_south; // trelox's convention
    };
    const Case cases[] = {
        {0.0, -KM_LAT_DEG, 0.0, 0.0, 180.0},
        {45.0, -KM_LAT_DEG, 0.0, 0.0, 180.0},
        {70.0, -KM_LAT_DEG, 0.0, 0.0, 180.0},
        {0.0, 0.0, -KM_LAT_DEG, 90.0, 270.0},
        {45.0, 0.0, -KM_LAT_DEG / std::cos(45.0 * ERFA_DD2R), 90.0, 270.0},
    };
    for (const Case &c : cases) {
        const double stations[2][2] = {{c.lat + c.d_lat, 10.0 + c.d_lon}, {c.lat + 1.0, 10.0}};
        const Campaign model = make_model(c.lat, 10.0, 100.0, 2, stations, false);
        const double classic[2] = {0.0, 0.0};
        StationSummary summary[MAX_STATIONS];
        station_summaries(&model, classic, classic, mjd_of(2026, 8, 12, 0.0), summary);
        // The azimuth toward the north (0) may come out just below 360.
        EXPECT_NEAR(std::remainder(summary[0].view.azimuth_deg - c.azimuth, 360.0), 0.0, 0.01)
            << c.lat;
        EXPECT_NEAR(std::remainder(summary[0].azimuth_south_deg - c.azimuth_south, 360.0), 0.0,
                    0.01)
            << c.lat;
        // 100 km up at about 1 km: nearly overhead.
        EXPECT_NEAR(summary[0].view.elevation_deg, 89.4, 0.05);
        EXPECT_NEAR(summary[0].view.distance_km, 1.0, 0.01);
    }
}

TEST(SkyDarkness, MidsummerAt52NorthHasNoDarkWindow) {
    const double stations[2][2] = {{52.0, 0.0}, {52.2, 0.3}};
    const Campaign model = make_model(52.1, 0.1, 100.0, 2, stations, false);
    double start = 0.0;
    double end = 0.0;
    night_bounds(mjd_of(2026, 6, 21, 0.0), 0.1, &start, &end);
    TimeSpan window;
    EXPECT_FALSE(dark_window(&model, start, end, &window));
    // At local midnight the Sun stands 90 - 52 - 23.44 = 14.56 deg below the north point.
    SkyInstant sky;
    ASSERT_TRUE(sky_instant(mjd_of(2026, 6, 22, 0.0), model.sites, model.pressure_hpa,
                            model.site_count, &sky));
    double alt[MAX_SKY_SITES];
    sun_altitudes(&sky, model.site_count, alt);
    EXPECT_NEAR(alt[0], -14.56, 0.1);
}

TEST(SkyDarkness, EquatorAtTheMarchEquinoxHasNinePointSixHours) {
    // The Sun sinks 15 deg an hour: dark = 24 h - 12 h - 2 x 18/15 h = 9.6 h.
    const double stations[2][2] = {{0.0, 0.0}, {0.0, 0.1}};
    const Campaign model = make_model(0.0, 0.05, 100.0, 2, stations, false);
    double start = 0.0;
    double end = 0.0;
    night_bounds(mjd_of(2026, 3, 20, 0.0), 0.05, &start, &end);
    TimeSpan window;
    ASSERT_TRUE(dark_window(&model, start, end, &window));
    EXPECT_NEAR((window.end - window.start) * 24.0, 9.6, 0.1);
    // Centred on local midnight, within the equation of time (-7.5 min).
    EXPECT_NEAR(0.5 * (window.start + window.end), mjd_of(2026, 3, 21, 0.0) + 7.5 / 1440.0,
                3.0 / 1440.0);
}

TEST(SkyDarkness, PolarSummerNightsHaveNoWindowAndNoCrash) {
    const double stations[2][2] = {{60.0, 10.0}, {60.3, 10.5}};
    const Campaign model = make_model(60.1, 10.2, 100.0, 2, stations, true);
    for (int d = 1; d <= 30; d += 7) {
        double start = 0.0;
        double end = 0.0;
        night_bounds(mjd_of(2026, 6, d, 0.0), 10.2, &start, &end);
        TimeSpan window;
        EXPECT_FALSE(dark_window(&model, start, end, &window)) << d;
    }
}

TEST(SkyEphemeris, MoonFullAtTheLunarEclipseNewAtTheSolarEclipse) {
    const double stations[2][2] = {{52.0, 5.0}, {52.5, 5.5}};
    const Campaign model = make_model(52.2, 5.2, 100.0, 2, stations, false);
    SkyInstant sky;
    ASSERT_TRUE(sky_instant(mjd_of(2026, 3, 3, 11.55), model.sites, model.pressure_hpa,
                            model.site_count, &sky));
    EXPECT_GT(moon_illuminated_fraction(&sky), 0.99);
    ASSERT_TRUE(sky_instant(mjd_of(2026, 8, 12, 17.0 + 46.0 / 60.0), model.sites,
                            model.pressure_hpa, model.site_count, &sky));
    EXPECT_LT(moon_illuminated_fraction(&sky), 0.01);
}

TEST(SkyEphemeris, PerseidRadiantAt52NorthIsCircumpolarBetween20And84) {
    // Declination 58 at 52 N: lowest 52 + 58 - 90 = 20, highest 90 - (58 - 52) = 84.
    const double stations[2][2] = {{52.0, 0.0}, {52.5, 0.5}};
    const Campaign model = make_model(52.0, 0.0, 100.0, 2, stations, false);
    double lowest = 90.0;
    double highest = -90.0;
    for (int k = 0; k < 144; ++k) {
        SkyInstant sky;
        ASSERT_TRUE(sky_instant(mjd_of(2026, 8, 12, k / 6.0), model.sites, model.pressure_hpa,
                                model.site_count, &sky));
        double az = 0.0;
        double alt = 0.0;
        observed_place(48.0 * ERFA_DD2R, 58.0 * ERFA_DD2R, &sky.astrom[0], &az, &alt);
        lowest = std::fmin(lowest, alt * ERFA_DR2D);
        highest = std::fmax(highest, alt * ERFA_DR2D);
    }
    // Precession to 2026 moves the declination by up to 0.35 deg.
    EXPECT_NEAR(lowest, 20.0, 0.5);
    EXPECT_NEAR(highest, 84.0, 0.5);
}

TEST(SkyEphemeris, RefractionLiftsTheHorizonByHalfADegree) {
    const double stations[2][2] = {{52.0, 0.0}, {52.5, 0.5}};
    const Campaign model = make_model(52.0, 0.0, 100.0, 2, stations, true);
    SkyInstant sky;
    ASSERT_TRUE(sky_instant(mjd_of(2026, 8, 12, 0.0), model.sites, model.pressure_hpa,
                            model.site_count, &sky));
    // About 1' at 45 deg (ERFA's model, 10 C, 1010 hPa), near 0 at the zenith.
    const double at45 = refracted_altitude(0.0, 45.0 * ERFA_DD2R, &sky.astrom[0]) * ERFA_DR2D;
    EXPECT_NEAR((at45 - 45.0) * 60.0, 0.98, 0.05);
    const double at90 = refracted_altitude(0.0, 89.99 * ERFA_DD2R, &sky.astrom[0]) * ERFA_DR2D;
    EXPECT_NEAR(at90, 89.99, 0.001);
}

TEST(SkyConvergence, ZenithRadiantWithStationsDueSouthAndDueEast) {
    // On the equator the parallel is a great circle: the two planes are the
    // meridian and the equator, at right angles.
    SkySite aim;
    SkySite ground;
    SkySite up;
    SkySite south;
    SkySite east;
    SkySite north;
    site_from_geodetic(0.0, 20.0, 100.0, &aim);
    site_from_geodetic(0.0, 20.0, 0.0, &ground);
    site_from_geodetic(0.0, 20.0, 1.0, &up);
    site_from_geodetic(-0.5, 20.0, 0.0, &south);
    site_from_geodetic(0.0, 20.5, 0.0, &east);
    site_from_geodetic(0.7, 20.0, 0.0, &north);
    double zenith[3];
    eraPmp(up.ecef_km, ground.ecef_km, zenith);
    double r = 0.0;
    double unit[3];
    eraPn(zenith, &r, unit);
    double angle = 0.0;
    double sa = 0.0;
    double sb = 0.0;
    convergence_angle(aim.ecef_km, south.ecef_km, east.ecef_km, unit, &angle, &sa, &sb);
    EXPECT_NEAR(angle, 90.0, 1e-6);
    EXPECT_FALSE(near_radiant(sa));
    // Both stations on the meridian through the aiming point: one plane.
    convergence_angle(aim.ecef_km, south.ecef_km, north.ecef_km, unit, &angle, &sa, &sb);
    EXPECT_NEAR(angle, 0.0, 1e-6);
    // A line of sight along the radiant: no plane, angle 0 and flag R.
    double along[3];
    eraPmp(aim.ecef_km, south.ecef_km, along);
    eraPn(along, &r, unit);
    convergence_angle(aim.ecef_km, south.ecef_km, east.ecef_km, unit, &angle, &sa, &sb);
    EXPECT_EQ(angle, 0.0);
    EXPECT_TRUE(near_radiant(sa));
    // The opposite direction counts as near too.
    EXPECT_TRUE(near_radiant(170.0));
    EXPECT_FALSE(near_radiant(150.0));
}

TEST(SkyConvergence, SightAngleIsEraSeppBitForBit) {
    // Random lines of sight and radiants, and the degenerate ones: a line
    // along the radiant, against it, and no line at all.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double station[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 2000; ++k) {
        double aim[3] = {7000.0 * u(random), 7000.0 * u(random), 7000.0 * u(random)};
        double radiant[3] = {u(random), u(random), u(random)};
        double r = 0.0;
        eraPn(radiant, &r, radiant);
        if (k < 3) {
            // Along the radiant, against it, and no line at all: |n| = 0.
            radiant[0] = 0.0;
            radiant[1] = 0.0;
            radiant[2] = 1.0;
            eraSxp(k == 0 ? 321.0 : (k == 1 ? -321.0 : 0.0), radiant, aim);
        }
        StationSight sight;
        station_sight(aim, station, radiant, &sight);
        EXPECT_EQ(sight.sight_deg, eraSepp(aim, radiant) * ERFA_DR2D) << k;
        // The plane's normal, its norm and the dot product as ERFA makes them.
        double normal[3];
        eraPxp(aim, radiant, normal);
        EXPECT_TRUE(normal[0] == sight.normal[0] && normal[1] == sight.normal[1] &&
                    normal[2] == sight.normal[2])
            << k;
        EXPECT_EQ(sight.normal_norm, eraPm(normal)) << k;
        EXPECT_EQ(sight.along, eraPdp(aim, radiant)) << k;
    }
}

TEST(SkyConvergence, CheapDecisionsAnswerAsTheAnglesDo) {
    // Lines of sight at angles to the radiant spread over 0..180 deg and
    // crowded within 3e-14 deg (a few units in the last place) of the
    // near-radiant bounds; pairs of planes asked about bounds at their own
    // angle and a hair either side.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double station[3] = {0.0, 0.0, 0.0};
    const double radiant[3] = {0.0, 0.0, 1.0};
    StationSight prev = {};
    for (int k = 0; k < 20000; ++k) {
        double theta_deg = 90.0 + 90.0 * u(random);
        if (k % 2 == 1) {
            theta_deg =
                (k % 4 == 1 ? NEAR_RADIANT_DEG : 180.0 - NEAR_RADIANT_DEG) + 3e-14 * u(random);
        }
        const double phi = 3.14159 * u(random);
        const double range = 50.0 + 500.0 * (1.0 + u(random));
        const double t = theta_deg * ERFA_DD2R;
        const double aim[3] = {range * std::sin(t) * std::cos(phi),
                               range * std::sin(t) * std::sin(phi), range * std::cos(t)};
        StationSight full;
        StationSight planes;
        station_sight(aim, station, radiant, &full);
        station_sight_planes(aim, station, radiant, &planes);
        EXPECT_EQ(sight_near_radiant(&planes), near_radiant(full.sight_deg)) << theta_deg;
        if (k > 0) {
            const double angle = sight_planes_angle_deg(&prev, &planes);
            for (double bound : {angle, std::nextafter(angle, 0.0), std::nextafter(angle, 90.0),
                                 angle - 1e-7, angle + 1e-7, 90.0 * (1.0 + u(random)) / 2.0}) {
                AngleBound at;
                angle_bound(bound, &at);
                EXPECT_EQ(sight_planes_angle_at_least(&prev, &planes, &at), angle >= bound)
                    << angle << " " << bound;
            }
        }
        prev = planes;
    }
}

TEST(SkyGeodesy, HeightEstimateAndDecisionAgreeWithGeographicLib) {
    // Over the globe, from 20 km under the ellipsoid to 20000 km above,
    // the estimate lies within a hundredth of its bound of Reverse's height,
    // and below_height decides as Reverse does, at heights a hair either
    // side (where it must ask Reverse), just beyond its bound and far off
    // (where it need not).
    const GeographicLib::Geocentric &earth = GeographicLib::Geocentric::WGS84();
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double worst = 0.0;
    for (int k = 0; k < 20000; ++k) {
        const double lat = k < 4 ? (k % 2 == 0 ? 90.0 : -90.0) : -90.0 + 180.0 * u(random);
        const double lon = -180.0 + 360.0 * u(random);
        const double h = -20000.0 + 20020000.0 * std::pow(u(random), 4.0);
        double p[3];
        earth.Forward(lat, lon, h, p[0], p[1], p[2]);
        double rlat = 0.0;
        double rlon = 0.0;
        double rh = 0.0;
        earth.Reverse(p[0], p[1], p[2], rlat, rlon, rh);
        worst = std::fmax(worst, std::fabs(height_estimate_m(p) - rh));
        for (double dh : {-1.0, -1e-4, -1e-9, 0.0, 1e-9, 1e-4, 1.0}) {
            const double limit = rh + dh;
            EXPECT_EQ(below_height(p, limit), rh < limit) << lat << " " << h << " " << dh;
        }
    }
    EXPECT_LT(worst, HEIGHT_ESTIMATE_BOUND_M / 100.0);
}

TEST(SkyStreams, ActivityAcrossTheNewYear) {
    struct Case {
        const char *line;
        int month;
        int day;
        bool active;
    };
    const char *com = "Comae_Berenicids    12/4  1/30 12/23   164    29    0.90    -0.35  COM 3";
    const char *qua = "Quadrantids        12/28  1/12   1/3   230    49    0.68    -0.19  QUA 80";
    const char *per = "Perseids            7/17  8/24  8/13    48    58    1.42     0.20  PER 100";
    const Case cases[] = {
        {com, 12, 12, true}, {com, 12, 15, true},  {com, 12, 3, false}, {com, 1, 30, true},
        {com, 1, 31, false}, {qua, 12, 27, false}, {qua, 12, 28, true}, {qua, 12, 31, true},
        {qua, 1, 2, true},   {qua, 1, 5, true},    {qua, 1, 12, true},  {qua, 1, 13, false},
        {qua, 6, 1, false},  {per, 8, 12, true},   {per, 7, 16, false}, {per, 8, 25, false},
    };
    for (const Case &c : cases) {
        SkyStream s = {};
        ASSERT_TRUE(parse_sky_stream(c.line, &s));
        EXPECT_EQ(stream_active_on_night(&s.record, c.month, c.day), c.active)
            << s.record.name << " " << c.month << "/" << c.day;
    }
}

TEST(SkyStreams, RadiantDriftsLinearlyFromTheMaximumGiven) {
    SkyStream s = {};
    ASSERT_TRUE(parse_sky_stream(
        "Quadrantids        12/28  1/12   1/3   230    49    0.68    -0.19  QUA 80", &s));
    double ra = 0.0;
    double dec = 0.0;
    // Four days before a maximum at 2027-01-03 0h.
    stream_radiant_at(&s.record, mjd_of(2027, 1, 3, 0.0), mjd_of(2026, 12, 30, 0.0), &ra, &dec);
    EXPECT_NEAR(ra, 230.0 - 4.0 * 0.68, 1e-4);
    EXPECT_NEAR(dec, 49.0 + 4.0 * 0.19, 1e-4);
    // 2.5 days after a maximum at 2026-01-03 0h.
    stream_radiant_at(&s.record, mjd_of(2026, 1, 3, 0.0), mjd_of(2026, 1, 5, 12.0), &ra, &dec);
    EXPECT_NEAR(ra, 230.0 + 2.5 * 0.68, 1e-4);
    EXPECT_NEAR(dec, 49.0 - 2.5 * 0.19, 1e-4);
    // Without a maximum, the catalogue's radiant.
    stream_radiant_at(&s.record, NAN, mjd_of(2026, 1, 5, 12.0), &ra, &dec);
    EXPECT_EQ(ra, 230.0);
    // A right ascension a hair below 0 is 0, not 360 (-1e-20 + 360 rounds to 360).
    SkyStream tiny = {};
    ASSERT_TRUE(parse_sky_stream(
        "Tiny_Negative       7/17  8/24  8/13 -1e-20   58    0.00     0.00  PER 100", &tiny));
    stream_radiant_at(&tiny.record, mjd_of(2026, 8, 13, 0.0), mjd_of(2026, 8, 13, 0.0), &ra, &dec);
    EXPECT_GE(ra, 0.0);
    EXPECT_LT(ra, 360.0);
}

TEST(SkyStreams, ZhrFromTheRemark) {
    struct Case {
        const char *line;
        bool known;
        double zhr;
    };
    const Case cases[] = {
        {"Orionids 10/2 11/7 10/21 95 16 0.65 0.08 ORI 20", true, 20.0},
        {"Orionids 10/2 11/7 10/21 95 16 0.65 0.08", false, 0.0},
        {"Orionids 10/2 11/7 10/21 95 16 0.65 0.08 a remark", false, 0.0},
        {"Orionids 10/2 11/7 10/21 95 16 0.65 0.08 ORI", false, 0.0},
        {"Orionids 10/2 11/7 10/21 95 16 0.65 0.08  GEM 150 strong", true, 150.0},
    };
    for (const Case &c : cases) {
        SkyStream s = {};
        ASSERT_TRUE(parse_sky_stream(c.line, &s));
        EXPECT_EQ(s.zhr_known, c.known) << c.line;
        EXPECT_EQ(s.zhr, c.zhr) << c.line;
    }
}

TEST(SkyEphemeris, DailyGridAgreesWithAFullTransformEveryInstant) {
    // The grid interpolates slowly changing quantities (precession-nutation,
    // the Earth's orbit, the Moon's orbit over one day); the places it gives
    // must agree with ERFA's full computation at the instant far inside the
    // program's accuracy (0.01 deg Sun and radiant, 0.1 deg Moon).
    const double stations[4][2] = {{53.2, 2.7}, {51.3, 2.4}, {53.4, 3.2}, {-33.9, 18.4}};
    const Campaign model = make_model(52.2, 3.6, 100.0, 4, stations, true);
    const double radiants[3][2] = {{48.0, 58.0}, {340.0, -16.0}, {152.0, 22.0}};
    SkyTrack track;
    sky_track_init(&track);
    double worst_sun = 0.0;
    double worst_radiant = 0.0;
    double worst_moon = 0.0;
    double worst_illum = 0.0;
    const double first = mjd_of(2020, 1, 1, 0.0);
    const double last = mjd_of(2030, 1, 1, 0.0);
    for (double t = first; t < last; t += 2.4137) {
        SkyInstant full;
        SkyInstant grid;
        ASSERT_TRUE(sky_instant(t, model.sites, model.pressure_hpa, model.site_count, &full));
        ASSERT_TRUE(
            sky_track_instant(t, model.sites, model.pressure_hpa, model.site_count, &track, &grid));
        double sun_full[MAX_SKY_SITES];
        double sun_grid[MAX_SKY_SITES];
        sun_altitudes(&full, model.site_count, sun_full);
        sun_altitudes(&grid, model.site_count, sun_grid);
        for (int i = 0; i < model.site_count; ++i) {
            worst_sun = std::fmax(worst_sun, std::fabs(sun_full[i] - sun_grid[i]));
            worst_moon = std::fmax(
                worst_moon, std::fabs(moon_altitude_deg(&full, i) - moon_altitude_deg(&grid, i)));
        }
        for (const auto &r : radiants) {
            for (int i = 0; i < model.station_count; ++i) {
                double az[2];
                double alt[2];
                observed_place(r[0] * ERFA_DD2R, r[1] * ERFA_DD2R, &full.astrom[i], &az[0],
                               &alt[0]);
                observed_place(r[0] * ERFA_DD2R, r[1] * ERFA_DD2R, &grid.astrom[i], &az[1],
                               &alt[1]);
                worst_radiant = std::fmax(worst_radiant, std::fabs(alt[0] - alt[1]) * ERFA_DR2D);
                worst_radiant =
                    std::fmax(worst_radiant, std::fabs(std::remainder(az[0] - az[1], ERFA_D2PI)) *
                                                 std::cos(alt[0]) * ERFA_DR2D);
            }
        }
        worst_illum = std::fmax(worst_illum, std::fabs(moon_illuminated_fraction(&full) -
                                                       moon_illuminated_fraction(&grid)));
    }
    EXPECT_LT(worst_sun, 1e-5);
    EXPECT_LT(worst_radiant, 1e-5);
    EXPECT_LT(worst_moon, 1e-3);
    EXPECT_LT(worst_illum, 1e-5);
}

namespace {

// eraApco's parameters of a site at an instant, on the instant's shared
// quantities, with eraRefco's refraction constants at the site's pressure.
eraASTROM erfa_site_astrom(SkyInstant *sky, const SkySite *site, double pressure) {
    double refa = 0.0;
    double refb = 0.0;
    eraRefco(pressure, AIR_TEMP_C, REL_HUMIDITY, WAVELENGTH_UM, &refa, &refb);
    eraASTROM astrom = {};
    eraApco(sky->tt1, sky->tt2, sky->earth_bary_pv, sky->earth_helio_au, sky->cip_x, sky->cip_y,
            sky->cio_s, sky->era, site->lon_deg * ERFA_DD2R, site->lat_deg * ERFA_DD2R,
            site->height_km * 1000.0, 0.0, 0.0, 0.0, refa, refb, &astrom);
    return astrom;
}

} // namespace

// A site's parameters on an instant's shared parts are eraApco's own, bit
// for bit: eraApco called here on the same shared quantities, at sites all
// over the ellipsoid, heights to 9 km, with and without refraction, over
// two centuries.
TEST(SkyEphemeris, SiteParametersAreEraApcosBitForBit) {
    std::mt19937_64 random(20260812);
    std::uniform_real_distribution<double> lat(-90.0, 90.0);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    std::uniform_real_distribution<double> height(-0.4, 9.0);
    std::uniform_real_distribution<double> day(mjd_of(1960, 1, 1, 0.0), mjd_of(2160, 1, 1, 0.0));
    std::uniform_real_distribution<double> hour(0.0, 1.0);
    SkyTrack track;
    sky_track_init(&track);
    int compared = 0;
    double today = 0.0;
    for (int n = 0; n < 20000; ++n) {
        // Twenty instants in each day drawn (a day's grid costs a full ephemeris).
        if (n % 20 == 0) {
            today = std::floor(day(random));
        }
        SkySite site;
        // Every few cases a pole, the equator, or longitude 0 or 180 exactly.
        const double special[] = {90.0, -90.0, 0.0, 180.0, -180.0};
        const double la = n % 7 == 0 ? special[(n / 7) % 3] : lat(random);
        const double lo = n % 11 == 0 ? special[2 + (n / 11) % 3] : lon(random);
        site_from_geodetic(la, lo, height(random), &site);
        const double pressure = n % 2 == 0 ? 0.0 : site_pressure_hpa(site.height_km, true);
        SkyInstant sky;
        if (!sky_track_shared(today + hour(random), &track, &sky)) {
            continue;
        }
        // eraApco leaves the record's geodetic latitude (phi) as it finds it.
        std::memset(&sky.astrom[0], 0, sizeof sky.astrom[0]);
        sky_instant_site(&site, pressure, 0, &sky);
        const eraASTROM expected = erfa_site_astrom(&sky, &site, pressure);
        ASSERT_EQ(std::memcmp(&expected, &sky.astrom[0], sizeof expected), 0)
            << std::hexfloat << sky.mjd_utc << " " << la << " " << lo;
        ++compared;
    }
    EXPECT_GT(compared, 19000);
}

// The same with each site's constants kept by the track between instants:
// three sites per day (two of them a hair apart) take turns in two slots,
// each now without refraction and now with it, so that a slot meets another
// site, the same site at another pressure, and its own again.
TEST(SkyEphemeris, KeptSiteParametersAreEraApcosBitForBit) {
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> lat(-90.0, 90.0);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    std::uniform_real_distribution<double> height(-0.4, 9.0);
    std::uniform_real_distribution<double> day(mjd_of(1960, 1, 1, 0.0), mjd_of(2160, 1, 1, 0.0));
    std::uniform_real_distribution<double> hour(0.0, 1.0);
    SkyTrack track;
    sky_track_init(&track);
    int compared = 0;
    double today = 0.0;
    SkySite sites[3];
    for (int n = 0; n < 6000; ++n) {
        if (n % 30 == 0) {
            today = std::floor(day(random));
            for (SkySite &site : sites) {
                site_from_geodetic(lat(random), lon(random), height(random), &site);
            }
            // Two sites a hair apart: the constants are of the site given.
            sites[2] = sites[1];
            sites[2].lon_deg = std::nextafter(sites[1].lon_deg, 1000.0);
        }
        // Each slot's sequence: a site without refraction, with it, with it
        // again (the kept constants), then the next site.
        const SkySite &site = sites[(n / 6) % 3];
        const int slot = n % 2;
        const double pressure = (n / 2) % 3 == 0 ? 0.0 : site_pressure_hpa(site.height_km, true);
        SkyInstant sky;
        if (!sky_track_shared(today + hour(random), &track, &sky)) {
            continue;
        }
        std::memset(&sky.astrom[slot], 0, sizeof sky.astrom[slot]);
        sky_track_site(&site, pressure, slot, &track, &sky);
        eraASTROM expected = erfa_site_astrom(&sky, &site, pressure);
        ASSERT_EQ(std::memcmp(&expected, &sky.astrom[slot], sizeof expected), 0)
            << std::hexfloat << sky.mjd_utc << " " << site.lat_deg << " " << site.lon_deg;
        double observer[3];
        eraPmp(expected.eb, sky.earth_bary_pv[0], observer);
        ASSERT_EQ(std::memcmp(observer, sky.observer_geo_au[slot], sizeof observer), 0);
        ++compared;
    }
    EXPECT_GT(compared, 5500);
}

// An instant's TT and Earth rotation angle are ERFA's own, bit for bit:
// eraUtctai then eraTaitt, and eraEra00 of eraUtcut1 (UT1 - UTC = 0), on
// instants of days around leap seconds (the last second of 1972-06-30,
// 2015-06-30 and 2016-12-31 among them), of days when UTC drifted against
// TAI and jumped by a fraction of a second (1961-1968), and of ordinary
// days; on one track, the days taken in a shuffled order. A direction
// turned into Earth-fixed axes by that angle is ERFA's turn too.
TEST(SkyEphemeris, InstantTimeScalesAreErfasBitForBit) {
    struct Day {
        int y, m, d;
    };
    const Day days[] = {{1961, 7, 31}, {1961, 8, 1},   {1965, 3, 1},   {1968, 1, 31},
                        {1968, 2, 1},  {1972, 6, 30},  {1972, 7, 1},   {2015, 6, 30},
                        {2015, 7, 1},  {2016, 12, 31}, {2017, 1, 1},   {2026, 8, 12},
                        {2026, 8, 13}, {2026, 12, 31}, {2099, 12, 31}, {2100, 3, 1}};
    std::mt19937_64 random(19720630);
    std::uniform_real_distribution<double> hour(0.0, 1.0);
    std::vector<double> instants;
    for (const Day &d : days) {
        const double day = mjd_of(d.y, d.m, d.d, 0.0);
        for (double fraction : {0.0, 0.5, 86399.0 / 86400.0, 86399.5 / 86400.0}) {
            instants.push_back(day + fraction);
        }
        for (int k = 0; k < 12; ++k) {
            instants.push_back(day + hour(random));
        }
    }
    std::shuffle(instants.begin(), instants.end(), random);
    SkyTrack track;
    sky_track_init(&track);
    for (double t : instants) {
        SkyInstant sky;
        ASSERT_TRUE(sky_track_shared(t, &track, &sky)) << t;
        double tai1 = 0.0;
        double tai2 = 0.0;
        double tt1 = 0.0;
        double tt2 = 0.0;
        double ut11 = 0.0;
        double ut12 = 0.0;
        ASSERT_GE(eraUtctai(ERFA_DJM0, t, &tai1, &tai2), 0);
        eraTaitt(tai1, tai2, &tt1, &tt2);
        ASSERT_GE(eraUtcut1(ERFA_DJM0, t, 0.0, &ut11, &ut12), 0);
        const double era = eraEra00(ut11, ut12);
        EXPECT_EQ(std::memcmp(&tt1, &sky.tt1, sizeof tt1), 0) << std::hexfloat << t;
        EXPECT_EQ(std::memcmp(&tt2, &sky.tt2, sizeof tt2), 0) << std::hexfloat << t;
        EXPECT_EQ(std::memcmp(&era, &sky.era, sizeof era), 0) << std::hexfloat << t;
        // A direction in Earth-fixed axes: eraAtciq at the site, eraS2c, then
        // eraRz by the angle, as ERFA's own routines turn it.
        const SkySite site = {52.0, 5.0, 0.0, {0.0, 0.0, 0.0}};
        sky_instant_site(&site, 0.0, 0, &sky);
        sky.site_count = 1;
        const double ra = std::fmod(t * 7.3, ERFA_D2PI);
        const double dec = std::sin(t) * 1.5;
        double ecef[3];
        icrs_to_ecef(ra, dec, &sky, ecef);
        double ri = 0.0;
        double di = 0.0;
        eraAtciq(ra, dec, 0.0, 0.0, 0.0, 0.0, &sky.astrom[0], &ri, &di);
        double cirs[3];
        eraS2c(ri, di, cirs);
        double r[3][3];
        eraIr(r);
        eraRz(era, r);
        double expected[3];
        eraRxp(r, cirs, expected);
        EXPECT_EQ(std::memcmp(expected, ecef, sizeof ecef), 0) << std::hexfloat << t;
    }
}

TEST(SkyDarkness, WindowEndsLieWithinAMinuteOfTheSunAtTheLimit) {
    // At each end of the window the highest station Sun, computed in full at
    // the instant, crosses the limit: above it a minute outside, below it a
    // minute inside. Cases: a long August night at 52 N, a short one at 60 N
    // in early May (the Sun just dips below -18), a limit of -6 with
    // refraction.
    // The last case spreads the stations 6 deg in longitude (24 minutes of
    // the Sun's time), so that the highest station changes within the window.
    struct Case {
        double lat;
        int month, day;
        double sun_limit;
        bool refraction;
        double east; // the second station's longitude less the first's, deg
    };
    const Case cases[] = {
        {52.0, 8, 12, -18.0, false, 0.5},
        {48.2, 6, 10, -18.0, true, 0.5},
        {60.0, 5, 5, -6.0, true, 0.5},
        {52.0, 8, 12, -18.0, true, 6.0},
    };
    for (const Case &c : cases) {
        const double stations[2][2] = {{c.lat, 5.0}, {c.lat + 0.5, 5.0 + c.east}};
        Campaign model = make_model(c.lat + 0.2, 5.2, 100.0, 2, stations, c.refraction);
        model.sun_limit_deg = c.sun_limit;
        double start = 0.0;
        double end = 0.0;
        night_bounds(mjd_of(2026, c.month, c.day, 0.0), 5.2, &start, &end);
        TimeSpan window;
        ASSERT_TRUE(dark_window(&model, start, end, &window)) << c.lat;
        const double minute = 1.0 / 1440.0;
        const double probes[4][2] = {{window.start - minute, 1.0},
                                     {window.start + minute, -1.0},
                                     {window.end - minute, -1.0},
                                     {window.end + minute, 1.0}};
        for (const auto &p : probes) {
            // Darkness is judged on the Sun's geometric centre: the full
            // transform at the instant, without refraction.
            SkyInstant sky;
            const double no_air[MAX_SKY_SITES] = {};
            ASSERT_TRUE(sky_instant(p[0], model.sites, no_air, model.site_count, &sky));
            double alt[MAX_SKY_SITES];
            sun_altitudes(&sky, model.station_count, alt);
            const double highest = std::fmax(alt[0], alt[1]);
            EXPECT_GT((highest - c.sun_limit) * p[1], 0.0) << c.lat << " " << p[0];
        }
    }
}

// The rows' numbers are written without printf; every value they can take
// must read as printf's "%W.Df" would write it.
TEST(SkyNumberText, FixedNotationAsPrintfWritesIt) {
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 14);
    std::vector<double> values = {0.0,      -0.0,     0.5,      -0.5,      1.5,    2.5,
                                  0.125,    -0.125,   0.0005,   -0.0005,   1e-300, -1e-300,
                                  179.9995, 89.99995, 1e12,     -1e12,     1e15,   123456789.0125,
                                  NAN,      -NAN,     INFINITY, -INFINITY, 1e300};
    for (int k = -2000; k <= 2000; ++k) {
        // Ties and their neighbours at every precision the readers use.
        for (double scale : {10.0, 100.0, 1000.0, 10000.0}) {
            const double tie = (k + 0.5) / scale;
            values.push_back(tie);
            values.push_back(std::nextafter(tie, 1e9));
            values.push_back(std::nextafter(tie, -1e9));
        }
    }
    for (int n = 0; n < 200000; ++n) {
        values.push_back(unit(random) * std::pow(10.0, exponent(random)));
    }
    for (double v : values) {
        for (int decimals : {0, 1, 2, 3, 4, 5, 6}) {
            for (int width : {0, 5, 9}) {
                char expected[512];
                std::snprintf(expected, sizeof expected, "%*.*f", width, decimals, v);
                NumberLine line;
                line_clear(&line);
                line_fixed(&line, v, width, decimals);
                ASSERT_EQ(std::string(line.text, static_cast<size_t>(line.length)),
                          std::string(expected))
                    << std::hexfloat << v << " " << width << "." << decimals;
            }
        }
    }
    for (long v : {0L, 7L, -7L, 2026L, -5L, 12345L}) {
        for (int width : {0, 2, 4}) {
            for (bool zero : {false, true}) {
                char expected[64];
                std::snprintf(expected, sizeof expected, zero ? "%0*ld" : "%*ld", width, v);
                NumberLine line;
                line_clear(&line);
                line_int(&line, v, width, zero);
                EXPECT_EQ(std::string(line.text, static_cast<size_t>(line.length)),
                          std::string(expected));
            }
        }
    }
}

// The best lines of a stream's table read as printf writes them, whatever
// the size of their numbers: a line longer than the program's line buffer
// is written out whole.
// A stream table's rows read as printf writes them: the time, each
// station's radiant altitude as "%5.1f", and each pair's angle and flags
// as " %5.1f %-4s", for every set of flags.
TEST(SkyTextReport, RowLinesAsPrintfWritesThem) {
    const double stations[4][2] = {{52.0, 5.0}, {51.0, 5.0}, {51.5, 6.0}, {51.5, 4.0}};
    const Campaign campaign = make_model(51.5, 5.0, 100.0, 4, stations, true);
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string expected;
    char piece[256];
    for (unsigned n = 0; n < 40; ++n) {
        StreamRow row = {};
        expected += "  21:40";
        for (int i = 0; i < 4; ++i) {
            row.radiant_alt_deg[i] = -5.25 + 17.3 * (n + i) - 100.0 * (n % 3);
            std::snprintf(piece, sizeof piece, " %5.1f", row.radiant_alt_deg[i]);
            expected += piece;
        }
        for (int p = 0; p < pair_count(4); ++p) {
            row.angle_deg[p] = 3.05 * (n + 1) * (p + 1);
            row.flags[p] = n + 16U * p;
            char flags[ROW_FLAG_LETTERS];
            row_flag_letters(row.flags[p], flags);
            std::snprintf(piece, sizeof piece, " %5.1f %-4s", row.angle_deg[p], flags);
            expected += piece;
        }
        expected += "\n";
        write_text_stream_row(file, &campaign, "21:40", &row);
    }
    EXPECT_EQ(text_of(file), expected); // text_of closes the file
}

// A night whose clocks go back within it (Amsterdam, 25 October 2026, 01:00
// UT: 03:00 CEST to 02:00 CET): a best row after the change carries its
// stretch's abbreviation, one before it none, as the table's rows show them.
TEST(SkyTextReport, BestRowsAfterAClockChangeCarryTheirAbbreviation) {
    const double stations[2][2] = {{52.0, 5.0}, {51.0, 5.0}};
    Campaign campaign = make_model(51.5, 5.0, 100.0, 2, stations, true);
    std::snprintf(campaign.time_zone, sizeof campaign.time_zone, "Europe/Amsterdam");
    LocalZone zone;
    if (!find_time_zone(campaign.time_zone, &zone)) {
        GTEST_SKIP() << "no zone database";
    }
    TextReport report = {};
    report.file = std::tmpfile();
    ASSERT_NE(report.file, nullptr);
    report.campaign = &campaign;
    const NightReader reader = text_report_reader(&report);
    NightSummary night = {};
    night.year = 2026;
    night.month = 10;
    night.day = 24;
    night.date_mjd = mjd_of(2026, 10, 24, 0.0);
    night.start = mjd_of(2026, 10, 24, 11.0);
    night.end = mjd_of(2026, 10, 25, 11.0);
    night.has_dark = false;
    // Steps every 20 minutes from 20:00 UT (22:00 CEST) to 03:40 UT (04:40 CET).
    constexpr int STEPS = 24;
    NightStep steps[STEPS] = {};
    for (int k = 0; k < STEPS; ++k) {
        steps[k].sky.mjd_utc = mjd_of(2026, 10, 24, 20.0 + k / 3.0);
    }
    ASSERT_TRUE(reader.night(reader.context, &night, steps, STEPS, 0));
    SkyStream stream = {};
    std::snprintf(stream.record.name, sizeof stream.record.name, "Orionids");
    reader.stream_begin(reader.context, &stream, 0);
    for (int k = 0; k < STEPS; ++k) {
        StreamRow row = {};
        row.mjd = steps[k].sky.mjd_utc;
        reader.stream_row(reader.context, &steps[k], &row);
    }
    // Best rows: 02:20 UT (03:20 CET), 23:00 UT (01:00 CEST), 01:40 UT (02:40 CET).
    PairBest best[MAX_PAIRS] = {};
    best[0].count = 3;
    const int at[3] = {19, 9, 17};
    for (int k = 0; k < 3; ++k) {
        best[0].mjd[k] = steps[at[k]].sky.mjd_utc;
        best[0].expected[k] = 3.0 - k;
        best[0].angle_deg[k] = 40.0 + k;
    }
    ASSERT_TRUE(reader.stream_end(reader.context, best));
    ASSERT_TRUE(reader.finish(reader.context));
    const std::string text = text_of(report.file);
    EXPECT_NE(text.find("  best 1-2: 03:20 CET 3.00 at 40.0 deg; 01:00 2.00 at 41.0 deg; "
                        "02:40 CET 1.00 at 42.0 deg;\n"),
              std::string::npos)
        << text;
}

TEST(SkyTextReport, BestLinesAsPrintfWritesThem) {
    const double stations[4][2] = {{52.0, 5.0}, {51.0, 5.0}, {51.5, 6.0}, {51.5, 4.0}};
    const Campaign campaign = make_model(51.5, 5.0, 100.0, 4, stations, true);
    const double mjd = mjd_of(2026, 8, 12, 1.5);
    // Per case: each pair's best rows' expected meteors and angle, and the totals.
    struct Case {
        double expected, angle, total;
        int count;
    };
    const Case cases[] = {{12.345, 47.25, 30.125, 3},  {0.004999, 90.0, 0.0, 1},
                          {1e300, 179.95, -1e300, 3},  {NAN, 20.0, INFINITY, 2},
                          {-0.0, 1e12, 123456.785, 3}, {0.0, 0.0, 0.0, 0}};
    for (const Case &c : cases) {
        PairBest best[MAX_PAIRS] = {};
        double total[MAX_PAIRS] = {};
        std::string expected;
        char piece[1024];
        for (int p = 0; p < pair_count(4); ++p) {
            int a = 0;
            int b = 0;
            pair_stations(4, p, &a, &b);
            best[p].count = (c.count + p) % (BEST_ROWS + 1);
            std::snprintf(piece, sizeof piece, "  best %d-%d:", a + 1, b + 1);
            expected += piece;
            if (best[p].count == 0) {
                std::snprintf(piece, sizeof piece,
                              " no row that counts (dark, cells with the radiant up, 20+ deg from "
                              "it, angle %.0f+ deg)",
                              campaign.min_angle_deg);
                expected += piece;
            }
            for (int k = 0; k < best[p].count; ++k) {
                best[p].mjd[k] = mjd + k / 24.0;
                best[p].expected[k] = c.expected * (k + 1);
                best[p].angle_deg[k] = c.angle;
                char t[24];
                clock_time(best[p].mjd[k], t, sizeof t);
                std::snprintf(piece, sizeof piece, " %s UT %.2f at %.1f deg;", t,
                              best[p].expected[k], best[p].angle_deg[k]);
                expected += piece;
            }
            expected += "\n";
            total[p] = c.total * (p + 1);
        }
        expected += "  expected meteors of the night:";
        for (int p = 0; p < pair_count(4); ++p) {
            int a = 0;
            int b = 0;
            pair_stations(4, p, &a, &b);
            std::snprintf(piece, sizeof piece, " %d-%d %.2f%s", a + 1, b + 1, total[p],
                          p + 1 < pair_count(4) ? "," : "");
            expected += piece;
        }
        expected += "\n";
        FILE *file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        const NightClock ut_clock = {};
        write_text_stream_best(file, &campaign, best, total, &ut_clock);
        std::rewind(file);
        std::string written;
        int ch = 0;
        while ((ch = std::fgetc(file)) != EOF) {
            written += static_cast<char>(ch);
        }
        std::fclose(file);
        // A line that would reach 100 characters goes on below, ten blanks
        // in, before a row or a pair's count: joined up again, the lines
        // are printf's.
        std::string joined = written;
        const std::string wrap = "\n          ";
        for (size_t at = joined.find(wrap); at != std::string::npos; at = joined.find(wrap, at)) {
            joined.erase(at, wrap.size());
        }
        EXPECT_EQ(joined, expected) << c.expected;
        // Each line under 100 characters where each row's piece fits (not
        // for counts of some 300 digits), and a line goes on below only
        // where its next piece (up to its ';' or ',') would have reached 100.
        size_t start = 0;
        size_t before = 0; // the line before's length
        for (size_t end = written.find('\n'); end != std::string::npos;
             start = end + 1, end = written.find('\n', start)) {
            const std::string line = written.substr(start, end - start);
            if (std::fabs(c.expected) < 1e6 && std::fabs(c.total) < 1e6) {
                EXPECT_LT(line.size(), 100u) << line;
            }
            if (line.rfind("          ", 0) == 0) {
                const size_t piece = line.find_first_of(";,", 10);
                const size_t piece_chars =
                    piece == std::string::npos ? line.size() - 10 : piece - 9;
                EXPECT_GE(before + piece_chars, 100u) << line;
            }
            before = line.size();
        }
    }
}

// The rows CSV reads as printf writes it: every pair's line of a row, with
// numbers of all signs and sizes, ties, -0, a stream name to quote, and a
// station's values that differ from pair to pair.
TEST(SkyCsvReport, RowLinesAsPrintfWritesThem) {
    const double stations[4][2] = {{52.0, 5.0}, {51.0, 5.0}, {51.5, 6.0}, {51.5, 4.0}};
    const Campaign campaign = make_model(51.5, 5.0, 100.0, 4, stations, true);
    NightSummary night = {};
    night.year = 2026;
    night.month = 8;
    night.day = 9;
    SkyStream stream = {};
    std::snprintf(stream.record.name, sizeof stream.record.name, "Alpha, \"Cap\"");
    std::mt19937_64 random(20260809);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-6, 6);
    const auto value = [&](int n) {
        const double special[] = {-0.0, 0.0005, -0.0005, 12.3455, 89.9995, 0.25, -179.9995};
        return n % 5 == 0 ? special[(n / 5) % 7] : unit(random) * std::pow(10.0, exponent(random));
    };
    for (int n = 0; n < 300; ++n) {
        NightStep step = {};
        StreamRow row = {};
        for (int i = 0; i < 4; ++i) {
            step.sun_alt_deg[i] = value(n + i);
            row.limit_mag[i] = value(n + 2 * i);
            row.radiant_alt_deg[i] = value(n + 3 * i);
        }
        step.moon_alt_deg = value(n + 1);
        step.moon_illum = value(n + 2);
        row.zhr = value(n + 3);
        // Every seventh row the background's: no radiant, its fields empty.
        row.background = n % 7 == 0;
        std::string expected;
        char line[1024];
        for (int p = 0; p < pair_count(4); ++p) {
            int a = 0;
            int b = 0;
            pair_stations(4, p, &a, &b);
            row.angle_deg[p] = value(n + p);
            // Every third row a station's sight angle changes between its pairs.
            row.sight_a_deg[p] = n % 3 == 0 ? value(n + p + 1) : 10.0 * a + 0.0125;
            row.sight_b_deg[p] = n % 3 == 0 ? value(n + p + 2) : 10.0 * b + 0.0125;
            row.flags[p] = static_cast<unsigned>(n + p) % 16U;
            row.has_rate[p] = (n + p) % 4 != 0;
            row.rate[p] = value(n + p + 3);
            row.expected[p] = value(n + p + 4);
            row.effective_km2[p] = value(n + p + 5);
            char flags[ROW_FLAG_LETTERS];
            row_flag_letters(row.flags[p], flags);
            char rate[64] = "";
            if (row.has_rate[p]) {
                std::snprintf(rate, sizeof rate, "%.1f", row.rate[p]);
            }
            char geometry[256] = ",,,,";
            if (!row.background) {
                std::snprintf(geometry, sizeof geometry, "%.3f,%.3f,%.3f,%.3f,%.3f",
                              row.radiant_alt_deg[a], row.radiant_alt_deg[b], row.angle_deg[p],
                              row.sight_a_deg[p], row.sight_b_deg[p]);
            }
            const double sun_min = std::fmin(std::fmin(step.sun_alt_deg[0], step.sun_alt_deg[1]),
                                             std::fmin(step.sun_alt_deg[2], step.sun_alt_deg[3]));
            const double sun_max = std::fmax(std::fmax(step.sun_alt_deg[0], step.sun_alt_deg[1]),
                                             std::fmax(step.sun_alt_deg[2], step.sun_alt_deg[3]));
            std::snprintf(line, sizeof line,
                          "2026-08-09T21:40:00Z,2026-08-09,%.3f,%.3f,%.3f,%.4f,"
                          "\"Alpha, \"\"Cap\"\"\",%d-%d,%s,%s,%s,"
                          "%.3f,%.3f,%.3f,%.1f,%.3f,%.6f\n",
                          sun_min, sun_max, step.moon_alt_deg, step.moon_illum, a + 1, b + 1,
                          geometry, flags, rate, row.zhr, row.limit_mag[a], row.limit_mag[b],
                          campaign.common_km2[p], row.effective_km2[p], row.expected[p]);
            expected += line;
        }
        FILE *file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        write_csv_rows(file, &campaign, &night, &step, "2026-08-09T21:40:00Z", nullptr, &stream,
                       &row);
        std::rewind(file);
        std::string written;
        int ch = 0;
        while ((ch = std::fgetc(file)) != EOF) {
            written += static_cast<char>(ch);
        }
        std::fclose(file);
        ASSERT_EQ(written, expected) << n;
    }
}

// The rows CSV as its reader writes it over nights of several steps and
// streams: each line with its own step's instant, Sun, Moon and limiting
// magnitudes, its pair's common area, as printf writes them.
TEST(SkyCsvReport, ReaderLinesAsPrintfWritesThem) {
    const double stations[4][2] = {{52.0, 5.0}, {51.0, 5.0}, {51.5, 6.0}, {51.5, 4.0}};
    Campaign campaign = make_model(51.5, 5.0, 100.0, 4, stations, true);
    for (int p = 0; p < pair_count(4); ++p) {
        campaign.common_km2[p] = 1000.25 + 111.0 * p;
    }
    SkyStream streams[2] = {};
    std::snprintf(streams[0].record.name, sizeof streams[0].record.name, "Perseids");
    std::snprintf(streams[1].record.name, sizeof streams[1].record.name, "Kappa,Cygnids");
    std::mt19937_64 random(20260810);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-4, 3);
    const auto value = [&]() { return unit(random) * std::pow(10.0, exponent(random)); };
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    CsvReport report = {};
    report.file = file;
    report.campaign = &campaign;
    const NightReader reader = csv_report_reader(&report);
    std::string expected;
    char line[1024];
    constexpr int STEPS = 5;
    for (int n = 0; n < 20; ++n) {
        NightSummary night = {};
        night.year = 2026;
        night.month = 8;
        night.day = 9 + n;
        NightStep steps[STEPS] = {};
        for (int k = 0; k < STEPS; ++k) {
            steps[k].sky.mjd_utc = mjd_of(2026, 8, 9 + n, 21.0 + k / 6.0);
            for (int i = 0; i < 4; ++i) {
                steps[k].sun_alt_deg[i] = value();
            }
            steps[k].moon_alt_deg = value();
            steps[k].moon_illum = value();
        }
        ASSERT_TRUE(reader.night(reader.context, &night, steps, STEPS, n));
        for (const SkyStream &stream : streams) {
            reader.stream_begin(reader.context, &stream, 0);
            for (int k = n % 2; k < STEPS; ++k) {
                const NightStep &step = steps[k];
                StreamRow row = {};
                for (int i = 0; i < 4; ++i) {
                    row.radiant_alt_deg[i] = value();
                    row.limit_mag[i] = value();
                }
                row.zhr = value();
                for (int p = 0; p < pair_count(4); ++p) {
                    row.effective_km2[p] = value();
                }
                int y = 0;
                int mo = 0;
                int d = 0;
                int hmsf[4];
                ASSERT_EQ(eraD2dtf("UTC", 0, ERFA_DJM0, step.sky.mjd_utc, &y, &mo, &d, hmsf), 0);
                const double sun_min =
                    std::fmin(std::fmin(step.sun_alt_deg[0], step.sun_alt_deg[1]),
                              std::fmin(step.sun_alt_deg[2], step.sun_alt_deg[3]));
                const double sun_max =
                    std::fmax(std::fmax(step.sun_alt_deg[0], step.sun_alt_deg[1]),
                              std::fmax(step.sun_alt_deg[2], step.sun_alt_deg[3]));
                for (int p = 0; p < pair_count(4); ++p) {
                    int a = 0;
                    int b = 0;
                    pair_stations(4, p, &a, &b);
                    row.angle_deg[p] = value();
                    row.sight_a_deg[p] = value();
                    row.sight_b_deg[p] = value();
                    row.flags[p] = static_cast<unsigned>(n * 7 + k + p);
                    row.has_rate[p] = (n + p) % 3 != 0;
                    row.rate[p] = value();
                    row.expected[p] = value();
                    char flags[ROW_FLAG_LETTERS];
                    row_flag_letters(row.flags[p], flags);
                    char rate[64] = "";
                    if (row.has_rate[p]) {
                        std::snprintf(rate, sizeof rate, "%.1f", row.rate[p]);
                    }
                    const bool quoted = &stream == &streams[1];
                    std::snprintf(line, sizeof line,
                                  "%04d-%02d-%02dT%02d:%02d:%02dZ,2026-08-%02d,%.3f,%.3f,%.3f,"
                                  "%.4f,%s,%d-%d,%.3f,%.3f,%.3f,%.3f,%.3f,%s,%s,%.3f,%.3f,%.3f,"
                                  "%.1f,%.3f,%.6f\n",
                                  y, mo, d, hmsf[0], hmsf[1], hmsf[2], 9 + n, sun_min, sun_max,
                                  step.moon_alt_deg, step.moon_illum,
                                  quoted ? "\"Kappa,Cygnids\"" : "Perseids", a + 1, b + 1,
                                  row.radiant_alt_deg[a], row.radiant_alt_deg[b], row.angle_deg[p],
                                  row.sight_a_deg[p], row.sight_b_deg[p], flags, rate, row.zhr,
                                  row.limit_mag[a], row.limit_mag[b], campaign.common_km2[p],
                                  row.effective_km2[p], row.expected[p]);
                    expected += line;
                }
                reader.stream_row(reader.context, &steps[k], &row);
            }
        }
    }
    std::fflush(file);
    EXPECT_EQ(text_of(file), expected); // text_of closes the file
}

// The Sun's geometric altitude at a place, deg: the full transform at the
// instant, no refraction.
double geometric_sun_deg(double mjd, double lat, double lon) {
    SkySite site;
    site_from_geodetic(lat, lon, 0.0, &site);
    const double no_air = 0.0;
    SkyInstant sky;
    EXPECT_TRUE(sky_instant(mjd, &site, &no_air, 1, &sky));
    double alt = 0.0;
    sun_altitudes(&sky, 1, &alt);
    return alt;
}

TEST(SkyDarkness, WindowShorterThanTheSearchStepIsFound) {
    // Near the solstice at about 48.5 N the Sun's geometric centre just dips
    // below -18 deg at lower culmination. The latitude is chosen here so that
    // it dips by 0.003 deg (Newton steps on the lowest altitude, which rises
    // one for one with the latitude): a window of a few minutes. The stations
    // stand east of the aiming point by as much as puts the window between
    // two of the ten-minute search steps, which run from the aiming point's
    // local mean noon. The expected window is a scan of the full transform
    // second by second.
    const double aim_lon = 5.0;
    const double mjd_date = mjd_of(2026, 6, 20, 0.0);
    double start = 0.0;
    double end = 0.0;
    night_bounds(mjd_date, aim_lon, &start, &end);
    const double culmination = mjd_date + 1.0 - aim_lon / 360.0; // near local midnight
    double lat = 48.5;
    double lowest_t = culmination;
    for (int k = 0; k < 4; ++k) {
        double lowest = 90.0;
        for (double t = culmination - 0.05; t < culmination + 0.05; t += 10.0 / 86400.0) {
            const double h = geometric_sun_deg(t, lat, aim_lon);
            if (h < lowest) {
                lowest = h;
                lowest_t = t;
            }
        }
        lat += -18.003 - lowest; // the lowest altitude rises with the latitude
    }
    const double step = 10.0 / 1440.0;
    for (double east = 0.0; east < 2.5; east += 0.25) {
        const double lon = aim_lon + east;
        const double centre = lowest_t - east / 360.0;
        double from = 0.0;
        double to = 0.0;
        for (double t = centre - 0.01; t < centre + 0.01; t += 1.0 / 86400.0) {
            const bool dark = geometric_sun_deg(t, lat, lon) < -18.0;
            from = dark && from == 0.0 ? t : from;
            to = dark ? t : to;
        }
        ASSERT_GT(from, 0.0) << lat;
        ASSERT_LT((to - from) * 1440.0, 9.0) << "the case must be shorter than the search step";
        const double k = std::ceil((from - start) / step);
        if (start + k * step <= to + 2.0 / 86400.0) {
            continue; // a search step falls inside the window
        }
        const double stations[2][2] = {{lat, lon}, {lat, lon}};
        Campaign model = make_model(lat, aim_lon, 100.0, 2, stations, true);
        TimeSpan window;
        ASSERT_TRUE(dark_window(&model, start, end, &window)) << lat << " " << lon;
        EXPECT_NEAR(window.start * 86400.0, from * 86400.0, 2.0);
        EXPECT_NEAR(window.end * 86400.0, to * 86400.0, 2.0);
        return;
    }
    FAIL() << "no station longitude puts the window between the search steps";
}

TEST(SkyTimeText, ClockTimesRoundToTheNearestMinute) {
    // 29.9 s past the minute stays in it; 30.0 s goes to the next; across
    // midnight the date's hour wraps.
    struct Case {
        double seconds; // of the day, UTC
        const char *text;
    };
    const Case cases[] = {{1 * 3600 + 44 * 60 + 29.9, "01:44"},
                          {1 * 3600 + 44 * 60 + 30.0, "01:45"},
                          {23 * 3600 + 59 * 60 + 31.0, "00:00"},
                          {12 * 3600 + 0.2, "12:00"}};
    for (const Case &c : cases) {
        char text[8];
        clock_time(mjd_of(2026, 8, 12, 0.0) + c.seconds / 86400.0, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

TEST(SkyReports, CamerasOfTheirOwnAreDescribedStationByStation) {
    // Stations about 1 km from the ground point at 50 N 5 E: the geometry
    // does not matter here.
    const CampaignPlace aim = {50.0, 5.0, 100.0};
    const CampaignPlace places[3] = {{50.01, 5.0, 0.0}, {50.0, 5.02, 0.0}, {49.99, 5.0, 0.0}};
    Camera circles[3] = {};
    Camera mixed[3] = {};
    for (int i = 0; i < 3; ++i) {
        circles[i].fov_deg = 60.0;
        circles[i].star_lm = 4.0;
        circles[i].frame_rate_hz = 25.0;
        circles[i].pixels = 1280;
    }
    mixed[0] = circles[0];
    mixed[1].rectangular = true;
    mixed[1].fov_width_deg = 64.0;
    mixed[1].fov_height_deg = 48.0;
    mixed[1].star_lm = 4.5;
    mixed[1].frame_rate_hz = 29.97;
    mixed[1].pixels = 1920;
    mixed[2].rectangular = true;
    mixed[2].fov_width_deg = 40.0;
    mixed[2].fov_height_deg = 30.0;
    mixed[2].rotation_deg = -10.0;
    mixed[2].star_lm = 3.0;
    mixed[2].frame_rate_hz = 25.0;
    mixed[2].pixels = 640;
    Camera fainter[3] = {circles[0], circles[1], circles[2]};
    fainter[1].star_lm = 5.0;
    CampaignOptions options = {-18.0, 10.0, 60, true, 60.0, 4.0, 25.0, 1280, 0.25, 15.0, 0.5, 0.0};
    const SkyRunInfo info = {"setup.frm", "showers.tsv", false, false, nullptr, 0};
    const StationSummary summary[3] = {};
    struct Case {
        const Camera *cameras;
        double sporadic_hr;
        const char *meteors; // the text header's lines from "Meteors" to "Aiming"
        const char *csv_head_end;
        const char *csv_ends[3]; // each station's row, from its fov_deg on
    };
    const Case cases[] = {
        {circles,
         0.0,
         "Meteors   cameras of 60 deg fields and stellar limiting magnitude +4.0, extinction 0.25 "
         "mag;\n"
         "          rows count from a 15 deg convergence angle\n"
         "          video of 25 frames per second, 1280 pixels across each field\n"
         "          detection efficiency 0.5; no sporadic background\n",
         ",fov_deg,star_lm\n",
         {",60.0,4.0\n", ",60.0,4.0\n", ",60.0,4.0\n"}},
        {fainter,
         12.5,
         "Meteors   extinction 0.25 mag; rows count from a 15 deg convergence angle\n"
         "          station 1: 60.0 deg circular field, stellar limiting magnitude +4.0\n"
         "          station 2: 60.0 deg circular field, stellar limiting magnitude +5.0\n"
         "          station 3: 60.0 deg circular field, stellar limiting magnitude +4.0\n"
         "          video of 25 frames per second, 1280 pixels across each field\n"
         "          detection efficiency 0.5; sporadic background 12.5 per hour (apex on the "
         "horizon)\n",
         ",fov_deg,star_lm\n",
         {",60.0,4.0\n", ",60.0,5.0\n", ",60.0,4.0\n"}},
        {mixed,
         10.0,
         "Meteors   extinction 0.25 mag; rows count from a 15 deg convergence angle\n"
         "          station 1: 60.0 deg circular field, stellar limiting magnitude +4.0\n"
         "          station 2: 64.0 x 48.0 deg field, stellar limiting magnitude +4.5\n"
         "          station 3: 40.0 x 30.0 deg field turned -10.0 deg, stellar limiting magnitude "
         "+3.0\n"
         "          station 1: 25 frames per second, 1280 pixels across\n"
         "          station 2: 29.97 frames per second, 1920 pixels across\n"
         "          station 3: 25 frames per second, 640 pixels across\n"
         "          detection efficiency 0.5; sporadic background 10 per hour (apex on the "
         "horizon)\n",
         ",fov_deg,star_lm,fov_width_deg,fov_height_deg,rotation_deg\n",
         {",60.0,4.0,,,\n", ",,4.5,64.0,48.0,0.0\n", ",,3.0,40.0,30.0,-10.0\n"}},
    };
    for (const Case &c : cases) {
        Campaign campaign;
        options.sporadic_hr = c.sporadic_hr;
        campaign_from_places(&aim, places, 3, c.cameras, &options, 0.0, 1, &campaign);
        FILE *text = std::tmpfile();
        ASSERT_NE(text, nullptr);
        write_text_header(text, &campaign, &info);
        const std::string header = text_of(text);
        const size_t from = header.find("Meteors ");
        const size_t to = header.find("Aiming ");
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        EXPECT_EQ(header.substr(from, to - from), c.meteors);
        FILE *csv = std::tmpfile();
        ASSERT_NE(csv, nullptr);
        write_stations_csv(csv, &campaign, summary);
        const std::string table = text_of(csv);
        std::vector<std::string> lines;
        for (size_t at = 0; at < table.size();) {
            const size_t end = table.find('\n', at);
            lines.push_back(table.substr(at, end + 1 - at));
            at = end + 1;
        }
        ASSERT_EQ(lines.size(), 4u);
        auto ends_as = [](const std::string &line, const std::string &end) {
            return line.size() >= end.size() &&
                   line.compare(line.size() - end.size(), end.size(), end) == 0;
        };
        EXPECT_TRUE(ends_as(lines[0], c.csv_head_end)) << lines[0];
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(ends_as(lines[i + 1], c.csv_ends[i])) << lines[i + 1];
            // Every row has as many fields as the header.
            EXPECT_EQ(std::count(lines[i + 1].begin(), lines[i + 1].end(), ','),
                      std::count(lines[0].begin(), lines[0].end(), ','));
        }
    }
}
