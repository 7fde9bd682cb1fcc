// trelox-aim end to end: the objective it reports against trelox-sky's own
// CSV on the setup file it writes, the same files whatever the threads, the
// given point kept when nothing beats it, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e.h"

namespace {

const std::string AIM = TRELOX_AIM_BINARY;
const std::string SKY = TRELOX_SKY_BINARY;
const std::string CATALOGUE = std::string(TRELOX_SOURCE_DIR) + "/data/showers.tsv";

// The README's Perseid campaign: three stations around the Dutch-Belgian border.
const char *const PERSEIDS = " Start date:  2026  8 11\n"
                             " End date:    2026  8 13\n"
                             " Height of aiming point (km): 100\n"
                             " Latitude  of aiming point:   51 30  0\n"
                             " Longitude of aiming point:    5 30  0\n"
                             " Latitude  of station 1:      52  5 24\n"
                             " Longitude of station 1:       5  9 48\n"
                             " Latitude  of station 2:      50 50 51\n"
                             " Longitude of station 2:       4 21 10\n"
                             " Latitude  of station 3:      51 26 30\n"
                             " Longitude of station 3:       7  0 36\n";

const char *const OUTPUTS[] = {".txt", ".json", ".frm", "-map.png", "-map.svg", "-grid.geojson"};

// The sum of the expected column of a trelox-sky CSV.
double csv_expected_sum(const std::string &csv) {
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> header;
    std::stringstream names(line);
    for (std::string name; std::getline(names, name, ',');) {
        header.push_back(name);
    }
    size_t column = header.size();
    for (size_t k = 0; k < header.size(); ++k) {
        if (header[k] == "expected") {
            column = k;
        }
    }
    EXPECT_LT(column, header.size());
    double sum = 0.0;
    while (std::getline(in, line)) {
        std::stringstream cells(line);
        std::string cell;
        for (size_t k = 0; k <= column && std::getline(cells, cell, ','); ++k) {
        }
        sum += std::stod(cell);
    }
    return sum;
}

// The shipped catalogue with the Perseids alone: its comments, its header
// and the Perseids' line.
std::string perseids_catalogue() {
    std::istringstream shipped(read_file(CATALOGUE));
    std::string kept;
    for (std::string line; std::getline(shipped, line);) {
        if (line.rfind("#", 0) == 0 || line.rfind("name\t", 0) == 0 ||
            line.find("\tPER\t") != std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept;
}

// trelox-sky's expected meteors of a setup file, with the given options.
double sky_sum(const std::string &dir, const std::string &catalogue, const std::string &setup,
               std::vector<std::string> args) {
    args.insert(args.end(), {"-c", catalogue, "-o", "check", setup});
    const RunResult r = run_binary(SKY, dir, args, 120);
    EXPECT_EQ(r.status, 0) << r.errors;
    return csv_expected_sum(read_file(dir + "/check.csv"));
}

struct ObjectiveCase {
    const char *what;
    std::vector<std::string> count_options; // shared with trelox-sky
    std::vector<std::string> aim_options;   // trelox-aim's own
    bool height_line;                       // the height line is rewritten too
    bool perseids_only;                     // trelox-sky counts the Perseids alone
};

// The objective trelox-aim reports at the best and at the given point is
// trelox-sky's sum of expected meteors on the setup file it wrote and on
// the original, within 0.1 %; the written file differs from the input in
// the aiming point's lines alone, and reads back as the reported point.
TEST(AimE2e, ReportedObjectiveIsTreloxSkysOnTheWrittenSetup) {
    const std::vector<ObjectiveCase> cases = {
        {"defaults", {"--heights", "0.01,0.1,0.05"}, {}, false, false},
        {"count options",
         {"--heights",     "0.01,0.1,0.05",
          "--step",        "20",
          "--fov",         "45",
          "--star-lm",     "4.5",
          "--frame-rate",  "30",
          "--pixels",      "1920",
          "--min-angle",   "25",
          "--extinction",  "0.3",
          "--efficiency",  "0.6",
          "--sporadic-hr", "5",
          "--sun",         "-15"},
         {"--min-elevation", "25"},
         false,
         false},
        // trelox-sky counts the Perseids alone: no background either.
        {"one stream, the height searched",
         {"--no-refraction", "--sporadic-hr", "0"},
         {"--stream", "per", "--height-range", "90:100"},
         true,
         true},
    };
    for (const ObjectiveCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        write_file(dir + "/perseids.frm", PERSEIDS);
        std::vector<std::string> args = c.count_options;
        args.insert(args.end(), c.aim_options.begin(), c.aim_options.end());
        args.insert(args.end(), {"-c", CATALOGUE, "-o", "aim", "perseids.frm"});
        const RunResult r = run_binary(AIM, dir, args, 120);
        ASSERT_EQ(r.status, 0) << r.errors;
        const nlohmann::json doc = nlohmann::json::parse(read_file(dir + "/aim.json"));
        const double best = doc["best"]["expected"];
        const double given = doc["given"]["expected"];
        EXPECT_GT(best, given);
        EXPECT_NEAR(double(doc["best"]["gain"]), best - given, 1e-3);
        // The best lies in the region: no station sees it lower than the
        // least elevation.
        double least = 20.0;
        for (size_t k = 0; k + 1 < c.aim_options.size(); ++k) {
            if (c.aim_options[k] == "--min-elevation") {
                least = std::stod(c.aim_options[k + 1]);
            }
        }
        double lowest = 90.0;
        for (const nlohmann::json &station : doc["best"]["stations"]) {
            lowest = std::fmin(lowest, double(station["elevation_geometric"]));
        }
        EXPECT_GE(lowest, least);
        // The alternatives: no better than the best, by value, each more
        // than 1.5 cells from the best and from each other.
        const nlohmann::json &grid = doc["search"]["grid"];
        std::vector<nlohmann::json> seen = {doc["best"]};
        double last = best;
        for (const nlohmann::json &a : doc["alternatives"]) {
            EXPECT_LE(double(a["expected"]), last);
            last = a["expected"];
            for (const nlohmann::json &o : seen) {
                const bool apart = std::fabs(double(a["lat"]) - double(o["lat"])) >
                                       1.5 * double(grid["lat_step"]) - 1e-6 ||
                                   std::fabs(double(a["lon"]) - double(o["lon"])) >
                                       1.5 * double(grid["lon_step"]) - 1e-6;
                EXPECT_TRUE(apart) << a.dump() << " " << o.dump();
            }
            seen.push_back(a);
        }
        EXPECT_EQ(doc["alternatives"].size(), 5U);

        write_file(dir + "/per.tsv", perseids_catalogue());
        const std::string catalogue = c.perseids_only ? "per.tsv" : CATALOGUE;
        const double sky_best = sky_sum(dir, catalogue, "aim.frm", c.count_options);
        const double sky_given = sky_sum(dir, catalogue, "perseids.frm", c.count_options);
        EXPECT_NEAR(best, sky_best, 1e-3 * sky_best);
        EXPECT_NEAR(given, sky_given, 1e-3 * sky_given);

        // The grid's best cell: trelox-sky aimed at its centre (to the
        // second) expects what the cell says.
        const nlohmann::json cells = nlohmann::json::parse(read_file(dir + "/aim-grid.geojson"));
        const nlohmann::json *top = nullptr;
        for (const nlohmann::json &f : cells["features"]) {
            if (f["properties"]["kind"] == "cell" &&
                (top == nullptr ||
                 f["properties"]["expected"] > (*top)["properties"]["expected"])) {
                top = &f;
            }
        }
        ASSERT_NE(top, nullptr);
        const nlohmann::json &cell = (*top)["properties"];
        std::string cell_setup = PERSEIDS;
        const auto dms = [](double deg) {
            const long total = std::lround(std::fabs(deg) * 3600.0);
            char text[32];
            std::snprintf(text, sizeof text, "%3ld %2ld %2ld", (deg < 0 ? -1 : 1) * (total / 3600),
                          total / 60 % 60, total % 60);
            return std::string(text);
        };
        cell_setup.replace(cell_setup.find(" 51 30  0"), 9, dms(double(cell["lat"])));
        cell_setup.replace(cell_setup.find("  5 30  0"), 9, dms(double(cell["lon"])));
        if (c.height_line) {
            char height[32];
            std::snprintf(height, sizeof height, "%g", double(cell["height_km"]));
            cell_setup.replace(cell_setup.find("(km): 100") + 6, 3, height);
        }
        write_file(dir + "/cell.frm", cell_setup);
        const double sky_cell = sky_sum(dir, catalogue, "cell.frm", c.count_options);
        EXPECT_NEAR(double(cell["expected"]), sky_cell, 2e-3 * sky_cell);

        // Only the aiming point's lines changed, to the reported point.
        std::istringstream in(PERSEIDS);
        std::istringstream out(read_file(dir + "/aim.frm"));
        std::string a;
        std::string b;
        for (int line = 1; std::getline(in, a) && std::getline(out, b); ++line) {
            const bool aim_line = line == 4 || line == 5 || (c.height_line && line == 3);
            if (!aim_line) {
                EXPECT_EQ(a, b) << line;
                continue;
            }
            EXPECT_EQ(a.substr(0, 29), b.substr(0, 29)) << line;
            double v[3] = {0.0, 0.0, 0.0};
            std::istringstream values(b.substr(29));
            values >> v[0] >> v[1] >> v[2];
            const double s = v[0] < 0.0 || (v[0] == 0.0 && (v[1] < 0.0 || v[2] < 0.0)) ? -1.0 : 1.0;
            const double deg = v[0] + s * std::fabs(v[1]) / 60.0 + s * std::fabs(v[2]) / 3600.0;
            if (line == 3) {
                EXPECT_NEAR(v[0], double(doc["best"]["height_km"]), 1e-6);
                EXPECT_GE(v[0], 90.0);
                EXPECT_LE(v[0], 100.0);
            } else {
                const double want =
                    line == 4 ? double(doc["best"]["lat"]) : double(doc["best"]["lon"]);
                EXPECT_NEAR(deg, want, 1e-6) << b;
            }
        }
        EXPECT_TRUE(std::getline(out, b).eof());
    }
}

// A campaign file in, the campaign file out: PREFIX.toml is the input with
// [aim]'s lat, lon and height_km values replaced and each camera's star_lm
// its limit where it now points (its own key's value, or a key after its
// [[station]] header; comments and the rest kept byte for byte), and
// trelox-sky on it expects what trelox-aim reports, within 0.1 %. The
// moved limit, written out: star_lm' = star_lm - k (X1 - X0) - 1.25
// log10(B_dark(z1) / B_dark(z0)), with B_dark = B_zen 10^(-0.4 k (X - 1)) X
// (Krisciunas and Schaefer 1991): star_lm - 0.5 k (X1 - X0) - 1.25
// log10(X1 / X0), X = (1 - 0.96 sin^2 z)^-1/2, z the field centre's zenith
// distance before (z0) and after (z1), k = 0.25.
TEST(AimE2e, CampaignFileAimedInItsOwnForm) {
    const std::string dir = make_temp_dir();
    const std::string head = "start = 2026-08-11\nend = 2026-08-12 # the last evening\n"
                             "[aim]\n";
    const std::string stations =
        "[[station]]\nname = \"Utrecht\"\nlat = 52.09\nlon = 5.163333\nheight_m = 10\n"
        "[[station]]\nname = \"Brussels\"\nlat = \"50 50 51 N\"\nlon = 4.352778\n"
        "height_m = 100\nstar_lm = 5.5\n"
        "[[station]]\nname = \"Essen\"\nlat = 51.441667\nlon = \"7 0 36 E\"\nheight_m = 50\n"
        "star_lm = 6.5\nframe_rate = 50\npixels = 1920\n"
        "[options]\nstep = 30\nstar_lm = 5\nefficiency = 0.6\nsporadic_hr = 0\n";
    write_file(dir + "/p.toml",
               head + "lat = \"51 30 0 N\"   # by hand\nlon = 5.5\nheight_km = 100\n" + stations);
    write_file(dir + "/per.tsv", perseids_catalogue());
    const RunResult r = run_binary(
        AIM, dir, {"-c", "per.tsv", "--height-range", "90:100", "-o", "aim", "p.toml"}, 120);
    ASSERT_EQ(r.status, 0) << r.errors;
    const nlohmann::json doc = nlohmann::json::parse(read_file(dir + "/aim.json"));
    const double best = doc["best"]["expected"];
    const double lat = doc["best"]["lat"];
    const double lon = doc["best"]["lon"];
    const double height = doc["best"]["height_km"];
    // The expected file, written here from the reported point.
    const auto dms = [](double deg, char pos, char neg) {
        const long total = std::lround(std::fabs(deg) * 3600.0);
        char text[48];
        std::snprintf(text, sizeof text, "\"%ld %ld %ld %c\"", total / 3600, total / 60 % 60,
                      total % 60, deg < 0.0 ? neg : pos);
        return std::string(text);
    };
    char h[16];
    std::snprintf(h, sizeof h, "%.1f", height);
    // Each station's field centre's elevation before and after, from
    // trelox-sky's stations CSV (elevation_geometric, column 10).
    const auto elevations = [&](const std::string &file) {
        const RunResult e = run_binary(SKY, dir, {"-c", "per.tsv", "-o", "el", file}, 120);
        EXPECT_EQ(e.status, 0) << e.errors;
        std::istringstream csv(read_file(dir + "/el-stations.csv"));
        std::vector<std::string> rows;
        for (std::string row; std::getline(csv, row);) {
            rows.push_back(row);
        }
        std::vector<double> el;
        for (size_t i = 1; i < rows.size(); ++i) {
            std::vector<std::string> f;
            std::stringstream in(rows[i]);
            for (std::string field; std::getline(in, field, ',');) {
                f.push_back(field);
            }
            el.push_back(std::stod(f[9]));
        }
        return el;
    };
    const std::vector<double> before = elevations("p.toml");
    // The written file without its star_lm lines is the input aimed anew.
    const std::string written = read_file(dir + "/aim.toml");
    std::string rest;
    std::vector<double> limits;
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 10, "star_lm = ") == 0 && rest.find("[options]") == std::string::npos) {
            limits.push_back(std::stod(line.substr(10)));
        } else {
            rest += line + "\n";
        }
    }
    std::string unmoved;
    std::istringstream input_lines(stations);
    for (std::string line; std::getline(input_lines, line);) {
        if (line.compare(0, 10, "star_lm = ") != 0 ||
            unmoved.find("[options]") != std::string::npos) {
            unmoved += line + "\n";
        }
    }
    EXPECT_EQ(rest, head + "lat = " + dms(lat, 'N', 'S') + "   # by hand\nlon = " +
                        dms(lon, 'E', 'W') + "\nheight_km = " + h + "\n" + unmoved);
    const std::vector<double> after = elevations("aim.toml");
    ASSERT_EQ(limits.size(), 3U);
    ASSERT_EQ(before.size(), 3U);
    ASSERT_EQ(after.size(), 3U);
    const double given_lm[3] = {5.0, 5.5, 6.5};
    const auto airmass = [](double el_deg) {
        const double s = std::sin((90.0 - el_deg) * 3.14159265358979323846 / 180.0);
        return 1.0 / std::sqrt(1.0 - 0.96 * s * s);
    };
    for (int i = 0; i < 3; ++i) {
        const double x0 = airmass(before[static_cast<size_t>(i)]);
        const double x1 = airmass(after[static_cast<size_t>(i)]);
        EXPECT_NEAR(limits[static_cast<size_t>(i)],
                    given_lm[i] - 0.5 * 0.25 * (x1 - x0) - 1.25 * std::log10(x1 / x0), 2e-4);
    }
    EXPECT_FALSE(file_exists(dir + "/aim.frm"));
    // The text's header names each station's own camera.
    const std::string text = read_file(dir + "/aim.txt");
    for (const char *line : {"Utrecht: field 60 deg, stellar limiting magnitude 5\n",
                             "Brussels: field 60 deg, stellar limiting magnitude 5.5\n",
                             "Essen: field 60 deg, stellar limiting magnitude 6.5\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << text.substr(0, 800);
    }
    const double sky = sky_sum(dir, "per.tsv", "aim.toml", {});
    EXPECT_NEAR(best, sky, 1e-3 * sky);
}

// The same bytes in every file with one thread, two and eight (the
// pictures drawn beside the other files, the region and the main radiant
// found in parallel).
TEST(AimE2e, SameFilesWhateverTheThreads) {
    std::vector<std::string> dirs;
    for (const char *threads : {"1", "2", "8"}) {
        const std::string dir = make_temp_dir();
        write_file(dir + "/perseids.frm", PERSEIDS);
        const RunResult r = run_binary(AIM, dir,
                                       {"--threads", threads, "--height-range", "90:110", "-c",
                                        CATALOGUE, "-o", "aim", "perseids.frm"},
                                       120);
        ASSERT_EQ(r.status, 0) << r.errors;
        dirs.push_back(dir);
    }
    for (const char *suffix : OUTPUTS) {
        const std::string one = read_file(dirs[0] + "/aim" + suffix);
        EXPECT_FALSE(one.empty()) << suffix;
        for (size_t k = 1; k < dirs.size(); ++k) {
            EXPECT_EQ(one, read_file(dirs[k] + "/aim" + suffix)) << suffix << " " << k;
        }
    }
}

// --night searches the one night as the same file with its period set to
// that evening does: the same report, map and grid. The setup file written
// is the one given with the new aiming point, its own period kept.
TEST(AimE2e, OneNightAsTheFileOfThatEvening) {
    std::string edited = PERSEIDS;
    edited.replace(edited.find("2026  8 11"), 10, "2026  8 12");
    edited.replace(edited.find("2026  8 13"), 10, "2026  8 12");
    const std::string given = make_temp_dir();
    const std::string one = make_temp_dir();
    write_file(given + "/perseids.frm", PERSEIDS);
    write_file(one + "/perseids.frm", edited);
    const RunResult a = run_binary(
        AIM, given, {"-c", CATALOGUE, "--night", "2026-08-12", "-o", "aim", "perseids.frm"}, 120);
    const RunResult b = run_binary(AIM, one, {"-c", CATALOGUE, "-o", "aim", "perseids.frm"}, 120);
    ASSERT_EQ(a.status, 0) << a.errors;
    ASSERT_EQ(b.status, 0) << b.errors;
    for (const char *suffix : OUTPUTS) {
        const std::string file = read_file(given + "/aim" + suffix);
        EXPECT_FALSE(file.empty()) << suffix;
        if (std::string(suffix) != ".frm") {
            EXPECT_EQ(file, read_file(one + "/aim" + suffix)) << suffix;
        }
    }
    const std::string written = read_file(given + "/aim.frm");
    EXPECT_EQ(written.substr(0, 50), std::string(PERSEIDS).substr(0, 50));
}

// The given point is the answer where nothing beats it: where no point of
// the region can be searched (--min-elevation 89), and where it lies beyond
// the region expecting more than any point in it (farther from the
// stations: larger common areas). Gain 0, the setup file written as it was.
TEST(AimE2e, GivenPointKeptWhenNothingBeatsIt) {
    std::string far = PERSEIDS;
    far.replace(far.find("51 30  0"), 8, "49 50  0");
    far.replace(far.find(" 5 30  0"), 8, " 8 10  0");
    const struct {
        std::string setup;
        std::vector<std::string> args;
    } cases[] = {{PERSEIDS, {"--min-elevation", "89"}}, {far, {}}};
    for (const auto &c : cases) {
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", c.setup);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-c", CATALOGUE, "-o", "aim", "setup.frm"});
        const RunResult r = run_binary(AIM, dir, args, 120);
        ASSERT_EQ(r.status, 0) << r.errors;
        const nlohmann::json doc = nlohmann::json::parse(read_file(dir + "/aim.json"));
        EXPECT_GT(double(doc["given"]["expected"]), 100.0);
        EXPECT_EQ(doc["best"]["gain"], 0.0);
        EXPECT_EQ(doc["best"]["expected"], doc["given"]["expected"]);
        EXPECT_EQ(doc["best"]["lat"], doc["given"]["lat"]);
        EXPECT_EQ(doc["best"]["lon"], doc["given"]["lon"]);
        EXPECT_EQ(read_file(dir + "/aim.frm"), c.setup);
    }
}

// Mistakes on the command line end with status 2, refused inputs and
// outputs with 1; no file is left behind either way.
TEST(AimE2e, Refusals) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char *message;
    } cases[] = {
        {{"--no-such", "perseids.frm"}, 2, "trelox-aim: unknown option --no-such"},
        {{}, 2, "trelox-aim: no setup file given"},
        {{"--min-elevation", "95", "perseids.frm"}, 2, "--min-elevation: 95 is not an elevation"},
        {{"--height-range", "100", "perseids.frm"}, 2, "--height-range: 100 is not a range"},
        {{"--height-range", "110:90", "perseids.frm"}, 2, "--height-range: 110:90 is not a range"},
        {{"--threads", "0", "perseids.frm"}, 2, "--threads: 0 is not a number of threads"},
        {{"--step", "7", "perseids.frm"}, 2, "--step: 7 is not a step between rows"},
        {{"--step", "10.0", "perseids.frm"}, 2, "--step: 10.0 is not a step between rows"},
        {{"--lm", "4", "perseids.frm"},
         2,
         "trelox-aim: --lm (a meteor limiting magnitude) is no longer read: give --star-lm, the "
         "faintest star the camera records at its field centre"},
        {{"--pixels", "15", "perseids.frm"}, 2, "--pixels: 15 is not a number of pixels"},
        {{"--efficiency", "0", "perseids.frm"}, 2, "--efficiency: 0 is not a detection efficiency"},
        {{"--stream", "XYZ", "-c", CATALOGUE, "perseids.frm"},
         2,
         "--stream: XYZ is no shower code"},
        {{"--heights", "0.1", "perseids.frm"}, 2, "--heights: 1 height for the 3 stations"},
        {{"--output=", "aim", "-c", CATALOGUE, "perseids.frm"},
         2,
         "trelox-aim: --output= has no value: write --output=PREFIX or --output PREFIX\n"},
        {{"missing.frm"}, 1, "trelox-aim: missing.frm: cannot be read"},
        {{"-c", CATALOGUE, "-o", "perseids", "perseids.frm"}, 1, "is the input file itself"},
        {{"-c", CATALOGUE, "-o", "no/such/dir/aim", "perseids.frm"}, 1, "cannot be written"},
    };
    for (const auto &c : cases) {
        const std::string dir = make_temp_dir();
        write_file(dir + "/perseids.frm", PERSEIDS);
        const RunResult r = run_binary(AIM, dir, c.args, 60);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        for (const char *suffix : OUTPUTS) {
            EXPECT_FALSE(file_exists(dir + "/trelox-aim" + std::string(suffix))) << suffix;
            EXPECT_FALSE(file_exists(dir + "/aim" + std::string(suffix))) << suffix;
        }
        EXPECT_EQ(read_file(dir + "/perseids.frm"), PERSEIDS);
    }
}

// The number of data rows of a CSV and the most its expected column's sum
// can lie from the sum of the unrounded values (each written to 1e-6).
double csv_rounding(const std::string &csv) {
    return 5e-7 * static_cast<double>(count(csv, "\n")) + 1e-9;
}

// An angle as the written campaign file gives it: "D M S H" to the second.
std::string dms_text(double deg, char pos, char neg) {
    const long total = std::lround(std::fabs(deg) * 3600.0);
    char text[48];
    std::snprintf(text, sizeof text, "\"%ld %ld %ld %c\"", total / 3600, total / 60 % 60,
                  total % 60, deg < 0.0 ? neg : pos);
    return text;
}

// Each written star_lm value (four decimals) as X: what is left is the
// rest of the file, to compare byte for byte.
std::string star_lm_hidden(const std::string &text) {
    return std::regex_replace(text, std::regex("star_lm = [0-9]+\\.[0-9]{4}"), "star_lm = X");
}

// The campaign file written is one trelox-sky reads, whatever the form of
// the input's aiming values: multi-line strings (basic and literal, one
// over two lines), a byte order mark with the aiming values on the first
// line (dotted keys, an inline table), stations as inline tables with
// names beyond ASCII before their keys (columns count characters). Each
// value is replaced whole where it stood and nothing else changes; the
// file read back aims at the reported point and trelox-sky's count there
// is the reported count (to the CSV's rounding).
TEST(AimE2e, WrittenCampaignFileReadsBack) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string period = "start = 2026-08-11\nend = 2026-08-12\n";
    const std::string stations = "[[station]]\nlat = \"52 5 24 N\"\nlon = \"5 9 48 E\"\n"
                                 "height_m = 50\nstar_lm = 6\n"
                                 "[[station]]\nlat = \"50 50 51 N\"\nlon = \"4 21 10 E\"\n"
                                 "height_m = 100\nstar_lm = 6\n"
                                 "[[station]]\nlat = \"51 26 30 N\"\nlon = \"7 0 36 E\"\n"
                                 "height_m = 150\nstar_lm = 6\n";
    const std::string inline_stations =
        "station = [ { name = \"\xC3\x9Ctrecht\", lat = \"52 5 24 N\", lon = \"5 9 48 E\", "
        "height_m = 50, star_lm = 6 },\n"
        "  { name = \"Br\xC3\xBCssel\", lat = \"50 50 51 N\", lon = \"4 21 10 E\", "
        "height_m = 100 },\n"
        "  {name=\"\xC3\x89ssen\", lat = \"51 26 30 N\", lon = \"7 0 36 E\", height_m = 150} ]\n";
    const std::string inline_written =
        "station = [ { name = \"\xC3\x9Ctrecht\", lat = \"52 5 24 N\", lon = \"5 9 48 E\", "
        "height_m = 50, star_lm = X },\n"
        "  { star_lm = X, name = \"Br\xC3\xBCssel\", lat = \"50 50 51 N\", lon = \"4 21 10 E\", "
        "height_m = 100 },\n"
        "  { star_lm = X,name=\"\xC3\x89ssen\", lat = \"51 26 30 N\", lon = \"7 0 36 E\", "
        "height_m = 150} ]\n";
    const struct {
        const char *what;
        std::string input;
        std::string written; // LAT and LON for the reported point
    } cases[] = {
        {"multi-line basic string",
         period + "[aim]\nlat = \"\"\"51 30 0 N\"\"\"\nlon = \"5 30 0 E\"\nheight_km = 100\n" +
             stations,
         period + "[aim]\nlat = LAT\nlon = LON\nheight_km = 100\n" + stations},
        {"multi-line literal strings, one over two lines",
         period + "[aim]\nlat = '''51 30 0 N'''  # '''\nlon = '''\n5 30 0 E'''\nheight_km = 100\n" +
             stations,
         period + "[aim]\nlat = LAT  # '''\nlon = LON\nheight_km = 100\n" + stations},
        {"byte order mark, dotted keys first",
         bom + "aim.lat = \"51 30 0 N\"\naim.lon = 5.5\naim.height_km = 100\n" + period + stations,
         bom + "aim.lat = LAT\naim.lon = LON\naim.height_km = 100\n" + period + stations},
        {"byte order mark, an inline table first",
         bom + "aim = { lat = \"51 30 0 N\", lon = \"5 30 0 E\", height_km = 100 }\n" + period +
             stations,
         bom + "aim = { lat = LAT, lon = LON, height_km = 100 }\n" + period + stations},
        {"inline stations with names beyond ASCII",
         period + "aim = { lat = \"51 30 0 N\", lon = \"5 30 0 E\", height_km = 100 }\n" +
             inline_stations,
         period + "aim = { lat = LAT, lon = LON, height_km = 100 }\n" + inline_written},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        write_file(dir + "/in.toml", c.input);
        const RunResult given = run_binary(SKY, dir, {"-c", CATALOGUE, "-o", "given", "in.toml"});
        ASSERT_EQ(given.status, 0) << given.errors;
        const RunResult r = run_binary(AIM, dir, {"-c", CATALOGUE, "-o", "aim", "in.toml"}, 120);
        ASSERT_EQ(r.status, 0) << r.errors;
        const nlohmann::json doc = nlohmann::json::parse(read_file(dir + "/aim.json"));
        const double lat = doc["best"]["lat"];
        const double lon = doc["best"]["lon"];
        ASSERT_GT(std::fabs(lat - 51.5) + std::fabs(lon - 5.5), 0.01); // the point moved
        std::string want = std::regex_replace(c.written, std::regex("star_lm = 6"), "star_lm = X");
        want.replace(want.find("LAT"), 3, dms_text(lat, 'N', 'S'));
        want.replace(want.find("LON"), 3, dms_text(lon, 'E', 'W'));
        EXPECT_EQ(star_lm_hidden(read_file(dir + "/aim.toml")), want);
        const RunResult sky = run_binary(SKY, dir, {"-c", CATALOGUE, "-o", "sky", "aim.toml"});
        ASSERT_EQ(sky.status, 0) << sky.errors;
        char aiming[64];
        std::snprintf(aiming, sizeof aiming, "\nAiming    %.4f %.4f, 100.0 km", lat, lon);
        EXPECT_NE(read_file(dir + "/sky.txt").find(aiming), std::string::npos) << aiming;
        const std::string csv = read_file(dir + "/sky.csv");
        EXPECT_NEAR(csv_expected_sum(csv), double(doc["best"]["expected"]),
                    csv_rounding(csv) + 5e-5);
    }
}

// A file trelox-sky would refuse is never written: a camera's stellar limit
// at -4.9 moves, at the best point (lower for Utrecht, as the example's
// limits of 6 move to about 5.45), below the least a file may give (-5).
// The reader's refusal is told with the output's name, nothing is written
// and an earlier run's files stay as they were.
TEST(AimE2e, AFileTreloxSkyWouldRefuseIsNotWritten) {
    const std::string dir = make_temp_dir();
    std::string campaign = read_file(std::string(TRELOX_SOURCE_DIR) + "/data/example.toml");
    campaign.replace(campaign.find("star_lm = 6"), 11, "star_lm = -4.9");
    write_file(dir + "/in.toml", campaign);
    write_file(dir + "/aim.toml", "an earlier run's\n");
    const RunResult r = run_binary(AIM, dir, {"-c", CATALOGUE, "-o", "aim", "in.toml"}, 120);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("trelox-aim: aim.toml:"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("star_lm of station 1 (Utrecht) is -5."), std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find("trelox-aim: aim.toml: aimed at the best point, it would be refused "
                            "as above: no file written"),
              std::string::npos)
        << r.errors;
    EXPECT_EQ(r.errors.find(".part"), std::string::npos) << r.errors;
    EXPECT_EQ(read_file(dir + "/aim.toml"), "an earlier run's\n");
    for (const char *suffix : {".txt", ".json", "-map.png", "-map.svg", "-grid.geojson"}) {
        EXPECT_FALSE(file_exists(dir + "/aim" + std::string(suffix))) << suffix;
    }
    const RunResult ls = run_binary("/bin/ls", dir, {"-a"});
    EXPECT_EQ(ls.console.find(".part"), std::string::npos) << ls.console;
}

} // namespace

// A setup file whose name is not UTF-8 is planned: the JSON and the heat
// map carry U+FFFD for the byte that is not, and the run ends with status 0.
TEST(AimE2e, SetupFileNameThatIsNotUtf8) {
    const std::string dir = make_temp_dir();
    const std::string setup = "setup\xFF.frm";
    write_file(dir + "/" + setup, PERSEIDS);
    write_file(dir + "/per.tsv", perseids_catalogue());
    const RunResult r = run_binary(AIM, dir, {"-c", "per.tsv", "-o", "aim", setup}, 120);
    ASSERT_EQ(r.status, 0) << r.errors;
    const nlohmann::json doc = nlohmann::json::parse(read_file(dir + "/aim.json"));
    EXPECT_EQ(doc["setup"], "setup\xEF\xBF\xBD.frm");
    EXPECT_TRUE(file_exists(dir + "/aim-map.png"));
}
