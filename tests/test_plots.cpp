// The pictures and the map as a viewer meets them: sizes, shades at known
// places, the lines present and not hidden, files that parse, geometry that
// lands where the cameras look, one sheet page per station.
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "camera_frame.h"
#include "campaign/campaign_build.h"
#include "chart_svg.h"
#include "e2e.h"
#include "outputs/plots/aim_map.h"
#include "outputs/plots/campaign_sheet.h"
#include "outputs/plots/chart.h"
#include "outputs/plots/chart_reader.h"
#include "outputs/plots/map_reader.h"
#include "outputs/plots/station_map.h"
#include "sky/footprint.h"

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
        EXPECT_GT(f.bars_top, f.plot_bottom) << stations;          // the bars below the plot
        EXPECT_GT(f.bars_bottom, f.bars_top + 50.0) << stations;   //
        EXPECT_GT(f.legend_top, f.bars_bottom + 30.0) << stations; // below the hour labels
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

// A failed write is told as the file's (a full disk, a missing folder); a
// failed drawing in cairo's own words, whichever file it was drawing.
TEST(StreamChart, AFailureSaysWhetherTheFileOrTheDrawingFailed) {
    const std::string file_failed = "cannot be written (disk full or no permission?)";
    const std::string drawing_failed = std::string("cannot be drawn (cairo: ") +
                                       cairo_status_to_string(CAIRO_STATUS_INVALID_STRING) + ")";
    auto chart = std::make_unique<StreamChart>();
    constructed_night(chart.get(), 2);
    const std::string dir = make_temp_dir();
    const std::string svg = dir + "/x.svg";
    const std::string png = dir + "/x.png";
    const std::string missing = dir + "/no/such/dir/x";
    struct Case {
        const char *stream; // the chart's stream name
        const char *svg;
        const char *png;
        std::string what;
    } cases[] = {
        {"Perseids", "/dev/full", nullptr, file_failed},
        {"Perseids", nullptr, "/dev/full", file_failed},
        {"Perseids", missing.c_str(), nullptr, file_failed},
        {"Perseids", nullptr, missing.c_str(), file_failed},
        // The SVG's failure is kept though the PNG is written.
        {"Perseids", "/dev/full", png.c_str(), file_failed},
        {"Pers\xE9ids", svg.c_str(), nullptr, drawing_failed},
        {"Pers\xE9ids", nullptr, png.c_str(), drawing_failed},
        // A drawing that fails is told as such though its file is full too.
        {"Pers\xE9ids", "/dev/full", nullptr, drawing_failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.svg != nullptr ? c.svg : c.png));
        std::snprintf(chart->stream, sizeof chart->stream, "%s", c.stream);
        PlotFailure failure = {};
        EXPECT_FALSE(write_stream_chart(chart.get(), c.svg, c.png, &failure));
        EXPECT_EQ(failure.what, c.what);
    }
    // The sheet: the same words.
    auto sheet = std::make_unique<CampaignSheet>();
    std::memset(sheet.get(), 0, sizeof *sheet);
    sheet->station_count = 2;
    std::snprintf(sheet->station[0].name, sizeof sheet->station[0].name, "A");
    std::snprintf(sheet->station[1].name, sizeof sheet->station[1].name, "B");
    PlotFailure failure = {};
    EXPECT_FALSE(write_campaign_sheet(sheet.get(), "/dev/full", &failure));
    EXPECT_EQ(failure.what, file_failed);
    std::snprintf(sheet->title, sizeof sheet->title, "c\xFF.toml");
    failure = {};
    EXPECT_FALSE(write_campaign_sheet(sheet.get(), (dir + "/s.pdf").c_str(), &failure));
    EXPECT_EQ(failure.what, drawing_failed);
    std::filesystem::remove_all(dir);
}

// cairo writes the SVG's coordinates to 1/256 px.
constexpr double PX = 0.005;

// An empty chart of the given stations and all their pairs on an axis from
// start_h to end_h: no shading, no Moon, no steps.
std::unique_ptr<StreamChart> blank_chart(int stations, double start_h, double end_h) {
    auto c = std::make_unique<StreamChart>();
    std::memset(c.get(), 0, sizeof *c);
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
    c->start_h = start_h;
    c->end_h = end_h;
    c->moon_illum = -1.0;
    return c;
}

// Appends a step at a time with no values yet; returns its index.
int add_step(StreamChart *c, double hours) {
    const int i = c->step_count++;
    c->step_h[i] = hours;
    for (int p = 0; p < CHART_MAX_PAIRS; ++p) {
        c->angle_deg[i][p] = NAN;
    }
    for (int s = 0; s < CHART_MAX_STATIONS; ++s) {
        c->radiant_alt_deg[i][s] = NAN;
    }
    return i;
}

std::vector<SvgPath> chart_svg(const StreamChart *c) {
    const std::string svg = make_temp_dir() + "/chart.svg";
    EXPECT_TRUE(write_stream_chart(c, svg.c_str(), nullptr));
    return svg_paths(read_file(svg));
}

// The axes as a viewer reads them: the plot area's drawn frame, time running
// linearly from the record's first hour at its left edge to its last at the
// right edge, both angle axes from 0 deg at the bottom edge to 90 at the top.
struct DrawnAxes {
    SvgBox frame;
    double start_h;
    double end_h;
    double x(double h) const {
        return frame.left + (h - start_h) / (end_h - start_h) * (frame.right - frame.left);
    }
    double y(double deg) const {
        return frame.bottom - deg / 90.0 * (frame.bottom - frame.top);
    }
    double hours(double px) const {
        return start_h + (px - frame.left) / (frame.right - frame.left) * (end_h - start_h);
    }
    double deg(double py) const {
        return (frame.bottom - py) / (frame.bottom - frame.top) * 90.0;
    }
};

DrawnAxes drawn_axes(const std::vector<SvgPath> &paths, const StreamChart *c) {
    DrawnAxes axes = {{0.0, 0.0, 800.0, 500.0}, c->start_h, c->end_h};
    EXPECT_TRUE(plot_frame(paths, &axes.frame));
    // The layout's margins: 64 px at both sides, 56 px above the plot area
    // (title and Moon band).
    EXPECT_NEAR(axes.frame.left, 64.0, 1e-9);
    EXPECT_NEAR(axes.frame.right, CHART_WIDTH_PX - 64.0, 1e-9);
    EXPECT_NEAR(axes.frame.top, 56.0, 1e-9);
    EXPECT_GT(axes.frame.bottom, axes.frame.top + 250.0);
    return axes;
}

std::vector<SvgPath> strokes_of_width(const std::vector<SvgPath> &paths, double width) {
    std::vector<SvgPath> out;
    for (const SvgPath &p : paths) {
        if (style_number(p, "stroke-width") == width) {
            out.push_back(p);
        }
    }
    return out;
}

// Centres of the filled dots of a colour and a diameter inside the plot area.
std::vector<SvgPoint> dots(const std::vector<SvgPath> &paths, const DrawnAxes &axes, PlotRgb colour,
                           double diameter) {
    std::vector<SvgPoint> out;
    for (const SvgPath &p : paths) {
        if (!is_fill(p, colour.r, colour.g, colour.b)) {
            continue;
        }
        const SvgBox b = path_box(p);
        const SvgPoint centre = {0.5 * (b.left + b.right), 0.5 * (b.top + b.bottom)};
        if (std::fabs(b.right - b.left - diameter) < 0.05 && centre.x > axes.frame.left &&
            centre.x < axes.frame.right && centre.y > axes.frame.top &&
            centre.y < axes.frame.bottom) {
            out.push_back(centre);
        }
    }
    return out;
}

TEST(StreamChart, AnglesRunFromZeroAtTheBottomEdgeToNinetyAtTheTop) {
    // Pair 1-2 constant at 0 deg, 1-3 at 90, 2-3 at 30; the radiant at 60, 15
    // and 45 deg; hourly steps over the whole axis, 17 to 29 h.
    auto c = blank_chart(3, 17.0, 29.0);
    const double angle[3] = {0.0, 90.0, 30.0};
    const double altitude[3] = {60.0, 15.0, 45.0};
    for (int h = 17; h <= 29; ++h) {
        const int i = add_step(c.get(), h);
        for (int k = 0; k < 3; ++k) {
            c->angle_deg[i][k] = angle[k];
            c->radiant_alt_deg[i][k] = altitude[k];
        }
    }
    const std::vector<SvgPath> paths = chart_svg(c.get());
    const DrawnAxes axes = drawn_axes(paths, c.get());
    const std::vector<SvgPath> lines = strokes_of_width(paths, CHART_PAIR_LINE_WIDTH);
    ASSERT_EQ(lines.size(), 3u);
    // cairo keeps only the ends of a straight run of points.
    for (int p = 0; p < 3; ++p) {
        ASSERT_EQ(lines[p].subpaths.size(), 1u) << "pair " << p;
        const std::vector<SvgPoint> &pts = lines[p].subpaths[0];
        ASSERT_GE(pts.size(), 2u) << "pair " << p;
        EXPECT_NEAR(pts.front().x, 64.0, PX) << "pair " << p; // 17 h at the left edge
        EXPECT_NEAR(pts.back().x, 736.0, PX) << "pair " << p; // 29 h at the right edge
        for (const SvgPoint &q : pts) {
            EXPECT_NEAR(q.y, axes.y(angle[p]), PX) << "pair " << p;
        }
    }
    EXPECT_NEAR(lines[0].subpaths[0][0].y, axes.frame.bottom, PX); // 0 deg on the bottom edge
    EXPECT_NEAR(lines[1].subpaths[0][0].y, axes.frame.top, PX);    // 90 deg on the top edge
    // The radiant's dashed lines (width 1.5) inside the plot area, in station order.
    std::vector<SvgPath> radiant;
    for (const SvgPath &p : strokes_of_width(paths, 1.5)) {
        const SvgBox b = path_box(p);
        if (p.style.find("stroke-dasharray") != std::string::npos && b.left >= axes.frame.left &&
            b.right - b.left > 100.0) {
            radiant.push_back(p);
        }
    }
    ASSERT_EQ(radiant.size(), 3u);
    for (int s = 0; s < 3; ++s) {
        const SvgBox b = path_box(radiant[s]);
        EXPECT_NEAR(b.top, axes.y(altitude[s]), PX) << "station " << s;
        EXPECT_NEAR(b.bottom, axes.y(altitude[s]), PX) << "station " << s;
        EXPECT_NEAR(b.left, axes.frame.left, PX) << "station " << s;
        EXPECT_NEAR(b.right, axes.frame.right, PX) << "station " << s;
    }
}

TEST(StreamChart, SuccessiveStepsAreJoinedAndAGapOfMoreThanOneAndAHalfStepsBreaksTheLine) {
    // Steps an hour apart, but 22.5 h comes 1.5 steps after 21 h (still
    // joined) and 24.5 h two steps after 22.5 h (a break). Pair 1-2 has a
    // value at every step, pair 1-3 none at 20 h, pair 2-3 none after 21 h.
    auto c = blank_chart(3, 17.0, 29.0);
    const double hours[] = {19.0, 20.0, 21.0, 22.5, 24.5, 25.5};
    for (int k = 0; k < 6; ++k) {
        const int i = add_step(c.get(), hours[k]);
        // Zigzags: cairo merges points that continue a straight line.
        c->angle_deg[i][0] = 40.0 + 8.0 * (k % 2);
        c->angle_deg[i][1] = k == 1 ? NAN : 60.0 - 8.0 * (k % 2);
        c->angle_deg[i][2] = k > 2 ? NAN : 20.0 + 8.0 * (k % 2);
    }
    const std::vector<std::vector<std::vector<double>>> expected = {
        {{19.0, 20.0, 21.0, 22.5}, {24.5, 25.5}},
        {{19.0}, {21.0, 22.5}, {24.5, 25.5}},
        {{19.0, 20.0, 21.0}},
    };
    const std::vector<SvgPath> paths = chart_svg(c.get());
    const DrawnAxes axes = drawn_axes(paths, c.get());
    const std::vector<SvgPath> lines = strokes_of_width(paths, CHART_PAIR_LINE_WIDTH);
    ASSERT_EQ(lines.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        // Each subpath's times, a lone point's dot of line counted once.
        std::vector<std::vector<double>> drawn;
        for (const auto &sub : lines[p].subpaths) {
            std::vector<double> times;
            for (const SvgPoint &q : sub) {
                const double h = axes.hours(q.x);
                if (times.empty() || std::fabs(h - times.back()) > 1e-4) {
                    times.push_back(h);
                    // The point's height is the step's value.
                    int k = 0;
                    while (k < 5 && std::fabs(hours[k] - h) > 1e-4) {
                        ++k;
                    }
                    EXPECT_NEAR(axes.deg(q.y), c->angle_deg[k][p], 2e-3) << p << " at " << h;
                }
            }
            drawn.push_back(times);
        }
        ASSERT_EQ(drawn.size(), expected[p].size()) << "pair " << p;
        for (size_t s = 0; s < drawn.size(); ++s) {
            ASSERT_EQ(drawn[s].size(), expected[p][s].size()) << "pair " << p << " piece " << s;
            for (size_t k = 0; k < drawn[s].size(); ++k) {
                EXPECT_NEAR(drawn[s][k], expected[p][s][k], 1e-4) << "pair " << p;
            }
        }
    }
}

TEST(StreamChart, HourlyStepsAreMarkedAndStepsFlaggedRAreMarkedHollow) {
    // Hourly steps 19 to 27 h; 22 and 23 h flagged R.
    auto c = blank_chart(2, 17.0, 29.0);
    for (int h = 19; h <= 27; ++h) {
        const int i = add_step(c.get(), h);
        c->angle_deg[i][0] = 20.0 + 5.0 * (h - 19);
        c->flag_r[i][0] = h == 22 || h == 23 ? 1 : 0;
    }
    const std::vector<SvgPath> paths = chart_svg(c.get());
    const DrawnAxes axes = drawn_axes(paths, c.get());
    // Points of radius 3.6 px in the pair's colour, a white core of radius
    // 1.8 px where hollow.
    const std::vector<SvgPoint> marks = dots(paths, axes, OKABE_BLUE, 7.2);
    ASSERT_EQ(marks.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(marks[k].x, axes.x(19.0 + k), PX) << k;
        EXPECT_NEAR(marks[k].y, axes.y(20.0 + 5.0 * k), PX) << k;
    }
    const std::vector<SvgPoint> hollow = dots(paths, axes, PLOT_WHITE, 3.6);
    ASSERT_EQ(hollow.size(), 2u);
    EXPECT_NEAR(hollow[0].x, axes.x(22.0), PX);
    EXPECT_NEAR(hollow[0].y, axes.y(35.0), PX);
    EXPECT_NEAR(hollow[1].x, axes.x(23.0), PX);
    EXPECT_NEAR(hollow[1].y, axes.y(40.0), PX);
}

// Disabled: the chart marks every step when they lie 14 px or more apart and
// none otherwise, so 10-minute steps get no marks on a night's axis and a
// mark every 10 minutes on a short one.
TEST(StreamChart, TenMinuteStepsAreMarkedOnlyAtTheWholeHours) {
    const struct {
        double start_h;
        double end_h;
    } axes_cases[] = {{17.0, 29.0}, {20.0, 23.0}};
    for (const auto &a : axes_cases) {
        auto c = blank_chart(2, a.start_h, a.end_h);
        const int first = static_cast<int>(a.start_h * 6.0) + 3;
        const int last = static_cast<int>(a.end_h * 6.0) - 3;
        for (int m = first; m <= last; ++m) {
            const int i = add_step(c.get(), m / 6.0);
            c->angle_deg[i][0] = 30.0 + 0.2 * (m - first);
        }
        const std::vector<SvgPath> paths = chart_svg(c.get());
        const DrawnAxes axes = drawn_axes(paths, c.get());
        std::vector<int> hours;
        for (int m = first; m <= last; ++m) {
            if (m % 6 == 0) {
                hours.push_back(m);
            }
        }
        const std::vector<SvgPoint> marks = dots(paths, axes, OKABE_BLUE, 7.2);
        ASSERT_EQ(marks.size(), hours.size()) << a.start_h << " to " << a.end_h;
        for (size_t k = 0; k < hours.size(); ++k) {
            EXPECT_NEAR(marks[k].x, axes.x(hours[k] / 6.0), PX) << a.start_h;
            EXPECT_NEAR(marks[k].y, axes.y(30.0 + 0.2 * (hours[k] - first)), PX) << a.start_h;
        }
    }
}

TEST(StreamChart, ShadesAndMoonBandStopAtTheAxisEnds) {
    // Axis 17 to 29 h; the Sun down from 14 to 32 h, dark from 15.5 to
    // 22.25 h, the Moon up from 26.5 to 33 h and again from 30 to 31 h, off
    // the axis: each span reaches past an end.
    auto c = blank_chart(2, 17.0, 29.0);
    c->sun_down_count = 1;
    c->sun_down[0] = {14.0, 32.0};
    c->dark_count = 1;
    c->dark[0] = {15.5, 22.25};
    c->moon_count = 2;
    c->moon_up[0] = {26.5, 33.0};
    c->moon_up[1] = {30.0, 31.0};
    const std::string png = make_temp_dir() + "/chart.png";
    ASSERT_TRUE(write_stream_chart(c.get(), nullptr, png.c_str()));
    cairo_surface_t *img = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    // Layout: plot area from x 64 to 736 px, its top at 56 px; the Moon band
    // from 36 to 48 px. 56 px an hour. Probes at 81 px lie between the grid
    // and the tick labels of 75 and 90 deg.
    const double plot_y = 81.0;
    const double band_y = 42.0;
    auto x = [](double h) { return 64.0 + (h - 17.0) * 56.0; };
    expect_colour(pixel_at(img, 60.0, plot_y), PLOT_WHITE, "left of the plot area");
    expect_colour(pixel_at(img, 66.0, plot_y), CHART_DARK_SHADE, "dark from the left edge");
    expect_colour(pixel_at(img, x(22.25) - 2.0, plot_y), CHART_DARK_SHADE, "dark to 22:15");
    expect_colour(pixel_at(img, x(22.25) + 2.0, plot_y), CHART_TWILIGHT_SHADE, "twilight after");
    expect_colour(pixel_at(img, 733.0, plot_y), CHART_TWILIGHT_SHADE, "twilight to the right edge");
    expect_colour(pixel_at(img, 745.0, plot_y), PLOT_WHITE, "right of the plot area");
    expect_colour(pixel_at(img, x(26.5) - 2.0, band_y), PLOT_WHITE, "Moon down before 02:30");
    expect_colour(pixel_at(img, x(26.5) + 2.0, band_y), CHART_MOON_SHADE, "Moon up from 02:30");
    expect_colour(pixel_at(img, 733.0, band_y), CHART_MOON_SHADE, "Moon up to the right edge");
    for (double px : {745.0, 770.0, 795.0}) {
        expect_colour(pixel_at(img, px, band_y), PLOT_WHITE, "right of the Moon band");
    }
    cairo_surface_destroy(img);
}

// The layout of the bars panel (800 x 500 px): its bottom 44 px above the
// legend (room for the hour labels), 56 px high, 8 px below the angle plot.
constexpr double BARS_HEIGHT_PX = 56.0;
constexpr double BARS_BELOW_PLOT_PX = 8.0;
constexpr double BARS_ABOVE_LEGEND_PX = 44.0;

// The rectangles of the filled paths of a colour lying between top and bottom.
std::vector<SvgBox> filled_boxes(const std::vector<SvgPath> &paths, PlotRgb colour, double top,
                                 double bottom) {
    std::vector<SvgBox> out;
    for (const SvgPath &p : paths) {
        if (!is_fill(p, colour.r, colour.g, colour.b)) {
            continue;
        }
        for (const auto &sub : p.subpaths) {
            SvgPath one;
            one.subpaths.push_back(sub);
            const SvgBox b = path_box(one);
            if (b.top >= top - PX && b.bottom <= bottom + PX) {
                out.push_back(b);
            }
        }
    }
    return out;
}

// The text of the glyphs whose baseline is at y and which end left of x_max,
// in drawing order; digits known from the angle axis's labels (0, 15, ..., 90
// on the left), any other glyph as '?'.
std::string glyph_text(const std::string &svg, double y, double x_min, double x_max) {
    struct Use {
        std::string id;
        double x;
        double y;
    };
    std::vector<Use> uses;
    const std::regex use_re("<use xlink:href=\"#([^\"]+)\" x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), use_re);
         it != std::sregex_iterator(); ++it) {
        uses.push_back({(*it)[1].str(), std::stod((*it)[2].str()), std::stod((*it)[3].str())});
    }
    // The left angle labels: right-aligned at 57 px, baseline 4 px below
    // their ticks (the plot area's top at 56 px, its bottom as drawn).
    std::map<std::string, char> digit;
    SvgBox frame;
    EXPECT_TRUE(plot_frame(svg_paths(svg), &frame));
    for (int d = 0; d <= 90; d += 15) {
        const double base = frame.bottom - d / 90.0 * (frame.bottom - frame.top) + 4.0;
        const std::string label = std::to_string(d);
        size_t k = 0;
        for (const Use &u : uses) {
            if (std::fabs(u.y - base) < PX && u.x < 57.0 && u.x > 20.0 && k < label.size()) {
                digit[u.id] = label[k++];
            }
        }
    }
    std::string out;
    for (const Use &u : uses) {
        if (std::fabs(u.y - y) < PX && u.x > x_min && u.x < x_max) {
            out += digit.count(u.id) != 0 ? digit[u.id] : '?';
        }
    }
    return out;
}

TEST(StreamChart, BarsStackEachPairsMeteorsPerHourOnAScaleRoundedUp) {
    // Per case: stations, the step in hours, the steps' times, each pair's
    // expected meteors per step; the scale's top worked by hand (the largest
    // stacked rate rounded up to 1, 2 or 5 times a power of ten) and its
    // three labels as read (0 to 9 known, other glyphs '?').
    const struct {
        int stations;
        double step_hours;
        std::vector<double> hours;
        std::vector<std::vector<double>> expected; // [pair][step]
        double top;
        const char *labels[3]; // top, half, 0
    } cases[] = {
        // Stacks of 4, 0, 8.8 and 0 meteors/h: up to 10.
        {3,
         1.0,
         {20.0, 21.0, 22.0, 23.0},
         {{3.0, 0.0, 7.5, 0.0}, {1.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.3, 0.0}},
         10.0,
         {"10", "5", "0"}},
        // Ten-minute steps: 5 meteors in a step are 30 an hour; 39 up to 50.
        {2, 1.0 / 6.0, {21.0, 21.0 + 1.0 / 6.0, 21.5}, {{5.0, 0.0, 2.5}}, 50.0, {"50", "?5", "0"}},
        {3,
         1.0 / 6.0,
         {21.0, 21.0 + 1.0 / 6.0},
         {{5.0, 0.5}, {1.5, 0.0}, {0.0, 0.0}},
         50.0,
         {"50", "?5", "0"}},
        // A largest stack of exactly 2 stays 2.
        {2, 1.0, {20.0, 24.0}, {{2.0, 1.0}}, 2.0, {"?", "1", "0"}},
    };
    for (const auto &k : cases) {
        auto c = blank_chart(k.stations, 17.0, 29.0);
        c->step_hours = k.step_hours;
        for (size_t i = 0; i < k.hours.size(); ++i) {
            const int s = add_step(c.get(), k.hours[i]);
            for (size_t p = 0; p < k.expected.size(); ++p) {
                c->angle_deg[s][p] = 30.0;
                c->expected[s][p] = k.expected[p][i];
            }
        }
        const std::string svg_file = make_temp_dir() + "/chart.svg";
        ASSERT_TRUE(write_stream_chart(c.get(), svg_file.c_str(), nullptr));
        const std::string svg = read_file(svg_file);
        const std::vector<SvgPath> paths = svg_paths(svg);
        const DrawnAxes axes = drawn_axes(paths, c.get());
        ChartFrame f;
        frame_for(c.get(), &f);
        const double bottom = f.legend_top - BARS_ABOVE_LEGEND_PX;
        const double top = bottom - BARS_HEIGHT_PX;
        EXPECT_NEAR(axes.frame.bottom, top - BARS_BELOW_PLOT_PX, 1e-9);
        const double step_px = 56.0 * k.step_hours; // 56 px an hour
        const double width = 0.8 * step_px;
        for (size_t p = 0; p < k.expected.size(); ++p) {
            const std::vector<SvgBox> bars = filled_boxes(paths,
                                                          p == 0   ? OKABE_BLUE
                                                          : p == 1 ? OKABE_ORANGE
                                                                   : OKABE_GREEN,
                                                          top, bottom);
            size_t b = 0;
            for (size_t i = 0; i < k.hours.size(); ++i) {
                if (k.expected[p][i] == 0.0) {
                    continue; // no bar
                }
                ASSERT_LT(b, bars.size()) << "pair " << p << " at " << k.hours[i];
                double below = 0.0;
                for (size_t q = 0; q < p; ++q) {
                    below += k.expected[q][i] / k.step_hours;
                }
                const double rate = k.expected[p][i] / k.step_hours;
                const SvgBox &bar = bars[b++];
                EXPECT_NEAR(bar.bottom, bottom - below / k.top * BARS_HEIGHT_PX, PX)
                    << "pair " << p << " at " << k.hours[i];
                EXPECT_NEAR(bar.top, bottom - (below + rate) / k.top * BARS_HEIGHT_PX, PX)
                    << "pair " << p << " at " << k.hours[i];
                EXPECT_NEAR(bar.left, axes.x(k.hours[i]) - 0.5 * width, PX) << k.hours[i];
                EXPECT_NEAR(bar.right, axes.x(k.hours[i]) + 0.5 * width, PX) << k.hours[i];
            }
            EXPECT_EQ(b, bars.size()) << "pair " << p << ": a bar where none is expected";
        }
        // The scale's labels, right-aligned at 57 px: the top's baseline 8 px
        // below it, the half's 4 px below, 0's on the bottom edge.
        EXPECT_EQ(glyph_text(svg, top + 8.0, 25.0, 57.0), k.labels[0]) << k.top;
        EXPECT_EQ(glyph_text(svg, 0.5 * (top + bottom) + 4.0, 25.0, 57.0), k.labels[1]) << k.top;
        EXPECT_EQ(glyph_text(svg, bottom, 25.0, 57.0), k.labels[2]) << k.top;
    }
}

// A chart's SVG text.
std::string chart_svg_text(const StreamChart *c) {
    const std::string svg = make_temp_dir() + "/chart.svg";
    EXPECT_TRUE(write_stream_chart(c, svg.c_str(), nullptr));
    return read_file(svg);
}

// The outline of each glyph cairo defines in an SVG file, by its id.
std::map<std::string, std::string> glyph_outlines(const std::string &svg) {
    std::map<std::string, std::string> out;
    const std::regex symbol_re("<symbol overflow=\"visible\" id=\"([^\"]+)\">\\s*<path "
                               "style=\"[^\"]*\" d=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), symbol_re);
         it != std::sregex_iterator(); ++it) {
        out[(*it)[1].str()] = (*it)[2].str();
    }
    return out;
}

struct GlyphUse {
    std::string id;
    double x;
    double y;
};

std::vector<GlyphUse> glyph_uses(const std::string &svg) {
    std::vector<GlyphUse> uses;
    const std::regex use_re("<use xlink:href=\"#([^\"]+)\" x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), use_re);
         it != std::sregex_iterator(); ++it) {
        uses.push_back({(*it)[1].str(), std::stod((*it)[2].str()), std::stod((*it)[3].str())});
    }
    return uses;
}

// The hour labels under the time axis, left to right, each with where it is
// centred: the two-glyph words on the labels' baseline within the plot's
// width, read through the outlines of known digits.
std::vector<std::pair<double, std::string>> hour_labels(const std::string &svg, const ChartFrame &f,
                                                        const std::map<std::string, char> &digits) {
    const std::map<std::string, std::string> outline = glyph_outlines(svg);
    std::vector<GlyphUse> on_line;
    for (const GlyphUse &u : glyph_uses(svg)) {
        if (std::fabs(u.y - (f.bars_bottom + 18.0)) < PX && u.x > f.plot_left - 20.0 &&
            u.x < f.plot_right + 20.0) {
            on_line.push_back(u);
        }
    }
    std::sort(on_line.begin(), on_line.end(),
              [](const GlyphUse &a, const GlyphUse &b) { return a.x < b.x; });
    std::vector<std::pair<double, std::string>> labels;
    for (size_t k = 0; k + 1 < on_line.size(); k += 2) {
        std::string text;
        for (size_t j = k; j < k + 2; ++j) {
            const auto d = digits.find(outline.at(on_line[j].id));
            text += d != digits.end() ? d->second : '?';
        }
        // A label is centred on its tick: its glyphs run from its first's x
        // to its second's x plus a digit's width (the distance between them).
        const double digit = on_line[k + 1].x - on_line[k].x;
        labels.push_back({on_line[k].x + digit, text});
    }
    return labels;
}

TEST(StreamChart, TimeAxisIsLabelledInLocalClockHoursAcrossAChangeOfTheClocks) {
    auto c = std::make_unique<StreamChart>();
    ChartFrame f;
    // Known digits: a chart in UT from 17 to 06 UT, each whole hour labelled
    // with its hour of the day.
    constructed_night(c.get(), 2);
    c->end_h = 30.0;
    frame_for(c.get(), &f);
    std::map<std::string, char> digits;
    {
        const std::string svg = chart_svg_text(c.get());
        const std::map<std::string, std::string> outline = glyph_outlines(svg);
        std::vector<GlyphUse> on_line;
        for (const GlyphUse &u : glyph_uses(svg)) {
            if (std::fabs(u.y - (f.bars_bottom + 18.0)) < PX) {
                on_line.push_back(u);
            }
        }
        std::sort(on_line.begin(), on_line.end(),
                  [](const GlyphUse &a, const GlyphUse &b) { return a.x < b.x; });
        ASSERT_EQ(on_line.size(), 2U * 14U);
        for (int h = 17; h <= 30; ++h) {
            char text[3];
            std::snprintf(text, sizeof text, "%02d", h % 24);
            for (int j = 0; j < 2; ++j) {
                digits[outline.at(on_line[static_cast<size_t>(2 * (h - 17) + j)].id)] = text[j];
            }
        }
        ASSERT_EQ(digits.size(), 10U);
    }
    // The chart of a night from 17 to 05 UT on local clocks: per case the
    // stretches and the labels under each tick, worked out by hand (the
    // tick's UT plus the offset in force there).
    const struct {
        const char *name;
        int count;
        ChartClock clock[2];
        std::vector<std::pair<double, const char *>> labels; // UT hours, label
    } cases[] = {
        {"EU, clocks back at 01:00 UT",
         2,
         {{17.0, 2.0, "CEST"}, {25.0, 1.0, "CET"}},
         {{17, "19"},
          {18, "20"},
          {19, "21"},
          {20, "22"},
          {21, "23"},
          {22, "00"},
          {23, "01"},
          {24, "02"},
          {25, "02"},
          {26, "03"},
          {27, "04"},
          {28, "05"},
          {29, "06"}}},
        {"EU, clocks forward at 01:00 UT",
         2,
         {{17.0, 1.0, "CET"}, {25.0, 2.0, "CEST"}},
         {{17, "18"},
          {18, "19"},
          {19, "20"},
          {20, "21"},
          {21, "22"},
          {22, "23"},
          {23, "00"},
          {24, "01"},
          {25, "03"},
          {26, "04"},
          {27, "05"},
          {28, "06"},
          {29, "07"}}},
        {"India, UT+5:30",
         1,
         {{17.0, 5.5, "IST"}, {0.0, 0.0, ""}},
         {{17.5, "23"},
          {18.5, "00"},
          {19.5, "01"},
          {20.5, "02"},
          {21.5, "03"},
          {22.5, "04"},
          {23.5, "05"},
          {24.5, "06"},
          {25.5, "07"},
          {26.5, "08"},
          {27.5, "09"},
          {28.5, "10"}}},
    };
    for (const auto &k : cases) {
        constructed_night(c.get(), 2);
        c->clock_count = k.count;
        for (int i = 0; i < k.count; ++i) {
            c->clock[i] = k.clock[i];
        }
        frame_for(c.get(), &f);
        const std::vector<std::pair<double, std::string>> shown =
            hour_labels(chart_svg_text(c.get()), f, digits);
        ASSERT_EQ(shown.size(), k.labels.size()) << k.name;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].second, k.labels[i].second) << k.name << " at " << k.labels[i].first;
            // The axis stays UT: evenly spaced across the change.
            EXPECT_NEAR(shown[i].first, chart_x(&f, k.labels[i].first), 1.0) << k.name;
        }
    }
}

TEST(StreamChart, NoBarsAndNoScaleWhenNoMeteorsAreExpected) {
    // Every value 0 (and one not a number): no bar in any pair's colour in
    // the panel, no scale label left of it.
    auto c = blank_chart(4, 17.0, 29.0);
    c->step_hours = 1.0;
    for (int h = 19; h <= 27; ++h) {
        const int i = add_step(c.get(), h);
        for (int p = 0; p < 6; ++p) {
            c->angle_deg[i][p] = 20.0 + 5.0 * p;
            c->expected[i][p] = h == 22 && p == 0 ? NAN : 0.0;
        }
    }
    const std::string svg_file = make_temp_dir() + "/chart.svg";
    ASSERT_TRUE(write_stream_chart(c.get(), svg_file.c_str(), nullptr));
    const std::string svg = read_file(svg_file);
    const std::vector<SvgPath> paths = svg_paths(svg);
    ChartFrame f;
    frame_for(c.get(), &f);
    const double bottom = f.legend_top - BARS_ABOVE_LEGEND_PX;
    const double top = bottom - BARS_HEIGHT_PX;
    for (PlotRgb colour :
         {OKABE_BLUE, OKABE_ORANGE, OKABE_GREEN, OKABE_VERMILLION, OKABE_PURPLE, OKABE_SKY_BLUE}) {
        EXPECT_TRUE(filled_boxes(paths, colour, top, bottom).empty());
    }
    EXPECT_EQ(glyph_text(svg, top + 8.0, 25.0, 57.0), "");
    EXPECT_EQ(glyph_text(svg, bottom, 25.0, 57.0), "");
}

TEST(StreamChart, LinesAreGreyExactlyWhereTheRadiantIsDown) {
    // Hourly steps 19 to 27 h, the radiant down at 22, 23 and 27 h: grey
    // from half-way before 22 h to half-way after 23 h, and from half-way
    // before 27 h to 27 h; the whole-hour marks grey at those steps.
    auto c = blank_chart(2, 17.0, 29.0);
    for (int h = 19; h <= 27; ++h) {
        const int i = add_step(c.get(), h);
        c->angle_deg[i][0] = 20.0 + 5.0 * (h - 19) + 3.0 * (h % 2); // a zigzag
        c->radiant_down[i] = h == 22 || h == 23 || h == 27 ? 1 : 0;
    }
    auto angle = [](double h) {
        const int a = static_cast<int>(std::floor(h));
        const double v0 = 20.0 + 5.0 * (a - 19) + 3.0 * (a % 2);
        const double v1 = 20.0 + 5.0 * (a + 1 - 19) + 3.0 * ((a + 1) % 2);
        return v0 + (v1 - v0) * (h - a);
    };
    const std::vector<SvgPath> paths = chart_svg(c.get());
    const DrawnAxes axes = drawn_axes(paths, c.get());
    const std::vector<SvgPath> grey = strokes_of_width(paths, CHART_RADIANT_DOWN_LINE_WIDTH);
    ASSERT_EQ(grey.size(), 1u);
    SvgRgb colour;
    ASSERT_TRUE(style_rgb(grey[0], "stroke", &colour));
    EXPECT_TRUE(same_rgb(colour, CHART_RADIANT_DOWN_GREY.r, CHART_RADIANT_DOWN_GREY.g,
                         CHART_RADIANT_DOWN_GREY.b));
    const std::vector<std::vector<double>> expected = {{21.5, 22.0, 23.0, 23.5}, {26.5, 27.0}};
    ASSERT_EQ(grey[0].subpaths.size(), expected.size());
    for (size_t s = 0; s < expected.size(); ++s) {
        const auto &sub = grey[0].subpaths[s];
        ASSERT_EQ(sub.size(), expected[s].size()) << "stretch " << s;
        for (size_t k = 0; k < sub.size(); ++k) {
            EXPECT_NEAR(sub[k].x, axes.x(expected[s][k]), PX) << "stretch " << s;
            EXPECT_NEAR(sub[k].y, axes.y(angle(expected[s][k])), PX) << "stretch " << s;
        }
    }
    // The pair's own line is still there in full underneath.
    ASSERT_EQ(strokes_of_width(paths, CHART_PAIR_LINE_WIDTH).size(), 1u);
    const std::vector<SvgPoint> blue = dots(paths, axes, OKABE_BLUE, 7.2);
    const std::vector<SvgPoint> grey_marks = dots(paths, axes, CHART_RADIANT_DOWN_GREY, 7.2);
    const std::vector<double> blue_h = {19, 20, 21, 24, 25, 26};
    const std::vector<double> grey_h = {22, 23, 27};
    ASSERT_EQ(blue.size(), blue_h.size());
    ASSERT_EQ(grey_marks.size(), grey_h.size());
    for (size_t k = 0; k < blue_h.size(); ++k) {
        EXPECT_NEAR(blue[k].x, axes.x(blue_h[k]), PX);
    }
    for (size_t k = 0; k < grey_h.size(); ++k) {
        EXPECT_NEAR(grey_marks[k].x, axes.x(grey_h[k]), PX);
        EXPECT_NEAR(grey_marks[k].y, axes.y(angle(grey_h[k])), PX);
    }
}

TEST(StreamChart, LegendShowsTheGreyLinesAndTheBars) {
    // Two stations: one pair, in blue. Below the legend's top: the grey
    // line's swatch (a 24 px bar with a dot in the grey) and the bars'
    // swatch, bars in the first three pairs' colours (orange and green
    // appear nowhere else in the legend of one pair). No grey and no bars
    // are drawn in the plot, so the entries stand whatever the data.
    auto c = blank_chart(2, 17.0, 29.0);
    const std::vector<SvgPath> paths = chart_svg(c.get());
    ChartFrame f;
    frame_for(c.get(), &f);
    const std::vector<SvgBox> grey =
        filled_boxes(paths, CHART_RADIANT_DOWN_GREY, f.legend_top, 500.0);
    ASSERT_EQ(grey.size(), 2u); // the bar and the dot
    EXPECT_NEAR(grey[0].right - grey[0].left, 24.0, PX);
    EXPECT_NEAR(grey[0].bottom - grey[0].top, CHART_RADIANT_DOWN_LINE_WIDTH, PX);
    for (PlotRgb colour : {OKABE_BLUE, OKABE_ORANGE, OKABE_GREEN}) {
        const std::vector<SvgBox> bars = filled_boxes(paths, colour, f.legend_top, 500.0);
        bool bar = false;
        for (const SvgBox &b : bars) {
            bar = bar || std::fabs(b.right - b.left - 5.0) < PX;
        }
        EXPECT_TRUE(bar);
    }
}

// Each station's field, a circle of fov_deg, where its cone meets the
// aiming height.
void fill_fields(StationMap *m, double fov_deg) {
    SkySite aim;
    site_from_geodetic(m->aim.lat_deg, m->aim.lon_deg, m->aim.height_km, &aim);
    Camera camera{};
    camera.fov_deg = fov_deg;
    for (int i = 0; i < m->station_count; ++i) {
        MapSite *st = &m->station[i];
        st->field = {false, fov_deg, 0.0, 0.0, 0.0};
        SkySite station;
        site_from_geodetic(st->lat_deg, st->lon_deg, st->height_km, &station);
        st->field_count =
            footprint_edge(&station, &aim, &camera, st->field_lat_deg, st->field_lon_deg);
    }
}

// Two stations looking at a point 100 km above 49.5 N 15.0 E.
StationMap two_station_map(double fov_deg) {
    StationMap m{};
    m.station_count = 2;
    m.station[0] = {"West", 49.1, 14.2, 0.35, 54.0, 41.0, 0, {}, {}, {}};
    m.station[1] = {"East", 49.8, 15.9, 0.50, 242.0, 38.0, 0, {}, {}, {}};
    m.aim = {"Aim", 49.5, 15.0, 100.0, 0.0, 0.0, 0, {}, {}, {}};
    fill_fields(&m, fov_deg);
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

// Elevation of b over a's ellipsoidal horizon, deg (a at geodetic lat, lon).
double elevation_at(double lat_deg, double lon_deg, const double a[3], const double b[3]) {
    const double phi = lat_deg * M_PI / 180.0;
    const double lam = lon_deg * M_PI / 180.0;
    const double up[3] = {std::cos(phi) * std::cos(lam), std::cos(phi) * std::sin(lam),
                          std::sin(phi)};
    double along = 0.0, norm2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        along += (b[i] - a[i]) * up[i];
        norm2 += (b[i] - a[i]) * (b[i] - a[i]);
    }
    return std::asin(along / std::sqrt(norm2)) * 180.0 / M_PI;
}

// The outer rings of a field's Polygon or MultiPolygon.
std::vector<nlohmann::json> field_rings(const nlohmann::json &geometry) {
    std::vector<nlohmann::json> rings;
    if (geometry["type"] == "Polygon") {
        rings.push_back(geometry["coordinates"][0]);
    } else if (geometry["type"] == "MultiPolygon") {
        for (const auto &polygon : geometry["coordinates"]) {
            rings.push_back(polygon[0]);
        }
    }
    return rings;
}

// Twice the signed area of a closed ring in longitude and latitude.
double ring_area2(const nlohmann::json &ring) {
    double area2 = 0.0;
    for (size_t k = 0; k + 1 < ring.size(); ++k) {
        area2 += ring[k][0].get<double>() * ring[k + 1][1].get<double>() -
                 ring[k + 1][0].get<double>() * ring[k][1].get<double>();
    }
    return area2;
}

// Whether a position lies where the map cuts a field: on the antimeridian or
// at a pole.
bool on_a_cut(const nlohmann::json &pos) {
    return std::fabs(pos[0].get<double>()) == 180.0 || std::fabs(pos[1].get<double>()) == 90.0;
}

// Checks every field of a map: closed counter-clockwise rings at the aiming
// height, longitudes in [-180, 180], whose vertices (but those where the map
// cuts the field: the antimeridian, a pole) lie half the diameter off each
// station's line of sight and at least 3 deg over its horizon, or, where the
// field reaches lower, at 3 deg and inside the field (the field clipped at
// 3 deg). Returns the number of fields; *clipped (when given) counts the
// vertices at 3 deg.
int check_fields(const nlohmann::json &doc, const StationMap &m, int *clipped = nullptr) {
    int polygons = 0;
    double a[3];
    ecef(nlohmann::json::array({m.aim.lon_deg, m.aim.lat_deg, m.aim.height_km * 1000.0}), &a[0],
         &a[1], &a[2]);
    for (const auto &f : doc["features"]) {
        const std::vector<nlohmann::json> rings = field_rings(f["geometry"]);
        if (rings.empty()) {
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
        for (const auto &ring : rings) {
            EXPECT_GE(ring.size(), 4u);
            EXPECT_EQ(ring.front(), ring.back()) << name;
            for (size_t k = 0; k + 1 < ring.size(); ++k) {
                EXPECT_LE(std::fabs(ring[k][0].get<double>()), 180.0) << name << " vertex " << k;
                EXPECT_NEAR(ring[k][2].get<double>(), m.aim.height_km * 1000.0, 0.01) << name;
                if (on_a_cut(ring[k])) {
                    continue;
                }
                double v[3];
                ecef(ring[k], &v[0], &v[1], &v[2]);
                const double off_axis = angle_at(s, v, a);
                const double elevation = elevation_at(st->lat_deg, st->lon_deg, s, v);
                if (std::fabs(elevation - 3.0) < 1e-4) {
                    EXPECT_LT(off_axis, 0.5 * st->field.fov_deg + 1e-4) << name << " vertex " << k;
                    if (clipped != nullptr) {
                        ++*clipped;
                    }
                } else {
                    EXPECT_NEAR(off_axis, 0.5 * st->field.fov_deg, 1e-4) << name << " vertex " << k;
                    EXPECT_GT(elevation, 3.0) << name << " vertex " << k;
                }
            }
            EXPECT_GT(ring_area2(ring), 0.0) << name << ": ring not counter-clockwise";
        }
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

TEST(StationMap, FieldsClippedThreeDegreesOverTheHorizonAndRaysThatNeverReachLeftOut) {
    // A station 900 km away sees the aiming point about 2.3 deg up (the
    // Earth's surface falls 63 km below the tangent plane over 900 km): more
    // than half of its 60 deg field runs under 3 deg and is clipped there,
    // and its edge is widest in azimuth below 3 deg. A station 300 km
    // up and 8 deg of arc south sees the aiming point 16 deg below its
    // horizon: its rays over 3 deg climb away from the 100 km surface and
    // never reach it.
    StationMap m = two_station_map(60.0);
    m.station[0] = {"Far", 49.5, 2.6, 0.0, 0.0, 0.0, 0, {}, {}, {}};
    m.station[1] = {"High", 41.5, 15.0, 300.0, 0.0, 0.0, 0, {}, {}, {}};
    fill_fields(&m, 60.0);
    const std::string path = make_temp_dir() + "/stations.geojson";
    ASSERT_TRUE(write_station_map(&m, path.c_str()));
    const nlohmann::json doc = read_json(path);
    int clipped = 0;
    EXPECT_EQ(check_fields(doc, m, &clipped), 1);
    // The rays under 3 deg: an edge point psi from the top of a circle of
    // radius t around a point e up has sin(el) = sin e cos t + cos e sin t
    // cos psi, under sin 3 deg for |psi| > psi3; the rest of 64 evenly
    // spaced rays, give or take one.
    double s[3], a[3];
    ecef(nlohmann::json::array({2.6, 49.5, 0.0}), &s[0], &s[1], &s[2]);
    ecef(nlohmann::json::array({15.0, 49.5, 100000.0}), &a[0], &a[1], &a[2]);
    const double e = elevation_at(49.5, 2.6, s, a) * M_PI / 180.0;
    EXPECT_NEAR(e * 180.0 / M_PI, 2.3, 0.1);
    const double t = 30.0 * M_PI / 180.0;
    const double psi3 = std::acos((std::sin(3.0 * M_PI / 180.0) - std::sin(e) * std::cos(t)) /
                                  (std::cos(e) * std::sin(t)));
    EXPECT_NEAR(clipped, 64.0 * (1.0 - psi3 / M_PI), 1.0);
    for (const auto &f : doc["features"]) {
        if (f["geometry"]["type"] == "Polygon") {
            EXPECT_EQ(f["properties"]["name"], "Far");
            EXPECT_EQ(f["geometry"]["coordinates"][0].size(),
                      static_cast<size_t>(MAP_FIELD_VERTICES + 1));
        }
    }
    // Fields all above 3 deg are not clipped.
    const StationMap near = two_station_map(5.0);
    ASSERT_TRUE(write_station_map(&near, path.c_str()));
    clipped = 0;
    EXPECT_EQ(check_fields(read_json(path), near, &clipped), 2);
    EXPECT_EQ(clipped, 0);
    EXPECT_FALSE(write_station_map(&m, "/dev/full"));
}

// Compares a GeoJSON line's positions with the expected [lon, lat, height_m].
void expect_positions(const nlohmann::json &line, const std::vector<std::vector<double>> &expected,
                      const std::string &what) {
    ASSERT_EQ(line.size(), expected.size()) << what;
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(line[k][0].get<double>(), expected[k][0], 1e-7) << what << " lon " << k;
        EXPECT_NEAR(line[k][1].get<double>(), expected[k][1], 1e-7) << what << " lat " << k;
        EXPECT_NEAR(line[k][2].get<double>(), expected[k][2], 0.01) << what << " height " << k;
    }
}

TEST(StationMap, LinesOfSightAcrossTheAntimeridianAreCutThere) {
    // The line runs straight in longitude and latitude, the short way round;
    // where it passes +-180 it ends there and goes on from the other side,
    // its latitude and height at the crossing in proportion to the longitude
    // covered. 1e10 deg is 27777777 turns and 280 deg.
    struct Case {
        const char *what;
        double station_lon, station_lat, station_h_km;
        double aim_lon, aim_lat, aim_h_km;
        double station_map_lon, aim_map_lon; // as written, in [-180, 180]
        double cut_at; // the antimeridian crossed on the way (+180 eastward), 0 for none
    };
    const Case cases[] = {
        {"Fiji, eastward", 179.5, -16.5, 0.2, -179.5, -17.0, 100.0, 179.5, -179.5, 180.0},
        {"Aleutians, westward", -178.0, 52.0, 0.0, 179.0, 51.2, 90.0, -178.0, 179.0, -180.0},
        {"turns added", 179.5 + 720.0, -16.5, 0.2, -179.5 - 3600.0, -17.0, 100.0, 179.5, -179.5,
         180.0},
        {"1e10 deg", 1e10 - 100.5, -16.5, 0.2, 1e10 - 99.5, -17.0, 100.0, 179.5, -179.5, 180.0},
        // A line that starts or ends on the antimeridian lies on one side.
        {"station on +180", 180.0, -16.5, 0.2, -179.5, -17.0, 100.0, -180.0, -179.5, 0.0},
        {"station on -180", -180.0, -16.5, 0.2, 179.5, -17.0, 100.0, 180.0, 179.5, 0.0},
        {"aim on -180", 179.5, -16.5, 0.2, -180.0, -17.0, 100.0, 179.5, 180.0, 0.0},
        {"across the prime meridian", -0.5, 51.0, 0.0, 0.5, 51.5, 100.0, -0.5, 0.5, 0.0},
    };
    const std::string dir = make_temp_dir();
    for (const Case &c : cases) {
        StationMap m{};
        m.station_count = 1;
        m.station[0] = {"S", c.station_lat, c.station_lon, c.station_h_km, 0.0, 0.0, 0, {}, {}, {}};
        m.aim = {"Aim", c.aim_lat, c.aim_lon, c.aim_h_km, 0.0, 0.0, 0, {}, {}, {}};
        const std::string path = dir + "/stations.geojson";
        ASSERT_TRUE(write_station_map(&m, path.c_str())) << c.what;
        const nlohmann::json doc = read_json(path);
        const std::vector<double> station = {c.station_map_lon, c.station_lat,
                                             c.station_h_km * 1000.0};
        const std::vector<double> aim = {c.aim_map_lon, c.aim_lat, c.aim_h_km * 1000.0};
        int lines = 0;
        for (const auto &f : doc["features"]) {
            const auto &g = f["geometry"];
            // A point on the antimeridian may be written at +180 or -180.
            const bool point = g["type"] == "Point";
            if (point && std::fabs(g["coordinates"][0].get<double>()) == 180.0) {
                EXPECT_EQ(std::fabs(g["coordinates"][0].get<double>()),
                          std::fabs(f["properties"]["kind"] == "station" ? station[0] : aim[0]));
            } else if (point) {
                EXPECT_NEAR(g["coordinates"][0].get<double>(),
                            f["properties"]["kind"] == "station" ? station[0] : aim[0], 1e-7)
                    << c.what;
            }
            if (f["properties"]["kind"] != "line of sight") {
                continue;
            }
            ++lines;
            if (c.cut_at == 0.0) {
                EXPECT_EQ(g["type"], "LineString") << c.what;
                expect_positions(g["coordinates"], {station, aim}, c.what);
                continue;
            }
            // The aiming point a turn on along the way, where it lies past the cut.
            const double aim_lon_on = c.aim_map_lon + 2.0 * c.cut_at;
            const double f_cut = (c.cut_at - c.station_map_lon) / (aim_lon_on - c.station_map_lon);
            const double lat = c.station_lat + f_cut * (c.aim_lat - c.station_lat);
            const double h = station[2] + f_cut * (aim[2] - station[2]);
            ASSERT_EQ(g["type"], "MultiLineString") << c.what;
            ASSERT_EQ(g["coordinates"].size(), 2u) << c.what;
            expect_positions(g["coordinates"][0], {station, {c.cut_at, lat, h}}, c.what);
            expect_positions(g["coordinates"][1], {{-c.cut_at, lat, h}, aim}, c.what);
        }
        EXPECT_EQ(lines, 1) << c.what;
    }
}

// A station on Vanua Levu (Fiji) and one on Taveuni, looking at a point
// 100 km above 17 S 179 30 W: the western station's line of sight and both
// 60 deg fields cross the antimeridian. Longitudes moved by whole turns.
StationMap fiji_map(double turns) {
    StationMap m{};
    m.station_count = 2;
    m.station[0] = {"Labasa", -16.5, 179.5 + 360.0 * turns, 0.0, 0.0, 0.0, 0, {}, {}, {}};
    m.station[1] = {"Taveuni", -17.5, -179.75 - 360.0 * turns, 0.0, 0.0, 0.0, 0, {}, {}, {}};
    m.aim = {"Aim", -17.0, -179.5 + 360.0 * turns, 100.0, 0.0, 0.0, 0, {}, {}, {}};
    fill_fields(&m, 60.0);
    return m;
}

// Latitudes where the sides of a field's edge cross the antimeridian,
// interpolated linearly in longitude between the vertices on either side
// (the eastern one taken a turn on, past +180), in increasing order.
std::vector<double> antimeridian_crossings(const MapSite &st) {
    std::vector<double> lats;
    for (int k = 0; k < st.field_count; ++k) {
        const int j = (k + 1) % st.field_count;
        double w_lon = st.field_lon_deg[k], w_lat = st.field_lat_deg[k];
        double e_lon = st.field_lon_deg[j], e_lat = st.field_lat_deg[j];
        if (std::fabs(w_lon - e_lon) <= 180.0) {
            continue;
        }
        if (w_lon < 0.0) {
            std::swap(w_lon, e_lon);
            std::swap(w_lat, e_lat);
        }
        e_lon += 360.0;
        lats.push_back(w_lat + (180.0 - w_lon) / (e_lon - w_lon) * (e_lat - w_lat));
    }
    std::sort(lats.begin(), lats.end());
    return lats;
}

// Sorts a field's written vertices (closing repeats left out): those on +180,
// those on -180, those at a pole, the others; checks that the others are the
// caller's vertices, each once.
struct FieldVertices {
    std::vector<double> on_east_edge; // latitudes of the vertices at +180, not at a pole
    std::vector<double> on_west_edge; // at -180
    std::vector<nlohmann::json> at_pole;
};

FieldVertices sort_field_vertices(const std::vector<nlohmann::json> &rings, const MapSite &st) {
    FieldVertices v;
    std::vector<int> seen(static_cast<size_t>(st.field_count), 0);
    for (const auto &ring : rings) {
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            const double lon = ring[k][0].get<double>();
            const double lat = ring[k][1].get<double>();
            if (std::fabs(lat) == 90.0) {
                v.at_pole.push_back(ring[k]);
            } else if (lon == 180.0) {
                v.on_east_edge.push_back(lat);
            } else if (lon == -180.0) {
                v.on_west_edge.push_back(lat);
            } else {
                int found = -1;
                for (int i = 0; i < st.field_count; ++i) {
                    if (std::fabs(lon - st.field_lon_deg[i]) < 1e-7 &&
                        std::fabs(lat - st.field_lat_deg[i]) < 1e-7) {
                        found = i;
                    }
                }
                EXPECT_GE(found, 0) << st.name << ": " << ring[k];
                if (found >= 0) {
                    ++seen[static_cast<size_t>(found)];
                }
            }
        }
    }
    for (int i = 0; i < st.field_count; ++i) {
        EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << st.name << " vertex " << i;
    }
    std::sort(v.on_east_edge.begin(), v.on_east_edge.end());
    std::sort(v.on_west_edge.begin(), v.on_west_edge.end());
    return v;
}

void expect_latitudes(const std::vector<double> &got, const std::vector<double> &expected,
                      const std::string &what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k], expected[k], 1e-7) << what << " " << k;
    }
}

TEST(StationMap, FieldsAcrossTheAntimeridianAreCutThereIntoTwoParts) {
    const StationMap m = fiji_map(0.0);
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/stations.geojson";
    ASSERT_TRUE(write_station_map(&m, path.c_str()));
    const nlohmann::json doc = read_json(path);
    EXPECT_EQ(check_fields(doc, m), 2);
    int fields = 0;
    for (const auto &f : doc["features"]) {
        if (f["properties"]["kind"] != "field of view") {
            continue;
        }
        ++fields;
        const MapSite &st = f["properties"]["name"] == "Labasa" ? m.station[0] : m.station[1];
        ASSERT_EQ(st.field_count, MAP_FIELD_VERTICES) << st.name; // every ray meets 100 km
        EXPECT_EQ(f["geometry"]["type"], "MultiPolygon") << st.name;
        const std::vector<nlohmann::json> rings = field_rings(f["geometry"]);
        ASSERT_EQ(rings.size(), 2u) << st.name;
        // The two parts meet along the antimeridian where the edge crosses it.
        const FieldVertices v = sort_field_vertices(rings, st);
        const std::vector<double> crossings = antimeridian_crossings(st);
        ASSERT_EQ(crossings.size(), 2u) << st.name;
        expect_latitudes(v.on_east_edge, crossings, std::string(st.name) + " at +180");
        expect_latitudes(v.on_west_edge, crossings, std::string(st.name) + " at -180");
        EXPECT_TRUE(v.at_pole.empty()) << st.name;
        // Nothing lost or drawn twice: the parts' areas add up to the field's
        // (its longitudes taken on past +180).
        double whole = 0.0;
        for (int k = 0; k < st.field_count; ++k) {
            const int j = (k + 1) % st.field_count;
            const double xk =
                st.field_lon_deg[k] < 0.0 ? st.field_lon_deg[k] + 360.0 : st.field_lon_deg[k];
            const double xj =
                st.field_lon_deg[j] < 0.0 ? st.field_lon_deg[j] + 360.0 : st.field_lon_deg[j];
            whole += xk * st.field_lat_deg[j] - xj * st.field_lat_deg[k];
        }
        EXPECT_NEAR(ring_area2(rings[0]) + ring_area2(rings[1]), whole, 1e-5) << st.name;
    }
    EXPECT_EQ(fields, 2);

    // Longitudes given with whole turns more or less (1e10 deg is 27777777
    // turns and 280 deg) draw the same map, and at once: the footprint and
    // the map move a longitude into range in one step, not turn by turn.
    const std::string reference = read_file(path);
    for (double turns : {2.0, -3.0, 27777777.0}) {
        const auto start = std::chrono::steady_clock::now();
        const StationMap turned = fiji_map(turns);
        ASSERT_TRUE(write_station_map(&turned, path.c_str()));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(read_file(path), reference) << turns << " turns";
        EXPECT_LT(took.count(), 2.0) << turns << " turns";
    }
}

TEST(StationMap, AFieldRoundAPoleIsClosedThroughThePole) {
    // A station a degree short of a point 100 km above 89.5 N (S), looking
    // across the pole: a 60 deg field holds the pole. Its edge runs from -180
    // to +180 (+180 to -180 round the south pole, counter-clockwise) and
    // closes along the antimeridian through the pole.
    for (double side : {1.0, -1.0}) {
        StationMap m{};
        m.station_count = 1;
        m.station[0] = {"Polar", 88.5 * side, 10.0, 0.0, 0.0, 0.0, 0, {}, {}, {}};
        m.aim = {"Aim", 89.5 * side, 10.0, 100.0, 0.0, 0.0, 0, {}, {}, {}};
        fill_fields(&m, 60.0);
        const std::string path = make_temp_dir() + "/stations.geojson";
        ASSERT_TRUE(write_station_map(&m, path.c_str()));
        const nlohmann::json doc = read_json(path);
        ASSERT_EQ(check_fields(doc, m), 1) << side;
        for (const auto &f : doc["features"]) {
            if (f["properties"]["kind"] != "field of view") {
                continue;
            }
            EXPECT_EQ(f["geometry"]["type"], "Polygon") << side;
            const std::vector<nlohmann::json> rings = field_rings(f["geometry"]);
            ASSERT_EQ(rings.size(), 1u);
            const FieldVertices v = sort_field_vertices(rings, m.station[0]);
            const std::vector<double> crossing = antimeridian_crossings(m.station[0]);
            ASSERT_EQ(crossing.size(), 1u) << side;
            expect_latitudes(v.on_east_edge, crossing, "at +180");
            expect_latitudes(v.on_west_edge, crossing, "at -180");
            ASSERT_EQ(v.at_pole.size(), 2u) << side;
            std::set<double> pole_lons;
            for (const auto &p : v.at_pole) {
                EXPECT_EQ(p[1].get<double>(), 90.0 * side);
                pole_lons.insert(p[0].get<double>());
            }
            EXPECT_EQ(pole_lons, (std::set<double>{-180.0, 180.0})) << side;
        }
    }
}

TEST(StationMap, AClockwiseEdgeRoundAPoleWithAHalfTurnSideIsClosedTheSameWay) {
    // Round the north pole westward (clockwise from above): 0, 60 E, 120 W,
    // 90 E. The side from 60 E to 120 W is exactly half a turn; taken
    // westward as the edge's order has it, the edge goes once round, and the
    // map draws it reversed, counter-clockwise. No side but the one along
    // the pole spans more than half a turn of longitude.
    StationMap m{};
    m.station_count = 1;
    m.station[0] = {"Polar",
                    80.0,
                    0.0,
                    0.0,
                    0.0,
                    0.0,
                    4,
                    {80.0, 82.0, 84.0, 86.0},
                    {0.0, 60.0, -120.0, 90.0},
                    {false, 60.0, 0.0, 0.0, 0.0}};
    m.aim = {"Aim", 85.0, 0.0, 100.0, 0.0, 0.0, 0, {}, {}, {}};
    const std::string path = make_temp_dir() + "/stations.geojson";
    ASSERT_TRUE(write_station_map(&m, path.c_str()));
    const nlohmann::json doc = read_json(path);
    int fields = 0;
    for (const auto &f : doc["features"]) {
        const std::vector<nlohmann::json> rings = field_rings(f["geometry"]);
        if (rings.empty()) {
            continue;
        }
        ++fields;
        ASSERT_EQ(rings.size(), 1u) << f["geometry"];
        const nlohmann::json &ring = rings[0];
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            const bool along_pole =
                ring[k][1].get<double>() == 90.0 && ring[k + 1][1].get<double>() == 90.0;
            if (!along_pole) {
                EXPECT_LE(std::fabs(ring[k + 1][0].get<double>() - ring[k][0].get<double>()), 180.0)
                    << ring[k] << " to " << ring[k + 1];
            }
        }
        EXPECT_GT(ring_area2(ring), 0.0) << "not counter-clockwise";
        const FieldVertices v = sort_field_vertices(rings, m.station[0]);
        EXPECT_EQ(v.at_pole.size(), 2u);
    }
    EXPECT_EQ(fields, 1);
}

TEST(StationMap, EachStationsOwnCameraWithItsShapeAndSize) {
    // West has a 60 deg circle, East a 50 x 30 deg rectangle turned 15 deg:
    // the map's fields say so, and East's polygon has the rectangle's four
    // corners (their directions from camera_frame.h's rotation matrices)
    // among its vertices, on the surface at the aiming height.
    const CampaignPlace aim = {49.5, 15.0, 100.0};
    const CampaignPlace places[2] = {{49.1, 14.2, 0.35}, {49.8, 15.9, 0.5}};
    Camera cameras[2] = {};
    cameras[0].fov_deg = 60.0;
    cameras[1].rectangular = true;
    cameras[1].fov_width_deg = 50.0;
    cameras[1].fov_height_deg = 30.0;
    cameras[1].rotation_deg = 15.0;
    const CampaignOptions options = {-18.0,
                                     10.0,
                                     60,
                                     true,
                                     20.0,
                                     4.0,
                                     DEFAULT_FRAME_RATE_HZ,
                                     DEFAULT_PIXELS,
                                     0.25,
                                     15.0,
                                     DEFAULT_EFFICIENCY,
                                     DEFAULT_SPORADIC_HR};
    Campaign campaign;
    campaign_from_places(&aim, places, 2, cameras, &options, 0.0, 1, &campaign);
    const StationSummary summary[2] = {};
    const std::string dir = make_temp_dir();
    PendingFiles pending;
    std::string path;
    ASSERT_TRUE(write_campaign_map(dir.c_str(), &campaign, summary, nullptr, &pending, &path));
    ASSERT_TRUE(commit_pending(&pending));
    const nlohmann::json doc = read_json(path);
    int fields = 0;
    for (const auto &f : doc["features"]) {
        const nlohmann::json &p = f["properties"];
        if (p["kind"] != "field of view") {
            continue;
        }
        ++fields;
        EXPECT_EQ(p["aim_height_km"], 100.0);
        if (p["name"] == "Station 1") {
            EXPECT_EQ(p["fov_deg"], 60.0);
            EXPECT_FALSE(p.contains("fov_width_deg") || p.contains("rotation_deg"));
            continue;
        }
        EXPECT_EQ(p["name"], "Station 2");
        EXPECT_EQ(p["fov_width_deg"], 50.0);
        EXPECT_EQ(p["fov_height_deg"], 30.0);
        EXPECT_EQ(p["rotation_deg"], 15.0);
        EXPECT_FALSE(p.contains("fov_deg"));
        ASSERT_EQ(f["geometry"]["type"], "Polygon");
        const nlohmann::json &ring = f["geometry"]["coordinates"][0];
        double s[3], a[3];
        ecef(nlohmann::json::array({15.9, 49.8, 500.0}), &s[0], &s[1], &s[2]);
        ecef(nlohmann::json::array({15.0, 49.5, 100000.0}), &a[0], &a[1], &a[2]);
        const CameraFrame frame = camera_frame(49.8, 15.9, s, a, 15.0);
        const double tw = std::tan(25.0 * M_PI / 180.0);
        const double th = std::tan(15.0 * M_PI / 180.0);
        for (int corner = 0; corner < 4; ++corner) {
            const double x = corner == 0 || corner == 3 ? tw : -tw;
            const double y = corner < 2 ? th : -th;
            double d[3];
            for (int i = 0; i < 3; ++i) {
                d[i] = s[i] + 1e6 * (frame.axis[i] + x * frame.right[i] + y * frame.top[i]);
            }
            double nearest = 180.0;
            for (size_t k = 0; k + 1 < ring.size(); ++k) {
                double v[3];
                ecef(ring[k], &v[0], &v[1], &v[2]);
                nearest = std::fmin(nearest, angle_at(s, v, d));
                EXPECT_NEAR(ring[k][2].get<double>(), 100000.0, 0.01);
            }
            EXPECT_LT(nearest, 1e-4) << "corner " << corner;
        }
    }
    EXPECT_EQ(fields, 2);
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

// Four stations, one in each quarter of the globe, with the best hours of
// Perseids for every pair and of Orionids for pair 1-2.
struct BestLine {
    const char *stream;
    int a;
    int b;
    const char *night;
    double start_h;
    double end_h;
    double angle_deg;
    const char *printed; // the line's pair, night, hours and angle as the sheet shows them
};

const BestLine FOUR_STATION_BEST[] = {
    {"Perseids", 0, 1, "2026-08-12", 22.0, 23.5, 71.43,
     "1-2 2026-08-12 22:00\u201323:30 71.4\u00b0"},
    {"Perseids", 0, 2, "2026-08-12", 23.25, 23.25, 65.0, "1-3 2026-08-12 23:15 65.0\u00b0"},
    {"Perseids", 0, 3, "2026-08-13", 24.5, 26.0, 58.66,
     "1-4 2026-08-13 00:30\u201302:00 58.7\u00b0"},
    {"Perseids", 1, 2, "2026-08-12", 21.0, 21.5, 80.0,
     "2-3 2026-08-12 21:00\u201321:30 80.0\u00b0"},
    {"Perseids", 1, 3, "2026-08-13", 25.0, 27.25, 44.44,
     "2-4 2026-08-13 01:00\u201303:15 44.4\u00b0"},
    {"Perseids", 2, 3, "2026-08-12", 20.75, 22.0, 89.9,
     "3-4 2026-08-12 20:45\u201322:00 89.9\u00b0"},
    {"Orionids", 0, 1, "2026-08-13", 26.0, 27.0, 33.3,
     "1-2 2026-08-13 02:00\u201303:00 33.3\u00b0"},
};

std::unique_ptr<CampaignSheet> four_station_sheet() {
    auto sheet = std::make_unique<CampaignSheet>();
    std::memset(sheet.get(), 0, sizeof *sheet);
    std::snprintf(sheet->title, sizeof sheet->title, "Test campaign");
    sheet->station_count = 4;
    sheet->station[0] = {"North-east", 52.09, 5.16333, 0.012, 160.38, 54.64,
                         122.2,        0,     60.0,    0.0,   0.0,    0.0};
    sheet->station[1] = {"South-west", -33.45, -70.66, 0.52, 90.0, 40.0,
                         150.0,        1,      0.0,    44.5, 33.0, -12.5};
    sheet->station[2] = {"North-west", 40.5, -105.25, 1.6, 180.0, 35.0,
                         140.0,        0,    90.0,    0.0, 0.0,   0.0};
    sheet->station[3] = {"South-east", -31.95, 115.86, 0.03, 240.0, 45.0,
                         130.0,        1,      0.0,    20.0, 15.0,  90.0};
    sheet->aim_lat_deg = -12.5;
    sheet->aim_lon_deg = -60.25;
    sheet->aim_height_km = 100.0;
    sheet->night_count = 2;
    sheet->night_total = 2;
    for (int n = 0; n < 2; ++n) {
        SheetNight *night = &sheet->nights[n];
        std::snprintf(night->night, SHEET_NAME_CHARS, "2026-08-%d", 12 + n);
        night->has_dark = 1;
        night->dark = {21.7, 25.75, {}, {}};
        night->moon_illum = 0.03;
    }
    for (const BestLine &l : FOUR_STATION_BEST) {
        SheetBest *b = &sheet->best[sheet->best_count++];
        std::snprintf(b->stream, SHEET_NAME_CHARS, "%s", l.stream);
        std::snprintf(b->night, SHEET_NAME_CHARS, "%s", l.night);
        b->pair_a = l.a;
        b->pair_b = l.b;
        b->hours = {l.start_h, l.end_h, {}, {}};
        b->angle_deg = l.angle_deg;
    }
    sheet->best_total = sheet->best_count;
    return sheet;
}

// The text of one page of a PDF file, laid out (pdftotext -layout), with
// every run of blanks made one blank.
std::string pdf_page_text(const std::string &pdf, int page) {
#ifdef TRELOX_PDFTOTEXT
    const std::string p = std::to_string(page);
    const RunResult r =
        run_binary(TRELOX_PDFTOTEXT, make_temp_dir(), {"-layout", "-f", p, "-l", p, pdf, "-"});
    EXPECT_EQ(r.status, 0) << r.console;
    return std::regex_replace(r.console, std::regex("[ \\t]+"), " ");
#else
    (void)pdf;
    (void)page;
    return "";
#endif
}

TEST(CampaignSheet, PositionsShowTheirHemispheres) {
#ifndef TRELOX_PDFTOTEXT
    GTEST_SKIP() << "pdftotext not found";
#endif
    auto sheet = four_station_sheet();
    const std::string path = make_temp_dir() + "/sheet.pdf";
    ASSERT_TRUE(write_campaign_sheet(sheet.get(), path.c_str()));
    const char *const place[4] = {
        "Station 1: North-east\n52.0900\u00b0 N, 5.1633\u00b0 E, 0.012 km above the ellipsoid",
        "Station 2: South-west\n33.4500\u00b0 S, 70.6600\u00b0 W, 0.520 km above the ellipsoid",
        "Station 3: North-west\n40.5000\u00b0 N, 105.2500\u00b0 W, 1.600 km above the ellipsoid",
        "Station 4: South-east\n31.9500\u00b0 S, 115.8600\u00b0 E, 0.030 km above the ellipsoid",
    };
    for (int s = 0; s < 4; ++s) {
        const std::string text = pdf_page_text(path, s + 1);
        EXPECT_NE(text.find(place[s]), std::string::npos) << text;
        EXPECT_NE(text.find("Aiming point 12.5000\u00b0 S, 60.2500\u00b0 W, 100.0 km up"),
                  std::string::npos)
            << text;
    }
}

TEST(CampaignSheet, EachPageShowsItsCameraAndItsPartners) {
#ifndef TRELOX_PDFTOTEXT
    GTEST_SKIP() << "pdftotext not found";
#endif
    auto sheet = four_station_sheet();
    const std::string path = make_temp_dir() + "/sheet.pdf";
    ASSERT_TRUE(write_campaign_sheet(sheet.get(), path.c_str()));
    // The fields as four_station_sheet sets them; the partners are the
    // other three stations, each with the pair it makes with this one.
    const char *const camera[4] = {
        "Camera field 60.0\u00b0 across, circular",
        "Camera field 44.5\u00b0 \u00d7 33.0\u00b0, rotated -12.5\u00b0 about the line of sight",
        "Camera field 90.0\u00b0 across, circular",
        "Camera field 20.0\u00b0 \u00d7 15.0\u00b0, rotated 90.0\u00b0 about the line of sight",
    };
    const char *const partners[4] = {
        "Partners: South-west (pair 1-2), North-west (pair 1-3), South-east (pair 1-4)",
        "Partners: North-east (pair 1-2), North-west (pair 2-3), South-east (pair 2-4)",
        "Partners: North-east (pair 1-3), South-west (pair 2-3), South-east (pair 3-4)",
        "Partners: North-east (pair 1-4), South-west (pair 2-4), North-west (pair 3-4)",
    };
    for (int s = 0; s < 4; ++s) {
        const std::string text = pdf_page_text(path, s + 1);
        EXPECT_NE(text.find(camera[s]), std::string::npos) << text;
        EXPECT_NE(text.find(partners[s]), std::string::npos) << text;
    }
}

TEST(CampaignSheet, EachPageListsEveryPairOfItsStation) {
#ifndef TRELOX_PDFTOTEXT
    GTEST_SKIP() << "pdftotext not found";
#endif
    auto sheet = four_station_sheet();
    const std::string path = make_temp_dir() + "/sheet.pdf";
    ASSERT_TRUE(write_campaign_sheet(sheet.get(), path.c_str()));
    const std::regex best_line(
        "\\n ?(\\S+) (\\d-\\d \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\S* \\d+\\.\\d\u00b0) "
        "\\d+\\.\\d\\d ?(?=\\n)");
    for (int s = 0; s < 4; ++s) {
        std::set<std::string> expected;
        for (const BestLine &l : FOUR_STATION_BEST) {
            if (l.a == s || l.b == s) {
                expected.insert(std::string(l.stream) + " " + l.printed);
            }
        }
        const std::string text = pdf_page_text(path, s + 1);
        std::set<std::string> listed;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), best_line);
             it != std::sregex_iterator(); ++it) {
            listed.insert((*it)[1].str() + " " + (*it)[2].str());
        }
        EXPECT_EQ(listed, expected) << "page " << s + 1 << ":\n" << text;
    }
    // Station 3's page: the pairs 1-3, 2-3 and 3-4 and no other.
    const std::string third = pdf_page_text(path, 3);
    for (const char *pair : {" 1-3 ", " 2-3 ", " 3-4 "}) {
        EXPECT_NE(third.find(pair), std::string::npos) << pair;
    }
    for (const char *pair : {" 1-2 ", " 1-4 ", " 2-4 "}) {
        EXPECT_EQ(third.find(pair), std::string::npos) << pair;
    }
}

TEST(CampaignSheet, CompassLettersStandAtTheirPoints) {
#ifndef TRELOX_PDFTOTEXT
    GTEST_SKIP() << "pdftotext not found";
#else
    // The rose's centre, as the layout places it (see the arrow's test):
    // 471.28 pt from the page's left edge, 198 pt below its top. Around it
    // N stands above, S below, E to the right and W to the left, whatever
    // the station's azimuth.
    auto sheet = four_station_sheet();
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/sheet.pdf";
    ASSERT_TRUE(write_campaign_sheet(sheet.get(), path.c_str()));
    const RunResult r =
        run_binary(TRELOX_PDFTOTEXT, dir, {"-bbox", "-f", "1", "-l", "1", path, "-"});
    ASSERT_EQ(r.status, 0) << r.console;
    const double cx = 595.28 - 48.0 - 62.0 - 14.0;
    const double cy = 48.0 + 150.0;
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([NESW])</word>)re");
    std::map<std::string, std::pair<double, double>> letter; // centre offset from the rose's
    for (auto it = std::sregex_iterator(r.console.begin(), r.console.end(), word);
         it != std::sregex_iterator(); ++it) {
        const double x = 0.5 * (std::stod((*it)[1]) + std::stod((*it)[3])) - cx;
        const double y = 0.5 * (std::stod((*it)[2]) + std::stod((*it)[4])) - cy;
        if (std::hypot(x, y) < 100.0) {
            letter[(*it)[5]] = {x, y};
        }
    }
    ASSERT_EQ(letter.size(), 4U) << r.console;
    const double near = 10.0; // pt off its axis at most
    EXPECT_LT(letter["N"].second, -40.0);
    EXPECT_LT(std::fabs(letter["N"].first), near);
    EXPECT_GT(letter["S"].second, 40.0);
    EXPECT_LT(std::fabs(letter["S"].first), near);
    EXPECT_GT(letter["E"].first, 40.0);
    EXPECT_LT(std::fabs(letter["E"].second), near);
    EXPECT_LT(letter["W"].first, -40.0);
    EXPECT_LT(std::fabs(letter["W"].second), near);
#endif
}

TEST(CampaignSheet, CompassArrowPointsToTheAzimuthFromNorth) {
#ifndef TRELOX_PDFTOPPM
    GTEST_SKIP() << "pdftoppm not found";
#else
    // Pages at 160.38, 90 (east: right), 180 (south: down) and 240 deg.
    auto sheet = four_station_sheet();
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/sheet.pdf";
    ASSERT_TRUE(write_campaign_sheet(sheet.get(), path.c_str()));
    // The rose of the layout: radius 62 pt, its centre 48 + 62 + 14 pt left of
    // the A4 page's right edge (595.28 pt) and 48 + 150 pt below its top.
    // Rendered at 144 dpi, 2 px a point.
    const double px_per_pt = 2.0;
    const double cx = (595.28 - 48.0 - 62.0 - 14.0) * px_per_pt;
    const double cy = (48.0 + 150.0) * px_per_pt;
    const double r = 62.0 * px_per_pt;
    for (int s = 0; s < 4; ++s) {
        const std::string p = std::to_string(s + 1);
        const std::string base = dir + "/page" + p;
        const RunResult run =
            run_binary(TRELOX_PDFTOPPM, dir,
                       {"-r", "144", "-png", "-singlefile", "-f", p, "-l", p, path, base});
        ASSERT_EQ(run.status, 0) << run.console;
        cairo_surface_t *img = cairo_image_surface_create_from_png((base + ".png").c_str());
        ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
        // The arrow's vermillion pixels.
        double sx = 0.0, sy = 0.0, far = 0.0, far_x = 0.0, far_y = 0.0;
        int n = 0;
        for (int y = static_cast<int>(cy - 1.2 * r); y <= static_cast<int>(cy + 1.2 * r); ++y) {
            for (int x = static_cast<int>(cx - 1.2 * r); x <= static_cast<int>(cx + 1.2 * r); ++x) {
                const Pixel q = pixel_at(img, x, y);
                if (std::abs(q.r - 213) + std::abs(q.g - 94) + std::abs(q.b) > 30) {
                    continue;
                }
                const double dx = x + 0.5 - cx;
                const double dy = y + 0.5 - cy;
                sx += dx;
                sy += dy;
                ++n;
                if (std::hypot(dx, dy) > far) {
                    far = std::hypot(dx, dy);
                    far_x = dx;
                    far_y = dy;
                }
            }
        }
        cairo_surface_destroy(img);
        ASSERT_GT(n, 100) << "page " << p;
        // Bearing on the page: 0 up (north), 90 right (east), 180 down.
        auto bearing = [](double dx, double dy) {
            const double b = std::atan2(dx, -dy) * 180.0 / M_PI;
            return b < 0.0 ? b + 360.0 : b;
        };
        const double az = sheet->station[s].azimuth_deg;
        auto off = [az](double b) { return std::fabs(std::remainder(b - az, 360.0)); };
        EXPECT_LT(off(bearing(sx / n, sy / n)), 2.0) << "page " << p << " azimuth " << az;
        EXPECT_GT(std::hypot(sx / n, sy / n), 0.3 * r) << "page " << p;
        // The tip at 0.95 of the radius.
        EXPECT_LT(off(bearing(far_x, far_y)), 2.0) << "page " << p;
        EXPECT_NEAR(far, 0.95 * r, 0.03 * r) << "page " << p;
    }
#endif
}

} // namespace

// A chart's legend names each station's radiant altitude by its name, the
// number standing in for a station without one; its title lists the names
// the chart reader takes from the campaign.
TEST(StreamChart, LegendAndTitleNameTheStations) {
#ifndef TRELOX_PDFTOTEXT
    GTEST_SKIP() << "pdftotext not found";
#endif
    // The chart reader's head, from a campaign whose second station has no name.
    const CampaignPlace aim = {51.5, 5.5, 100.0};
    const CampaignPlace places[2] = {{52.09, 5.1633, 0.0}, {50.8, 4.36, 0.0}};
    const CampaignOptions options = {-18.0,
                                     10.0,
                                     60,
                                     true,
                                     60.0,
                                     4.0,
                                     DEFAULT_FRAME_RATE_HZ,
                                     DEFAULT_PIXELS,
                                     0.25,
                                     15.0,
                                     DEFAULT_EFFICIENCY,
                                     DEFAULT_SPORADIC_HR};
    auto campaign = std::make_unique<Campaign>();
    campaign_from_places(&aim, places, 2, nullptr, &options, 61264.0, 1, campaign.get());
    std::snprintf(campaign->station_name[0], STATION_NAME_BYTES, "%s", "Utrecht");
    PendingFiles pending;
    ChartReader charts;
    begin_charts(make_temp_dir().c_str(), false, campaign.get(), nullptr, 0, &pending, &charts);
    EXPECT_STREQ(charts.chart[0].station_name[0], "Utrecht");
    EXPECT_STREQ(charts.chart[0].station[0], "Utrecht");
    EXPECT_STREQ(charts.chart[0].station_name[1], "");
    EXPECT_STREQ(charts.chart[0].station[1], "50.80\u00b0N 4.36\u00b0E");

    auto chart = std::make_unique<StreamChart>();
    constructed_night(chart.get(), 2);
    for (int s = 0; s < 2; ++s) {
        std::memcpy(chart->station[s], charts.chart[0].station[s], CHART_NAME_CHARS);
        std::memcpy(chart->station_name[s], charts.chart[0].station_name[s], CHART_NAME_CHARS);
    }
    const std::string path = make_temp_dir() + "/chart.pdf";
    cairo_surface_t *surface = cairo_pdf_surface_create(path.c_str(), 800.0, 500.0);
    cairo_t *cr = cairo_create(surface);
    draw_stream_chart(chart.get(), cr, 800.0, 500.0);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    const std::string text = pdf_page_text(path, 1);
    EXPECT_NE(text.find("Radiant altitude Utrecht"), std::string::npos) << text;
    EXPECT_NE(text.find("Radiant altitude 2"), std::string::npos) << text;
    EXPECT_NE(text.find("1 Utrecht, 2 50.80\u00b0N 4.36\u00b0E"), std::string::npos) << text;
}

// trelox-aim's heat map: the colour scale runs to the cells' 95th
// percentile (nearest rank), so that one outlying cell does not leave the
// rest dark; the stations are labelled by their names.
namespace {

AimHeatMap test_heat_map(const std::vector<double> &values, const char *name_a,
                         const char *name_b) {
    AimHeatMap m;
    m.title = "test";
    m.rows = 5;
    m.cols = 8;
    m.lat_south_deg = 50.0;
    m.lat_step_deg = 0.2;
    m.lon_west_deg = 5.0;
    m.lon_step_deg = 0.3;
    m.value = values;
    m.station_count = 2;
    m.station_lat_deg[0] = 50.3;
    m.station_lon_deg[0] = 5.5;
    m.station_name[0] = name_a;
    m.station_lat_deg[1] = 50.7;
    m.station_lon_deg[1] = 6.9;
    m.station_name[1] = name_b;
    m.given_lat_deg = 50.5;
    m.given_lon_deg = 6.0;
    m.best_lat_deg = 50.9;
    m.best_lon_deg = 7.1;
    m.has_radiant = false;
    m.radiant_az_deg = 0.0;
    return m;
}

std::string heat_map_svg(const AimHeatMap &m) {
    const std::string svg = make_temp_dir() + "/map.svg";
    EXPECT_TRUE(write_aim_heat_map(&m, svg.c_str(), nullptr));
    return read_file(svg);
}

// Shapes filled in the scale's top colour (viridis's yellow end).
int top_coloured(const std::string &svg) {
    int n = 0;
    for (const SvgPath &p : svg_paths(svg)) {
        n += is_fill(p, 253.0 / 255.0, 231.0 / 255.0, 37.0 / 255.0) ? 1 : 0;
    }
    return n;
}

// The outlines drawn: labels are drawn as their glyphs' outlines, each
// glyph one or more of them.
int outlines(const std::string &svg) {
    int n = 0;
    for (const SvgPath &p : svg_paths(svg)) {
        n += static_cast<int>(p.subpaths.size());
    }
    return n;
}

} // namespace

TEST(AimMap, TheScaleRunsToTheCellsNinetyFifthPercentileAndStationsHaveTheirNames) {
    // 40 cells, 1 to 39 and an outlier of 1000: the 38th of 40 (nearest
    // rank of 0.95) is 38, so 38, 39 and the outlier take the top colour,
    // where a scale to the largest would give it to the outlier alone. A
    // map of 39 cells of 1 and one of 2 has that one in it: the shapes of
    // the scale's bar, the same in both, drop out of the difference.
    std::vector<double> spread;
    for (int k = 1; k <= 39; ++k) {
        spread.push_back(k);
    }
    spread.push_back(1000.0);
    std::vector<double> flat(40, 1.0);
    flat[17] = 2.0;
    EXPECT_EQ(top_coloured(heat_map_svg(test_heat_map(spread, "A", "B"))) -
                  top_coloured(heat_map_svg(test_heat_map(flat, "A", "B"))),
              2);
    // Each station's name is drawn: nine more letters a name, at least one
    // outline more for each.
    EXPECT_GE(outlines(heat_map_svg(test_heat_map(spread, "Utrecht123", "Essen12345"))) -
                  outlines(heat_map_svg(test_heat_map(spread, "U", "E"))),
              18);
}

// The main radiant's arrow points from the best point along the radiant's
// azimuth: its head (a filled triangle) lies east of the best point for an
// azimuth of 90 deg, west for 270, north (up the page) for 0, south for 180.
TEST(AimMap, TheRadiantsArrowPointsAlongItsAzimuth) {
    std::vector<double> values(40, 1.0);
    const auto head = [&](double az_deg) {
        AimHeatMap m = test_heat_map(values, "A", "B");
        m.has_radiant = true;
        m.radiant_az_deg = az_deg;
        m.radiant_code = "PER";
        SvgBox box = {1e9, 1e9, -1e9, -1e9};
        for (const SvgPath &p : svg_paths(heat_map_svg(m))) {
            if (is_fill(p, OKABE_VERMILLION.r, OKABE_VERMILLION.g, OKABE_VERMILLION.b)) {
                const SvgBox b = path_box(p);
                box = {std::fmin(box.left, b.left), std::fmin(box.top, b.top),
                       std::fmax(box.right, b.right), std::fmax(box.bottom, b.bottom)};
            }
        }
        return box;
    };
    const SvgBox east = head(90.0);
    const SvgBox west = head(270.0);
    const SvgBox north = head(0.0);
    const SvgBox south = head(180.0);
    ASSERT_LT(east.left, 1e8) << "no arrow head";
    // The head stands about 60 px (its 70 px less its 10 px) from the point.
    EXPECT_GT(east.left - west.right, 100.0);
    EXPECT_GT(south.top - north.bottom, 100.0);
    EXPECT_NEAR(0.5 * (east.top + east.bottom), 0.5 * (west.top + west.bottom), 1.0);
    EXPECT_NEAR(0.5 * (north.left + north.right), 0.5 * (south.left + south.right), 1.0);
}
