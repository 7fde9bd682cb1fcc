// Behaviours of real runs pinned end to end: a rectangular camera's
// rotation_deg through the campaign file into trelox-sky's counts; four
// stations through trelox-sky and trelox-aim; an output path that is a
// symbolic link written through; and, on the shipped example, trelox-aim's
// search (its evaluations and alternatives), its -grid.geojson rings
// (longitude, latitude) and its heat map's east-west scale.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/chart_svg.h"
#include "tests/e2e.h"

namespace {

const std::string AIM = TRELOX_AIM_BINARY;
const std::string SKY = TRELOX_SKY_BINARY;
const std::string DATA = std::string(TRELOX_SOURCE_DIR) + "/data/";
const double PI = 3.14159265358979323846;

// The azimuths, deg from north through east, of the heat map's radiant
// arrow shafts: its 2.5-wide orange strokes of one straight segment, each
// from its tail to its head in the picture (y down).
std::vector<double> radiant_shaft_azimuths(const std::string &svg_path) {
    std::vector<double> out;
    for (const SvgPath &p : svg_paths(read_file(svg_path))) {
        SvgRgb c;
        if (style_number(p, "stroke-width") != 2.5 || !style_rgb(p, "stroke", &c) ||
            !same_rgb(c, 213.0 / 255.0, 94.0 / 255.0, 0.0) || p.subpaths.size() != 1 ||
            p.subpaths[0].size() != 2) {
            continue;
        }
        const SvgPoint a = p.subpaths[0][0];
        const SvgPoint b = p.subpaths[0][1];
        out.push_back(std::atan2(b.x - a.x, a.y - b.y) * 180.0 / PI);
    }
    return out;
}

// A CSV as its header's names to each row's cells.
std::vector<std::map<std::string, std::string>> csv_rows(const std::string &csv) {
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> header;
    std::stringstream names(line);
    for (std::string name; std::getline(names, name, ',');) {
        header.push_back(name);
    }
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        std::stringstream cells(line);
        std::map<std::string, std::string> row;
        std::string cell;
        for (size_t k = 0; k < header.size() && std::getline(cells, cell, ','); ++k) {
            row[header[k]] = cell;
        }
        rows.push_back(row);
    }
    return rows;
}

double column_sum(const std::vector<std::map<std::string, std::string>> &rows,
                  const std::string &column) {
    double sum = 0.0;
    for (const auto &row : rows) {
        sum += std::stod(row.at(column));
    }
    return sum;
}

// The shipped example's period and options, and its three stations.
const char *const PERIOD = "start = 2026-08-11\nend = 2026-08-12\n";
const char *const AIM_TABLE = "[aim]\nlat = \"51 30 0 N\"\nlon = \"5 30 0 E\"\nheight_km = 100\n";
const char *const THREE_STATIONS = "[[station]]\nname = \"Utrecht\"\nlat = \"52 5 24 N\"\n"
                                   "lon = \"5 9 48 E\"\nheight_m = 50\n"
                                   "[[station]]\nname = \"Brussels\"\nlat = \"50 50 51 N\"\n"
                                   "lon = \"4 21 10 E\"\nheight_m = 100\n"
                                   "[[station]]\nname = \"Essen\"\nlat = \"51 26 30 N\"\n"
                                   "lon = \"7 0 36 E\"\nheight_m = 150\n";

// The Perseids alone, from the shipped catalogue: its comments, header and line.
std::string perseids_catalogue() {
    std::istringstream shipped(read_file(DATA + "showers.tsv"));
    std::string kept;
    for (std::string line; std::getline(shipped, line);) {
        if (line.rfind("#", 0) == 0 || line.rfind("name\t", 0) == 0 ||
            line.find("\tPER\t") != std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept;
}

// trelox-sky's rows of a campaign file written into dir.
std::vector<std::map<std::string, std::string>>
sky_rows(const std::string &dir, const std::string &name, const std::string &text) {
    write_file(dir + "/" + name + ".toml", text);
    const RunResult r = run_binary(SKY, dir, {"-c", "per.tsv", "-o", name, name + ".toml"}, 120);
    EXPECT_EQ(r.status, 0) << r.errors;
    return csv_rows(read_file(dir + "/" + name + ".csv"));
}

// A rectangular camera turned about its line of sight. Station 1's field,
// 60 x 30 deg at 1280 pixels across its width, turned 90 deg is the field
// 30 x 60 deg unturned with the same pixel scale (640 pixels across its
// 30 deg width): every row's common area and count the same. Turned 180
// deg a rectangle is itself. Unturned, its long side lies the other way:
// the common areas differ.
TEST(PinnedE2e, RotationTurnsARectangularCamera) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/per.tsv", perseids_catalogue());
    const auto campaign = [&](const std::string &camera) {
        std::string stations = THREE_STATIONS;
        const std::string after = "height_m = 50\n";
        stations.insert(stations.find(after) + after.size(), camera);
        return PERIOD + std::string(AIM_TABLE) + stations + "[options]\nsporadic_hr = 0\n";
    };
    const auto turned = sky_rows(dir, "turned",
                                 campaign("fov_width_deg = 60\nfov_height_deg = 30\n"
                                          "rotation_deg = 90\npixels = 1280\n"));
    const auto swapped = sky_rows(dir, "swapped",
                                  campaign("fov_width_deg = 30\n"
                                           "fov_height_deg = 60\npixels = 640\n"));
    const auto half_turn = sky_rows(dir, "half",
                                    campaign("fov_width_deg = 60\nfov_height_deg = 30\n"
                                             "rotation_deg = 180\npixels = 1280\n"));
    const auto unturned = sky_rows(dir, "unturned",
                                   campaign("fov_width_deg = 60\n"
                                            "fov_height_deg = 30\npixels = 1280\n"));
    ASSERT_GT(turned.size(), 20U);
    ASSERT_EQ(turned.size(), swapped.size());
    ASSERT_EQ(turned.size(), unturned.size());
    ASSERT_EQ(turned.size(), half_turn.size());
    for (size_t k = 0; k < turned.size(); ++k) {
        // To the CSV's last digits: 0.1 km^2, 1e-6 meteors.
        EXPECT_NEAR(std::stod(turned[k].at("common_km2")), std::stod(swapped[k].at("common_km2")),
                    0.11)
            << k;
        EXPECT_NEAR(std::stod(turned[k].at("expected")), std::stod(swapped[k].at("expected")),
                    2.1e-6)
            << k;
        EXPECT_NEAR(std::stod(half_turn[k].at("common_km2")),
                    std::stod(unturned[k].at("common_km2")), 0.11)
            << k;
    }
    const double a = column_sum(turned, "common_km2");
    const double b = column_sum(unturned, "common_km2");
    EXPECT_GT(std::fabs(a - b), 0.01 * b) << a << " " << b;
}

// Four stations: six pairs, 1-2, 1-3, 1-4, 2-3, 2-4, 3-4, each in trelox-sky's
// rows; trelox-aim searches them and writes a campaign file that trelox-sky
// reads with the four stations, at the reported point, counting there what
// trelox-aim reported (to the CSV's rounding).
TEST(PinnedE2e, FourStationsThroughBothPrograms) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/per.tsv", perseids_catalogue());
    const std::string four = PERIOD + std::string(AIM_TABLE) + THREE_STATIONS +
                             "[[station]]\nname = \"Aachen\"\nlat = \"50 46 36 N\"\n"
                             "lon = \"6 5 2 E\"\nheight_m = 200\n";
    const auto rows = sky_rows(dir, "four", four);
    std::set<std::string> pairs;
    for (const auto &row : rows) {
        pairs.insert(row.at("pair"));
    }
    EXPECT_EQ(pairs, (std::set<std::string>{"1-2", "1-3", "1-4", "2-3", "2-4", "3-4"}));
    const RunResult r = run_binary(AIM, dir, {"-c", "per.tsv", "-o", "aim", "four.toml"}, 240);
    ASSERT_EQ(r.status, 0) << r.errors;
    const nlohmann::json doc = nlohmann::json::parse(read_file(dir + "/aim.json"));
    EXPECT_EQ(doc["best"]["pairs"].size(), 6U);
    EXPECT_EQ(doc["best"]["stations"].size(), 4U);
    const std::string written = read_file(dir + "/aim.toml");
    EXPECT_EQ(count(written, "[[station]]"), 4U);
    const RunResult sky = run_binary(SKY, dir, {"-c", "per.tsv", "-o", "back", "aim.toml"}, 120);
    ASSERT_EQ(sky.status, 0) << sky.errors;
    char aiming[64];
    std::snprintf(aiming, sizeof aiming, "\nAiming    %.4f %.4f, 100.0 km",
                  double(doc["best"]["lat"]), double(doc["best"]["lon"]));
    EXPECT_NE(read_file(dir + "/back.txt").find(aiming), std::string::npos) << aiming;
    const std::string csv = read_file(dir + "/back.csv");
    const auto back = csv_rows(csv);
    std::set<std::string> back_pairs;
    for (const auto &row : back) {
        back_pairs.insert(row.at("pair"));
    }
    EXPECT_EQ(back_pairs, pairs);
    EXPECT_NEAR(column_sum(back, "expected"), double(doc["best"]["expected"]),
                5e-7 * static_cast<double>(back.size()) + 5e-5);
}

// An output that is a symbolic link to a regular file is written through:
// the link stays a link to the same file, which holds what a run to a
// plain file writes; no temporary file is left beside it.
TEST(PinnedE2e, AnOutputLinkIsWrittenThrough) {
    const struct {
        std::string program;
        std::vector<std::string> args;
        std::string linked; // the output made a link
    } cases[] = {
        {SKY, {"-c", "per.tsv", "-o", "out", "in.toml"}, "out.csv"},
        {SKY, {"-c", "per.tsv", "-o", "out", "in.toml"}, "out.txt"},
        {AIM, {"-c", "per.tsv", "-o", "out", "in.toml"}, "out.toml"},
        {AIM, {"-c", "per.tsv", "-o", "out", "in.toml"}, "out.json"},
    };
    const std::string campaign = PERIOD + std::string(AIM_TABLE) + THREE_STATIONS;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.linked);
        std::string expected;
        for (bool link : {false, true}) {
            const std::string dir = make_temp_dir();
            write_file(dir + "/per.tsv", perseids_catalogue());
            write_file(dir + "/in.toml", campaign);
            if (link) {
                write_file(dir + "/target", "an earlier file\n");
                ASSERT_EQ(symlink("target", (dir + "/" + c.linked).c_str()), 0);
            }
            const RunResult r = run_binary(c.program, dir, c.args, 120);
            ASSERT_EQ(r.status, 0) << r.errors;
            if (!link) {
                expected = read_file(dir + "/" + c.linked);
                ASSERT_FALSE(expected.empty());
                continue;
            }
            struct stat st;
            ASSERT_EQ(lstat((dir + "/" + c.linked).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            char to[64] = {};
            ASSERT_GT(readlink((dir + "/" + c.linked).c_str(), to, sizeof to - 1), 0);
            EXPECT_EQ(std::string(to), "target");
            EXPECT_EQ(read_file(dir + "/target"), expected);
            const RunResult ls = run_binary("/bin/ls", dir, {"-a"});
            EXPECT_EQ(ls.console.find(".part"), std::string::npos) << ls.console;
        }
    }
}

// The campaign file written to a link to /dev/null (no regular file, so
// not read back from there): read back from a copy of the same bytes, the
// run ends well and the link stays.
TEST(PinnedE2e, AnOutputLinkedToDevNullIsWrittenThrough) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/per.tsv", perseids_catalogue());
    write_file(dir + "/in.toml", PERIOD + std::string(AIM_TABLE) + THREE_STATIONS);
    ASSERT_EQ(symlink("/dev/null", (dir + "/out.toml").c_str()), 0);
    const RunResult r = run_binary(AIM, dir, {"-c", "per.tsv", "-o", "out", "in.toml"}, 120);
    ASSERT_EQ(r.status, 0) << r.errors;
    struct stat st;
    ASSERT_EQ(lstat((dir + "/out.toml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(file_exists(dir + "/out.json"));
}

// The shipped example (data/example.toml, data/showers.tsv) searched.
class ShippedExample : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = new std::string(make_temp_dir());
        write_file(*dir + "/example.toml", read_file(DATA + "example.toml"));
        const RunResult r =
            run_binary(AIM, *dir, {"-c", DATA + "showers.tsv", "-o", "aim", "example.toml"}, 240);
        ASSERT_EQ(r.status, 0) << r.errors;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static nlohmann::json json(const std::string &suffix) {
        return nlohmann::json::parse(read_file(*dir + "/aim" + suffix));
    }
    static std::string *dir;
};
std::string *ShippedExample::dir = nullptr;

// The search's evaluations: the given point, the coarse grid's points in
// the region (one cell each in -grid.geojson) and the refinement's, which
// from each of its 3 starts evaluates 8 neighbours at a time, once to three
// times on each of its 4 levels: 96 to 288 points, a multiple of 8 here
// (without heights every neighbour near the best lies in the region).
// Regression guard: the totals and the alternatives below are this
// program's output for the shipped example, pinned so that a change to the
// search shows; they are not derived independently.
TEST_F(ShippedExample, TheSearchsEvaluationsAndAlternatives) {
    const nlohmann::json doc = json(".json");
    const nlohmann::json grid = json("-grid.geojson");
    int cells = 0;
    for (const nlohmann::json &f : grid["features"]) {
        cells += f["properties"]["kind"] == "cell" ? 1 : 0;
    }
    const int evaluations = doc["search"]["evaluations"];
    const int refined = evaluations - 1 - cells;
    EXPECT_EQ(refined % 8, 0);
    EXPECT_GE(refined, 3 * 4 * 8);
    EXPECT_LE(refined, 3 * 4 * 3 * 8);
    EXPECT_EQ(doc["search"]["grid"]["rows"], 16);
    EXPECT_EQ(doc["search"]["grid"]["cols"], 14);
    EXPECT_EQ(cells, 159);
    EXPECT_EQ(evaluations, 304);
    const double alternatives[5][3] = {{50.48312, 6.703196, 214.574},
                                       {49.826558, 5.83234, 212.3058},
                                       {50.48312, 6.180682, 211.6986},
                                       {52.452805, 6.877367, 210.9533},
                                       {53.109366, 4.787312, 204.0661}};
    ASSERT_EQ(doc["alternatives"].size(), 5U);
    for (size_t k = 0; k < 5; ++k) {
        const nlohmann::json &a = doc["alternatives"][k];
        EXPECT_EQ(double(a["lat"]), alternatives[k][0]) << k;
        EXPECT_EQ(double(a["lon"]), alternatives[k][1]) << k;
        EXPECT_EQ(double(a["expected"]), alternatives[k][2]) << k;
        EXPECT_EQ(double(a["height_km"]), 100.0) << k;
    }
}

// Each cell's ring is (longitude, latitude), RFC 7946's order, from its
// south-west corner: the grid's corner at its row and column, half a step
// from the cell's centre. Here longitudes near 5 and latitudes near 51 tell
// the two apart.
TEST_F(ShippedExample, GridRingsAreLongitudeLatitude) {
    const nlohmann::json g = json(".json")["search"]["grid"];
    const double south = g["lat_south"];
    const double dlat = g["lat_step"];
    const double west = g["lon_west"];
    const double dlon = g["lon_step"];
    const nlohmann::json grid = json("-grid.geojson");
    int cells = 0;
    for (const nlohmann::json &f : grid["features"]) {
        if (f["properties"]["kind"] != "cell") {
            continue;
        }
        ++cells;
        const double lat = f["properties"]["lat"];
        const double lon = f["properties"]["lon"];
        const nlohmann::json &ring = f["geometry"]["coordinates"][0];
        ASSERT_EQ(ring.size(), 5U);
        const double row = std::round((lat - south) / dlat - 0.5);
        const double col = std::round((lon - west) / dlon - 0.5);
        // The JSON's steps are rounded to 1e-6 deg: off by up to 5e-7 a step.
        EXPECT_NEAR(double(ring[0][0]), west + col * dlon, 1e-6 + 5e-7 * col);
        EXPECT_NEAR(double(ring[0][1]), south + row * dlat, 1e-6 + 5e-7 * row);
        EXPECT_NEAR(double(ring[0][0]), lon - 0.5 * dlon, 2e-6);
        EXPECT_NEAR(double(ring[0][1]), lat - 0.5 * dlat, 2e-6);
        EXPECT_NEAR(double(ring[2][0]), lon + 0.5 * dlon, 2e-6);
        EXPECT_NEAR(double(ring[2][1]), lat + 0.5 * dlat, 2e-6);
        EXPECT_EQ(ring[4], ring[0]);
    }
    EXPECT_GT(cells, 0);
}

// The heat map draws a degree of longitude cos(phi) times as wide as a
// degree of latitude is high, phi the middle latitude of what it shows
// (the grid, the stations and both points): measured on the SVG's cells,
// each drawn half a pixel wider and higher than its step.
TEST_F(ShippedExample, HeatMapScalesEastWestByTheCosineOfItsMiddleLatitude) {
    const nlohmann::json doc = json(".json");
    const nlohmann::json g = doc["search"]["grid"];
    const int rows = g["rows"];
    const int cols = g["cols"];
    double south = g["lat_south"];
    double north = south + rows * double(g["lat_step"]);
    const double shown[] = {52.09, 50.8475, 51.0 + 26.0 / 60.0 + 30.0 / 3600.0, 51.5,
                            double(doc["best"]["lat"])};
    for (double lat : shown) {
        south = std::fmin(south, lat);
        north = std::fmax(north, lat);
    }
    const double want = double(g["lon_step"]) * std::cos(0.5 * (south + north) * PI / 180.0) /
                        double(g["lat_step"]);
    // The cells: the most common size among the rectangles, one per cell.
    std::map<std::pair<long, long>, std::vector<SvgBox>> sizes;
    for (const SvgPath &p : svg_paths(read_file(*dir + "/aim-map.svg"))) {
        // cairo closes a rectangle's four corners with a move back to the first.
        if (p.subpaths.empty() || p.subpaths[0].size() != 4 || p.subpaths.size() > 2 ||
            (p.subpaths.size() == 2 && p.subpaths[1].size() > 1) ||
            p.style.find("fill:") == std::string::npos) {
            continue;
        }
        const SvgBox b = path_box(p);
        sizes[{std::lround((b.right - b.left) * 100.0), std::lround((b.bottom - b.top) * 100.0)}]
            .push_back(b);
    }
    size_t most = 0;
    SvgBox cell = {};
    for (const auto &s : sizes) {
        if (s.second.size() > most) {
            most = s.second.size();
            cell = s.second[0];
        }
    }
    // The cells' sizes round to two or three neighbouring hundredths.
    EXPECT_GT(most, static_cast<size_t>(rows * cols / 4));
    const double w = cell.right - cell.left - 0.5;
    const double h = cell.bottom - cell.top - 0.5;
    EXPECT_NEAR(w / h, want, 2e-3 * want) << w << " x " << h;
    // Not the cosine of the best point's latitude nor of the grid's south edge.
    EXPECT_GT(
        std::fabs(want - double(g["lon_step"]) * std::cos(double(g["lat_south"]) * PI / 180.0) /
                             double(g["lat_step"])),
        0.02 * want);
}

// The count reported at the best point is trelox-sky's count of the file
// written (aim.toml, the same streams), to the CSV's rounding (1e-6 a row),
// and the text's per-night lines are trelox-sky's night totals.
TEST_F(ShippedExample, TheBestPointsCountIsThatOfTheFileWritten) {
    const RunResult r =
        run_binary(SKY, *dir, {"-c", DATA + "showers.tsv", "-o", "sky", "aim.toml"}, 120);
    ASSERT_EQ(r.status, 0) << r.errors;
    const auto rows = csv_rows(read_file(*dir + "/sky.csv"));
    const nlohmann::json doc = json(".json");
    EXPECT_NEAR(column_sum(rows, "expected"), double(doc["best"]["expected"]),
                5e-7 * static_cast<double>(rows.size()) + 5e-5);
    const std::string text = read_file(*dir + "/aim.txt");
    const std::string sky = read_file(*dir + "/sky.txt");
    for (const nlohmann::json &night : doc["best"]["nights"]) {
        char line[96];
        std::snprintf(line, sizeof line, "  %s  %8.2f\n", std::string(night["night"]).c_str(),
                      double(night["expected"]));
        EXPECT_NE(text.find(line), std::string::npos) << line;
        std::snprintf(line, sizeof line, ": %.2f\n", double(night["expected"]));
        EXPECT_NE(sky.find(line), std::string::npos) << line;
    }
}

// The heat map's arrow points toward the main radiant: that of the shower
// of the most expected meteors at the best point, the Perseids here, at
// mid-dark of their best night. By hand: the IMO's radiant at maximum,
// RA 48 deg, Dec +58 deg (J2000), seen from the best point at 2026-08-12
// 23:45 UT (dark 21:41 to 01:48 UT), GMST 280.46061837 + 360.98564736629
// (JD - 2451545) deg: azimuth about 46 deg; the other showers of the night
// lie 60 deg and more away from it (Kappa Cygnids about 307, Eta Eridanids
// 115, the southern showers 160 to 200). Measured on the arrow's shaft,
// drawn from the best point with north up the page.
TEST_F(ShippedExample, TheMapsArrowPointsToThePerseids) {
    const nlohmann::json doc = json(".json");
    const double lat = double(doc["best"]["lat"]) * PI / 180.0;
    const double lon = doc["best"]["lon"];
    const double jd = 2461264.5 + (23.0 + 45.0 / 60.0) / 24.0;
    const double gmst = 280.46061837 + 360.98564736629 * (jd - 2451545.0);
    const double ha = (gmst + lon - 48.0) * PI / 180.0;
    const double dec = 58.0 * PI / 180.0;
    const double want =
        std::atan2(-std::sin(ha) * std::cos(dec),
                   std::sin(dec) * std::cos(lat) - std::cos(dec) * std::sin(lat) * std::cos(ha)) *
        180.0 / PI;
    const std::vector<double> shafts = radiant_shaft_azimuths(*dir + "/aim-map.svg");
    for (double az : shafts) {
        EXPECT_NEAR(std::remainder(az - want, 360.0), 0.0, 3.0) << az << " " << want;
    }
    EXPECT_EQ(shafts.size(), 1u);
}

// The arrow's radiant is that of the night of the most expected meteors:
// over 2026-07-20 to 08-12 (dark below -12 deg, so that every night has
// dark hours) the Perseids' best night is the last, nearest their maximum
// of 08-13, and their fewest the first, 24 days before it. By hand, with
// the catalogue's drift of +1.42 deg of RA and +0.20 deg of Dec a day from
// RA 48, Dec +58 at maximum, both at 23:45 UT (about mid-dark) from the
// best point: on the first night the radiant stands some degrees from where
// it stands on the last. The arrow must point to the last night's.
TEST(PinnedE2e, TheMapsArrowIsOfTheNightOfTheMostMeteors) {
    const std::string dir = make_temp_dir();
    std::string campaign = read_file(DATA + "example.toml");
    const size_t at = campaign.find("start = 2026-08-11");
    ASSERT_NE(at, std::string::npos);
    campaign.replace(at, 18, "start = 2026-07-20");
    write_file(dir + "/c.toml", campaign);
    const RunResult r = run_binary(AIM, dir,
                                   {"-c", DATA + "showers.tsv", "--stream", "PER", "--sun", "-12",
                                    "--sporadic-hr", "0", "-o", "aim", "c.toml"},
                                   240);
    ASSERT_EQ(r.status, 0) << r.errors;
    const nlohmann::json doc = nlohmann::json::parse(read_file(dir + "/aim.json"));
    const double lat = double(doc["best"]["lat"]) * PI / 180.0;
    const double lon = doc["best"]["lon"];
    const auto azimuth = [&](double jd, double days_from_max) {
        const double gmst = 280.46061837 + 360.98564736629 * (jd - 2451545.0);
        const double ha = (gmst + lon - (48.0 + 1.42 * days_from_max)) * PI / 180.0;
        const double dec = (58.0 + 0.20 * days_from_max) * PI / 180.0;
        return std::atan2(-std::sin(ha) * std::cos(dec),
                          std::sin(dec) * std::cos(lat) -
                              std::cos(dec) * std::sin(lat) * std::cos(ha)) *
               180.0 / PI;
    };
    const double ut = (23.0 + 45.0 / 60.0) / 24.0;
    const double last = azimuth(2461264.5 + ut, -0.5);   // 2026-08-12
    const double first = azimuth(2461241.5 + ut, -23.5); // 2026-07-20
    ASSERT_GT(std::fabs(std::remainder(last - first, 360.0)), 4.0) << last << " " << first;
    const std::vector<double> shafts = radiant_shaft_azimuths(dir + "/aim-map.svg");
    for (double az : shafts) {
        // Within 2 deg of the last night's (the hand route's own error, its
        // radiant without precession and its instant not the dark's middle,
        // is about 1 deg), the first night's lying more than 4 deg away.
        EXPECT_NEAR(std::remainder(az - last, 360.0), 0.0, 2.0)
            << az << " last night " << last << " first night " << first;
    }
    EXPECT_EQ(shafts.size(), 1u);
}

} // namespace
