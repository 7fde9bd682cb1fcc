// The pictures and the map as a viewer meets them: sizes, shades at known
// places, the lines present and not hidden, files that parse, geometry that
// lands where the cameras look, one sheet page per station.
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "e2e.h"
#include "sky/plots/campaign_sheet.h"
#include "sky/plots/chart.h"
#include "sky/footprint.h"
#include "sky/plots/station_map.h"

namespace {

// A night from 17 to 05 UT: Sun down 19:12 to 03:00, dark 21:00 to 01:18,
// Moon up from 02:00; hourly steps 19 to 03 UT, pair angles between 25 and
// 65 deg, radiant altitudes rising from 25 deg.
void constructed_night(StreamChart *c, int stations) {
    std::memset(c, 0, sizeof *c);
    std::snprintf(c->stream, sizeof c->stream, "Perseids");
    std::snprintf(c->night, sizeof c->night, "2026-08-12");
    c->station_count = stations;
    for (int s = 0; s < stations; ++s) {
        std::snprintf(c->station[s], CHART_NAME_CHARS, "Station %c", 'A' + s);
    }
    for (int a = 0; a < stations; ++a) {
        for (int b = a + 1; b < stations; ++b) {
            c->pair_a[c->pair_count] = a;
            c->pair_b[c->pair_count] = b;
            ++c->pair_count;
        }
    }
    c->start_h = 17.0;
    c->end_h = 29.0;
    c->sun_down_count = 1;
    c->sun_down[0] = {19.2, 27.0};
    c->dark_count = 1;
    c->dark[0] = {21.0, 25.3};
    c->moon_count = 1;
    c->moon_up[0] = {26.0, 29.0};
    c->moon_illum = 0.03;
    for (int h = 19; h <= 27; ++h) {
        const int i = c->step_count++;
        c->step_h[i] = h;
        for (int p = 0; p < c->pair_count; ++p) {
            c->angle_deg[i][p] = 45.0 + 20.0 * std::sin((h - 19.0) * 0.6 + p);
            c->flag_r[i][p] = h == 25 ? 1 : 0;
        }
        for (int s = 0; s < stations; ++s) {
            c->radiant_alt_deg[i][s] = 25.0 + 6.0 * (h - 19.0) + 2.0 * s;
        }
    }
}

struct Pixel {
    int r, g, b;
};

Pixel pixel_at(cairo_surface_t *png, double x, double y) {
    const unsigned char *data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    const auto *px = reinterpret_cast<const uint32_t *>(data + static_cast<int>(y) * stride) +
                     static_cast<int>(x);
    return {static_cast<int>((*px >> 16) & 0xff), static_cast<int>((*px >> 8) & 0xff),
            static_cast<int>(*px & 0xff)};
}

void expect_colour(Pixel p, PlotRgb c, const char *where) {
    EXPECT_NEAR(p.r, c.r * 255.0, 2.0) << where;
    EXPECT_NEAR(p.g, c.g * 255.0, 2.0) << where;
    EXPECT_NEAR(p.b, c.b * 255.0, 2.0) << where;
}

void frame_for(const StreamChart *c, ChartFrame *f) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 500);
    cairo_t *cr = cairo_create(s);
    chart_frame(c, cr, CHART_WIDTH_PX, CHART_HEIGHT_PX, f);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST(StreamChart, PngShowsTheShadesAndTheLinesAtTheirTimes) {
    auto chart = std::make_unique<StreamChart>();
    constructed_night(chart.get(), 2);
    const std::string dir = make_temp_dir();
    const std::string png = dir + "/night.png";
    ASSERT_TRUE(write_stream_chart(chart.get(), nullptr, png.c_str()));
    cairo_surface_t *img = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(img), 800);
    EXPECT_EQ(cairo_image_surface_get_height(img), 500);
    ChartFrame f;
    frame_for(chart.get(), &f);
    // Probes between grid lines. 23:30 UT is in the middle of the dark window;
    // no line runs near 7.5 deg.
    expect_colour(pixel_at(img, chart_x(&f, 23.5), chart_y(&f, 7.5)), CHART_DARK_SHADE, "dark");
    expect_colour(pixel_at(img, chart_x(&f, 17.5), chart_y(&f, 52.5)), CHART_DAY_SHADE, "day");
    expect_colour(pixel_at(img, chart_x(&f, 20.5), chart_y(&f, 7.5)), CHART_TWILIGHT_SHADE,
                  "twilight");
    // The pair's point at 22 UT is drawn over the dark shade in the pair's colour.
    expect_colour(pixel_at(img, chart_x(&f, 22.0), chart_y(&f, chart->angle_deg[3][0])), OKABE_BLUE,
                  "pair point");
    // The Moon band is filled from 02 UT on, empty before.
    const double band = 0.5 * (f.moon_top + f.moon_bottom);
    expect_colour(pixel_at(img, chart_x(&f, 27.5), band), CHART_MOON_SHADE, "moon up");
    expect_colour(pixel_at(img, chart_x(&f, 23.5), band), PLOT_WHITE, "moon down");
    cairo_surface_destroy(img);
}

TEST(StreamChart, LegendAndMoonBandLieOutsideThePlotArea) {
    auto chart = std::make_unique<StreamChart>();
    for (int stations = 2; stations <= 4; ++stations) {
        constructed_night(chart.get(), stations);
        ChartFrame f;
        frame_for(chart.get(), &f);
        EXPECT_GT(f.legend_top, f.plot_bottom + 30.0) << stations; // below the hour labels
        EXPECT_LT(f.moon_bottom, f.plot_top) << stations;
        EXPECT_GT(f.plot_bottom - f.plot_top, 250.0) << stations;
    }
}

TEST(StreamChart, SvgIsWellFormedWithOneLinePerPair) {
    auto chart = std::make_unique<StreamChart>();
    const struct {
        int stations;
        int pairs;
    } cases[] = {{2, 1}, {3, 3}, {4, 6}};
    for (const auto &c : cases) {
        constructed_night(chart.get(), c.stations);
        const std::string svg = make_temp_dir() + "/night.svg";
        ASSERT_TRUE(write_stream_chart(chart.get(), svg.c_str(), nullptr));
#ifdef TRELOX_XMLLINT
        const std::string cmd = std::string(TRELOX_XMLLINT) + " --noout '" + svg + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << svg;
#endif
        // Pair lines are the only strokes of their width, each in its own colour.
        const std::string text = read_file(svg);
        const std::regex path_re("<path[^>]*stroke-width:2\\.5;[^>]*>");
        const std::regex colour_re("stroke:(rgb\\([^)]*\\))");
        std::set<std::string> colours;
        int lines = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), path_re);
             it != std::sregex_iterator(); ++it) {
            const std::string element = it->str();
            std::smatch m;
            ASSERT_TRUE(std::regex_search(element, m, colour_re)) << element;
            colours.insert(m[1].str());
            ++lines;
        }
        EXPECT_EQ(lines, c.pairs) << c.stations << " stations";
        EXPECT_EQ(static_cast<int>(colours.size()), c.pairs) << c.stations << " stations";
    }
}

TEST(StreamChart, UnwritableFilesReportFailure) {
    auto chart = std::make_unique<StreamChart>();
    constructed_night(chart.get(), 2);
    const std::string missing = make_temp_dir() + "/no/such/dir/x";
    EXPECT_FALSE(write_stream_chart(chart.get(), "/dev/full", nullptr));
    EXPECT_FALSE(write_stream_chart(chart.get(), nullptr, "/dev/full"));
    EXPECT_FALSE(write_stream_chart(chart.get(), missing.c_str(), nullptr));
    EXPECT_FALSE(write_stream_chart(chart.get(), nullptr, missing.c_str()));
}

// Each station's field where its cone meets the aiming height.
void fill_fields(StationMap *m) {
    SkySite aim;
    site_from_geodetic(m->aim.lat_deg, m->aim.lon_deg, m->aim.height_km, &aim);
    for (int i = 0; i < m->station_count; ++i) {
        MapSite *st = &m->station[i];
        st->field_count = 0;
        if (m->fov_deg > 0.0) {
            SkySite station;
            site_from_geodetic(st->lat_deg, st->lon_deg, st->height_km, &station);
            st->field_count =
                footprint_edge(&station, &aim, m->fov_deg, st->field_lat_deg, st->field_lon_deg);
        }
    }
}

// Two stations looking at a point 100 km above 49.5 N 15.0 E.
StationMap two_station_map(double fov_deg) {
    StationMap m{};
    m.station_count = 2;
    m.station[0] = {"West", 49.1, 14.2, 0.35, 54.0, 41.0, 0, {}, {}};
    m.station[1] = {"East", 49.8, 15.9, 0.50, 242.0, 38.0, 0, {}, {}};
    m.aim = {"Aim", 49.5, 15.0, 100.0, 0.0, 0.0, 0, {}, {}};
    m.fov_deg = fov_deg;
    fill_fields(&m);
    return m;
}

nlohmann::json read_json(const std::string &path) {
    return nlohmann::json::parse(read_file(path));
}

// Earth-fixed position of a GeoJSON position [lon, lat, height_m].
void ecef(const nlohmann::json &pos, double *x, double *y, double *z) {
    GeographicLib::Geocentric::WGS84().Forward(pos[1].get<double>(), pos[0].get<double>(),
                                               pos[2].get<double>(), *x, *y, *z);
}

// Angle at s between the directions to a and b, deg.
double angle_at(const double s[3], const double a[3], const double b[3]) {
    double u[3], v[3], uv = 0, uu = 0, vv = 0;
    for (int i = 0; i < 3; ++i) {
        u[i] = a[i] - s[i];
        v[i] = b[i] - s[i];
        uv += u[i] * v[i];
        uu += u[i] * u[i];
        vv += v[i] * v[i];
    }
    return std::acos(std::fmin(1.0, uv / std::sqrt(uu * vv))) * 180.0 / M_PI;
}

// Checks every field polygon of a map: a closed counter-clockwise ring at the
// aiming height whose vertices lie half the diameter off each station's line
// of sight. Returns the number of polygons.
int check_fields(const nlohmann::json &doc, const StationMap &m) {
    int polygons = 0;
    double a[3];
    ecef(nlohmann::json::array({m.aim.lon_deg, m.aim.lat_deg, m.aim.height_km * 1000.0}), &a[0],
         &a[1], &a[2]);
    for (const auto &f : doc["features"]) {
        if (f["geometry"]["type"] != "Polygon") {
            continue;
        }
        ++polygons;
        const std::string name = f["properties"]["name"];
        const MapSite *st = nullptr;
        for (int i = 0; i < m.station_count; ++i) {
            if (name == m.station[i].name) {
                st = &m.station[i];
            }
        }
        EXPECT_NE(st, nullptr) << name;
        if (st == nullptr) {
            continue;
        }
        double s[3];
        ecef(nlohmann::json::array({st->lon_deg, st->lat_deg, st->height_km * 1000.0}), &s[0],
             &s[1], &s[2]);
        const auto &ring = f["geometry"]["coordinates"][0];
        EXPECT_GE(ring.size(), 4u);
        EXPECT_EQ(ring.front(), ring.back()) << name;
        double area2 = 0.0;
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            area2 += ring[k][0].get<double>() * ring[k + 1][1].get<double>() -
                     ring[k + 1][0].get<double>() * ring[k][1].get<double>();
            EXPECT_NEAR(ring[k][2].get<double>(), m.aim.height_km * 1000.0, 0.01) << name;
            double v[3];
            ecef(ring[k], &v[0], &v[1], &v[2]);
            EXPECT_NEAR(angle_at(s, v, a), 0.5 * m.fov_deg, 1e-4) << name << " vertex " << k;
        }
        EXPECT_GT(area2, 0.0) << name << ": ring not counter-clockwise";
    }
    return polygons;
}

TEST(StationMap, FeaturesInLongitudeLatitudeOrderAndFieldsAroundTheAimingPoint) {
    const StationMap m = two_station_map(5.0);
    const std::string path = make_temp_dir() + "/stations.geojson";
    ASSERT_TRUE(write_station_map(&m, path.c_str()));
    const nlohmann::json doc = read_json(path);
    EXPECT_EQ(doc["type"], "FeatureCollection");
    int points = 0, lines = 0;
    for (const auto &f : doc["features"]) {
        const auto &g = f["geometry"];
        const std::string name = f["properties"]["name"];
        if (g["type"] == "Point") {
            ++points;
            const MapSite *site = name == "Aim"    ? &m.aim
                                  : name == "West" ? &m.station[0]
                                                   : &m.station[1];
            EXPECT_NEAR(g["coordinates"][0].get<double>(), site->lon_deg, 1e-6) << name;
            EXPECT_NEAR(g["coordinates"][1].get<double>(), site->lat_deg, 1e-6) << name;
            EXPECT_NEAR(f["properties"]["height_km"].get<double>(), site->height_km, 1e-9);
            if (name != "Aim") {
                EXPECT_EQ(f["properties"]["azimuth_deg"].get<double>(), site->azimuth_deg);
                EXPECT_EQ(f["properties"]["elevation_deg"].get<double>(), site->elevation_deg);
            }
        } else if (g["type"] == "LineString") {
            ++lines;
            EXPECT_NEAR(g["coordinates"][1][0].get<double>(), 15.0, 1e-6);
            EXPECT_NEAR(g["coordinates"][1][1].get<double>(), 49.5, 1e-6);
            EXPECT_NEAR(g["coordinates"][1][2].get<double>(), 100000.0, 0.01);
        }
    }
    EXPECT_EQ(points, 3);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(check_fields(doc, m), 2);
    // The middle of each field is the aiming point, where the line of sight
    // meets the aiming height.
    for (const auto &f : doc["features"]) {
        if (f["geometry"]["type"] != "Polygon") {
            continue;
        }
        const auto &ring = f["geometry"]["coordinates"][0];
        EXPECT_EQ(ring.size(), static_cast<size_t>(MAP_FIELD_VERTICES + 1));
        double lat = 0.0, lon = 0.0;
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            lon += ring[k][0].get<double>();
            lat += ring[k][1].get<double>();
        }
        lon /= static_cast<double>(ring.size() - 1);
        lat /= static_cast<double>(ring.size() - 1);
        double metres;
        GeographicLib::Geodesic::WGS84().Inverse(lat, lon, 49.5, 15.0, metres);
        EXPECT_LT(metres, 1000.0) << f["properties"]["name"];
    }
}

TEST(StationMap, RaysThatNeverReachTheAimingHeightAreLeftOut) {
    // A station 900 km away sees the aiming point about 1 deg up: the lower
    // part of a 20 deg field runs into the ground. A station 300 km up and
    // 8 deg of arc south sees it 16 deg below its horizon, and the 100 km
    // surface only down to 14 deg below: the upper part of the field misses it.
    StationMap m = two_station_map(20.0);
    m.station[0] = {"Far", 49.5, 2.6, 0.0, 0.0, 0.0, 0, {}, {}};
    m.station[1] = {"High", 41.5, 15.0, 300.0, 0.0, 0.0, 0, {}, {}};
    fill_fields(&m);
    const std::string path = make_temp_dir() + "/stations.geojson";
    ASSERT_TRUE(write_station_map(&m, path.c_str()));
    const nlohmann::json doc = read_json(path);
    EXPECT_EQ(check_fields(doc, m), 2);
    for (const auto &f : doc["features"]) {
        if (f["geometry"]["type"] == "Polygon") {
            EXPECT_LT(f["geometry"]["coordinates"][0].size(),
                      static_cast<size_t>(MAP_FIELD_VERTICES + 1))
                << f["properties"]["name"];
        }
    }
    EXPECT_FALSE(write_station_map(&m, "/dev/full"));
}

TEST(CampaignSheet, OnePagePerStation) {
    auto sheet = std::make_unique<CampaignSheet>();
    std::memset(sheet.get(), 0, sizeof *sheet);
    std::snprintf(sheet->title, sizeof sheet->title, "Perseids 2026");
    sheet->station_count = 3;
    for (int s = 0; s < 3; ++s) {
        std::snprintf(sheet->station[s].name, SHEET_NAME_CHARS, "Station %c", 'A' + s);
        sheet->station[s].azimuth_deg = 60.0 + 120.0 * s;
        sheet->station[s].elevation_deg = 40.0;
    }
    sheet->night_count = 1;
    std::snprintf(sheet->nights[0].night, SHEET_NAME_CHARS, "2026-08-12");
    const std::string path = make_temp_dir() + "/sheet.pdf";
    ASSERT_TRUE(write_campaign_sheet(sheet.get(), path.c_str()));
#ifdef TRELOX_PDFINFO
    const std::string cmd = std::string(TRELOX_PDFINFO) + " '" + path + "'";
    FILE *out = popen(cmd.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string info;
    char buf[256];
    while (std::fgets(buf, sizeof buf, out) != nullptr) {
        info += buf;
    }
    EXPECT_EQ(pclose(out), 0);
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+3\\n"))) << info;
#else
    const std::string pdf = read_file(path);
    EXPECT_EQ(count(pdf, "/Type /Page\n") + count(pdf, "/Type /Page "), 3u);
#endif
    EXPECT_FALSE(write_campaign_sheet(sheet.get(), "/dev/full"));
}

} // namespace
