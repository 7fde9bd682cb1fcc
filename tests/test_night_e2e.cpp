// --night DATE and --night tonight: one night planned without editing the
// campaign, end to end through trelox-sky.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;
const std::string SHIPPED = TRELOX_SOURCE_DIR "/data/showers.tsv";

// The shipped example campaign with its period replaced.
std::string example_with_period(const std::string &start, const std::string &end) {
    std::string text = read_file(TRELOX_SOURCE_DIR "/data/example.toml");
    const size_t s = text.find("\nstart = 2026-08-11\n");
    const size_t e = text.find("\nend = 2026-08-12\n");
    if (s == std::string::npos || e == std::string::npos) {
        return "";
    }
    text.replace(e, 18, "\nend = " + end + "\n");
    text.replace(s, 20, "\nstart = " + start + "\n");
    return text;
}

// A classic setup file: the dates as trelox reads them, then the positions.
std::string classic_setup(const std::string &start, const std::string &end,
                          const std::vector<std::string> &positions) {
    std::string s = " Start date:  " + start + "\n End date:    " + end +
                    "\n Height of aiming point (km): 100\n";
    const char *labels[2] = {" Latitude  of position:      ", " Longitude of position:      "};
    for (size_t i = 0; i < positions.size(); ++i) {
        s += labels[i % 2] + positions[i] + " \n";
    }
    return s;
}

const std::vector<std::string> DUTCH = {"51 30  0", " 5 30  0", "52  5 24", " 5  9 48",
                                        "50 50 51", " 4 21 10", "51 26 30", " 7  0 36"};
// An aiming point over Colorado, 105 deg west: its nights begin at 19h UT.
const std::vector<std::string> COLORADO = {"40  0  0",   "-105  0  0", "40 30  0",
                                           "-105  0  0", "39 30  0",   "-105  0  0"};

// The "Nights" line of a run's text.
std::string nights_line(const std::string &dir) {
    const std::string text = read_file(dir + "/trelox-sky.txt");
    const size_t at = text.find("\nNights ");
    return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// --night DATE plans what the same campaign with its period set to that one
// evening plans, also far outside the file's period: the same CSV bytes, the
// same text but for the campaign's name.
TEST(Night, ADateGivesTheCampaignOfThatOneEvening) {
    struct Case {
        const char *what;
        std::string file;   // the campaign as given
        std::string edited; // the same with the period of the one evening
        const char *name;   // the campaign's file name
        const char *night;
    } cases[] = {
        {"campaign file, in its period", example_with_period("2026-08-11", "2026-08-12"),
         example_with_period("2026-08-12", "2026-08-12"), "c.toml", "2026-08-12"},
        {"campaign file, a winter night", example_with_period("2026-08-11", "2026-08-12"),
         example_with_period("2026-12-13", "2026-12-13"), "c.toml", "2026-12-13"},
        {"classic setup file, another year", classic_setup("2026  8 11", "2026  8 13", DUTCH),
         classic_setup("2027  1  3", "2027  1  3", DUTCH), "c.frm", "2027-01-03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        ASSERT_FALSE(c.edited.empty());
        const std::string given = make_temp_dir();
        const std::string edited = make_temp_dir();
        write_file(given + "/" + c.name, c.file);
        write_file(edited + "/" + c.name, c.edited);
        const RunResult a = run_binary(SKY, given, {"-c", SHIPPED, "--night", c.night, c.name});
        const RunResult b = run_binary(SKY, edited, {"-c", SHIPPED, c.name});
        ASSERT_EQ(a.status, 0) << a.errors;
        ASSERT_EQ(b.status, 0) << b.errors;
        EXPECT_EQ(nights_line(given),
                  std::string("Nights    1, evenings ") + c.night + " to " + c.night);
        EXPECT_EQ(read_file(given + "/trelox-sky.csv"), read_file(edited + "/trelox-sky.csv"));
        EXPECT_EQ(read_file(given + "/trelox-sky-stations.csv"),
                  read_file(edited + "/trelox-sky-stations.csv"));
        EXPECT_EQ(read_file(given + "/trelox-sky.txt"), read_file(edited + "/trelox-sky.txt"));
    }
}

// --night tonight at a given instant (TRELOX_NOW): the night that holds it
// (local mean noon to noon at the aiming point's longitude), or once the
// Sun has risen after that night's midnight, the next. Sunrise on 13 August
// 2026 is near 04:20 UT at 51.5 N 5.5 E and near 11:50 UT at 40 N 105 W
// (05:50 MDT); local mean noon is at 11:38 and 19:00 UT.
TEST(Night, TonightIsTheNightUnderWayOrTheNext) {
    struct Case {
        const char *now;
        const std::vector<std::string> *places;
        const char *evening;
    } cases[] = {
        {"2026-08-12T12:00:00Z", &DUTCH, "2026-08-12"},    // after noon
        {"2026-08-12T18:00:00Z", &DUTCH, "2026-08-12"},    // the evening, the Sun still up
        {"2026-08-12T23:30:00Z", &DUTCH, "2026-08-12"},    // before midnight
        {"2026-08-13T01:00:00Z", &DUTCH, "2026-08-12"},    // after midnight, dark
        {"2026-08-13T03:50:00Z", &DUTCH, "2026-08-12"},    // dawn, the Sun still down
        {"2026-08-13T04:50:00Z", &DUTCH, "2026-08-13"},    // the Sun up: the coming evening's
        {"2026-08-13T11:30:00Z", &DUTCH, "2026-08-13"},    // the morning before noon
        {"2026-08-13T08:00:00Z", &COLORADO, "2026-08-12"}, // 02:00 MDT
        {"2026-08-13T11:20:00Z", &COLORADO, "2026-08-12"}, // 05:20 MDT, the Sun down
        {"2026-08-13T12:20:00Z", &COLORADO, "2026-08-13"}, // 06:20 MDT, the Sun up
        {"2026-08-13T18:50:00Z", &COLORADO, "2026-08-13"}, // 12:50 MDT, before mean noon
        {"2026-08-14T03:00:00Z", &COLORADO, "2026-08-13"}, // 21:00 MDT on the 13th
    };
    const std::string dir = make_temp_dir();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now);
        write_file(dir + "/c.frm", classic_setup("2020  1  1", "2020  1  5", *c.places));
        ASSERT_EQ(::setenv("TRELOX_NOW", c.now, 1), 0);
        const RunResult r = run_binary(SKY, dir, {"-c", SHIPPED, "--night", "tonight", "c.frm"});
        ::unsetenv("TRELOX_NOW");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(nights_line(dir),
                  std::string("Nights    1, evenings ") + c.evening + " to " + c.evening);
    }
}

// Without TRELOX_NOW, tonight is that of the system's clock: the same night
// as with the variable set to the time now, read here from the clock.
TEST(Night, TonightWithoutTheVariableIsTheClocksNight) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/c.frm", classic_setup("2020  1  1", "2020  1  5", DUTCH));
    ::unsetenv("TRELOX_NOW");
    const std::time_t now = std::time(nullptr);
    const RunResult clock = run_binary(SKY, dir, {"-c", SHIPPED, "--night", "tonight", "c.frm"});
    ASSERT_EQ(clock.status, 0) << clock.errors;
    const std::string by_clock = nights_line(dir);
    std::tm utc = {};
    ASSERT_NE(gmtime_r(&now, &utc), nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    ASSERT_EQ(::setenv("TRELOX_NOW", text, 1), 0);
    const RunResult given = run_binary(SKY, dir, {"-c", SHIPPED, "--night", "tonight", "c.frm"});
    ::unsetenv("TRELOX_NOW");
    ASSERT_EQ(given.status, 0) << given.errors;
    EXPECT_EQ(by_clock, nights_line(dir));
    EXPECT_TRUE(starts_with(by_clock, "Nights    1, evenings ")) << by_clock;
}

// What cannot be a night is refused before anything is written.
TEST(Night, MistakesAreRefused) {
    const std::string give =
        "; give the date of the night's evening as YYYY-MM-DD (2026-08-12), or tonight";
    struct Case {
        std::vector<std::string> args;
        const char *now; // TRELOX_NOW, null for unset
        std::string message;
    } cases[] = {
        {{"--night", "2026-8-12"}, nullptr, "--night: 2026-8-12 is not a date" + give},
        {{"--night", "12-08-2026"}, nullptr, "--night: 12-08-2026 is not a date" + give},
        {{"--night", "Tonight"}, nullptr, "--night: Tonight is not a date" + give},
        {{"--night", "2026-08-12T"}, nullptr, "--night: 2026-08-12T is not a date" + give},
        {{"--night", "2026-08-1x"}, nullptr, "--night: 2026-08-1x is not a date" + give},
        {{"--night", "2026-02-29"},
         nullptr,
         "--night: 2026-02-29 is not a day of the calendar (its day 29 does not exist in "
         "2026-02)" +
             give},
        {{"--night", "2026-13-01"},
         nullptr,
         "--night: 2026-13-01 is not a day of the calendar (its month 13 is outside 1-12)" + give},
        {{"--night", "2026-08-12", "--night", "2026-08-13"},
         nullptr,
         "--night is given 2 times; give it once"},
        {{"--night", "tonight"},
         "2026-08-12 20:00",
         "TRELOX_NOW: 2026-08-12 20:00 is not a time; give YYYY-MM-DDTHH:MM:SSZ (UTC), or leave "
         "it unset for the clock"},
        {{"--night", "tonight"},
         "2026-08-12T24:00:00Z",
         "TRELOX_NOW: 2026-08-12T24:00:00Z is not a time; give YYYY-MM-DDTHH:MM:SSZ (UTC), or "
         "leave it unset for the clock"},
        {{"--night", "tonight"},
         "2026-02-30T20:00:00Z",
         "TRELOX_NOW: 2026-02-30T20:00:00Z is not a time; give YYYY-MM-DDTHH:MM:SSZ (UTC), or "
         "leave it unset for the clock"},
        {{"--night", "2026-08-12", "--write-campaign", "w.toml"},
         nullptr,
         "--write-campaign writes the campaign file and stops; give --night to the run on "
         "w.toml"},
    };
    const std::string dir = make_temp_dir();
    write_file(dir + "/c.frm", classic_setup("2026  8 11", "2026  8 13", DUTCH));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        if (c.now != nullptr) {
            ASSERT_EQ(::setenv("TRELOX_NOW", c.now, 1), 0);
        }
        std::vector<std::string> args = c.args;
        args.push_back("c.frm");
        const RunResult r = run_binary(SKY, dir, args);
        ::unsetenv("TRELOX_NOW");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.errors, "trelox-sky: " + c.message + "\n");
        EXPECT_FALSE(file_exists(dir + "/trelox-sky.txt"));
        EXPECT_FALSE(file_exists(dir + "/w.toml"));
    }
}

// A night in a year ERFA's models are not made for is planned, with the
// warning the file's own dates get.
TEST(Night, AYearOutsideErfasYearsIsWarnedOf) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/c.frm", classic_setup("2026  8 11", "2026  8 13", DUTCH));
    const RunResult r = run_binary(SKY, dir, {"-c", SHIPPED, "--night", "2150-08-12", "c.frm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "trelox-sky: warning: --night: 2150 lies outside 1900-2100, the years "
                        "ERFA's Sun, Moon and leap seconds are made for (its \"dubious year\"): "
                        "positions and times may be off\n");
    EXPECT_EQ(nights_line(dir), "Nights    1, evenings 2150-08-12 to 2150-08-12");
}

} // namespace
