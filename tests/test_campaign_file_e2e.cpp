// The campaign file (TOML) run as a user runs it: against the same campaign
// as a classic setup file, its refusals, the stations' names in the text
// and the stations CSV, the cameras' and the model's keys, and
// --write-campaign.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

// Fields of a CSV line without quoted fields (a trailing comma ends an empty one).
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

const std::string SKY = TRELOX_SKY_BINARY;

std::string shipped_catalogue() {
    return read_file(std::string(TRELOX_SOURCE_DIR) + "/data/trelox.dat");
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The Perseids 2026 as the README's classic setup file writes them.
const std::string PERSEIDS_FRM = " Start date:  2026  8 11\n"
                                 " End date:    2026  8 13\n"
                                 " Height of aiming point (km): 100\n"
                                 " Latitude  of position:      51 30  0\n"
                                 " Longitude of position:       5 30  0\n"
                                 " Latitude  of position:      52  5 24\n"
                                 " Longitude of position:       5  9 48\n"
                                 " Latitude  of position:      50 50 51\n"
                                 " Longitude of position:       4 21 10\n"
                                 " Latitude  of position:      51 26 30\n"
                                 " Longitude of position:       7  0 36\n";

// The same campaign as a campaign file: the last evening is the day before
// the setup's end date; the heights 0.01, 0.1, 0.05 km in metres; the
// aiming point in decimal degrees (51 30 0 and 5 30 0 are 51.5 and 5.5
// exactly), the stations as written in the setup. Station 3 carries a
// comma and quotes in its name.
const std::string PERSEIDS_TOML = "start = 2026-08-11\n"
                                  "end = \"2026-08-12\"\n"
                                  "[aim]\n"
                                  "lat = 51.5\n"
                                  "lon = 5.5\n"
                                  "height_km = 100\n"
                                  "[[station]]\n"
                                  "name = \"Utrecht\"\n"
                                  "lat = \"52 5 24 N\"\n"
                                  "lon = \"5 9 48 E\"\n"
                                  "height_m = 10\n"
                                  "[[station]]\n"
                                  "name = \"Brussels\"\n"
                                  "lat = \"50 50 51 n\"\n"
                                  "lon = \"4 21 10\"\n"
                                  "height_m = 100\n"
                                  "[[station]]\n"
                                  "name = 'Essen, \"Ruhr\"'\n"
                                  "lat = \"51 26 30 N\"\n"
                                  "lon = \"7 0 36 E\"\n"
                                  "height_m = 50.0\n";

} // namespace

// Every row of the CSV is the classic setup's, byte for byte; the stations
// CSV differs in the names alone, which are quoted as RFC 4180 asks.
TEST(CampaignFile, GivesTheRowsOfTheSameClassicSetup) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/perseids.frm", PERSEIDS_FRM);
    write_file(dir + "/perseids.toml",
               PERSEIDS_TOML + "[options]\nstep = 30\nrefraction = false\nfov = 40\nstar_lm = 5\n" +
                   "frame_rate = 30\npixels = 1920\nefficiency = 0.6\nsporadic_hr = 0\n");
    write_file(dir + "/trelox.dat", shipped_catalogue());
    const std::vector<std::string> args = {"--heights",
                                           "0.01,0.1,0.05",
                                           "--step",
                                           "30",
                                           "--no-refraction",
                                           "--fov",
                                           "40",
                                           "--star-lm",
                                           "5",
                                           "--frame-rate",
                                           "30",
                                           "--pixels",
                                           "1920",
                                           "--efficiency",
                                           "0.6",
                                           "--sporadic-hr",
                                           "0",
                                           "-o",
                                           "classic",
                                           "perseids.frm"};
    const RunResult classic = run_binary(SKY, dir, args);
    ASSERT_EQ(classic.status, 0) << classic.console;
    const RunResult toml = run_binary(SKY, dir, {"-o", "toml", "perseids.toml"});
    ASSERT_EQ(toml.status, 0) << toml.console;
    EXPECT_EQ(toml.errors, classic.errors);
    const std::string rows = read_file(dir + "/classic.csv");
    EXPECT_GT(count(rows, "\n"), 100U);
    EXPECT_EQ(read_file(dir + "/toml.csv"), rows);

    const std::vector<std::string> a = lines_of(read_file(dir + "/classic-stations.csv"));
    const std::vector<std::string> b = lines_of(read_file(dir + "/toml-stations.csv"));
    ASSERT_EQ(a.size(), 4U);
    ASSERT_EQ(b.size(), 4U);
    EXPECT_EQ(b[0], a[0]);
    const char *const names[3] = {"Utrecht", "Brussels", "\"Essen, \"\"Ruhr\"\"\""};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(b[i], names[i - 1] + a[i].substr(a[i].find(','))) << b[i];
    }

    // The text: the names close the stations' lines and lead the night's
    // pointing lines, padded to the longest (Essen's, 13 characters).
    const std::string text = read_file(dir + "/toml.txt");
    EXPECT_NE(text.find("Campaign  perseids.toml\n"), std::string::npos);
    EXPECT_NE(text.find("  range km  name\n"), std::string::npos);
    EXPECT_NE(text.find("  Essen, \"Ruhr\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    Utrecht        RA "), std::string::npos) << text;
    EXPECT_NE(text.find("\n    Essen, \"Ruhr\"  RA "), std::string::npos) << text;
    EXPECT_EQ(read_file(dir + "/classic.txt").find("name"), std::string::npos);
}

// The command line over the file's [options] over the defaults; a station's
// camera keys over the run-wide fov and star_lm.
TEST(CampaignFile, CommandLineOverFileOverDefaults) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", shipped_catalogue());
    std::string text = edited(PERSEIDS_TOML, "height_m = 10", "fov_deg = 50\nstar_lm = 6.5", true);
    text = edited(text, "height_m = 100",
                  "fov_width_deg = 64\nfov_height_deg = 48\nrotation_deg = 0", true);
    write_file(dir + "/c.toml", text + "[options]\nstep = 30\nfov = 40\nstar_lm = 5\n");
    struct Case {
        std::vector<std::string> options;
        int step;           // minutes between the first two times
        std::string fov_lm; // the fov_deg and star_lm of stations 1 and 3
    } cases[] = {
        {{}, 30, "50.0,6.5 40.0,5.0"},
        {{"--step", "20", "--fov", "30"}, 20, "50.0,6.5 30.0,5.0"},
        {{"--star-lm", "3"}, 30, "50.0,6.5 40.0,3.0"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back("c.toml");
        const RunResult r = run_binary(SKY, dir, args);
        ASSERT_EQ(r.status, 0) << r.console;
        const std::vector<std::string> rows = lines_of(read_file(dir + "/trelox-sky.csv"));
        ASSERT_GT(rows.size(), 10U);
        // Rows of one time follow each other (streams, pairs): the second time.
        std::string second;
        for (const std::string &row : rows) {
            if (row.compare(0, 20, rows[1], 0, 20) != 0 && row.compare(0, 3, "utc") != 0) {
                second = row;
                break;
            }
        }
        const int minutes = std::stoi(second.substr(14, 2)) - std::stoi(rows[1].substr(14, 2));
        EXPECT_EQ((minutes + 60) % 60, c.step) << rows[1] << "\n" << second;
        const std::vector<std::string> st = lines_of(read_file(dir + "/trelox-sky-stations.csv"));
        ASSERT_EQ(st.size(), 4U);
        // Station 2's rectangle adds three columns, empty for the circles.
        const auto fov_lm = [](const std::string &line) {
            return line.substr(line.size() - 11, 8);
        };
        EXPECT_EQ(fov_lm(st[1]) + " " + fov_lm(st[3]), c.fov_lm);
        EXPECT_EQ(st[1].substr(st[1].size() - 3), ",,,");
        // Each camera records to its own limit: with the Sun 18 deg down and
        // the Moon below the horizon, pair 1-3's lm_a and lm_b (columns 17
        // and 18) are its stations' faintest meteors at the aiming point,
        // star_lm - 5 log10(R / 100 km) - 2.5 log10(1 + V sin(e) / R tau /
        // theta): R the stations CSV's range, e the row's sight angles, V =
        // 45 km/s (the classic catalogue gives none), tau = 1/25 s, theta two
        // of 1280 pixels across each camera's own field.
        const double star_lm[2] = {6.5, std::stod(c.fov_lm.substr(c.fov_lm.size() - 3))};
        const double fov[2] = {50.0, std::stod(c.fov_lm.substr(c.fov_lm.size() - 8, 4))};
        // range_km, column 11 of 18 (a rectangle's three columns included),
        // counted from the end: the third station's name holds a comma.
        const auto range_of = [](const std::string &line) {
            const std::vector<std::string> f = fields_of(line);
            return std::stod(f[f.size() - 8]);
        };
        const double range[2] = {range_of(st[1]), range_of(st[3])};
        int moonless = 0;
        for (size_t k = 1; k < rows.size(); ++k) {
            const std::vector<std::string> f = fields_of(rows[k]);
            if (f.size() > 17 && f[7] == "1-3" && f[6] != "Sporadic" && f[4][0] == '-' &&
                std::stod(f[3]) < -18.5) {
                for (int s = 0; s < 2; ++s) {
                    const double theta = 2.0 * fov[s] * 3.14159265358979323846 / 180.0 / 1280.0;
                    const double sin_e =
                        std::sin(std::stod(f[11 + s]) * 3.14159265358979323846 / 180.0);
                    const double lm =
                        star_lm[s] - 5.0 * std::log10(range[s] / 100.0) -
                        2.5 * std::log10(1.0 + 45.0 * sin_e / range[s] / 25.0 / theta);
                    EXPECT_NEAR(std::stod(f[16 + s]), lm, 0.0011) << rows[k];
                }
                ++moonless;
            }
        }
        EXPECT_GT(moonless, 0);
    }
}

// The cameras' keys star_lm, frame_rate and pixels and the model's
// efficiency and sporadic_hr reach the run: a station's own key over the
// command line over [options] over the default. star_lm is the stations
// CSV's column of that name, the others the text header's lines (one video
// line for cameras alike, one per station else). The defaults are those
// documented: star_lm 6, 25 frames per second, 1280 pixels, efficiency
// 0.55, sporadic rate 10; the edges of each range run.
TEST(CampaignFile, NewCameraAndModelKeysReachTheRun) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", shipped_catalogue());
    const std::string options = "[options]\nstar_lm = 5\nframe_rate = 30\npixels = 1920\n"
                                "efficiency = 0.6\nsporadic_hr = 0\n";
    const std::vector<std::string> command_line = {"--star-lm",     "4.5", "--frame-rate", "50",
                                                   "--pixels",      "640", "--efficiency", "0.7",
                                                   "--sporadic-hr", "20"};
    struct Case {
        const char *what;
        std::string station_1; // keys added to station 1 (Utrecht)
        std::string station_2; // and to station 2 (Brussels)
        std::string options;   // the file's [options]
        std::vector<std::string> args;
        std::string star_lm; // the stations CSV's star_lm of stations 1, 2 and 3
        std::string video;   // the text header's lines after the cameras' fields
    } cases[] = {
        {"defaults",
         "",
         "",
         "",
         {},
         "6.0 6.0 6.0",
         "          video of 25 frames per second, 1280 pixels across each field\n"
         "          detection efficiency 0.55; sporadic background 10 per hour (apex on the "
         "horizon)\n"},
        {"[options] over the defaults",
         "",
         "",
         options,
         {},
         "5.0 5.0 5.0",
         "          video of 30 frames per second, 1920 pixels across each field\n"
         "          detection efficiency 0.6; no sporadic background\n"},
        {"the command line over [options]", "", "", options, command_line, "4.5 4.5 4.5",
         "          video of 50 frames per second, 640 pixels across each field\n"
         "          detection efficiency 0.7; sporadic background 20 per hour (apex on the "
         "horizon)\n"},
        {"a station's own keys over the command line",
         "star_lm = 7.5\nframe_rate = 60\npixels = 3840", "", options, command_line, "7.5 4.5 4.5",
         "          Utrecht: 60 frames per second, 3840 pixels across\n"
         "          Brussels: 50 frames per second, 640 pixels across\n"
         "          Essen, \"Ruhr\": 50 frames per second, 640 pixels across\n"
         "          detection efficiency 0.7; sporadic background 20 per hour (apex on the "
         "horizon)\n"},
        {"a station's own keys over the defaults; the lower edges",
         "",
         "star_lm = -5\nframe_rate = 0.5\npixels = 16",
         "[options]\nefficiency = 0.01\nsporadic_hr = 0\n",
         {},
         "6.0 -5.0 6.0",
         "          Utrecht: 25 frames per second, 1280 pixels across\n"
         "          Brussels: 0.5 frames per second, 16 pixels across\n"
         "          Essen, \"Ruhr\": 25 frames per second, 1280 pixels across\n"
         "          detection efficiency 0.01; no sporadic background\n"},
        {"the upper edges",
         "star_lm = 12",
         "",
         "[options]\nframe_rate = 1000\npixels = 100000\n",
         {"--efficiency", "1", "--sporadic-hr", "1000"},
         "12.0 6.0 6.0",
         "          video of 1000 frames per second, 100000 pixels across each field\n"
         "          detection efficiency 1; sporadic background 1000 per hour (apex on the "
         "horizon)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string toml = PERSEIDS_TOML;
        if (!c.station_1.empty()) {
            toml = edited(toml, "height_m = 10", c.station_1, true);
        }
        if (!c.station_2.empty()) {
            toml = edited(toml, "height_m = 100", c.station_2, true);
        }
        write_file(dir + "/c.toml", toml + c.options);
        std::vector<std::string> args = c.args;
        args.push_back("c.toml");
        const RunResult r = run_binary(SKY, dir, args);
        ASSERT_EQ(r.status, 0) << r.console;
        const std::vector<std::string> st = lines_of(read_file(dir + "/trelox-sky-stations.csv"));
        ASSERT_EQ(st.size(), 4U);
        ASSERT_EQ(st[0].substr(st[0].size() - 16), ",fov_deg,star_lm");
        std::string star_lm;
        for (size_t i = 1; i < st.size(); ++i) {
            star_lm += (i > 1 ? " " : "") + st[i].substr(st[i].rfind(',') + 1);
        }
        EXPECT_EQ(star_lm, c.star_lm);
        // The header's lines after the cameras' fields and limits (one line
        // for cameras alike, one per station else) up to the aiming point.
        const std::string text = read_file(dir + "/trelox-sky.txt");
        const size_t meteors = text.find("\nMeteors ");
        const size_t aiming = text.find("\nAiming ");
        ASSERT_LT(meteors, aiming) << text;
        std::string video;
        for (const std::string &line : lines_of(text.substr(meteors + 1, aiming - meteors))) {
            const bool fields = line.find("convergence angle") != std::string::npos ||
                                line.find("stellar limiting magnitude") != std::string::npos;
            video = fields ? "" : video + line + "\n";
        }
        EXPECT_EQ(video, c.video) << text.substr(meteors, aiming - meteors);
    }
}

// Each refusal: status 1, the file, line and column of the value and what
// to write. The columns are counted by hand in the lines written here.
TEST(CampaignFile, RefusalsNameLineColumnAndWhatIsExpected) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", shipped_catalogue());
    const std::string T = PERSEIDS_TOML;
    const std::string five = T + "[[station]]\nlat = 51\nlon = 6\nheight_m = 0\n" +
                             "[[station]]\nlat = 51.2\nlon = 6\nheight_m = 0\n";
    const std::string LM = "lm (a meteor limiting magnitude) is no longer read: give star_lm, the "
                           "faintest star the camera records at its field centre under a dark "
                           "moonless sky (default 6.0); the meteor limit now follows from it, the "
                           "meteor's range and speed and the air it is seen through\n";
    struct Case {
        std::string toml;
        std::string message; // after "trelox-sky: c.toml:"
    } cases[] = {
        {edited(T, "height_km = 100", "height_km = = 100"), "6:13: TOML syntax error: "},
        {edited(T, "height_km = 100", "heigth_km = 100"),
         "6:1: unknown key heigth_km in [aim]; did you mean height_km?"},
        {edited(T, "[[station]]", "[[stations]]"),
         "7:3: unknown key stations at the top of the file; did you mean station?"},
        {edited(T, "height_km = 100", "height_km = 100\nfov = 60"),
         "7:1: unknown key fov in [aim]; the keys are lat, lon, height_km"},
        {edited(T, "height_km = 100", ""), "3:1: [aim] has no height_km; give the height above "
                                           "the ellipsoid in km, e.g. height_km = 100"},
        {edited(T, "height_m = 100", "height_m = \"100\""),
         "16:12: height_m of station 2 is a string; give a number"},
        {edited(T, "start = 2026-08-11", "start = 2026-08-11T20:00:00"),
         "1:9: start is a date and time; give a date"},
        {edited(T, "lat = \"52 5 24 N\"", "lat = \"52 5 24 E\""),
         "9:7: lat of station 1 is \"52 5 24 E\"; give degrees, or degrees, minutes and seconds "
         "with the hemisphere"},
        {edited(T, "lat = \"52 5 24 N\"", "lat = 95"),
         "9:7: latitude of station 1 (Utrecht) 95 deg is beyond +-90 deg"},
        {edited(T, "lon = 5.5", "lon = -190"),
         "5:7: longitude of the aiming point -190 deg is outside -180 to 360 deg"},
        {edited(T, "height_km = 100", "height_km = 1500"),
         "6:13: aiming height 1500 km is outside -1 to 1000 km"},
        {edited(T, "height_m = 10", "height_m = 9500"),
         "11:12: station 1 (Utrecht) at 9500 m is outside -500 to 9000 m"},
        {edited(T, "height_m = 100", "height_m = 100\nfov_deg = 180"),
         "17:11: fov_deg of station 2 (Brussels) is 180, not a field of view; give a full "
         "diameter above 0 and at most 179 degrees"},
        // The meteor limiting magnitude of earlier files, wherever it stands
        // and whatever stands beside it; the key's own place.
        {edited(T, "height_m = 100", "height_m = 100\nlm = 4"), "17:1: station 2: " + LM},
        {edited(T, "height_m = 100", "height_m = 100\nstar_lm = 6\n  lm = 4"),
         "18:3: station 2: " + LM},
        {T + "[options]\nstep = 30\nlm = 4.5\n", "24:1: [options]: " + LM},
        // Each camera key of a station, and each option of [options], just
        // past its range (the edges themselves run: NewCameraAndModelKeysReachTheRun).
        {edited(T, "height_m = 100", "height_m = 100\nstar_lm = 12.5"),
         "17:11: star_lm of station 2 (Brussels) is 12.5, not a stellar limiting magnitude; give "
         "a magnitude from -5 to 12"},
        {edited(T, "height_m = 100", "height_m = 100\nframe_rate = 0"),
         "17:14: frame_rate of station 2 (Brussels) is 0, not a frame rate; give frames per "
         "second above 0 and at most 1000"},
        {edited(T, "height_m = 100", "height_m = 100\npixels = 1280.5"),
         "17:10: pixels of station 2 (Brussels) is 1280.5, not a number of pixels; give a whole "
         "number from 16 to 100000"},
        {edited(T, "height_m = 100", "height_m = 100\npixels = 15"),
         "17:10: pixels of station 2 (Brussels) is 15, not a number of pixels"},
        {T + "[options]\nstar_lm = -5.5\n",
         "23:11: star_lm of [options] is -5.5, not a stellar limiting magnitude; give a magnitude "
         "from -5 to 12"},
        {T + "[options]\nframe_rate = 1000.5\n",
         "23:14: frame_rate of [options] is 1000.5, not a frame rate"},
        {T + "[options]\npixels = 100001\n",
         "23:10: pixels of [options] is 100001, not a number of pixels"},
        {T + "[options]\nefficiency = 0\n",
         "23:14: efficiency of [options] is 0, not a detection efficiency; give a share above 0 "
         "and at most 1"},
        {T + "[options]\nefficiency = 1.01\n",
         "23:14: efficiency of [options] is 1.01, not a detection efficiency"},
        {T + "[options]\nsporadic_hr = -0.5\n",
         "23:15: sporadic_hr of [options] is -0.5, not a sporadic hourly rate; give meteors per "
         "hour from 0 to 1000"},
        {T + "[options]\nsporadic_hr = 1001\n",
         "23:15: sporadic_hr of [options] is 1001, not a sporadic hourly rate"},
        // The run-wide keys of [options] alone.
        {edited(T, "height_m = 100", "height_m = 100\nefficiency = 0.5"),
         "17:1: unknown key efficiency in [[station]] 2"},
        {edited(T, "height_m = 100", "height_m = 100\nfov_deg = 60\nfov_width_deg = 60"),
         "18:17: station 2 has both fov_deg and a rectangle's fov_width_deg"},
        {edited(T, "height_m = 100", "height_m = 100\nfov_height_deg = 40"),
         "17:18: station 2 has fov_height_deg but no fov_width_deg"},
        {edited(T, "end = \"2026-08-12\"", "end = \"2026-02-29\""),
         "2:7: end day 29 does not exist in 2026-02"},
        {edited(T, "end = \"2026-08-12\"", "end = 2026-08-10"),
         "2:7: the end date lies before the start date"},
        {edited(T, "end = \"2026-08-12\"", "end = \"2026-8-12\""),
         "2:7: end is \"2026-8-12\"; give a date as year-month-day"},
        {edited(T, "end = \"2026-08-12\"", "time_zone = \"Europe/Amsterdan\"", true),
         "3:13: time zone \"Europe/Amsterdan\" is not in the system's zone database"},
        {T.substr(0, T.find("[[station]]\nname = \"Brussels\"")),
         "7:1: a second station is needed (fewer than two stations)"},
        {five, "26:1: station 5: at most 4 stations"},
        {edited(edited(T, "lat = \"50 50 51 n\"", "lat = \"52 5 24 N\""), "lon = \"4 21 10\"",
                "lon = \"5 9 48 E\""),
         "12:1: station 1 (Utrecht) and station 2 (Brussels) are 90 m apart"},
        {edited(T, "lat = \"51 26 30 N\"", "lat = \"65 0 0 N\""),
         "19:7: station 3 (Essen, \"Ruhr\") sees the aiming point"},
        {edited(T, "height_m = 50.0", "height_m = 50.0\nrotation_deg = 10"),
         "22:16: station 3 has rotation_deg without a rectangle"},
        {T + "[options]\nstep = 7\n",
         "23:8: step of [options] is 7, not a step between rows; give minutes that divide 60"},
        {T + "[options]\nrefraction = \"no\"\n",
         "23:14: refraction of [options] is a string; give a boolean"},
        {T + "[options]\nmin-radiant = 5\n",
         "23:1: unknown key min-radiant in [options]; did you mean min_radiant?"},
        // Beyond ASCII outside strings and comments: a degree sign after a
        // number, and U+FEF7 where the TOML reader looks for blanks.
        {edited(T, "lat = 51.5", "lat = 51.5\u00b0"),
         "4:11: TOML syntax error: a character beyond ASCII outside a string or a comment"},
        {edited(T, "lon = 5.5", "lon = 5.5\ufef7 # \u00e9"),
         "5:10: TOML syntax error: a character beyond ASCII outside a string or a comment"},
        // A quote straight after a value opens no string.
        {edited(T, "lon = 5.5", "lon = 5.5\"s\ufef7\""),
         "5:12: TOML syntax error: a character beyond ASCII outside a string or a comment"},
    };
    for (const Case &c : cases) {
        write_file(dir + "/c.toml", c.toml);
        const RunResult r = run_binary(SKY, dir, {"c.toml"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.errors.find("trelox-sky: c.toml:" + c.message), 0U)
            << "expected: " << c.message << "\ngot: " << r.errors;
        EXPECT_FALSE(file_exists(dir + "/trelox-sky.csv")) << c.message;
    }
    // Beyond ASCII within strings and comments is the file's own text.
    write_file(dir + "/c.toml",
               "# Z\u00fcrich \u00b0\n" +
                   edited(T, "name = \"Utrecht\"", "name = \"Z\u00fcrich \\u00e9\" # \u00b0"));
    const RunResult named = run_binary(SKY, dir, {"c.toml"});
    EXPECT_EQ(named.status, 0) << named.errors;
    EXPECT_NE(read_file(dir + "/trelox-sky-stations.csv").find("Z\u00fcrich \u00e9,"),
              std::string::npos);
    // The classic setup file's own option: a command-line mistake.
    write_file(dir + "/c.toml", T);
    const RunResult heights = run_binary(SKY, dir, {"--heights", "0,0,0", "c.toml"});
    EXPECT_EQ(heights.status, 2);
    EXPECT_NE(heights.errors.find("--heights is for a classic setup file"), std::string::npos);
}

// --write-campaign: the converted file gives the setup's rows, stations and
// text byte for byte (but the line naming the input), also for a value that
// degrees, minutes and seconds cannot carry (a minus on the minutes beside
// degrees), a minus on the minutes of 0 degrees, a longitude past 180 and a
// height in metres with decimals (12.3 m); --time-zone and the camera's and
// model's options go into the file (the text's header shows them).
TEST(CampaignFile, WriteCampaignGivesTheSameCsv) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", shipped_catalogue());
    // Values from the 30th character, as the classic reader takes them.
    std::string frm = " Start date:  2026 12 13\n End date:    2026 12 15\n";
    for (const char *value : {"95.5", "40  0  0", "-3  0  0", "40 30 12.5", "356 30  0", "39 40  9",
                              "-2 -30  0", "39 50  0", "0 -30  0"}) {
        frm += std::string(29, '.') + value + "\n";
    }
    write_file(dir + "/geminids.frm", frm);
    const std::vector<std::string> options = {"--heights",     "0.65,0.0123,0.3",
                                              "--step",        "20",
                                              "--sun",         "-12",
                                              "--fov",         "45",
                                              "--star-lm",     "5.5",
                                              "--pixels",      "1920",
                                              "--efficiency",  "0.6",
                                              "--sporadic-hr", "0",
                                              "--time-zone",   "America/Phoenix"};
    std::vector<std::string> convert = options;
    convert.insert(convert.end(), {"--write-campaign", "geminids.toml", "geminids.frm"});
    const RunResult w = run_binary(SKY, dir, convert);
    ASSERT_EQ(w.status, 0) << w.console;
    const std::string toml = read_file(dir + "/geminids.toml");
    EXPECT_NE(toml.find("end = 2026-12-14\n"), std::string::npos) << toml;
    EXPECT_NE(toml.find("lon = \"3 0 0 W\"\n"), std::string::npos) << toml;
    EXPECT_NE(toml.find("lon = \"356 30 0 E\"\n"), std::string::npos) << toml;
    // Summed as the classic reader sums them (minutes first): exact.
    EXPECT_NE(toml.find("lat = \"39 40 9 N\"\n"), std::string::npos) << toml;
    EXPECT_NE(toml.find("lon = -1.5\n"), std::string::npos) << toml;         // -2 -30 0: 0.5 - 2
    EXPECT_NE(toml.find("lon = \"0 30 0 W\"\n"), std::string::npos) << toml; // 0 -30 0
    EXPECT_NE(toml.find("height_m = 650\n"), std::string::npos) << toml;
    EXPECT_NE(toml.find("\nstep = 20 "), std::string::npos) << toml;
    EXPECT_NE(toml.find("\n# min_angle = 15 "), std::string::npos) << toml;
    // The camera's and the model's options given, the others commented.
    EXPECT_NE(toml.find("\nstar_lm = 5.5 "), std::string::npos) << toml;
    EXPECT_NE(toml.find("\npixels = 1920 "), std::string::npos) << toml;
    EXPECT_NE(toml.find("\nefficiency = 0.6 "), std::string::npos) << toml;
    EXPECT_NE(toml.find("\nsporadic_hr = 0 "), std::string::npos) << toml;
    EXPECT_NE(toml.find("\n# frame_rate = 25 "), std::string::npos) << toml;
    EXPECT_NE(toml.find("\ntime_zone = \"America/Phoenix\"\n"), std::string::npos) << toml;

    std::vector<std::string> classic = options;
    classic.insert(classic.end(), {"-o", "classic", "geminids.frm"});
    ASSERT_EQ(run_binary(SKY, dir, classic).status, 0);
    const RunResult r = run_binary(SKY, dir, {"-o", "toml", "geminids.toml"});
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_GT(count(read_file(dir + "/classic.csv"), "\n"), 50U);
    EXPECT_EQ(read_file(dir + "/toml.csv"), read_file(dir + "/classic.csv"));
    EXPECT_EQ(read_file(dir + "/toml-stations.csv"), read_file(dir + "/classic-stations.csv"));
    std::string text = read_file(dir + "/toml.txt");
    const std::string named = "Campaign  geminids.toml\n";
    ASSERT_NE(text.find(named), std::string::npos);
    text.replace(text.find(named), named.size(), "Setup     geminids.frm\n");
    EXPECT_EQ(text, read_file(dir + "/classic.txt"));

    // Never over its own input, nor from a campaign file.
    ASSERT_EQ(symlink("geminids.frm", (dir + "/same.toml").c_str()), 0);
    const RunResult self = run_binary(SKY, dir, {"--write-campaign", "same.toml", "geminids.frm"});
    EXPECT_EQ(self.status, 2);
    EXPECT_NE(self.errors.find("is the setup file itself"), std::string::npos) << self.errors;
    EXPECT_EQ(read_file(dir + "/geminids.frm").substr(0, 13), " Start date: ");
    const RunResult again =
        run_binary(SKY, dir, {"--write-campaign", "again.toml", "geminids.toml"});
    EXPECT_EQ(again.status, 2);
    EXPECT_FALSE(file_exists(dir + "/again.toml"));
}

// The shipped example runs as it stands, from its installed place's copy.
TEST(CampaignFile, ShippedExampleRuns) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", shipped_catalogue());
    write_file(dir + "/example.toml",
               read_file(std::string(TRELOX_SOURCE_DIR) + "/data/example.toml"));
    const RunResult r = run_binary(SKY, dir, {"example.toml"});
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string text = read_file(dir + "/trelox-sky.txt");
    EXPECT_NE(text.find("Nights    2, evenings 2026-08-11 to 2026-08-12\n"), std::string::npos);
    EXPECT_NE(text.find("  Utrecht\n"), std::string::npos);
}
