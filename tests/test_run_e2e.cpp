// End-to-end runs of the real binary: console, exit status and the files
// left behind, compared byte for byte (the files have CR LF line ends).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/e2e.h"

namespace {

// Compared with the console as it stands, without crlf(): unlike the files, console text is
// expected to end its lines with a bare line feed.
const char *const USAGE = "Usage: trelox filename\n\nSee trelox.frm for the right input format\n\n";

// Setup echo and station pointing of the template's first nine lines,
// worked out from the echo and pointing formats.
const char *const TWO_STATION_HEAD = "Height of aiming point: 100 km\n"
                                     "\n"
                                     "Geographical latitude of aiming point:  52 12' 47\"\n"
                                     "Geographical longitude of aiming point:  3 34'  7\"\n"
                                     "\n"
                                     "Geographical latitude of station 1:     53 11' 53\"\n"
                                     "Geographical longitude of station 1:     2 44' 18\"\n"
                                     "\n"
                                     "Geographical latitude of station 2:     51 18' 33\"\n"
                                     "Geographical longitude of station 2:     2 24' 38\"\n"
                                     "\n"
                                     "Azimuth for station 1:    332.7\n"
                                     "Elevation for station 1:   39.0\n"
                                     "\n"
                                     "Azimuth for station 2:    218.1\n"
                                     "Elevation for station 2:   38.0\n"
                                     "\n";

// The pointing table's heads and first night for the template's stations 1
// and 2, 1996-10-29 to 1996-11-03, and the first row of the second night.
const char *const TWO_STATION_TABLE_START =
    "Julian Day  2450385.5 corresponds to date 10-29-1996\n"
    "\n"
    "    JD     time(UT)    RA1    DE1     RA2    DE2     \n"
    "\n"
    "           17:00:00   21 08   5 12    2 29  60 14\n"
    "           18:00:00   22 08   5 12    3 29  60 14\n"
    "           19:00:00   23 08   5 12    4 29  60 14\n"
    "           20:00:00    0 09   5 12    5 29  60 14\n"
    "           21:00:00    1 09   5 12    6 29  60 14\n"
    "           22:00:00    2 09   5 12    7 30  60 14\n"
    "           23:00:00    3 09   5 12    8 30  60 14\n"
    "2450386.5   0:00:00    4 09   5 12    9 30  60 14\n"
    "            1:00:00    5 09   5 12   10 30  60 14\n"
    "            2:00:00    6 10   5 12   11 30  60 14\n"
    "            3:00:00    7 10   5 12   12 30  60 14\n"
    "            4:00:00    8 10   5 12   13 31  60 14\n"
    "            5:00:00    9 10   5 12   14 31  60 14\n"
    "            6:00:00   10 10   5 12   15 31  60 14\n"
    "\n"
    "           17:00:00   21 12   5 12    2 33  60 14\n";

// The whole trail-angle section and closing note of the worked example.
const char *const STREAM_A_SECTION =
    "\n\n\nAngles between average trails of active major streams:\n"
    "\n"
    "Stream              time(UT)     1-2\n"
    "\n"
    "Stream_A           \n"
    "                    17:00:00      32\n"
    "                    18:00:00      45\n"
    "                    19:00:00      57\n"
    "                    20:00:00      71\n"
    "                    21:00:00      85\n"
    "                    22:00:00      80\n"
    "                    23:00:00      66\n"
    "                     0:00:00      53\n"
    "                     1:00:00      37\n"
    "                     2:00:00      -6\n"
    "                     3:00:00     -61\n"
    "                     4:00:00      87\n"
    "                     5:00:00      77\n"
    "                     6:00:00      75\n"
    "\n"
    "\n"
    "A minus sign indicates that the angle varies strongly across the\n"
    "field of either station (close to radiant).";

// The same heading and note as STREAM_A_SECTION with no stream block between them. The first of
// the three leading line feeds ends the last row of the pointing table and the other two give
// blank lines. The report stops after the note's full stop, with no line end.
const char *const EMPTY_SECTION_TWO_STATIONS =
    "\n\n\nAngles between average trails of active major streams:\n"
    "\n"
    "Stream              time(UT)     1-2\n"
    "\n"
    "\n"
    "A minus sign indicates that the angle varies strongly across the\n"
    "field of either station (close to radiant).";

// Runs a plan with the given setup text and catalogue text in a fresh directory.
struct Plan {
    RunResult result;
    // Raw bytes of trelox.out with their CR LF ends, so expected text must go through crlf()
    // before it is compared.
    std::string report;
    std::string dir;
};

// Both input files must be in place before the run, and the report is read back only after it. The
// catalogue is always written, even when its text is empty, so a test that needs the file to be
// absent cannot use this helper.
Plan plan(const std::string &setup, const std::string &catalogue) {
    Plan p;
    p.dir = make_temp_dir();
    write_file(p.dir + "/setup.txt", setup);
    write_file(p.dir + "/trelox.dat", catalogue);
    p.result = run_trelox(p.dir, {"setup.txt"});
    p.report = read_file(p.dir + "/trelox.out");
    return p;
}

TEST(Template, UsageTextAndTemplateFile) {
    const std::string dir = make_temp_dir();
    // A report left by an earlier run must survive a call without arguments, which writes only the
    // template.
    write_file(dir + "/trelox.out", "earlier report");
    const RunResult r = run_trelox(dir, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, USAGE);
    EXPECT_EQ(read_file(dir + "/trelox.frm"), crlf(template_text()));
    EXPECT_EQ(read_file(dir + "/trelox.out"), "earlier report");
    // The shipped example setup file is the template.
    EXPECT_EQ(read_file(TRELOX_SOURCE_DIR "/data/example.frm"), crlf(template_text()));
}

TEST(Template, CannotBeCreated) {
    const std::string dir = make_temp_dir();
    // A directory that already holds the template's name makes opening it for writing fail. Unlike
    // permission bits, this also works when the tests run as root.
    mkdir((dir + "/trelox.frm").c_str(), 0755);
    const RunResult r = run_trelox(dir, {});
    EXPECT_EQ(r.status, 1);
    // The usage text still comes first, so the failure message is appended to it and does not
    // replace it.
    EXPECT_EQ(r.console, std::string(USAGE) + "\nDisk full ...\n");
}

TEST(WorkedExample, TwoStations) {
    const Plan p = plan(two_station_setup(), stream_a_catalogue());
    EXPECT_EQ(p.result.status, 0);
    EXPECT_EQ(p.result.console, "");
    // Only the start and the end of the report are compared as text. The nights between them are
    // covered by the row count and the date search below.
    EXPECT_TRUE(
        starts_with(p.report, crlf(std::string(TWO_STATION_HEAD) + TWO_STATION_TABLE_START)));
    EXPECT_TRUE(ends_with(p.report, crlf(STREAM_A_SECTION)));
    // Five nights of fourteen rows; their 0h UT rows count the days on.
    const std::string table = p.report.substr(0, p.report.find("\r\n\r\n\r\nAngles"));
    // Each night runs from 17:00 to 6:00, which is 7 rows before midnight and 7 from midnight on,
    // so 70 in all. The table is cut off before the angle section because the 14 rows there also
    // contain ":00:00".
    EXPECT_EQ(count(table, ":00:00"), 5U * 14U);
    size_t pos = 0;
    for (const char *jd : {"2450386.5", "2450387.5", "2450388.5", "2450389.5", "2450390.5"}) {
        // Each search starts where the previous date was found, so the dates must also appear in
        // ascending order. The leading line end ties the date to the start of a row. 2450385.5 is
        // not in the list because the first night begins at 17:00 and its midnight already belongs
        // to 2450386.5.
        pos = p.report.find(std::string("\r\n") + jd + "   0:00:00", pos);
        EXPECT_NE(pos, std::string::npos) << jd;
    }
    // Every CR LF pair contains one line feed, so equal counts mean that no line feed stands
    // without its carriage return.
    EXPECT_EQ(count(p.report, "\r\n"), count(p.report, "\n"));
}

TEST(WorkedExample, FourStationsFirstRows) {
    const Plan p = plan(template_text(), stream_a_catalogue());
    EXPECT_EQ(p.result.status, 0);
    // Four stations give 4 * 3 / 2 = 6 pairs, ordered by first and then second station. The 1-2
    // column repeats the 32 and 45 of the two-station run, so adding stations must not change an
    // existing pair.
    EXPECT_NE(p.report.find(crlf("Stream              time(UT)     1-2     1-3     1-4     2-3"
                                 "     2-4     3-4\n\nStream_A           \n"
                                 "                    17:00:00      32       6     -59      27"
                                 "     -27     -53\n"
                                 "                    18:00:00      45       2     -28      43"
                                 "     -17     -26\n")),
              std::string::npos);
    EXPECT_NE(p.report.find(crlf("Geographical latitude of station 3:     53 23' 43\"\n")),
              std::string::npos);
    // Running on into "Julian Day" shows that the table follows station 4 directly, with just one
    // blank line between.
    EXPECT_NE(
        p.report.find(crlf("Azimuth for station 3:    350.2\nElevation for station 3:   36.8\n"
                           "\nAzimuth for station 4:     20.7\nElevation for station 4:   35.7\n"
                           "\nJulian Day")),
        std::string::npos);
    EXPECT_NE(p.report.find("RA1    DE1     RA2    DE2     RA3    DE3     RA4    DE4     \r\n"),
              std::string::npos);
}

TEST(Catalogue, HeaderOnlyOrEmptyGivesHeadingAndNote) {
    // Two header lines with no records, a file of zero bytes, and a single header line without a
    // line feed all count as a catalogue without streams. They end with status 0, whereas a
    // missing file ends with status 1.
    for (const char *catalogue : {"h1\nh2\n", "", "only one header line"}) {
        const Plan p = plan(two_station_setup(), catalogue);
        EXPECT_EQ(p.result.status, 0);
        // This is the 6:00 row of the fifth night. The sky gains almost 4 minutes of right
        // ascension per day, so 10 10 on the first night becomes 10 26 four nights later, while
        // the declination stays the same.
        EXPECT_TRUE(ends_with(
            p.report, crlf(std::string("            6:00:00   10 26   5 12   15 47  60 14") +
                           EMPTY_SECTION_TWO_STATIONS)))
            << catalogue;
    }
}

TEST(Catalogue, LastLineWithoutLineFeedAndSkippedLines) {
    std::string catalogue = stream_a_catalogue();
    catalogue.pop_back(); // no line feed after the last record
    const Plan clean = plan(two_station_setup(), catalogue);
    EXPECT_TRUE(ends_with(clean.report, crlf(STREAM_A_SECTION)));

    // CR LF lines, a blank line, a remark and a date written 08 give no block.
    const Plan messy =
        plan(two_station_setup(), "h1\r\nh2\r\n\r\nremark\r\nB 08/1 9/1 8/12 1 2 3 4\r\n"
                                  "Stream_A 10/2 11/7 10/21 95.0 15.8 0.7 0.1\r\n");
    EXPECT_EQ(messy.report, clean.report);
}

TEST(Catalogue, TwoRecordsOfOneNameAreBothReported) {
    const Plan p = plan(two_station_setup(),
                        stream_a_catalogue() + "Stream_A 10/2 11/7 10/21 95.0 15.8 0.7 0.1\n");
    std::string block = STREAM_A_SECTION;
    block = block.substr(block.find("\n\nStream_A"));
    // The block keeps its two leading line feeds but stops before the line end of its last row.
    // Two blocks in a row therefore share no characters and can both be counted.
    block = block.substr(0, block.find("\n\n\nA minus"));
    EXPECT_EQ(count(p.report, crlf(block)), 2U);
}

TEST(Catalogue, LongLineRestReadsAsALineOfItsOwn) {
    // The first 80 characters are a complete record, the rest holds another.
    std::string line = "Stream_A 10/2 11/7 10/21 95.0 15.8 0.7 0.1";
    // The record is 42 characters long, so 38 spaces fill it up to 80 and the second record starts
    // exactly at character 81.
    line += std::string(80 - line.size(), ' ');
    line += "Stream_A 10/2 11/7 10/21 95.0 15.8 0.7 0.1\n";
    const Plan p = plan(two_station_setup(), "h1\nh2\n" + line);
    EXPECT_EQ(count(p.report, "Stream_A           \r\n"), 2U);
}

TEST(Catalogue, SecondHeaderLineIsSkippedEvenAsARecord) {
    // The second line is a valid record with the same figures as Stream_A, so it can only be left
    // out because of its position. If it were read, its block would stand between the heading and
    // Stream_A and break the match at the end.
    const Plan p = plan(two_station_setup(), "name first last max ra dec dra ddec\n"
                                             "Stream_B 10/2 11/7 10/21 95.0 15.8 0.7 0.1\n"
                                             "Stream_A 10/2 11/7 10/21 95.0 15.8 0.7 0.1\n");
    EXPECT_TRUE(ends_with(p.report, crlf(STREAM_A_SECTION)));
    EXPECT_EQ(count(p.report, "Stream_B"), 0U);
}

TEST(Catalogue, RecordOfEightyCharactersBeforeItsLineFeed) {
    // The last digit of the declination drift is the 80th character: one
    // read takes it, and the line feed alone follows as an empty line.
    const std::string head = "Stream_A 10/2 11/7 10/21 95.0 15.8 0.7";
    // 38 characters of head, 38 spaces and the 4 of "0.15" make 80, which puts the final 5 on the
    // last place and the line feed at 81.
    const std::string line = head + std::string(80 - head.size() - 4, ' ') + "0.15";
    ASSERT_EQ(line.size(), 80U);
    const Plan long_line = plan(two_station_setup(), "h1\nh2\n" + line + "\n");
    const Plan plain = plan(two_station_setup(), "h1\nh2\n" + head + " 0.15\n");
    // This is the value that would remain if the 80th character were lost: 0.1 instead of 0.15.
    const Plan cut = plan(two_station_setup(), "h1\nh2\n" + head + " 0.1\n");
    EXPECT_EQ(long_line.report, plain.report);
    // Guards the comparison above: it proves something only if the last digit has a visible effect
    // on the report.
    EXPECT_NE(plain.report, cut.report);
    EXPECT_EQ(count(long_line.report, "Stream_A           \r\n"), 1U);
}

TEST(Catalogue, MissingStopsAfterThePointingTable) {
    // The directory is set up by hand because plan() would write a catalogue.
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.txt", two_station_setup());
    const RunResult r = run_trelox(dir, {"setup.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, "\n\nStream info in TRELOX.DAT has disappeared!");
    const std::string report = read_file(dir + "/trelox.out");
    EXPECT_TRUE(starts_with(report, crlf(std::string(TWO_STATION_HEAD) + TWO_STATION_TABLE_START)));
    // The pointing table is complete, but its last row has no line end, since that comes with the
    // start of the angle section. The text holds no line feed, so crlf() is not needed.
    EXPECT_TRUE(ends_with(report, "            6:00:00   10 26   5 12   15 47  60 14"));
}

TEST(Geometry, SamePointingGivesZeroWithoutSign) {
    std::string setup = two_station_setup();
    // Station 2 at the position of station 1.
    setup.replace(setup.find("51 18 33"), 8, "53 11 53");
    // Both replacements are as long as the text they replace, so the layout of the setup lines
    // stays as it was. The new values are the latitude and longitude of station 1 in
    // TWO_STATION_HEAD.
    setup.replace(setup.find("2 24 38"), 7, "2 44 18");
    const Plan p = plan(setup, stream_a_catalogue());
    EXPECT_EQ(p.result.status, 0);
    // Starting at the stream's name line keeps the rows of the pointing table out of the counts
    // below.
    const std::string block = p.report.substr(p.report.find("Stream_A           "));
    // An angle takes 8 places, so a single 0 follows 7 spaces. A value such as 70 has only 6
    // spaces before it and would not match. All 14 hours must show the zero.
    EXPECT_EQ(count(block, ":00:00       0"), 14U);
    // Neither a rounded negative value nor the sign for strong variation may turn the zero into
    // -0.
    EXPECT_EQ(count(block, "-0"), 0U);
}

} // namespace
