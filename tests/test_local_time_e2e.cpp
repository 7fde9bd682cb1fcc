// trelox-sky --time-zone run as a user starts it: the text's and the CSV's
// local times against the same run in UT plus the zone's offset worked out
// by hand from the published rules (EU: the last Sunday of October, 01:00
// UT; New South Wales: the first Sunday of October, 16:00 UT of the
// Saturday; Arizona: MST, UT-7, all year).
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

// Runs the sky planner twice for each campaign, once in UT and once with a time zone, and derives
// the expected local output from the UT run and offsets worked out by hand. The campaigns cover
// clocks going back, going forward and not changing. One test compares the CSV row by row; another
// rebuilds the text's dark window, clock-change lines and time columns, taking the row instants
// from the CSV. The last checks that bad zone arguments are refused without leaving output files.
const std::string SKY = TRELOX_SKY_BINARY;
const std::string SHOWERS = std::string(TRELOX_SOURCE_DIR) + "/data/showers.tsv";

std::vector<std::string> lines_of(const std::string &text) {
    // A newline at the end of the text adds no empty last line, so sizes and indexes count real
    // lines only.
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::string setup_text(const std::string &start, const std::string &end,
                       const std::vector<std::string> &positions) {
    std::string s = " Start date:  " + start + "\n End date:    " + end +
                    "\n Height of aiming point (km): 100\n";
    const char *labels[2] = {" Latitude  of position:      ", " Longitude of position:      "};
    // Positions alternate latitude and longitude, in degrees, minutes and seconds. The first pair
    // is the aiming point, whose longitude must agree with aim_lon_deg: " 5 30  0" is 5.5.
    for (size_t i = 0; i < positions.size(); ++i) {
        s += labels[i % 2] + positions[i] + " \n";
    }
    return s;
}

// "2026-10-24T16:30:00Z" as seconds since 1970 (timegm).
std::time_t utc_seconds(const std::string &iso) {
    std::tm t = {};
    // A tm counts years from 1900 and months from 0.
    t.tm_year = std::stoi(iso.substr(0, 4)) - 1900;
    t.tm_mon = std::stoi(iso.substr(5, 2)) - 1;
    t.tm_mday = std::stoi(iso.substr(8, 2));
    t.tm_hour = std::stoi(iso.substr(11, 2));
    t.tm_min = std::stoi(iso.substr(14, 2));
    // Seconds are optional: "2026-10-24T16:30Z" has 17 characters and gives 0, the form with
    // seconds has 20.
    t.tm_sec = iso.size() > 17 ? std::stoi(iso.substr(17, 2)) : 0;
    return timegm(&t);
}

// A time as gmtime_r writes it (strftime format).
std::string formatted(std::time_t seconds, const char *format) {
    // gmtime_r applies no zone of its own, so callers add the offset to the seconds first to get a
    // local clock time.
    std::tm t = {};
    gmtime_r(&seconds, &t);
    char text[64];
    std::strftime(text, sizeof text, format, &t);
    return text;
}

// One campaign across a change of the clocks (or none), with the zone's
// offsets and abbreviations before and after it, worked out by hand.
struct ZoneCase {
    const char *zone;
    std::string setup;
    // Degrees, east positive; it fixes when the night starts in UT.
    double aim_lon_deg;
    const char *change_utc; // "" for none
    // Minutes to add to UT; both are equal where the clocks do not change.
    int before_min, after_min;
    const char *before, *after;
    const char *change_line; // the night head's line, "" for none
};

struct Clock {
    int offset_min;
    std::string abbrev;
};

Clock clock_at(const ZoneCase &c, std::time_t utc) {
    // The instant of the change already has the new offset: for Amsterdam 00:59 UT is still CEST
    // at +120, 01:00 UT is CET at +60.
    if (c.change_utc[0] != '\0' && utc >= utc_seconds(c.change_utc)) {
        return {c.after_min, c.after};
    }
    return {c.before_min, c.before};
}

std::string offset_text(int minutes) {
    char text[16];
    // The sign is split off first because / and % would both carry it into the digits: -420 gives
    // m = 420 and "-07:00".
    const int m = minutes < 0 ? -minutes : minutes;
    std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', m / 60, m % 60);
    return text;
}

const std::vector<ZoneCase> &zone_cases() {
    // Built once and shared by reference. The clock times in the change lines are the UT instant
    // plus each offset: 16:00 UT is 02:00 at +600 and 03:00 at +660.
    static const std::vector<ZoneCase> cases = {
        {"Europe/Amsterdam",
         setup_text("2026 10 24", "2026 10 25",
                    {"51 30  0", " 5 30  0", "52  5 24", " 5  9 48", "51 26 30", " 7  0 36"}),
         5.5, "2026-10-25T01:00:00Z", 120, 60, "CEST", "CET",
         "  Clocks go back from 03:00 CEST to 02:00 CET at 01:00 UT"},
        {"Australia/Sydney",
         setup_text("2026 10  3", "2026 10  4",
                    {"-33 52  0", "151 12  0", "-33 36  0", "150 54  0", "-34  5  0", "151  0  0"}),
         151.2, "2026-10-03T16:00:00Z", 600, 660, "AEST", "AEDT",
         "  Clocks go forward from 02:00 AEST to 03:00 AEDT at 16:00 UT"},
        {"America/Phoenix",
         setup_text("2027  1  2", "2027  1  3",
                    {"33 27  0", "-112  4  0", "33 42  0", "-112 30  0", "33  0  0", "-111 45  0"}),
         -112.0667, "", -420, -420, "MST", "MST", ""},
    };
    return cases;
}

struct Runs {
    std::string ut_text, ut_csv, text, csv;
};

bool run_both(const ZoneCase &c, Runs *runs) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", c.setup);
    const RunResult ut = run_binary(SKY, dir, {"-c", SHOWERS, "--step", "20", "setup.frm"}, 60);
    // Both runs write the same file names in the same directory, so the UT results must be read
    // before the second run replaces them. Apart from the zone the options are equal, which lets
    // rows be compared by index.
    runs->ut_text = read_file(dir + "/trelox-sky.txt");
    runs->ut_csv = read_file(dir + "/trelox-sky.csv");
    const RunResult local = run_binary(
        SKY, dir, {"-c", SHOWERS, "--step", "20", "--time-zone", c.zone, "setup.frm"}, 60);
    runs->text = read_file(dir + "/trelox-sky.txt");
    runs->csv = read_file(dir + "/trelox-sky.csv");
    EXPECT_EQ(ut.status, 0) << ut.errors;
    EXPECT_EQ(local.status, 0) << local.errors;
    return ut.status == 0 && local.status == 0;
}

} // namespace

TEST(SkyLocalTime, CsvGainsTheLocalTimeOfEachRowAtItsOwnOffset) {
    for (const ZoneCase &c : zone_cases()) {
        Runs runs;
        ASSERT_TRUE(run_both(c, &runs)) << c.zone;
        const std::vector<std::string> ut = lines_of(runs.ut_csv);
        const std::vector<std::string> local = lines_of(runs.csv);
        ASSERT_EQ(local.size(), ut.size()) << c.zone;
        // Guards against a nearly empty CSV, with which the loop below would prove little.
        ASSERT_GT(ut.size(), 10U) << c.zone;
        EXPECT_EQ(local[0], ut[0] + ",local") << c.zone;
        std::map<int, int> offsets_seen;
        for (size_t i = 1; i < ut.size(); ++i) {
            // Every other column as in UT; the local time last.
            ASSERT_EQ(local[i].compare(0, ut[i].size() + 1, ut[i] + ","), 0) << local[i];
            const std::time_t utc = utc_seconds(ut[i].substr(0, 20));
            const Clock clock = clock_at(c, utc);
            ++offsets_seen[clock.offset_min];
            // In Amsterdam 00:40 UT becomes 02:40+02:00 and 01:00 UT becomes 02:00+01:00: the
            // clock steps back, and only the offset tells the repeated hour apart.
            EXPECT_EQ(local[i].substr(ut[i].size() + 1),
                      formatted(utc + 60 * clock.offset_min, "%Y-%m-%dT%H:%M") +
                          offset_text(clock.offset_min))
                << c.zone << " " << ut[i].substr(0, 20);
        }
        // The rows reach across the change.
        EXPECT_EQ(offsets_seen.size(), c.before_min == c.after_min ? 1U : 2U) << c.zone;
    }
}

TEST(SkyLocalTime, TextShowsLocalClockTimesAndTheChangeOfTheClocks) {
    const std::regex night_re("^========== Night (\\d{4})-(\\d\\d)-(\\d\\d) ==========$");
    const std::regex dark_ut_re("^  Dark window (\\d\\d):(\\d\\d) to (\\d\\d):(\\d\\d) UT, ");
    const std::regex head_re("^  (\\S+)  \\d+/\\d+ to \\d+/\\d+, max");
    const std::regex row_re("^  (\\d\\d:\\d\\d) ");
    for (const ZoneCase &c : zone_cases()) {
        Runs runs;
        ASSERT_TRUE(run_both(c, &runs)) << c.zone;
        const std::vector<std::string> text = lines_of(runs.text);
        for (const std::string &line : text) {
            EXPECT_LT(line.size(), 100U) << line;
        }
        // The one night's dark window: local from UT plus the offset, each
        // UT time on the night's date or, before the night's start at local
        // mean noon, on the next.
        const std::vector<std::string> ut_text = lines_of(runs.ut_text);
        // The matches point into the searched line, so they are valid only while that line lives
        // and until the next search.
        std::smatch m;
        // Zero stands for not found; the assertion after the loop relies on it.
        std::time_t night_date = 0;
        std::time_t dark[2] = {0, 0};
        for (const std::string &line : ut_text) {
            if (std::regex_search(line, m, night_re)) {
                night_date =
                    utc_seconds(m[1].str() + "-" + m[2].str() + "-" + m[3].str() + "T00:00:00Z");
            }
            if (std::regex_search(line, m, dark_ut_re)) {
                // Local mean noon in minutes of UT, four minutes earlier per degree east. At 5.5 E
                // it is 698, or 11:38 UT, so 04:00 UT (240) falls on the next date; at 151.2 E it
                // is 115.2, so 09:00 UT stays on the night's own date.
                const double night_start_min = 720.0 - 4.0 * c.aim_lon_deg;
                for (int k = 0; k < 2; ++k) {
                    const int minutes = std::stoi(m[1 + 2 * k]) * 60 + std::stoi(m[2 + 2 * k]);
                    dark[k] = night_date + 60 * minutes + (minutes < night_start_min ? 86400 : 0);
                }
            }
        }
        ASSERT_NE(dark[0], 0) << c.zone << ": no dark window in UT";
        const Clock a = clock_at(c, dark[0]);
        const Clock b = clock_at(c, dark[1]);
        // The start carries its own abbreviation only when it differs from the end's, as when a
        // window runs from CEST into CET; otherwise the one after the end serves for both.
        std::string expected_dark =
            "  Dark window " + formatted(dark[0] + 60 * a.offset_min, "%H:%M") +
            (a.abbrev != b.abbrev ? " " + a.abbrev : "") + " to " +
            formatted(dark[1] + 60 * b.offset_min, "%H:%M") + " " + b.abbrev + ", ";
        const auto dated = [&](std::time_t t) {
            // t - t % 86400 is 0h UT of that day. A time on another date than the night's is shown
            // with its date, so for the night of 2027-01-02 a time on 3 January UT has it.
            return formatted(t, t - t % 86400 == night_date ? "%H:%M" : "%Y-%m-%d %H:%M");
        };
        const std::string expected_ut =
            "              UT " + dated(dark[0]) + " to " + dated(dark[1]);
        bool dark_found = false;
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i].compare(0, 14, "  Dark window ") == 0) {
                dark_found = true;
                EXPECT_EQ(text[i].substr(0, expected_dark.size()), expected_dark) << c.zone;
                EXPECT_EQ(text[i + 1], expected_ut) << c.zone;
            }
        }
        EXPECT_TRUE(dark_found) << c.zone;
        // The capital C keeps the "-- clocks" lines inside the tables out of this count.
        EXPECT_EQ(count(runs.text, "  Clocks "), c.change_line[0] != '\0' ? 1U : 0U) << c.zone;
        if (c.change_line[0] != '\0') {
            EXPECT_NE(runs.text.find(std::string("\n") + c.change_line + "\n"), std::string::npos)
                << c.zone;
        }

        // Each stream's rows: the CSV's UT instants on the local clock, a
        // line where the clocks change, the time column headed by the
        // abbreviation of the first row.
        std::map<std::string, std::vector<std::time_t>> csv_rows;
        std::vector<std::string> csv = lines_of(runs.csv);
        for (size_t i = 1; i < csv.size(); ++i) {
            std::string stream; // the seventh column
            std::istringstream fields(csv[i]);
            for (int f = 0; f < 7; ++f) {
                // Seven reads leave the seventh field in stream. The split is at plain commas, so
                // the earlier columns must not contain any.
                std::getline(fields, stream, ',');
            }
            csv_rows[stream].push_back(utc_seconds(csv[i].substr(0, 20)));
        }
        int tables = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!std::regex_search(text[i], m, head_re)) {
                continue;
            }
            // Copied now, because the row search below reuses m.
            const std::string stream = m[1];
            const std::vector<std::time_t> &rows = csv_rows[stream];
            ASSERT_FALSE(rows.empty()) << stream;
            ++tables;
            const Clock head = clock_at(c, rows[0]);
            char column[8];
            // Padded to five characters, the width of a clock time, so "CET" is followed by two
            // spaces.
            std::snprintf(column, sizeof column, "%-5s", head.abbrev.c_str());
            EXPECT_EQ(text[i + 1].substr(0, 7), std::string("  ") + column) << stream;
            std::vector<std::string> expected;
            int offset = head.offset_min;
            for (std::time_t t : rows) {
                const Clock clock = clock_at(c, t);
                if (clock.offset_min != offset) {
                    // Skipping 9 characters drops "  Clocks " and leaves "go back from 03:00 CEST
                    // ...". The line is expected just before the first row at the new offset.
                    expected.push_back(std::string("  -- clocks ") + (c.change_line + 9) + " --");
                    offset = clock.offset_min;
                }
                expected.push_back(formatted(t + 60 * clock.offset_min, "%H:%M"));
            }
            std::vector<std::string> shown;
            for (size_t k = i + 2; k < text.size() && text[k].compare(0, 7, "  best ") != 0; ++k) {
                // Starts after the stream's head and the column heads and stops at the "  best "
                // line. Rows are cut to their clock time, while other lines are kept whole, so a
                // stray line or a misplaced clock change breaks the comparison.
                shown.push_back(std::regex_search(text[k], m, row_re) ? m[1].str() : text[k]);
            }
            EXPECT_EQ(shown, expected) << c.zone << " " << stream;
        }
        // Without this, a head line that no longer matches the pattern would let the test pass
        // with no table checked.
        EXPECT_GT(tables, 0) << c.zone;
    }
}

TEST(SkyLocalTime, UnknownZonesAreRefusedWithAHelpfulMessage) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", zone_cases()[0].setup);
    // A misspelt zone, a bare city name, an option without its value and an option given twice,
    // the last with two names that would each do alone.
    const struct {
        std::vector<std::string> words;
        const char *message;
    } cases[] = {
        {{"--time-zone", "Mars/Olympus", "setup.frm"},
         "--time-zone: Mars/Olympus is not a time zone of the system's zone database; give an "
         "IANA time zone name such as Europe/Amsterdam, America/Phoenix or Australia/Sydney"},
        {{"--time-zone", "europe/amsterdam", "setup.frm"}, "did you mean Europe/Amsterdam?"},
        {{"--time-zone", "Amsterdam", "setup.frm"}, "did you mean Europe/Amsterdam?"},
        {{"setup.frm", "--time-zone"}, "--time-zone needs a value"},
        {{"--time-zone", "UTC", "--time-zone", "CET", "setup.frm"}, "--time-zone is given 2 times"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"-c", SHOWERS};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const RunResult r = run_binary(SKY, dir, args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        // The directory is shared by the cases, so a file left by one of them would also fail
        // those after it.
        EXPECT_FALSE(file_exists(dir + "/trelox-sky.txt")) << c.message;
        EXPECT_FALSE(file_exists(dir + "/trelox-sky.csv")) << c.message;
    }
}
