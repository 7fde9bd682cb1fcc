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

TEST(SetupReading, ValuesRightAfterTheLabel) {
    // Labels without a blank: each value, or its minus sign, stands in the
    // 13th character of a date line and the 30th of the others, and line 1
    // begins with the file's first byte.
    const auto label = [](const char *text, size_t width) {
        std::string l(text);
        return l + std::string(width - l.size(), '.');
    };
    const std::string tight =
        label("Start-date:", 12) + "1996 10 29\n" + label("End-date:", 12) + "1996 11 3\n" +
        label("Height", 29) + "100\n" + label("Latitude-aim", 29) + "52 12 47\n" +
        label("Longitude-aim", 29) + "-3 34 7\n" + label("Latitude-1", 29) + "53 11 53\n" +
        label("Longitude-1", 29) + "-2 44 18\n" + label("Latitude-2", 29) + "-51 18 33\n" +
        label("Longitude-2", 29) + "2 24 38\n";
    std::string spaced = set_values(two_station_setup(), 5, "   -3 34  7 ");
    spaced = set_values(spaced, 7, "   -2 44 18 ");
    spaced = set_values(spaced, 8, "  -51 18 33 ");
    const Plan p = plan(tight);
    EXPECT_EQ(p.result.status, 0);
    EXPECT_EQ(p.report, plan(spaced).report);
    EXPECT_NE(p.report.find(crlf("Height of aiming point: 100 km\n\n"
                                 "Geographical latitude of aiming point:  52 12' 47\"\n"
                                 "Geographical longitude of aiming point: -3 34'  7\"\n\n"
                                 "Geographical latitude of station 1:     53 11' 53\"\n"
                                 "Geographical longitude of station 1:    -2 44' 18\"\n\n"
                                 "Geographical latitude of station 2:     -51 18' 33\"\n")),
              std::string::npos);
    EXPECT_NE(p.report.find("corresponds to date 10-29-1996\r\n"), std::string::npos);
}

TEST(SetupReading, SouthAndWestSecondsTakeTheSignOfTheDegrees) {
    // Station 1 lies 10" south of the aiming point, station 2 18" west of it.
    // With the seconds taken unsigned both would lie on the other side.
    std::string setup = set_values(two_station_setup(), 4, "  -33 52 10 ");
    setup = set_values(setup, 5, "  -70 40  0 ");
    setup = set_values(setup, 6, "  -33 52 20 ");
    setup = set_values(setup, 7, "  -70 40  0 ");
    setup = set_values(setup, 8, "  -33 52 10 ");
    setup = set_values(setup, 9, "  -70 40 18 ");
    const Plan p = plan(setup);
    EXPECT_EQ(p.result.status, 0);
    // Due north of station 1 (180) and due east of station 2 (270); the
    // elevations from 0.309 km and 0.462 km of horizontal offset.
    EXPECT_NE(p.report.find(crlf("Geographical longitude of station 2:    -70 40' 18\"\n\n"
                                 "Azimuth for station 1:    180.0\n"
                                 "Elevation for station 1:   89.8\n\n"
                                 "Azimuth for station 2:    270.0\n"
                                 "Elevation for station 2:   89.7\n\n")),
              std::string::npos);
}

TEST(SetupReading, CrLfNearTheLengthLimits) {
    // Carriage returns are dropped before a line is measured or cut.
    const std::string two = two_station_setup();
    const std::string brackets = template_text().substr(two.size());
    struct Case {
        const char *what;
        std::string setup;
        size_t stations;
    };
    const Case cases[] = {
        {"look-ahead of 28 characters and CR LF ends the list",
         crlf(two + std::string(28, 'x') + "\n" + brackets), 2},
        {"look-ahead of 29 characters and CR LF is a station",
         crlf(two + std::string(29, 'x') + "\n"), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stations_echoed(plan(c.setup).report), c.stations);
    }

    // Line 3 of 78 characters before CR LF is still one line.
    std::vector<std::string> lines = lines_of(two);
    lines[2] = lines[2].substr(0, lines[2].size() - 1) +
               std::string(78 - (lines[2].size() - 1), ' ') + "\n";
    EXPECT_EQ(plan(crlf(join(lines))).report, plan(two).report);
    EXPECT_EQ(plan(join(lines)).report, plan(two).report);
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

TEST(PointingTable, FirstHourTenOpensWithTheZeroLineElevenDoesNot) {
    const std::string period =
        set_values(set_values(two_station_setup(), 1, " 1996 10 29"), 2, " 1996 10 31");
    // 100 E: local 17:30 is 10:50 UT. The night lies within one UT date, is
    // opened by its 0h UT line and, as end 24 is not above 10, the day
    // difference alone counts the nights.
    const Plan ten = plan(set_values(period, 5, "  100  0  0 "));
    const std::string t10 = ten.report.substr(0, ten.report.find("\r\n\r\n\r\nAngles"));
    EXPECT_NE(t10.find("DE2     \r\n\r\n2450385.5   0:00:00\r\n\r\n           10:00:00   "),
              std::string::npos);
    EXPECT_NE(t10.find("\r\n\r\n2450386.5   0:00:00\r\n\r\n           10:00:00   "),
              std::string::npos);
    EXPECT_EQ(count(t10, ":00:00"), 2U * 14U + 2U);
    EXPECT_EQ(count(t10, "           23:00:00"), 2U);
    // 85 E: 11:50 UT. The night runs past 0h UT, which is a row of the next date.
    const Plan eleven = plan(set_values(period, 5, "   85  0  0 "));
    const std::string t11 = eleven.report.substr(0, eleven.report.find("\r\n\r\n\r\nAngles"));
    EXPECT_NE(t11.find("DE2     \r\n\r\n           11:00:00   "), std::string::npos);
    EXPECT_NE(t11.find("\r\n\r\n           11:00:00   "), std::string::npos);
    EXPECT_EQ(count(t11, ":00:00"), 2U * 14U);
    EXPECT_EQ(count(t11, "\r\n2450386.5   0:00:00   "), 1U);
    EXPECT_EQ(count(t11, "\r\n2450387.5   0:00:00   "), 1U);
}

TEST(PointingTable, SouthernStationsOnTheMeridian) {
    // Aiming point at 30 S, 150 E. Station 1 lies 110' north of it and looks
    // due south at 26.1 degrees, 2.06 degrees below the south celestial pole:
    // hour angle 12 h, declination -87 56. Its hour-angle cosine is -1 and
    // rounds below -1 in single precision. Station 2 lies 110' south and
    // looks due north: hour angle 0, declination +32 04 (zero-padded).
    std::string setup = set_values(two_station_setup(), 4, "  -30  0  0 ");
    setup = set_values(setup, 5, "  150  0  0 ");
    setup = set_values(setup, 6, "  -28 10  0 ");
    setup = set_values(setup, 7, "  150  0  0 ");
    setup = set_values(setup, 8, "  -31 50  0 ");
    setup = set_values(setup, 9, "  150  0  0 ");
    const Plan p = plan(setup);
    EXPECT_EQ(p.result.status, 0);
    EXPECT_NE(p.report.find(crlf("Azimuth for station 1:    360.0\n"
                                 "Elevation for station 1:   26.1\n\n"
                                 "Azimuth for station 2:    180.0\n"
                                 "Elevation for station 2:   26.1\n\n")),
              std::string::npos);
    // Local sidereal time at 7h UT on 1996-10-29 at 150 E is 19:31.6 h.
    EXPECT_NE(p.report.find(crlf("DE2     \n\n2450385.5   0:00:00\n\n"
                                 "            7:00:00    7 32 -87 56   19 32  32 04\n"
                                 "            8:00:00    8 32 -87 56   20 32  32 04\n")),
              std::string::npos);
    EXPECT_EQ(count(p.report, "nan"), 0U);
}

TEST(PointingTable, DeclinationFromItsStoredSine) {
    // From 51 0 16, 4 59 7 the template's aiming point stands at a
    // declination of 57.0583344 degrees: 3.50006 minutes, printed 04. The sine
    // of the declination is rounded to single before its arc sine; taken at
    // double precision it would give 57.0583305 degrees and 03.
    std::string setup = set_values(two_station_setup(), 6, "   51  0 16 ");
    setup = set_values(setup, 7, "    4 59  7 ");
    const std::vector<std::string> lines = lines_of(setup);
    const Plan p = plan(join({lines.begin(), lines.begin() + 7}));
    EXPECT_NE(p.report.find("RA1    DE1     \r\n\r\n           17:00:00   12 20  57 04\r\n"),
              std::string::npos);
}

TEST(PointingTable, HourAngleFromItsStoredCosine) {
    // From 50 12 47, 3 34 4, two degrees south of the template's aiming point
    // and 3" west of its meridian, the pointing looks north at 24.2 degrees,
    // below the pole (declination 63 58), at an hour angle just past 12 h.
    // There the single-precision cosine of the hour angle moves the hour angle
    // by 5e-5 rad: the 0h UT cell reads 14 49, and 14 48 from a cosine kept
    // at double precision.
    std::string setup = set_values(two_station_setup(), 6, "   50 12 47 ");
    setup = set_values(setup, 7, "    3 34  4 ");
    const std::vector<std::string> lines = lines_of(setup);
    const Plan p = plan(join({lines.begin(), lines.begin() + 7}));
    EXPECT_NE(
        p.report.find("Azimuth for station 1:    180.0\r\nElevation for station 1:   24.2\r\n"),
        std::string::npos);
    EXPECT_NE(p.report.find("           23:00:00   13 48  63 58\r\n"
                            "2450386.5   0:00:00   14 49  63 58\r\n"),
              std::string::npos);
}

TEST(PointingTable, ThreeYearsOfSiderealDays) {
    // 1996-10-29 to 1999-10-29, the template's stations 1 and 2. The right
    // ascensions of the night of 2451472.5 after 1087 days, with the base
    // stored in single precision after every day's 24 (r - 1) hours and
    // r = 1.0027379093. A base carried at double precision would print
    // 18:00 station 2 as 2 51, 0h station 2 as 8 52 and 6:00 as 14 53; the
    // rate 1.0027379 would print 4:00 station 1 as 7 31.
    const Plan p = plan(set_values(two_station_setup(), 2, " 1999 10 29"));
    EXPECT_EQ(p.result.status, 0);
    EXPECT_NE(p.report.find(crlf("\n           17:00:00   20 30   5 12    1 50  60 14\n"
                                 "           18:00:00   21 30   5 12    2 50  60 14\n"
                                 "           19:00:00   22 30   5 12    3 51  60 14\n"
                                 "           20:00:00   23 30   5 12    4 51  60 14\n"
                                 "           21:00:00    0 30   5 12    5 51  60 14\n"
                                 "           22:00:00    1 31   5 12    6 51  60 14\n"
                                 "           23:00:00    2 31   5 12    7 51  60 14\n"
                                 "2451472.5   0:00:00    3 31   5 12    8 51  60 14\n"
                                 "            1:00:00    4 31   5 12    9 52  60 14\n"
                                 "            2:00:00    5 31   5 12   10 52  60 14\n"
                                 "            3:00:00    6 31   5 12   11 52  60 14\n"
                                 "            4:00:00    7 32   5 12   12 52  60 14\n"
                                 "            5:00:00    8 32   5 12   13 52  60 14\n"
                                 "            6:00:00    9 32   5 12   14 52  60 14\n")),
              std::string::npos);
    // Stream_A ends inside the period. Its trails are taken at the middle,
    // 555.5 days after its maximum (radiant at 483.85, 71.35 degrees), with
    // the bases moved back by 1095 x 12 (r - 1) hours to 16.0636 and 21.4076 h.
    EXPECT_NE(p.report.find(crlf("\n\nStream_A           \n"
                                 "                    17:00:00      73\n"
                                 "                    18:00:00      78\n"
                                 "                    19:00:00      84\n"
                                 "                    20:00:00      89\n"
                                 "                    21:00:00      87\n"
                                 "                    22:00:00      82\n"
                                 "                    23:00:00      78\n"
                                 "                     0:00:00      74\n"
                                 "                     1:00:00      70\n"
                                 "                     2:00:00      65\n"
                                 "                     3:00:00      60\n"
                                 "                     4:00:00      55\n"
                                 "                     5:00:00      50\n"
                                 "                     6:00:00      46\n\n\nA minus")),
              std::string::npos);
}

TEST(FatalStops, MessagesStatusesAndFiles) {
    // A missing setup file leaves an earlier run's report as it was (a name
    // mistyped loses no report); a setup refused for its dates empties it.
    struct Case {
        const char *what;
        std::string setup; // empty: no setup file
        const char *message;
        const char *report; // trelox.out afterwards
    };
    const Case cases[] = {
        {"missing setup file", "", "\nInput file does not exist\n", "report of an earlier run"},
        {"start one day after end", set_values(template_text(), 1, " 1996 11  4"),
         "Start date is later than end date. Please correct.\n", ""},
        {"period of 32767 days", set_values(template_text(), 2, " 2086  7 16"),
         "Observing period is longer than 32766 days. Please correct.\n", ""},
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
        EXPECT_EQ(read_file(dir + "/trelox.out"), c.report);
    }
}

TEST(FatalStops, StartEqualToEndIsAccepted) {
    const Plan p = plan(set_values(template_text(), 1, " 1996 11  3"));
    EXPECT_EQ(p.result.status, 0);
    EXPECT_EQ(p.result.console, "");
}

TEST(FatalStops, PeriodOf32766DaysIsAccepted) {
    // 1996-10-29 to 2086-07-15: 32766 days, 32766 nights of the template's 17h.
    const Plan p = plan(set_values(two_station_setup(), 2, " 2086  7 15"));
    EXPECT_EQ(p.result.status, 0);
    EXPECT_EQ(p.result.console, "");
    EXPECT_EQ(count(p.report, "\r\n           17:00:00"), 32766U);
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
