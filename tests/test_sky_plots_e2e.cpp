// trelox-sky --plots as a user runs it: the files a viewer finds in the
// directory, the map's places where the setup puts them (and cut at the
// antimeridian), a sheet page per station, and a clear failure where a file
// cannot be written.
#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;

// Aiming point 51 30 N 5 30 E, 100 km up; stations at 52 05 24 N 5 09 48 E,
// 50 50 51 N 4 21 10 E and (three stations) 51 26 30 N 7 00 36 E.
std::string setup_text(const std::string &start, const std::string &end, int stations) {
    static const char *const places[4][2] = {{"51 30  0", " 5 30  0"},
                                             {"52  5 24", " 5  9 48"},
                                             {"50 50 51", " 4 21 10"},
                                             {"51 26 30", " 7  0 36"}};
    std::string s = " Start date:  " + start + "\n End date:    " + end +
                    "\n Height of aiming point (km): 100\n";
    for (int i = 0; i <= stations; ++i) {
        s += std::string(" Latitude  of position:      ") + places[i][0] + " \n";
        s += std::string(" Longitude of position:      ") + places[i][1] + " \n";
    }
    return s;
}

// Three August streams: the Perseids (maximum 13 August), one whose name
// holds a path separator (maximum 9 August), one with its maximum after the
// periods below (25 August); and one December stream, never active here.
std::string august_catalogue() {
    return "# test streams\n"
           "# name first last max ra dec dra ddec\n"
           "Perseids            7/17  8/24  8/13    48    58    1.42     0.20  PER 100\n"
           "Kappa/Test           8/1  8/31   8/9   286    59    0.00     0.00\n"
           "Late_Max             8/1  8/31  8/25   300    20    0.00     0.00\n"
           "Puppid_Velids       12/1 12/15  12/7   123   -45    0.60     0.00  PUP 10\n";
}

// Names of the files in a directory.
std::set<std::string> files_in(const std::string &dir) {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The chart files of the given nights and streams, the map and the sheet.
std::set<std::string> expected_files(const std::vector<std::string> &charts) {
    std::set<std::string> names = {"stations.geojson", "sheet.pdf"};
    for (const std::string &c : charts) {
        names.insert(c + ".svg");
        names.insert(c + ".png");
    }
    return names;
}

RunResult run_plots(const std::string &dir, const std::string &setup,
                    const std::vector<std::string> &extra) {
    write_file(dir + "/setup.frm", setup);
    write_file(dir + "/trelox.dat", august_catalogue());
    std::vector<std::string> args = {"setup.frm", "--plots", "plots"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_binary(SKY, dir, args, 60);
}

// Pages of a PDF file.
int pdf_pages(const std::string &path) {
#ifdef TRELOX_PDFINFO
    const std::string dir = make_temp_dir();
    const RunResult r = run_binary(TRELOX_PDFINFO, dir, {path});
    std::smatch m;
    if (r.status == 0 && std::regex_search(r.console, m, std::regex(R"(Pages:\s+(\d+))"))) {
        return std::stoi(m[1]);
    }
    return -1;
#else
    // Page objects of the file ("/Type /Pages" is the tree, not a page).
    const std::string pdf = read_file(path);
    const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
#endif
}

} // namespace

TEST(SkyPlots, ShortPeriodChartsEveryActiveStreamOnEveryNight) {
    // Evenings of 11 and 12 August; the December stream is not active, the
    // sporadic background always is.
    const std::string dir = make_temp_dir();
    const RunResult r = run_plots(dir, setup_text("2026  8 11", "2026  8 13", 2), {});
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(files_in(dir + "/plots"),
              expected_files({"2026-08-11-Perseids", "2026-08-12-Perseids", "2026-08-11-Kappa_Test",
                              "2026-08-12-Kappa_Test", "2026-08-11-Late_Max", "2026-08-12-Late_Max",
                              "2026-08-11-Sporadic", "2026-08-12-Sporadic"}));
    // Standard error is no terminal here: no progress lines.
    EXPECT_EQ(r.errors.find("night"), std::string::npos) << r.errors;
    // The text and CSV are written as without --plots.
    EXPECT_TRUE(file_exists(dir + "/trelox-sky.txt"));
    EXPECT_TRUE(file_exists(dir + "/trelox-sky.csv"));
}

TEST(SkyPlots, LongPeriodChartsTheNightNearestEachMaximumUnlessAllNights) {
    // Ten evenings, 5 to 14 August, at 5 30 E: a night's middle is local
    // midnight, 23:38 UT of its evening. Maximum 13 August 0h UT: the night of
    // the 12th (22 min away). 9 August: the night of the 8th. 25 August lies
    // after the period: its last night, the 14th.
    // The sporadic background has no maximum: it is charted on the period's
    // middle night, the sixth of ten (the 10th).
    const std::string setup = setup_text("2026  8  5", "2026  8 15", 2);
    const std::string dir = make_temp_dir();
    const RunResult r = run_plots(dir, setup, {});
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(files_in(dir + "/plots"),
              expected_files({"2026-08-12-Perseids", "2026-08-08-Kappa_Test", "2026-08-14-Late_Max",
                              "2026-08-10-Sporadic"}));

    const std::string all = make_temp_dir();
    const RunResult a = run_plots(all, setup, {"--all-nights", "--sporadic-hr", "0"});
    ASSERT_EQ(a.status, 0) << a.console;
    std::vector<std::string> charts;
    for (int day = 5; day <= 14; ++day) {
        char date[16];
        std::snprintf(date, sizeof date, "2026-08-%02d-", day);
        for (const char *stream : {"Perseids", "Kappa_Test", "Late_Max"}) {
            charts.push_back(date + std::string(stream));
        }
    }
    EXPECT_EQ(files_in(all + "/plots"), expected_files(charts));
}

TEST(SkyPlots, LongPeriodChartsTheNightWhoseMiddleIsNearestTheMaximum) {
    // At 120 E a night's middle, local mean midnight, is 16:00 UT of its
    // evening: the maximum of 13 August 0h UT lies 8 h after the middle of
    // the night of the 12th and 16 h before that of the 13th; 9 August 0h
    // is nearest the night of the 8th. Late_Max still takes the last night,
    // the background (no maximum) the middle one, the 10th.
    const std::string setup = " Start date:  2026  8  5\n End date:    2026  8 15\n"
                              " Height of aiming point (km): 100\n"
                              " Latitude  of position:      35  0  0 \n"
                              " Longitude of position:      120  0  0 \n"
                              " Latitude  of position:      35 30  0 \n"
                              " Longitude of position:      119 40  0 \n"
                              " Latitude  of position:      34 30  0 \n"
                              " Longitude of position:      120 30  0 \n";
    const std::string dir = make_temp_dir();
    const RunResult r = run_plots(dir, setup, {});
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(files_in(dir + "/plots"),
              expected_files({"2026-08-12-Perseids", "2026-08-08-Kappa_Test", "2026-08-14-Late_Max",
                              "2026-08-10-Sporadic"}));
}

TEST(SkyPlots, MapHoldsStationsAndAimInLongitudeLatitudeOrder) {
    const std::string dir = make_temp_dir();
    const RunResult r = run_plots(dir, setup_text("2026  8 12", "2026  8 12", 3), {"--fov", "30"});
    ASSERT_EQ(r.status, 0) << r.console;
    const nlohmann::json map = nlohmann::json::parse(read_file(dir + "/plots/stations.geojson"));
    ASSERT_EQ(map.at("type"), "FeatureCollection");
    // Longitude, latitude of the aiming point and the stations, from the
    // setup's degrees, minutes and seconds.
    const double aim[2] = {5.5, 51.5};
    const double station[3][2] = {{5.0 + 9.0 / 60 + 48.0 / 3600, 52.0 + 5.0 / 60 + 24.0 / 3600},
                                  {4.0 + 21.0 / 60 + 10.0 / 3600, 50.0 + 50.0 / 60 + 51.0 / 3600},
                                  {7.0 + 0.0 / 60 + 36.0 / 3600, 51.0 + 26.0 / 60 + 30.0 / 3600}};
    int points = 0;
    int lines = 0;
    int fields = 0;
    for (const auto &f : map.at("features")) {
        const std::string kind = f.at("properties").at("kind");
        const auto &g = f.at("geometry");
        if (kind == "aiming point") {
            EXPECT_NEAR(g.at("coordinates")[0].get<double>(), aim[0], 1e-6);
            EXPECT_NEAR(g.at("coordinates")[1].get<double>(), aim[1], 1e-6);
            EXPECT_NEAR(g.at("coordinates")[2].get<double>(), 100000.0, 1e-3);
            ++points;
        } else if (kind == "station") {
            const std::string name = f.at("properties").at("name");
            const int i = name.back() - '1';
            ASSERT_TRUE(i >= 0 && i < 3) << name;
            EXPECT_NEAR(g.at("coordinates")[0].get<double>(), station[i][0], 1e-6) << name;
            EXPECT_NEAR(g.at("coordinates")[1].get<double>(), station[i][1], 1e-6) << name;
            ++points;
        } else if (kind == "line of sight") {
            // From the station to the aiming point.
            const auto &end = g.at("coordinates").back();
            EXPECT_NEAR(end[0].get<double>(), aim[0], 1e-6);
            EXPECT_NEAR(end[1].get<double>(), aim[1], 1e-6);
            ++lines;
        } else if (kind == "field of view") {
            EXPECT_EQ(g.at("type"), "Polygon");
            EXPECT_EQ(f.at("properties").at("fov_deg"), 30.0);
            ++fields;
        }
    }
    EXPECT_EQ(points, 4);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(fields, 3);
}

TEST(SkyPlots, SheetHasOnePagePerStation) {
    for (int stations : {2, 3}) {
        const std::string dir = make_temp_dir();
        const RunResult r = run_plots(dir, setup_text("2026  8 12", "2026  8 12", stations), {});
        ASSERT_EQ(r.status, 0) << r.console;
        EXPECT_EQ(pdf_pages(dir + "/plots/sheet.pdf"), stations);
    }
}

TEST(SkyPlots, UnwritablePlaceIsStatusOneNamingIt) {
    const std::string setup = setup_text("2026  8 12", "2026  8 12", 2);
    struct Case {
        const char *in_the_way; // a directory made where a file goes, or "" for a file at DIR
        const char *named;      // what the message names
    };
    const Case cases[] = {
        {"", "plots"},
        {"plots/stations.geojson", "plots/stations.geojson"},
        {"plots/2026-08-12-Perseids.svg", "plots/2026-08-12-Perseids.svg"},
        {"plots/sheet.pdf", "plots/sheet.pdf"},
    };
    for (const Case &c : cases) {
        const std::string dir = make_temp_dir();
        if (c.in_the_way[0] == '\0') {
            write_file(dir + "/plots", "a file, not a directory\n");
        } else {
            std::filesystem::create_directories(dir + "/" + c.in_the_way);
        }
        const RunResult r = run_plots(dir, setup, {});
        EXPECT_EQ(r.status, 1) << c.named;
        EXPECT_NE(r.errors.find(std::string("trelox-sky: ") + c.named + ":"), std::string::npos)
            << r.errors;
    }
    // A full disk: each file in turn written to /dev/full.
    for (const char *file :
         {"plots/stations.geojson", "plots/2026-08-12-Perseids.png", "plots/sheet.pdf"}) {
        const std::string dir = make_temp_dir();
        std::filesystem::create_directory(dir + "/plots");
        std::filesystem::create_symlink("/dev/full", dir + "/" + file);
        const RunResult r = run_plots(dir, setup, {});
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_NE(r.errors.find(std::string("trelox-sky: ") + file + ":"), std::string::npos)
            << r.errors;
    }
    // The directory's parent must exist: one level is made, not more.
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", setup);
    write_file(dir + "/trelox.dat", august_catalogue());
    const RunResult r = run_binary(SKY, dir, {"setup.frm", "--plots", "no/such/plots"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("no/such/plots"), std::string::npos) << r.errors;
}

TEST(SkyPlots, PictureOptionsNeedPlots) {
    // --fov is each camera's field, for the expected meteors too: it stands alone.
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", setup_text("2026  8 12", "2026  8 12", 2));
    write_file(dir + "/trelox.dat", august_catalogue());
    EXPECT_EQ(run_binary(SKY, dir, {"setup.frm", "--fov", "30"}).status, 0);
    EXPECT_EQ(run_binary(SKY, dir, {"setup.frm", "--all-nights"}).status, 2);
    EXPECT_EQ(run_binary(SKY, dir, {"setup.frm", "--plots", "p", "--fov", "0"}).status, 2);
    EXPECT_EQ(run_binary(SKY, dir, {"setup.frm", "--plots", "p", "--fov", "200"}).status, 2);
}

TEST(SkyPlots, TwoRunsWriteTheSameBytesAndTheSheetCarriesOnlyTheDateAskedFor) {
    // Without SOURCE_DATE_EPOCH the sheet has no creation date at all; with
    // it, the date it names: 1786492800 s after 1970 is 2026-08-12 00:00 UTC
    // (20677 days: 56 years with 14 leap days, 212 days to August, 11 more).
    const std::string setup = setup_text("2026  8 11", "2026  8 13", 2);
    std::map<std::string, std::string> first;
    for (int run = 0; run < 2; ++run) {
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", setup);
        write_file(dir + "/trelox.dat", august_catalogue());
        const RunResult r =
            run_binary("/usr/bin/env", dir,
                       {"-u", "SOURCE_DATE_EPOCH", SKY, "setup.frm", "--plots", "plots"}, 60);
        ASSERT_EQ(r.status, 0) << r.console;
        for (const std::string &name : files_in(dir + "/plots")) {
            const std::string bytes = read_file(dir + "/plots/" + name);
            if (run == 0) {
                first[name] = bytes;
            } else {
                EXPECT_EQ(bytes, first[name]) << name;
            }
        }
        if (run == 0) {
            // A second apart, so that a clock's date would show.
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        }
    }
    ASSERT_EQ(first.count("sheet.pdf"), 1U);
    EXPECT_EQ(first["sheet.pdf"].find("CreationDate"), std::string::npos);

    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", setup);
    write_file(dir + "/trelox.dat", august_catalogue());
    const RunResult r =
        run_binary("/usr/bin/env", dir,
                   {"SOURCE_DATE_EPOCH=1786492800", SKY, "setup.frm", "--plots", "plots"}, 60);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string pdf = read_file(dir + "/plots/sheet.pdf");
    EXPECT_NE(pdf.find("/CreationDate (20260812000000Z)"), std::string::npos);
}

// Files a run left in a directory, recursively, with their bytes.
std::map<std::string, std::string> tree_of(const std::string &dir) {
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(dir).string()] = read_file(entry.path().string());
        }
    }
    return files;
}

TEST(SkyPlots, AFailedRunLeavesNoneOfItsFilesAndAnEarlierRunsAsTheyWere) {
    const std::string setup = setup_text("2026  8 11", "2026  8 13", 2);
    // A full disk: files may grow to 64 blocks of 512 bytes only (a write
    // beyond fails; the signal that would end the program is ignored).
    {
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", setup);
        write_file(dir + "/trelox.dat", august_catalogue());
        const RunResult r = run_binary(
            "/bin/sh", dir,
            {"-c", "ulimit -f 64; trap '' XFSZ; exec \"$0\" setup.frm --plots plots", SKY}, 60);
        EXPECT_EQ(r.status, 1) << r.console;
        EXPECT_NE(r.console.find("(disk full"), std::string::npos) << r.console;
        const std::map<std::string, std::string> left = tree_of(dir);
        EXPECT_EQ(left.size(), 2U) << "only the inputs stay";
        EXPECT_FALSE(file_exists(dir + "/plots")) << "the folder the run made is gone again";
    }
    // An earlier run's files stay as they were when a later one fails.
    {
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", setup);
        write_file(dir + "/trelox.dat", august_catalogue());
        ASSERT_EQ(run_plots(dir, setup, {}).status, 0);
        const std::map<std::string, std::string> before = tree_of(dir);
        ASSERT_GT(before.size(), 6U);
        const RunResult r = run_binary(
            "/bin/sh", dir,
            {"-c", "ulimit -f 64; trap '' XFSZ; exec \"$0\" setup.frm --plots plots --fov 30", SKY},
            60);
        EXPECT_EQ(r.status, 1) << r.console;
        EXPECT_EQ(tree_of(dir), before);
    }
}

TEST(SkyPlots, ChartsOfAnotherRunAreNamedAndKept) {
    const std::string dir = make_temp_dir();
    ASSERT_EQ(mkdir((dir + "/plots").c_str(), 0777), 0);
    write_file(dir + "/plots/2026-07-30-Old.svg", "<svg/>");
    write_file(dir + "/plots/2026-07-31-Old.svg", "<svg/>");
    write_file(dir + "/plots/notes.txt", "mine");
    const RunResult r = run_plots(dir, setup_text("2026  8 11", "2026  8 12", 2), {});
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.console.find("trelox-sky: warning: plots holds 2 charts this run did not write "
                             "(2026-07-30, 2026-07-31); left as they are"),
              std::string::npos)
        << r.console;
    EXPECT_EQ(read_file(dir + "/plots/2026-07-30-Old.svg"), "<svg/>");
    EXPECT_EQ(read_file(dir + "/plots/notes.txt"), "mine");
}

namespace {

// Earth-fixed position of [lon, lat, height_m].
std::vector<double> ecef_of(double lon, double lat, double height_m) {
    std::vector<double> p(3);
    GeographicLib::Geocentric::WGS84().Forward(lat, lon, height_m, p[0], p[1], p[2]);
    return p;
}

// Angle at s between the directions to a and b, deg.
double angle_between(const std::vector<double> &s, const std::vector<double> &a,
                     const std::vector<double> &b) {
    double uv = 0.0, uu = 0.0, vv = 0.0;
    for (int i = 0; i < 3; ++i) {
        uv += (a[i] - s[i]) * (b[i] - s[i]);
        uu += (a[i] - s[i]) * (a[i] - s[i]);
        vv += (b[i] - s[i]) * (b[i] - s[i]);
    }
    return std::acos(std::fmin(1.0, uv / std::sqrt(uu * vv))) * 180.0 / M_PI;
}

// The vertex of a closed ring (its repeat left out) on longitude lon at
// latitude lat, and its neighbour off that longitude.
const nlohmann::json *neighbour_off_cut(const nlohmann::json &ring, double lon, double lat) {
    const size_t n = ring.size() - 1;
    for (size_t k = 0; k < n; ++k) {
        if (ring[k][0].get<double>() != lon || ring[k][1].get<double>() != lat) {
            continue;
        }
        for (size_t j : {(k + 1) % n, (k + n - 1) % n}) {
            if (ring[j][0].get<double>() != lon) {
                return &ring[j];
            }
        }
    }
    return nullptr;
}

} // namespace

TEST(SkyPlots, MapNearFijiIsCutAtTheAntimeridian) {
    // Aiming point 100 km above 17 S 179 30 W; station 1 on Vanua Levu,
    // 16 30 S 179 30 E, 200 m up; station 2 on Taveuni, 17 30 S 179 45 W,
    // 100 m up.
    const std::string setup = " Start date:  2026  8 12\n End date:    2026  8 12\n"
                              " Height of aiming point (km): 100\n"
                              " Latitude  of aiming point:   -17  0  0 \n"
                              " Longitude of aiming point:  -179 30  0 \n"
                              " Latitude  of station 1:      -16 30  0 \n"
                              " Longitude of station 1:      179 30  0 \n"
                              " Latitude  of station 2:      -17 30  0 \n"
                              " Longitude of station 2:     -179 45  0 \n";
    const std::string dir = make_temp_dir();
    const RunResult r = run_plots(dir, setup, {"--heights", "0.2,0.1", "--fov", "60"});
    ASSERT_EQ(r.status, 0) << r.console;
    const nlohmann::json map = nlohmann::json::parse(read_file(dir + "/plots/stations.geojson"));
    const double station[2][3] = {{179.5, -16.5, 200.0}, {-179.75, -17.5, 100.0}};
    const double aim[3] = {-179.5, -17.0, 100000.0};
    const std::vector<double> aim_xyz = ecef_of(aim[0], aim[1], aim[2]);
    int lines = 0;
    int fields = 0;
    for (const auto &f : map.at("features")) {
        const std::string kind = f.at("properties").at("kind");
        const std::string name = f.at("properties").at("name");
        const auto &g = f.at("geometry");
        const auto &c = g.at("coordinates");
        if (kind == "line of sight" && name == "Station 1") {
            // From 179 30 E eastward a degree of longitude to 179 30 W: the
            // cut at 180 lies half way, at 16 45 S and (200 m + 100 km) / 2.
            ++lines;
            ASSERT_EQ(g.at("type"), "MultiLineString");
            const double want[2][2][3] = {{{179.5, -16.5, 200.0}, {180.0, -16.75, 50100.0}},
                                          {{-180.0, -16.75, 50100.0}, {-179.5, -17.0, 100000.0}}};
            ASSERT_EQ(c.size(), 2u);
            for (int p = 0; p < 2; ++p) {
                ASSERT_EQ(c[p].size(), 2u);
                for (int v = 0; v < 2; ++v) {
                    EXPECT_NEAR(c[p][v][0].get<double>(), want[p][v][0], 1e-7) << p << v;
                    EXPECT_NEAR(c[p][v][1].get<double>(), want[p][v][1], 1e-7) << p << v;
                    EXPECT_NEAR(c[p][v][2].get<double>(), want[p][v][2], 0.01) << p << v;
                }
            }
        } else if (kind == "line of sight") {
            // Station 2 lies east of the antimeridian with the aiming point.
            ++lines;
            EXPECT_EQ(g.at("type"), "LineString") << name;
            EXPECT_NEAR(c[0][0].get<double>(), -179.75, 1e-7);
            EXPECT_NEAR(c[0][1].get<double>(), -17.5, 1e-7);
            EXPECT_NEAR(c[1][0].get<double>(), -179.5, 1e-7);
            EXPECT_NEAR(c[1][1].get<double>(), -17.0, 1e-7);
        } else if (kind == "field of view") {
            // Both 60 deg fields reach across the antimeridian: two parts,
            // one closed along +180, one along -180, through the same points.
            ++fields;
            const int i = name.back() - '1';
            ASSERT_TRUE(i == 0 || i == 1) << name;
            const std::vector<double> s = ecef_of(station[i][0], station[i][1], station[i][2]);
            ASSERT_EQ(g.at("type"), "MultiPolygon") << name;
            ASSERT_EQ(c.size(), 2u) << name;
            const nlohmann::json *west = nullptr; // the part west of the antimeridian, to +180
            const nlohmann::json *east = nullptr;
            for (const auto &polygon : c) {
                const auto &ring = polygon.at(0);
                EXPECT_EQ(ring.front(), ring.back()) << name;
                double area2 = 0.0;
                bool to_east_edge = false;
                for (size_t k = 0; k + 1 < ring.size(); ++k) {
                    const double lon = ring[k][0].get<double>();
                    const double lat = ring[k][1].get<double>();
                    EXPECT_LE(std::fabs(lon), 180.0) << name;
                    EXPECT_NEAR(ring[k][2].get<double>(), 100000.0, 0.01) << name;
                    area2 +=
                        lon * ring[k + 1][1].get<double>() - ring[k + 1][0].get<double>() * lat;
                    to_east_edge = to_east_edge || lon == 180.0;
                    if (std::fabs(lon) != 180.0) {
                        EXPECT_NEAR(angle_between(s, ecef_of(lon, lat, 100000.0), aim_xyz), 30.0,
                                    1e-4)
                            << name << " vertex " << k;
                    }
                }
                EXPECT_GT(area2, 0.0) << name << ": not counter-clockwise";
                (to_east_edge ? west : east) = &ring;
            }
            ASSERT_TRUE(west != nullptr && east != nullptr) << name;
            // Each cut point: on the side from the last vertex west of the
            // antimeridian to the first east of it, latitude in proportion
            // to the longitude (the eastern one taken past +180).
            int cuts = 0;
            for (size_t k = 0; k + 1 < west->size(); ++k) {
                const double lat = (*west)[k][1].get<double>();
                if ((*west)[k][0].get<double>() != 180.0) {
                    continue;
                }
                ++cuts;
                const nlohmann::json *w = neighbour_off_cut(*west, 180.0, lat);
                const nlohmann::json *e = neighbour_off_cut(*east, -180.0, lat);
                ASSERT_TRUE(w != nullptr && e != nullptr) << name << " cut at " << lat;
                const double w_lon = (*w)[0].get<double>(), w_lat = (*w)[1].get<double>();
                const double e_lon = (*e)[0].get<double>() + 360.0, e_lat = (*e)[1].get<double>();
                EXPECT_NEAR(lat, w_lat + (180.0 - w_lon) / (e_lon - w_lon) * (e_lat - w_lat), 1e-6)
                    << name;
            }
            EXPECT_EQ(cuts, 2) << name;
        }
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(fields, 2);
}

// A campaign file's station names: the map's station and line-of-sight
// features carry them, the sheet's page heads name them beside the number.
TEST(SkyPlots, CampaignFileNamesInTheMapAndTheSheet) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/c.toml", "start = 2026-08-12\nend = 2026-08-12\n"
                                "[aim]\nlat = 51.5\nlon = 5.5\nheight_km = 100\n"
                                "[[station]]\nname = \"Utrecht\"\nlat = 52.09\nlon = 5.1633\n"
                                "height_m = 10\n"
                                "[[station]]\nname = \"Bruxelles \u00b7 Uccle\"\nlat = 50.8\n"
                                "lon = 4.36\nheight_m = 150\n");
    write_file(dir + "/trelox.dat", august_catalogue());
    const RunResult r = run_binary(SKY, dir, {"c.toml", "--plots", "plots"}, 60);
    ASSERT_EQ(r.status, 0) << r.console;
    const nlohmann::json map = nlohmann::json::parse(read_file(dir + "/plots/stations.geojson"));
    // Each station feature's name at the place the file gives it.
    const struct {
        const char *name;
        double lon, lat;
    } stations[2] = {{"Utrecht", 5.1633, 52.09}, {"Bruxelles \u00b7 Uccle", 4.36, 50.8}};
    int found = 0;
    int sights = 0;
    for (const auto &f : map.at("features")) {
        const std::string kind = f.at("properties").at("kind");
        const std::string name = f.at("properties").value("name", "");
        if (kind == "station") {
            const auto &c = f.at("geometry").at("coordinates");
            for (const auto &s : stations) {
                if (std::fabs(c[0].get<double>() - s.lon) < 1e-9 &&
                    std::fabs(c[1].get<double>() - s.lat) < 1e-9) {
                    EXPECT_EQ(name, s.name);
                    ++found;
                }
            }
        } else if (kind == "line of sight") {
            EXPECT_TRUE(name.find("Utrecht") != std::string::npos ||
                        name.find("Bruxelles \u00b7 Uccle") != std::string::npos)
                << name;
            ++sights;
        }
    }
    EXPECT_EQ(found, 2);
    EXPECT_EQ(sights, 2);
#ifdef TRELOX_PDFTOTEXT
    for (int page = 1; page <= 2; ++page) {
        const std::string p = std::to_string(page);
        const RunResult text =
            run_binary(TRELOX_PDFTOTEXT, dir, {"-f", p, "-l", p, "plots/sheet.pdf", "-"});
        ASSERT_EQ(text.status, 0);
        EXPECT_NE(text.console.find(page == 1 ? "Station 1: Utrecht"
                                              : "Station 2: Bruxelles \u00b7 Uccle"),
                  std::string::npos)
            << text.console;
    }
#endif
}

// The sheet of a run in June at 60 deg north: each page shows its station's
// own camera (a rectangle turned about its line of sight, or a circle) and
// names the other stations with the pairs they make; a night without a dark
// window carries the --sun that the text report offers for it.
TEST(SkyPlots, SheetShowsCamerasPartnersAndTheSunThatGivesADarkWindow) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/c.toml",
               "start = 2026-06-20\nend = 2026-06-21\n"
               "[aim]\nlat = 60.1\nlon = 10.25\nheight_km = 100\n"
               "[[station]]\nname = \"Hamar\"\nlat = 60.8\nlon = 11.07\n"
               "height_m = 130\nfov_deg = 70\n"
               "[[station]]\nname = \"Drammen\"\nlat = 59.74\nlon = 10.2\nheight_m = 10\n"
               "fov_width_deg = 40\nfov_height_deg = 30\nrotation_deg = 20\n"
               "[[station]]\nname = \"Kongsvinger\"\nlat = 60.19\nlon = 12.0\nheight_m = 150\n");
    write_file(dir + "/trelox.dat", august_catalogue());
    const RunResult r = run_binary(SKY, dir, {"c.toml", "--plots", "plots", "-o", "june"}, 60);
    ASSERT_EQ(r.status, 0) << r.console;
#ifndef TRELOX_PDFTOTEXT
    GTEST_SKIP() << "pdftotext not found";
#else
    // The text's hint of each night, "--sun N would give one", in night order.
    const std::string text = read_file(dir + "/june.txt");
    const std::regex hint("No dark window: [^\\n]*\\(--sun (-?\\d+) would give one\\)");
    std::vector<std::string> suns;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), hint);
         it != std::sregex_iterator(); ++it) {
        suns.push_back((*it)[1].str());
    }
    ASSERT_EQ(suns.size(), 2U) << text;
    const char *const camera[3] = {
        "Camera field 70.0\u00b0 across, circular",
        "Camera field 40.0\u00b0 \u00d7 30.0\u00b0, rotated 20.0\u00b0 about the line of sight",
        // Without a field of its own, the default's 60 deg.
        "Camera field 60.0\u00b0 across, circular",
    };
    const char *const partners[3] = {
        "Partners: Drammen (pair 1-2), Kongsvinger (pair 1-3)",
        "Partners: Hamar (pair 1-2), Kongsvinger (pair 2-3)",
        "Partners: Hamar (pair 1-3), Drammen (pair 2-3)",
    };
    for (int page = 1; page <= 3; ++page) {
        const std::string p = std::to_string(page);
        const RunResult sheet =
            run_binary(TRELOX_PDFTOTEXT, dir, {"-f", p, "-l", p, "plots/sheet.pdf", "-"});
        ASSERT_EQ(sheet.status, 0);
        const std::string &t = sheet.console;
        EXPECT_NE(t.find(camera[page - 1]), std::string::npos) << t;
        EXPECT_NE(t.find(partners[page - 1]), std::string::npos) << t;
        EXPECT_EQ(count(t, "no dark window"), 2U) << t;
        for (const std::string &sun : suns) {
            EXPECT_NE(t.find("(--sun " + sun + " would give one)"), std::string::npos) << t;
        }
    }
#endif
}
