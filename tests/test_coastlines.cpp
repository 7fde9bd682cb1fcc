// The maps' coast: its file's reader, the parts of its lines in a map's
// box, and where the heat map and the station map put them.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "chart_svg.h"
#include "core/data_files.h"
#include "e2e.h"
#include "outputs/plots/aim_map.h"
#include "outputs/plots/coastlines.h"
#include "outputs/plots/station_map.h"

namespace {

Coastlines coast_of(const std::string &text) {
    const std::string path = make_temp_dir() + "/coastlines.txt";
    write_file(path, text);
    Coastlines coast;
    InputProblem problem;
    EXPECT_TRUE(read_coastlines(path.c_str(), &coast, &problem)) << problem.what;
    return coast;
}

} // namespace

// A file read whole: comments of any length skipped, each line's kind, its
// vertices in order and the box round them.
TEST(Coastlines, ReadsEachLineWithItsKindVerticesAndBox) {
    const Coastlines coast = coast_of("# " + std::string(200, 'x') +
                                      "\r\ncoast 3\r\n4.5 52.25\n-3 51\n4 53.5\n"
                                      "# between two lines\nborder 2\n-180 -89.5\n180 90\n");
    ASSERT_EQ(coast.lines.size(), 2u);
    EXPECT_FALSE(coast.lines[0].border);
    EXPECT_EQ(coast.lines[0].first, 0u);
    EXPECT_EQ(coast.lines[0].count, 3u);
    EXPECT_EQ(coast.lines[0].west_deg, -3.0);
    EXPECT_EQ(coast.lines[0].east_deg, 4.5);
    EXPECT_EQ(coast.lines[0].south_deg, 51.0);
    EXPECT_EQ(coast.lines[0].north_deg, 53.5);
    EXPECT_TRUE(coast.lines[1].border);
    EXPECT_EQ(coast.lines[1].first, 3u);
    EXPECT_EQ(coast.lines[1].count, 2u);
    EXPECT_EQ(coast.lines[1].south_deg, -89.5);
    EXPECT_EQ(coast.lines[1].east_deg, 180.0);
    const std::vector<double> lon = {4.5, -3.0, 4.0, -180.0, 180.0};
    const std::vector<double> lat = {52.25, 51.0, 53.5, -89.5, 90.0};
    EXPECT_EQ(coast.lon_deg, lon);
    EXPECT_EQ(coast.lat_deg, lat);
}

// A file that cannot be used is refused at its line, and nothing of it is
// kept.
TEST(Coastlines, RefusesAFaultyFileAtItsLine) {
    const struct {
        const char *text;
        int line;
    } cases[] = {
        {"coast 1\n5 5\n", 1},           // a line needs two vertices
        {"sea 2\n5 5\n6 6\n", 1},        // an unknown kind
        {"coast 2x\n5 5\n6 6\n", 1},     // not a count
        {"coast 2\n5 5\n", 2},           // the file ends inside the line
        {"coast 2\n5 5\n180.5 6\n", 3},  // longitude past 180
        {"coast 2\n5 5\n6 -90.5\n", 3},  // latitude past the pole
        {"coast 2\n5 5 5\n6 6\n", 2},    // three numbers
        {"coast 2\n5 nan\n6 6\n", 2},    // not finite
        {"coast 2\n5\n6 6\n", 2},        // one number
        {"coast 2\n5 5\n6 6\n7 7\n", 4}, // a vertex past the count
    };
    for (const auto &c : cases) {
        const std::string path = make_temp_dir() + "/coastlines.txt";
        write_file(path, "coast 2\n1 1\n2 2\n" + std::string(c.text));
        Coastlines coast;
        InputProblem problem;
        EXPECT_FALSE(read_coastlines(path.c_str(), &coast, &problem)) << c.text;
        EXPECT_EQ(problem.line, c.line + 3) << c.text;
        EXPECT_TRUE(coast.lines.empty() && coast.lon_deg.empty()) << c.text;
    }
    Coastlines coast;
    InputProblem problem;
    EXPECT_FALSE(read_coastlines((make_temp_dir() + "/none.txt").c_str(), &coast, &problem));
    EXPECT_EQ(problem.line, 0);
}

// The coast file is looked for beside the catalogue first.
TEST(Coastlines, FoundBesideTheCatalogue) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/coastlines.txt", "coast 2\n1 1\n2 2\n");
    EXPECT_EQ(find_coastlines(dir + "/my.tsv"), dir + "/coastlines.txt");
    const std::string empty = make_temp_dir();
    // Else where the shipped data files are found.
    EXPECT_EQ(find_coastlines(empty + "/my.tsv"), shipped_data_file(COASTLINES_NAME));
}

// The parts inside a box, worked by hand: a side is cut where it crosses
// the box's edge, a line that leaves and comes back makes two parts (also
// when it leaves at a vertex on the edge and runs along it outside), a line
// whose box misses the map's gives none, and so does a side parallel to an
// edge outside it; a line across the antimeridian from the box is moved by
// a turn into it.
TEST(Coastlines, PartsInsideTheBoxCutAtItsEdges) {
    const Coastlines coast = coast_of("coast 3\n3 51\n5 51\n5 53\n"          // in at 4, out at 52
                                      "border 4\n5 51\n6 51\n7 51\n5 51.5\n" // out at 6 and back
                                      "coast 2\n10 10\n11 11\n"              // far away
                                      "coast 3\n4.5 51.5\n4.5 52.5\n5.5 52.5\n" // out at 52, along
                                      "coast 2\n-175 -15\n-170 -15\n"           // east of 180
                                      "coast 2\n175 -15\n179 -15\n"             // west of it
                                      "coast 2\n4.5 50.5\n5.5 51.5\n");         // wholly inside
    const struct {
        CoastBox box;
        std::vector<std::vector<double>> want; // per piece: border, shift, lon lat ...
    } cases[] = {
        {{4.0, 6.0, 50.0, 52.0},
         {{0, 0, 4.0, 51.0, 5.0, 51.0, 5.0, 52.0},
          {1, 0, 5.0, 51.0, 6.0, 51.0},
          {1, 0, 6.0, 51.25, 5.0, 51.5},
          {0, 0, 4.5, 51.5, 4.5, 52.0},
          {0, 0, 4.5, 50.5, 5.5, 51.5}}},
        {{170.0, 188.0, -20.0, -10.0},
         {{0, 360, 185.0, -15.0, 188.0, -15.0}, {0, 0, 175.0, -15.0, 179.0, -15.0}}},
        {{-200.0, -160.0, -20.0, -10.0},
         {{0, 0, -175.0, -15.0, -170.0, -15.0}, {0, -360, -185.0, -15.0, -181.0, -15.0}}},
    };
    for (const auto &c : cases) {
        std::vector<CoastPiece> pieces;
        coast_pieces_in_box(&coast, &c.box, &pieces);
        std::vector<std::vector<double>> got;
        for (const CoastPiece &p : pieces) {
            std::vector<double> v = {p.border ? 1.0 : 0.0, p.shift_deg};
            for (size_t k = 0; k < p.lon_deg.size(); ++k) {
                v.push_back(p.lon_deg[k]);
                v.push_back(p.lat_deg[k]);
            }
            got.push_back(v);
        }
        ASSERT_EQ(got.size(), c.want.size()) << c.box.west_deg;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].size(), c.want[i].size()) << c.box.west_deg << " piece " << i;
            for (size_t k = 0; k < got[i].size(); ++k) {
                EXPECT_NEAR(got[i][k], c.want[i][k], 1e-9) << c.box.west_deg << " piece " << i;
            }
        }
    }
}

namespace {

// The heat map of the plot tests: a grid of 8 x 5 cells of 0.3 x 0.2 deg
// from 5 E 50 N, the stations, the given and the best point inside it.
AimHeatMap coast_heat_map(const Coastlines *coast) {
    AimHeatMap m;
    m.title = "test";
    m.rows = 5;
    m.cols = 8;
    m.lat_south_deg = 50.0;
    m.lat_step_deg = 0.2;
    m.lon_west_deg = 5.0;
    m.lon_step_deg = 0.3;
    m.value.assign(40, 1.0);
    m.station_count = 2;
    m.station_lat_deg[0] = 50.3;
    m.station_lon_deg[0] = 5.5;
    m.station_name[0] = "A";
    m.station_lat_deg[1] = 50.7;
    m.station_lon_deg[1] = 6.9;
    m.station_name[1] = "B";
    m.given_lat_deg = 50.5;
    m.given_lon_deg = 6.0;
    m.best_lat_deg = 50.9;
    m.best_lon_deg = 7.1;
    m.has_radiant = false;
    m.radiant_az_deg = 0.0;
    m.coast = coast;
    return m;
}

// The strokes of the coast's colour (20% grey, 1 px): dashed (the borders)
// or not.
std::vector<SvgPath> coast_strokes(const std::vector<SvgPath> &paths, bool dashed) {
    std::vector<SvgPath> out;
    for (const SvgPath &p : paths) {
        SvgRgb c;
        if (style_rgb(p, "stroke", &c) && same_rgb(c, 0.2, 0.2, 0.2) &&
            style_number(p, "stroke-width") == 1.0 &&
            (p.style.find("stroke-dasharray") != std::string::npos) == dashed) {
            out.push_back(p);
        }
    }
    return out;
}

void expect_subpath(const SvgPath &p, size_t i, const std::vector<SvgPoint> &want) {
    ASSERT_LT(i, p.subpaths.size());
    ASSERT_EQ(p.subpaths[i].size(), want.size()) << "subpath " << i;
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(p.subpaths[i][k].x, want[k].x, 0.01) << "subpath " << i << " point " << k;
        EXPECT_NEAR(p.subpaths[i][k].y, want[k].y, 0.01) << "subpath " << i << " point " << k;
    }
}

} // namespace

// The coast lies where the map's own projection puts it. Worked by hand:
// the extent 5..7.4 E, 50..51 N widened by 6% (0.144 deg, 0.06 deg) is
// 4.856..7.544 E, 49.94..51.06 N; at the middle latitude 50.5 a degree of
// longitude is cos(50.5) = 0.636078 of one of latitude; the plot's 616 x
// 544 px (800 x 640 less the margins 64, 120, 48, 48) hold 2.688 deg x
// 0.636078 at 616 / 1.709778 = 360.2806 px a degree of latitude (544 /
// 1.12 would be more), 229.1667 px a degree of longitude; the extent's
// width fills the plot from x = 64, its height is centred: the south edge
// at y = 592 - (544 - 1.12 x 360.2806) / 2 = 521.7572. So 5.2 E 50.2 N is at
// (64 + 0.344 x 229.1667, 521.7572 - 0.26 x 360.2806) = (142.8333, 428.0842),
// 6.2 E 50.8 N at (372.0, 211.9158); a line from 4 E cut at the west edge,
// x = 64; the border at 6 E from 49 to 52 N cut at the south and north
// edges, y = 521.7572 and 118.2428, at x = 64 + 1.144 x 229.1667 = 326.1667.
TEST(AimMap, CoastDrawnWhereTheMapsProjectionPutsItUnderTheMarkers) {
    const Coastlines coast = coast_of("coast 2\n5.2 50.2\n6.2 50.8\n"
                                      "coast 2\n4.0 50.5\n5.2 50.5\n"
                                      "border 2\n6.0 49.0\n6.0 52.0\n"
                                      "coast 2\n20 20\n21 21\n");
    const AimHeatMap m = coast_heat_map(&coast);
    const std::string svg = make_temp_dir() + "/map.svg";
    ASSERT_TRUE(write_aim_heat_map(&m, svg.c_str(), nullptr));
    const std::vector<SvgPath> paths = svg_paths(read_file(svg));
    const std::vector<SvgPath> coasts = coast_strokes(paths, false);
    const std::vector<SvgPath> borders = coast_strokes(paths, true);
    ASSERT_EQ(coasts.size(), 1u);
    ASSERT_EQ(borders.size(), 1u);
    ASSERT_EQ(coasts[0].subpaths.size(), 2u); // the far line is not drawn
    expect_subpath(coasts[0], 0, {{142.8333, 428.0842}, {372.0, 211.9158}});
    expect_subpath(coasts[0], 1, {{64.0, 320.0}, {142.8333, 320.0}});
    ASSERT_EQ(borders[0].subpaths.size(), 1u);
    expect_subpath(borders[0], 0, {{326.1667, 521.7572}, {326.1667, 118.2428}});
    // Over the cells, under the stations' triangles (black, 1.5 px).
    size_t coast_at = 0;
    size_t last_cell = 0;
    size_t first_marker = paths.size();
    for (size_t i = 0; i < paths.size(); ++i) {
        SvgRgb c;
        if (style_rgb(paths[i], "stroke", &c) && same_rgb(c, 0.2, 0.2, 0.2)) {
            coast_at = i;
        }
        if (is_fill(paths[i], 68.0 / 255.0, 1.0 / 255.0, 84.0 / 255.0)) {
            last_cell = i; // the cells, all of the scale's low end
        }
        if (style_rgb(paths[i], "stroke", &c) && same_rgb(c, 0.0, 0.0, 0.0) &&
            style_number(paths[i], "stroke-width") == 1.5 && first_marker == paths.size()) {
            first_marker = i;
        }
    }
    EXPECT_GT(coast_at, last_cell);
    EXPECT_LT(coast_at, first_marker);
    // Without the coast, none of it.
    const AimHeatMap bare = coast_heat_map(nullptr);
    ASSERT_TRUE(write_aim_heat_map(&bare, svg.c_str(), nullptr));
    const std::vector<SvgPath> bare_paths = svg_paths(read_file(svg));
    EXPECT_TRUE(coast_strokes(bare_paths, false).empty());
    EXPECT_TRUE(coast_strokes(bare_paths, true).empty());
}

namespace {

StationMap coast_station_map(double aim_lon, double lon_a, double lon_b, double lat,
                             const Coastlines *coast) {
    StationMap m{};
    m.station_count = 2;
    m.station[0] = {"West", lat - 0.4, lon_a, 0.35, 54.0, 41.0, 0, {}, {}, {}};
    m.station[1] = {"East", lat + 0.3, lon_b, 0.50, 242.0, 38.0, 0, {}, {}, {}};
    m.aim = {"Aim", lat, aim_lon, 100.0, 0.0, 0.0, 0, {}, {}, {}};
    m.coast = coast;
    return m;
}

// Each coast feature's lines, [lon, lat] ..., by kind.
std::vector<std::vector<double>> coast_lines(const nlohmann::json &doc, const std::string &kind,
                                             int *index) {
    std::vector<std::vector<double>> out;
    int i = 0;
    for (const auto &f : doc.at("features")) {
        if (f.at("properties").at("kind") == kind) {
            EXPECT_EQ(f.at("geometry").at("type"), "MultiLineString");
            EXPECT_EQ(f.at("properties").at("name"), "Natural Earth");
            *index = i;
            for (const auto &line : f.at("geometry").at("coordinates")) {
                std::vector<double> v;
                for (const auto &p : line) {
                    EXPECT_EQ(p.size(), 2u);
                    v.push_back(p.at(0).get<double>());
                    v.push_back(p.at(1).get<double>());
                }
                out.push_back(v);
            }
        }
        ++i;
    }
    return out;
}

void expect_lines(const std::vector<std::vector<double>> &got,
                  const std::vector<std::vector<double>> &want, const char *what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << what << " line " << i;
        for (size_t k = 0; k < got[i].size(); ++k) {
            EXPECT_NEAR(got[i][k], want[i][k], 1e-9) << what << " line " << i;
        }
    }
}

} // namespace

// The station map begins with the coastlines and then the borders of its
// box, worked by hand: stations at 13 E 49.1 N and 16 E 49.8 N, the aiming
// point at 15 E 49.5 N span 3 x 0.7 deg, widened by a fifth of each (0.6
// deg, 0.14 deg) but at least 0.5 deg: 12.4..16.6 E, 48.6..50.3 N. Near
// the antimeridian each line keeps its own side of it.
TEST(StationMap, CoastlinesAndBordersOfItsBoxComeFirst) {
    const Coastlines coast = coast_of("coast 2\n12.0 49.0\n15.0 49.0\n"
                                      "border 2\n15.5 47.0\n15.5 51.0\n"
                                      "coast 2\n17.0 49.0\n18.0 49.0\n"
                                      "coast 2\n-179.9 -16.0\n-179.5 -16.0\n"
                                      "coast 2\n180 -16.2\n179.5 -16.2\n"
                                      "border 2\n-180 -16.1\n-179.9 -16.1\n"
                                      "coast 2\n10.5 49.2\n11.5 49.2\n");
    const std::string path = make_temp_dir() + "/stations.geojson";
    const StationMap m = coast_station_map(15.0, 13.0, 16.0, 49.5, &coast);
    ASSERT_TRUE(write_station_map(&m, path.c_str()));
    const nlohmann::json doc = nlohmann::json::parse(read_file(path));
    int coast_at = -1;
    int border_at = -1;
    expect_lines(coast_lines(doc, "coastline", &coast_at), {{12.4, 49.0, 15.0, 49.0}}, "coastline");
    expect_lines(coast_lines(doc, "border", &border_at), {{15.5, 48.6, 15.5, 50.3}}, "border");
    EXPECT_EQ(coast_at, 0);
    EXPECT_EQ(border_at, 1);
    // A field reaching 11 E widens the box: 11..16 E by a fifth, 10..17 E;
    // the line from 17 E only touches it and is left out.
    StationMap wide = m;
    wide.station[0].field_count = 3;
    const double field_lon[3] = {11.0, 11.5, 11.0};
    const double field_lat[3] = {49.0, 49.5, 49.6};
    for (int k = 0; k < 3; ++k) {
        wide.station[0].field_lon_deg[k] = field_lon[k];
        wide.station[0].field_lat_deg[k] = field_lat[k];
    }
    ASSERT_TRUE(write_station_map(&wide, path.c_str()));
    expect_lines(coast_lines(nlohmann::json::parse(read_file(path)), "coastline", &coast_at),
                 {{12.0, 49.0, 15.0, 49.0}, {10.5, 49.2, 11.5, 49.2}}, "wide coastline");
    // Stations at 179.6 E and 179.7 W, the aim at 179.9 E: the box runs
    // from 179.1 E to 179.2 W across the antimeridian.
    const StationMap far = coast_station_map(179.9, 179.6, -179.7, -16.3, &coast);
    ASSERT_TRUE(write_station_map(&far, path.c_str()));
    const nlohmann::json far_doc = nlohmann::json::parse(read_file(path));
    expect_lines(coast_lines(far_doc, "coastline", &coast_at),
                 {{-179.9, -16.0, -179.5, -16.0}, {180.0, -16.2, 179.5, -16.2}}, "far coastline");
    expect_lines(coast_lines(far_doc, "border", &border_at), {{-180.0, -16.1, -179.9, -16.1}},
                 "far border");
    // Without the coast: no such features.
    const StationMap bare = coast_station_map(15.0, 13.0, 16.0, 49.5, nullptr);
    ASSERT_TRUE(write_station_map(&bare, path.c_str()));
    EXPECT_TRUE(
        coast_lines(nlohmann::json::parse(read_file(path)), "coastline", &coast_at).empty());
}
