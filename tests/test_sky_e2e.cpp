// The sky program run as a user starts it, in a fresh directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;

// Lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Fields of a CSV line without quoted fields.
std::vector<std::string> fields_of(const std::string &line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ',') {
        fields.push_back("");
    }
    return fields;
}

// A setup file of the fixed layout.
std::string setup_text(const std::string &start, const std::string &end, const std::string &height,
                       const std::vector<std::string> &positions) {
    std::string s = " Start date:  " + start + "\n End date:    " + end +
                    "\n Height of aiming point (km): " + height + "\n";
    const char *labels[2] = {" Latitude  of position:      ", " Longitude of position:      "};
    for (size_t i = 0; i < positions.size(); ++i) {
        s += labels[i % 2] + positions[i] + " \n";
    }
    return s;
}

// The Perseids 2026 from three real places around an aiming point over the Netherlands.
std::string perseid_setup() {
    return setup_text("2026  8 11", "2026  8 13", "100",
                      {"51 30  0", " 5 30  0", "52  5 24", " 5  9 48", "50 50 51", " 4 21 10",
                       "51 26 30", " 7  0 36"});
}

const std::string CSV_HEADER = "utc,night,sun_alt_min,sun_alt_max,moon_alt,moon_illum,stream,"
                               "pair,radiant_alt_a,radiant_alt_b,angle,sight_radiant_a,"
                               "sight_radiant_b,flags,rate,zhr,lm_a,lm_b,common_km2,expected";
const std::string STATIONS_HEADER = "station,lat,lon,height_km,distance_km,bearing,azimuth,"
                                    "azimuth_south,elevation,elevation_geometric,range_km,"
                                    "classic_azimuth,classic_elevation,fov_deg,lm";

std::string shipped_catalogue() {
    return read_file(std::string(TRELOX_SOURCE_DIR) + "/data/trelox.dat");
}

} // namespace

TEST(SkyRun, PerseidCampaignCsvHasOneRowPerTimeStreamAndPair) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", perseid_setup());
    write_file(dir + "/trelox.dat", shipped_catalogue());
    const RunResult r = run_binary(SKY, dir, {"setup.frm", "--step", "30"});
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<std::string> rows = lines_of(read_file(dir + "/trelox-sky.csv"));
    ASSERT_GT(rows.size(), 1U);
    EXPECT_EQ(rows[0], CSV_HEADER);
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:(00|30):00Z)");
    const std::regex night(R"(2026-08-1[12])");
    const std::regex flags("D?L?R?M?");
    std::set<std::string> keys;
    std::set<std::string> streams;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = fields_of(rows[i]);
        ASSERT_EQ(f.size(), 20U) << rows[i];
        EXPECT_TRUE(std::regex_match(f[0], iso)) << f[0];
        EXPECT_TRUE(std::regex_match(f[1], night)) << f[1];
        EXPECT_TRUE(std::regex_match(f[13], flags)) << f[13];
        EXPECT_TRUE(f[7] == "1-2" || f[7] == "1-3" || f[7] == "2-3") << f[7];
        const double angle = std::stod(f[10]);
        EXPECT_GE(angle, 0.0);
        EXPECT_LE(angle, 90.0);
        const double illum = std::stod(f[5]);
        EXPECT_LT(illum, 0.05); // new Moon on 12 August
        // Rows only while the Sun is below the ground point's horizon, so
        // below about +1 deg at stations up to 110 km away.
        EXPECT_LT(std::stod(f[3]), 1.5);
        EXPECT_TRUE(keys.insert(f[0] + "," + f[6] + "," + f[7]).second) << rows[i];
        streams.insert(f[6]);
    }
    EXPECT_EQ(keys.size() % 3, 0U);
    EXPECT_EQ(streams.count("Perseids"), 1U);
    EXPECT_EQ(streams.count("Quadrantids"), 0U);

    const std::string text = read_file(dir + "/trelox-sky.txt");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    for (const std::string &line : lines_of(text)) {
        EXPECT_LT(line.size(), 100U) << line;
    }
    EXPECT_NE(text.find("UT taken as UTC (UT1 - UTC = 0), no polar motion"), std::string::npos);
    EXPECT_EQ(count(text, "Night 2026-08-1"), 2U);
    EXPECT_NE(text.find("Dark window"), std::string::npos);

    // Every row of the text's tables is the CSV's row of that stream and
    // instant: the same time (to the minute), altitudes and pair angles.
    std::vector<std::string> csv_times; // "HH:MM stream" per row of pair 1-2, in order
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = fields_of(rows[i]);
        if (f[7] == "1-2") {
            csv_times.push_back(f[0].substr(11, 5) + " " + f[6]);
        }
    }
    std::vector<std::string> text_times;
    std::string stream;
    const std::regex head(R"(^  (\S+)  \d+/\d+ to \d+/\d+, max)");
    const std::regex row(R"(^  (\d\d:\d\d) +-?\d)");
    for (const std::string &line : lines_of(text)) {
        std::smatch m;
        if (std::regex_search(line, m, head)) {
            stream = m[1];
        } else if (std::regex_search(line, m, row)) {
            text_times.push_back(std::string(m[1]) + " " + stream);
        }
    }
    EXPECT_EQ(text_times, csv_times);

    const std::vector<std::string> st = lines_of(read_file(dir + "/trelox-sky-stations.csv"));
    ASSERT_EQ(st.size(), 4U);
    EXPECT_EQ(st[0], STATIONS_HEADER);
    for (size_t i = 1; i < st.size(); ++i) {
        EXPECT_EQ(fields_of(st[i]).size(), 15U);
    }
}

TEST(SkyRun, AgreesWithTreloxOnTheStationsOfTheSetup) {
    const std::string full = template_text();
    const std::string two = two_station_setup();
    for (const std::string &setup : {full, two}) {
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", setup);
        write_file(dir + "/trelox.dat", stream_a_catalogue());
        ASSERT_EQ(run_trelox(dir, {"setup.frm"}).status, 0);
        const size_t classic = count(read_file(dir + "/trelox.out"), "latitude of station");
        const RunResult r = run_binary(SKY, dir, {"setup.frm"});
        ASSERT_EQ(r.status, 0) << r.console;
        const std::vector<std::string> st = lines_of(read_file(dir + "/trelox-sky-stations.csv"));
        EXPECT_EQ(st.size() - 1, classic);
        EXPECT_GE(classic, 2U);
    }
}

TEST(SkyRun, JuneAt60NorthListsNightsWithoutDarkWindow) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", setup_text("2026  6 10", "2026  6 20", "100",
                                              {"60  6  0", "10 12  0", "60  0  0", "10  0  0",
                                               "60 18  0", "10 30  0"}));
    write_file(dir + "/trelox.dat", shipped_catalogue());
    const RunResult r = run_binary(SKY, dir, {"setup.frm", "-o", "june"});
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string text = read_file(dir + "/june.txt");
    EXPECT_EQ(count(text, "========== Night 2026-06-"), 10U);
    EXPECT_EQ(count(text, "No dark window"), 10U);
    EXPECT_EQ(lines_of(read_file(dir + "/june.csv"))[0], CSV_HEADER);
}

TEST(SkyRun, CommandLineMistakesGiveStatusTwo) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", perseid_setup());
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {"setup.frm", "--step", "7"},
        {"setup.frm", "--step", "0"},
        {"setup.frm", "--step", "x"},
        {"setup.frm", "--sun", "abc"},
        {"setup.frm", "--heights", "0,2000"},
        {"setup.frm", "--heights", "0,0,0,0"},
        {"setup.frm", "--no-such-option"},
        {"setup.frm", "--plots", ""},
    };
    for (const auto &args : mistakes) {
        const RunResult r = run_binary(SKY, dir, args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.back()) << r.console;
    }
    EXPECT_FALSE(file_exists(dir + "/trelox-sky.txt"));
    RunResult r = run_binary(SKY, dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.console.find("--min-radiant"), std::string::npos);
    r = run_binary(SKY, dir, {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.console.find("ERFA"), std::string::npos);
}

TEST(SkyRun, RefusesWhatCannotBeRightNamingFileAndLine) {
    struct Case {
        std::string setup;
        std::string message;
    };
    const std::vector<std::string> pos = {"51 30  0", " 5 30  0", "52  5 24",
                                          " 5  9 48", "50 50 51", " 4 21 10"};
    std::vector<std::string> north = pos;
    north[2] = "91  0  0";
    const Case cases[] = {
        {setup_text("2026 13  1", "2026 12 31", "100", pos), "setup.frm: line 1: start month 13"},
        {setup_text("2026  2 29", "2026  3  1", "100", pos), "setup.frm: line 1: start day 29"},
        {setup_text("2026  8 11", "2026  4 31", "100", pos), "setup.frm: line 2: end day 31"},
        {setup_text("2026  8 11", "2026  8  1", "100", pos), "setup.frm: line 2: the end date"},
        // 1 January 2000 to 1 January 2090 is 32872 days, over the 32766 allowed.
        {setup_text("2000  1  1", "2090  1  1", "100", pos),
         "setup.frm: line 2: the period is longer than 32766 days"},
        {setup_text("2026  8 11", "2026  8 13", "1001", pos), "setup.frm: line 3: aiming height"},
        {setup_text("2026  8 11", "2026  8 13", "-2", pos), "setup.frm: line 3: aiming height"},
        {setup_text("2026  8 11", "2026  8 13", "100", north), "setup.frm: line 6: latitude"},
        {setup_text("2026  8 11", "2026  8 13", "100", {pos[0], pos[1], pos[2], pos[3]}),
         "setup.frm: line 8: a second station"},
    };
    // The bounds themselves are heights: an aiming point 1000 km up is taken.
    {
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", setup_text("2026  8 11", "2026  8 12", "1000", pos));
        write_file(dir + "/trelox.dat", shipped_catalogue());
        const RunResult r = run_binary(SKY, dir, {"setup.frm"});
        EXPECT_EQ(r.status, 0) << r.console;
        EXPECT_NE(read_file(dir + "/trelox-sky.txt").find("1000.0 km above the ellipsoid"),
                  std::string::npos);
    }
    for (const Case &c : cases) {
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", c.setup);
        const RunResult r = run_binary(SKY, dir, {"setup.frm"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.console.find(c.message), std::string::npos) << r.console;
        EXPECT_FALSE(file_exists(dir + "/trelox-sky.txt"));
    }
}

TEST(SkyRun, MissingFilesAndAFullDiskGiveStatusOne) {
    const std::string dir = make_temp_dir();
    RunResult r = run_binary(SKY, dir, {"absent.frm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("absent.frm"), std::string::npos);

    write_file(dir + "/setup.frm", perseid_setup());
    r = run_binary(SKY, dir, {"setup.frm", "-c", "absent.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("absent.dat"), std::string::npos);

    write_file(dir + "/trelox.dat", shipped_catalogue());
    ASSERT_EQ(symlink("/dev/full", (dir + "/full.csv").c_str()), 0);
    r = run_binary(SKY, dir, {"setup.frm", "-o", "full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("full.csv"), std::string::npos) << r.console;

    r = run_binary(SKY, dir, {"setup.frm", "-o", "no/such/dir/plan"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("cannot be created"), std::string::npos);
}
