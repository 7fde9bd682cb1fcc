// End-to-end tests of the warnings on standard error, the byte-order mark
// and the kept trelox.frm. A warning never changes standard output, the
// report or the exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "astro/constants.h"
#include "core/run_setup.h"
#include "core/setup_file.h"
#include "tests/e2e.h"

namespace {

// Runs the trelox program on small setup files and catalogues written to temporary directories,
// and compares the exit status, console text, standard error and files it leaves with literal
// expectations. Most tests follow one path: build a setup text, change one line of it, write it
// next to a trelox.dat, run, then compare. Where standard error is compared whole, a missing,
// extra or reordered warning fails the test. Several tests run the program repeatedly in one
// directory, so their steps depend on the files left by the steps before. The last test starts no
// program: it hands its text straight to read_setup and checks the angle that comes out.
constexpr const char *W = "trelox: warning: ";

// The setup text with its line n (1-based) replaced by text (line feed added).
std::string with_line(const std::string &setup, int n, const std::string &text) {
    // For n = 1 the loop does not run and begin stays 0, the start of the text.
    size_t begin = 0;
    for (int i = 1; i < n; ++i) {
        // Line n must exist: when no line feed is left, find returns npos, npos + 1 wraps to 0,
        // and the count would start again from the top of the text.
        begin = setup.find('\n', begin) + 1;
    }
    // The line must end in a line feed, because substr(npos) throws. The old line feed is at end
    // and is kept by substr(end), so text needs none of its own. In a CRLF text the carriage
    // return lies before end and is replaced with the line, so the caller has to supply it again.
    const size_t end = setup.find('\n', begin);
    return setup.substr(0, begin) + text + setup.substr(end);
}

// One mistake planted in one line of the setup, with the warnings it must cause. An empty errors
// with contains false demands complete silence, which is how the cases of correct but unusual
// input are stated.
struct WarningCase {
    const char *what;
    int line;           // line of the two-station setup to replace, 0 for none
    const char *text;   // its new text
    std::string errors; // the whole of standard error
    bool contains;      // errors need only be contained (distances of absurd places)
};

// Covers the date lines, whose values are read from character 13, and the height and position
// lines, whose values are read from character 30. The texts in the table therefore depend on their
// exact column widths, and adding or removing a blank in a label changes what is read.
TEST(Warnings, OneFindingPerMistakeOnStandardError) {
    // Line numbers in the table follow this layout: 1 and 2 are the start and end dates, 3 the
    // height and 4 and 5 the latitude and longitude of the aiming point, 6 and 7 station 1, 8 and
    // 9 station 2.
    const std::string base = two_station_setup();
    // Some mistakes also trigger distance or elevation warnings. In "label two characters short"
    // the label fills 28 characters, so 100 stands at 29 to 31 and reading from 30 gives 00: a
    // height of 0 km, hence the two elevations of 0.0 degrees. With the tab, 53 stands at 29 and
    // 30, so the latitude reads as 3 11 53, far from the aiming point, and only the label warning
    // is looked for.
    const WarningCase cases[] = {
        {"octal date", 1, " Start date:  1996 010 29",
         std::string(W) + "setup line 1 (start date): \"010\" has a leading zero and is read as "
                          "the octal number 8, not 10; write 10 without the zero, padded with a "
                          "blank\n",
         false},
        // 01 to 07 are the same numbers in octal: 1 July 1996.
        {"leading zeros that read as written", 1, " Start date:  1996 07 01", "", false},
        // "08" reads as 0 and 8: day 0 of November, then an unused fourth value.
        {"a leading zero before an 8", 2, " End date:    1996 11 08",
         std::string(W) + "setup line 2 (end date): \"08\" has a leading zero and is read as an "
                          "octal number, which ends before its 8: it reads as 0, and 8 as the "
                          "next value; write 8 without the zero, padded with a blank\n",
         false},
        // 0010 is 8; 029 reads as 2 and 9: 2 August 1996.
        {"two leading zeros, and one before a 9", 1, " Start date:  1996 0010 029",
         std::string(W) +
             "setup line 1 (start date): \"0010\" has a leading zero and is read as the octal "
             "number 8, not 10; write 10 without the zeros, padded with blanks\n" +
             W +
             "setup line 1 (start date): \"029\" has a leading zero and is read as an octal "
             "number, which ends before its 9: it reads as 2, and 9 as the next value; write 29 "
             "without the zero, padded with a blank\n",
         false},
        {"hexadecimal date", 1, " Start date:  1996 0xA 29",
         std::string(W) + "setup line 1 (start date): \"0xA\" is read as a hexadecimal number; "
                          "write it in decimal\n",
         false},
        {"month 13", 2, " End date:    1996 13  3",
         std::string(W) + "setup line 2 (end date): month 13 is not a month; write 1 to 12\n",
         false},
        {"29 February of a common year", 2, " End date:    1997  2 29",
         std::string(W) + "setup line 2 (end date): day 29 is not in month 2 of 1997; write 1 "
                          "to 28\n",
         false},
        {"29 February of a leap year is a date", 2, " End date:    2000  2 29", "", false},
        {"-0 loses its minus", 5, " Longitude of aiming point:   -0 30  0 ",
         std::string(W) + "setup line 5 (longitude of the aiming point): the minus of -0 "
                          "degrees is lost, so the position lies east, not west; for a position "
                          "between 0 and -1 degrees write 0 -30 0\n",
         false},
        {"minutes of 60", 6, " Latitude  of station 1:      52 60  0 ",
         std::string(W) + "setup line 6 (latitude of station 1): minutes or seconds of 60 or "
                          "more; carry them into the degrees or minutes\n",
         false},
        {"a minus on the minutes", 7, " Longitude of station 1:       2 -44 18 ",
         std::string(W) + "setup line 7 (longitude of station 1): minutes and seconds take the "
                          "sign of the degrees, so a minus of their own turns them back; write "
                          "2 44 18\n",
         false},
        {"latitude beyond the pole", 8, " Latitude  of station 2:      91  0  0 ",
         std::string(W) + "setup line 8 (latitude of station 2): 91 degrees lies beyond the "
                          "pole; a latitude is -90 to 90\n",
         true},
        {"label two characters short", 3, " Height of aiming point(km):100",
         std::string(W) +
             "setup line 3 (height of the aiming point): character 30, where the values begin, "
             "falls inside a number; keep the label 29 characters wide\n" +
             W +
             "station 1 (setup lines 6-7) sees the aiming point at 0.0 degrees elevation: the "
             "flat pointing model errs most near the horizon (see the README, section "
             "Accuracy)\n" +
             W +
             "station 2 (setup lines 8-9) sees the aiming point at 0.0 degrees elevation: the "
             "flat pointing model errs most near the horizon (see the README, section "
             "Accuracy)\n",
         false},
        {"a tab in the label", 6, " Latitude\tof station 1:     53 11 53 ",
         std::string(W) + "setup line 6 (latitude of station 1): character 30, where the values "
                          "begin, falls inside a number (its label holds a tab, which counts as "
                          "one character); keep the label 29 characters wide\n",
         true},
        {"a latitude of 90 lies at the pole, not beyond it", 8,
         " Latitude  of station 2:      90  0  0 ",
         // Only the distance warning: 90 - 52 12 47 = 37.787 deg of arc on the
         // 6378 km sphere is 4206 km.
         std::string(W) + "station 2 (setup lines 8-9) is 4206 km from the point below the "
                          "aiming point: the flat pointing model errs by degrees there (see the "
                          "README, section Accuracy)\n",
         false},
        {"a position line with two of its three values", 6, " Latitude  of station 1:      53 11",
         std::string(W) + "setup line 6 (latitude of station 1): 2 of its 3 values found from "
                          "character 30 on; the missing ones keep the values of the line "
                          "before\n",
         false},
        {"a station 353 km away", 8, " Latitude  of station 2:      55 18 33 ",
         std::string(W) + "station 2 (setup lines 8-9) is 353 km from the point below the "
                          "aiming point: the flat pointing model errs by degrees there (see the "
                          "README, section Accuracy)\n",
         false},
        {"an aiming point 15 km up", 3, " Height of aiming point (km): 15",
         std::string(W) +
             "station 1 (setup lines 6-7) sees the aiming point at 6.9 degrees elevation: the "
             "flat pointing model errs most near the horizon (see the README, section "
             "Accuracy)\n" +
             W +
             "station 2 (setup lines 8-9) sees the aiming point at 6.7 degrees elevation: the "
             "flat pointing model errs most near the horizon (see the README, section "
             "Accuracy)\n",
         false},
    };
    for (const WarningCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps the files of one run from reaching the next.
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", with_line(base, c.line, c.text));
        // The catalogue has to be there: without one the program stops with status 1 and a warning
        // of its own, as OneStationAndMissingFiles shows.
        write_file(dir + "/trelox.dat", stream_a_catalogue());
        const RunResult r = run_trelox(dir, {"setup.frm"});
        // Even impossible dates such as month 13 must leave the status at 0 and standard output
        // empty.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.console, "");
        if (c.contains) {
            // The full standard error is printed on failure, since a failed search alone would
            // show only two positions.
            EXPECT_NE(r.errors.find(c.errors), std::string::npos) << r.errors;
        } else {
            EXPECT_EQ(r.errors, c.errors);
        }
    }
}

// Line n of the setup text padded with blanks to length characters.
std::string padded_line(const std::string &setup, int n, size_t length,
                        const std::string &after = "") {
    // The same walk as in with_line, with the same needs: line n exists and ends in a line feed.
    size_t begin = 0;
    for (int i = 1; i < n; ++i) {
        begin = setup.find('\n', begin) + 1;
    }
    const std::string line = setup.substr(begin, setup.find('\n', begin) - begin);
    // length must be at least the present length of the line, since the subtraction is unsigned
    // and would wrap to a huge count. The string after goes behind the blanks but before the old
    // line feed, so passing "\n" puts a blank line after the padded one.
    return with_line(setup, n, line + std::string(length - line.size(), ' ') + after);
}

// The padding is blanks only, so the line's own values stay the same and what changes is how the
// lines after it are read.
TEST(Warnings, LongLinesAndTheFileLinesTheyMove) {
    // A line of 79 or more characters is read 79 characters at a time: the
    // rest is read as the next line of the layout.
    const std::string four = template_text();
    const std::string two = two_station_setup();
    struct Case {
        const char *what;
        std::string setup;
        std::string errors; // the whole of standard error, or a part of it
        bool contains;
    };
    const Case cases[] = {
        // The rest of line 7 (6 blanks) ends the list after station 1.
        {"station 1's longitude line of 85 characters", padded_line(four, 7, 85),
         std::string(W) +
             "setup line 7 has 85 characters; lines are read 79 characters at a time, and the "
             "rest of this one, read as a line of its own, ends the station list: line 8 and the "
             "lines after it are not read; shorten line 7 to at most 78 characters\n" +
             W +
             "the setup file gives one station: no trail angles can be computed; add a second "
             "station's latitude and longitude lines after line 7\n",
         false},
        // Its line feed alone ends the list before stations 3 and 4.
        {"station 2's longitude line of 79 characters", padded_line(four, 9, 79),
         std::string(W) +
             "setup line 9 has 79 characters; lines are read 79 characters at a time, and the "
             "rest of this one, read as a line of its own, ends the station list: line 10 and the "
             "lines after it are not read; shorten line 9 to at most 78 characters\n",
         false},
        {"the same line last in the file loses nothing", padded_line(two, 9, 79), "", false},
        {"the same line before a blank line loses nothing", padded_line(four, 9, 79, "\n"), "",
         false},
        {"a blank line ends the list as written",
         with_line(four, 9, " Longitude of station 2:       2 24 38 \n"), "", false},
        // Line 5 of 85 characters: its 6 blanks are read as station 1's
        // latitude, and file line 8 as station 2's longitude.
        {"lines named as they stand in the file",
         padded_line(with_line(two, 8, " Latitude  of station 2:      51 60 33 "), 5, 85),
         std::string(W) +
             "setup line 5 after character 79 (read as the latitude of station 1): 0 of its 3 "
             "values found from character 109 on; the missing ones keep the values of the line "
             "before\n" +
             W +
             "setup line 8 (read as the longitude of station 2): minutes or seconds of 60 or "
             "more; carry them into the degrees or minutes\n",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", c.setup);
        write_file(dir + "/trelox.dat", stream_a_catalogue());
        const RunResult r = run_trelox(dir, {"setup.frm"});
        // Stations dropped from the list are not an error: the run still ends with status 0, even
        // when a single station is left.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.console, "");
        if (c.contains) {
            EXPECT_NE(r.errors.find(c.errors), std::string::npos) << r.errors;
        } else {
            EXPECT_EQ(r.errors, c.errors);
        }
    }
}

// Three runs share one directory. The catalogue is present for the first two and removed before
// the third, so the order of the blocks matters.
TEST(Warnings, OneStationAndMissingFiles) {
    const std::string dir = make_temp_dir();
    const std::string base = two_station_setup();
    write_file(dir + "/one.frm", base.substr(0, base.find(" Latitude  of station 2")));
    write_file(dir + "/trelox.dat", stream_a_catalogue());
    RunResult r = run_trelox(dir, {"one.frm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, std::string(W) + "the setup file gives one station: no trail angles can "
                                         "be computed; add a second station's latitude and "
                                         "longitude lines after line 7\n");

    // A setup file that cannot be read fails on both streams: the console carries its message and
    // status 1, and the warning adds the file name and the system's reason.
    r = run_trelox(dir, {"missing.frm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, "\nInput file does not exist\n");
    EXPECT_EQ(r.errors, std::string(W) + "cannot read the setup file missing.frm: No such file "
                                         "or directory\n");

    // The setup is valid this time, so the missing catalogue is the sole cause of the failure.
    std::remove((dir + "/trelox.dat").c_str());
    write_file(dir + "/two.frm", base);
    r = run_trelox(dir, {"two.frm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, "\n\nStream info in TRELOX.DAT has disappeared!");
#ifdef TRELOX_TEST_WINDOWS_BUILD
    // A Windows build names the directory from its drive, such as Z:\tmp\...
    const std::string directory_start = ":\\";
    // Skips the drive letter, whichever it is: for Z:\tmp the comparison starts at the second
    // character and matches the colon and backslash.
    const size_t drive_letter = 1;
#else
    const std::string directory_start = "/";
    // An absolute path begins with the slash itself, so nothing is skipped.
    const size_t drive_letter = 0;
#endif
    // The directory's full name varies between runs, so the warning is checked in three pieces:
    // this fixed start, the first characters of an absolute path, and the fixed end.
    const std::string named = std::string(W) + "no trelox.dat in the current directory ";
    const size_t at = r.errors.find(named);
    EXPECT_NE(at, std::string::npos) << r.errors;
    // EXPECT_NE lets the test go on after a failure, and with npos the sum below would wrap round
    // to an unrelated position.
    if (at != std::string::npos) {
        EXPECT_EQ(r.errors.compare(at + named.size() + drive_letter, directory_start.size(),
                                   directory_start),
                  0)
            << r.errors;
    }
    // TRELOX_DATA_DIR must expand to a string literal, because it is joined to its neighbours at
    // compile time.
    EXPECT_TRUE(ends_with(r.errors, "; the shipped catalogue is installed as " TRELOX_DATA_DIR
                                    "/trelox.dat: copy it here\n"));
}

TEST(Warnings, SkippedCatalogueLinesAfterTheRun) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", two_station_setup());
    // The Stream_A record takes 43 characters up to its last blank, so 70 more make 113. Cut after
    // the 80th, 33 are left, which is the number of x's expected in the warning. The first 80
    // characters draw no warning.
    const std::string long_tail(70, 'x');
    write_file(dir + "/trelox.dat",
               "header one\n"
               "Perseids 08/12 8/24 8/13 48 58 1.4 0.2\n" // a second header line is not a record
               "Perseids 08/12 8/24 8/13 48 58 1.4 0.2\n"
               "\n"
               "   \t \n"
               "Stream_A 10/2 11/7 10/21 95.0 15.8 0.7 0.1 " +
                   long_tail +
                   "\n"
                   "Quadrantids of the north 12/28 1/12 1/3 230 49 0.68 -0.19\n");
    const RunResult r = run_trelox(dir, {"setup.frm"});
    EXPECT_EQ(r.status, 0);
    // The quoted text is cut after 40 characters: the Quadrantids line ends at the blank behind
    // 1/3, while the 38 characters of the Perseids line appear in full.
    EXPECT_EQ(r.errors,
              std::string(W) +
                  "trelox.dat line 3 yields no stream and is skipped: \"Perseids 08/12 8/24 "
                  "8/13 48 58 1.4 0.2\"\n" +
                  W +
                  "trelox.dat line 6 (its characters after the 80th) yields no stream and is "
                  "skipped: \"" +
                  std::string(33, 'x') + "\"\n" + W +
                  "trelox.dat line 7 yields no stream and is skipped: \"Quadrantids of the north "
                  "12/28 1/12 1/3 \"\n");
}

TEST(Warnings, WellFormedSetupsSayNothing) {
    const std::string dir = make_temp_dir();
    // The catalogue from the source tree is used here instead of the small test one, so a record
    // in it that yields no stream would fail this test too.
    write_file(dir + "/trelox.dat", read_file(TRELOX_SOURCE_DIR "/data/trelox.dat"));
    // Covers four stations, two stations, and CRLF line ends, whose carriage returns must not be
    // reported as a fault of the values.
    for (const std::string &setup : {template_text(), two_station_setup(), crlf(template_text())}) {
        write_file(dir + "/setup.frm", setup);
        const RunResult r = run_trelox(dir, {"setup.frm"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.errors, "");
    }
    // Run without a setup name, in a directory that holds no trelox.frm yet, so the template is
    // written and there is no edited copy to warn about.
    const RunResult r = run_trelox(dir, {});
    EXPECT_EQ(r.errors, "");
}

TEST(ByteOrderMark, DroppedFromSetupAndCatalogue) {
    // The UTF-8 encoding of U+FEFF, three bytes that some editors put at the start of a text file.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", stream_a_catalogue());
    write_file(dir + "/setup.frm", template_text());
    // ASSERT rather than EXPECT, because the report of this unmarked run is the reference for the
    // comparisons below.
    ASSERT_EQ(run_trelox(dir, {"setup.frm"}).status, 0);
    const std::string plain = read_file(dir + "/trelox.out");

    write_file(dir + "/setup.frm", bom + template_text());
    const RunResult r = run_trelox(dir, {"setup.frm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(read_file(dir + "/trelox.out"), plain);

    // The catalogue's first header line loses the mark; the stream is still listed.
    write_file(dir + "/trelox.dat", bom + stream_a_catalogue());
    EXPECT_EQ(run_trelox(dir, {"setup.frm"}).status, 0);
    EXPECT_EQ(read_file(dir + "/trelox.out"), plain);

    // Only the whole mark is dropped: a first line that merely begins with
    // its first byte keeps that byte, which moves the start date past
    // character 13: the start date stays 0 0 0, too long before the end.
    write_file(dir + "/setup.frm", "\xEF" + template_text());
    const RunResult shifted = run_trelox(dir, {"setup.frm"});
    EXPECT_EQ(shifted.status, 1);
    EXPECT_EQ(shifted.console, "Observing period is longer than 32766 days. Please correct.\n");
    EXPECT_EQ(shifted.errors, std::string(W) + "setup line 1 (start date): 0 of its 3 values "
                                               "found from character 13 on; the missing ones "
                                               "keep the values of the line before\n");
}

// The steps build on each other in one directory: the file written by the first run is the
// unchanged template that the second run finds.
TEST(TemplateFile, EditedCopyIsKept) {
    const std::string usage = "Usage: trelox filename\n\nSee trelox.frm for the right input "
                              "format\n\n";
    const std::string dir = make_temp_dir();
    // Absent: written.
    RunResult r = run_trelox(dir, {});
    EXPECT_EQ(r.status, 0);
    // The program writes the template with CRLF line ends, so the comparison needs crlf().
    EXPECT_EQ(read_file(dir + "/trelox.frm"), crlf(template_text()));
    // Equal to the template: written again, silently.
    r = run_trelox(dir, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, usage);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(read_file(dir + "/trelox.frm"), crlf(template_text()));
    // Empty: nothing to lose, written.
    write_file(dir + "/trelox.frm", "");
    r = run_trelox(dir, {});
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(read_file(dir + "/trelox.frm"), crlf(template_text()));
    // Edited in place, or only its line ends changed: kept byte for byte.
    for (const std::string &edited :
         {with_line(crlf(template_text()), 1, " Start date:  2026  8 11\r"), template_text(),
          crlf(template_text()) + "\r\n"}) {
        write_file(dir + "/trelox.frm", edited);
        r = run_trelox(dir, {});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.console, usage);
        EXPECT_EQ(r.errors, std::string(W) + "trelox.frm differs from the template and is kept "
                                             "as it is; the template was not written (rename "
                                             "the file to get a fresh one)\n");
        EXPECT_EQ(read_file(dir + "/trelox.frm"), edited);
    }
}

// The manual page's sign examples, read by the setup reader.
TEST(SignExamples, AsTheManualPageStatesThem) {
    struct Case {
        const char *values;
        double degrees; // the angle the manual page states
    } cases[] = {
        {"-0 30  0", 0.5},
        {" 0 -19 -41", -(19.0 / 60 + 41.0 / 3600)},
        {" 0 -19 41", -(18.0 / 60 + 19.0 / 3600)},
        {"-5 30  0", -5.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.values);
        // A named, non-const string, because fmemopen takes a writable pointer and reads from this
        // buffer: the string must stay alive and unchanged until the file is closed.
        std::string setup = with_line(two_station_setup(), 4,
                                      std::string(" Latitude  of aiming point:   ") + c.values);
        FILE *file = fmemopen(setup.data(), setup.size(), "rb");
        RunSetup rs = {};
        SetupAsRead as_read = {};
        ASSERT_EQ(read_setup(file, &rs, &as_read), SetupStatus::ok);
        std::fclose(file);
        // aim_lat is in radians, so it is divided back to degrees. The tolerance of 1e-6 degrees
        // is about 0.004 arc seconds, far below the one second (0.00028 degrees) in which the
        // values are written.
        EXPECT_NEAR(rs.aim_lat / RAD_PER_DEG, c.degrees, 1e-6);
    }
}

} // namespace
