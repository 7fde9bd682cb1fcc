// End-to-end runs on setup files: how lines are read, what the echo and the
// pointing table show, and the fatal stops with the files they leave.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find('\n', start);
        lines.push_back(text.substr(start, lf - start + 1));
        start = lf + 1;
    }
    return lines;
}

std::string join(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &l : lines) {
        text += l;
    }
    return text;
}

// The setup text with the values of line n (from 1) replaced; the label
// (12 characters on the date lines, 29 on the others) stays.
std::string set_values(const std::string &setup, int n, const std::string &values) {
    std::vector<std::string> lines = lines_of(setup);
    const size_t label = n <= 2 ? 12 : 29;
    lines[static_cast<size_t>(n - 1)] =
        lines[static_cast<size_t>(n - 1)].substr(0, label) + values + "\n";
    return join(lines);
}

struct Plan {
    RunResult result;
    std::string report;
};

Plan plan(const std::string &setup) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.txt", setup);
    write_file(dir + "/trelox.dat", stream_a_catalogue());
    Plan p;
    p.result = run_trelox(dir, {"setup.txt", "ignored", "arguments"});
    p.report = read_file(dir + "/trelox.out");
    return p;
}

size_t stations_echoed(const std::string &report) {
    return count(report, "Geographical latitude of station");
}

TEST(SetupReading, StationListEnds) {
    const std::string two = two_station_setup();
    const std::string brackets = template_text().substr(two.size());
    const std::vector<std::string> two_lines = lines_of(two);
    struct Case {
        const char *what;
        std::string setup;
        size_t stations;
    };
    const Case cases[] = {
        {"template unchanged", template_text(), 4},
        {"bracketed lines deleted", two, 2},
        {"blank line ends the list", two + "\n" + brackets, 2},
        {"look-ahead of 29 characters is a station", two + std::string(29, 'x') + "\n", 3},
        {"look-ahead of 28 characters is not", two + std::string(28, 'x') + "\n" + brackets, 2},
        {"first station only", join({two_lines.begin(), two_lines.begin() + 7}), 1},
        {"six station pairs",
         template_text() + brackets.substr(0, brackets.size() / 2) +
             brackets.substr(0, brackets.size() / 2),
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Plan p = plan(c.setup);
        EXPECT_EQ(p.result.status, 0);
        EXPECT_EQ(p.result.console, "");
        EXPECT_EQ(stations_echoed(p.report), c.stations);
        EXPECT_EQ(count(p.report, "Azimuth for station"), c.stations);
    }
}

TEST(SetupReading, LookAheadStationReusesTheValuesBefore) {
    // The 29-character look-ahead holds no values, and the file ends there:
    // station 3 takes the working values of station 2's longitude line.
    const Plan p = plan(two_station_setup() + std::string(29, 'x') + "\n");
    EXPECT_NE(p.report.find(crlf("Geographical latitude of station 3:      2 24' 38\"\n"
                                 "Geographical longitude of station 3:     2 24' 38\"\n\n")),
              std::string::npos);
}

TEST(SetupReading, OctalLookingDateAndRoundedSeconds) {
    std::string setup = set_values(two_station_setup(), 1, " 1996 08 09");
    setup = set_values(setup, 4, " 52 12 47.6 ");
    const Plan p = plan(setup);
    EXPECT_EQ(p.result.status, 0);
    // 08 reads as 0 and 8: month 0 of 1996 is December 1995.
    EXPECT_NE(p.report.find("Julian Day  2450059.5 corresponds to date  0- 8-1996\r\n"),
              std::string::npos);
    EXPECT_NE(p.report.find("Geographical latitude of aiming point:  52 12' 48\"\r\n"),
              std::string::npos);
}

TEST(SetupReading, DateIntegersWrapIntoSixteenBits) {
    // 67532 wraps to 67532 - 65536 = 1996; 0x7CC is 1996 in hexadecimal.
    const Plan wrapped = plan(set_values(two_station_setup(), 1, " 67532 10 29"));
    const Plan hex = plan(set_values(two_station_setup(), 1, " 0x7CC 10 29"));
    const Plan plain = plan(two_station_setup());
    EXPECT_NE(plain.report.find("corresponds to date 10-29-1996\r\n"), std::string::npos);
    EXPECT_EQ(wrapped.report, plain.report);
    EXPECT_EQ(hex.report, plain.report);
}

TEST(SetupReading, OverLongLineIsTakenAsTwo) {
    // Line 3 of 79 characters and its line feed: the line feed alone becomes
    // line 4 (no values: the working values start at zero) and every later
    // line moves one place down the layout.
    std::vector<std::string> lines = lines_of(two_station_setup());
    lines[2] = lines[2].substr(0, lines[2].size() - 1) +
               std::string(79 - (lines[2].size() - 1), ' ') + "\n";
    const Plan p = plan(join(lines));
    EXPECT_EQ(p.result.status, 0);
    EXPECT_NE(p.report.find(crlf("Height of aiming point: 100 km\n\n"
                                 "Geographical latitude of aiming point:   0  0'  0\"\n"
                                 "Geographical longitude of aiming point: 52 12' 47\"\n\n"
                                 "Geographical latitude of station 1:      3 34'  7\"\n")),
              std::string::npos);
}

TEST(SetupReading, CrLfInputReadsLikeLfInput) {
    EXPECT_EQ(plan(crlf(template_text())).report, plan(template_text()).report);
    EXPECT_EQ(plan(crlf(two_station_setup())).report, plan(two_station_setup()).report);
}

TEST(PointingTable, OneNightAndMonthEnd) {
    const Plan one =
        plan(set_values(set_values(two_station_setup(), 1, " 1996 10 29"), 2, " 1996 10 29"));
    EXPECT_EQ(one.result.status, 0);
    const std::string table = one.report.substr(0, one.report.find("\r\n\r\n\r\nAngles"));
    EXPECT_EQ(count(table, ":00:00"), 14U);
    EXPECT_NE(table.find("\r\n\r\n           17:00:00"), std::string::npos);
    EXPECT_NE(table.find("\r\n2450386.5   0:00:00"), std::string::npos);
    EXPECT_NE(table.find("\r\n            6:00:00"), std::string::npos);

    const Plan month =
        plan(set_values(set_values(two_station_setup(), 1, " 1996 10 30"), 2, " 1996 11  2"));
    EXPECT_NE(month.report.find("corresponds to date 10-30-1996\r\n"), std::string::npos);
    const std::string t = month.report.substr(0, month.report.find("\r\n\r\n\r\nAngles"));
    EXPECT_EQ(count(t, ":00:00"), 3U * 14U);
    for (const char *jd : {"2450387.5", "2450388.5", "2450389.5"}) {
        EXPECT_EQ(count(t, std::string("\r\n") + jd + "   0:00:00"), 1U) << jd;
    }
}

TEST(PointingTable, NightWithinOneUtDate) {
    // 151 degrees east: rows 7:00 to 20:00, one night more than the day
    // difference, each opened by its date's 0h UT line.
    const Plan p = plan(
        set_values(set_values(set_values(two_station_setup(), 1, " 1996 10 29"), 2, " 1996 10 30"),
                   5, "  151  0  0 "));
    const std::string table = p.report.substr(0, p.report.find("\r\n\r\n\r\nAngles"));
    EXPECT_EQ(count(table, ":00:00"), 2U * 14U + 2U);
    EXPECT_NE(table.find("DE2     \r\n\r\n2450385.5   0:00:00\r\n\r\n            7:00:00"),
              std::string::npos);
    EXPECT_NE(table.find("\r\n\r\n2450386.5   0:00:00\r\n\r\n            7:00:00"),
              std::string::npos);
    EXPECT_EQ(count(table, "           20:00:00"), 2U);
    EXPECT_EQ(count(table, "21:00:00"), 0U);
}

TEST(PointingTable, NightStartingAtZeroHours) {
    // 105 degrees west: the first row of each night is its 0h UT row.
    const Plan p = plan(
        set_values(set_values(set_values(two_station_setup(), 1, " 1996 10 29"), 2, " 1996 10 30"),
                   5, " -105  0  0 "));
    const std::string table = p.report.substr(0, p.report.find("\r\n\r\n\r\nAngles"));
    EXPECT_NE(table.find("DE2     \r\n\r\n2450385.5   0:00:00   "), std::string::npos);
    EXPECT_NE(table.find("\r\n\r\n2450386.5   0:00:00   "), std::string::npos);
    EXPECT_EQ(count(table, "           13:00:00"), 2U);
    EXPECT_EQ(count(table, "14:00:00"), 0U);
    // The trail rows follow the same window.
    EXPECT_NE(p.report.find("Stream_A           \r\n                     0:00:00"),
              std::string::npos);
}

TEST(PointingTable, SingleStation) {
    const std::vector<std::string> lines = lines_of(two_station_setup());
    const Plan p = plan(join({lines.begin(), lines.begin() + 7}));
    EXPECT_EQ(p.result.status, 0);
    EXPECT_NE(
        p.report.find(
            "    JD     time(UT)    RA1    DE1     \r\n\r\n           17:00:00   21 08   5 12\r\n"),
        std::string::npos);
    EXPECT_NE(p.report.find("Stream              time(UT)\r\n\r\nStream_A           \r\n"
                            "                    17:00:00\r\n"),
              std::string::npos);
}

TEST(FatalStops, MessagesStatusesAndFiles) {
    struct Case {
        const char *what;
        std::string setup; // empty: no setup file
        const char *message;
    };
    const Case cases[] = {
        {"missing setup file", "", "\nInput file does not exist\n"},
        {"start one day after end", set_values(template_text(), 1, " 1996 11  4"),
         "Start date is later than end date. Please correct.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        write_file(dir + "/trelox.out", "report of an earlier run");
        write_file(dir + "/trelox.dat", stream_a_catalogue());
        if (!c.setup.empty()) {
            write_file(dir + "/setup.txt", c.setup);
        }
        const RunResult r = run_trelox(dir, {"setup.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.console, c.message);
        EXPECT_TRUE(file_exists(dir + "/trelox.out"));
        EXPECT_EQ(read_file(dir + "/trelox.out"), "");
    }
}

TEST(FatalStops, StartEqualToEndIsAccepted) {
    const Plan p = plan(set_values(template_text(), 1, " 1996 11  3"));
    EXPECT_EQ(p.result.status, 0);
    EXPECT_EQ(p.result.console, "");
}

TEST(FatalStops, ReportCannotBeCreated) {
    const std::string dir = make_temp_dir();
    mkdir((dir + "/trelox.out").c_str(), 0755);
    write_file(dir + "/setup.txt", template_text());
    const RunResult r = run_trelox(dir, {"setup.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, "\nDisk full ...\n");
}

} // namespace
