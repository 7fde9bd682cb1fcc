// Hostile setup files and catalogues: every run ends quickly with status 0
// or 1, and leaves the files its outcome calls for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

// Runs the trelox program on damaged or extreme input and checks its exit status, console text and
// report. Each test writes a setup file, a catalogue or both into a directory of its own, starts
// the program there and then reads back what it left. Most setups are the good template with the
// values of one line swapped, so a failure points at that line. The text below closes a complete
// report: finding it at the very end shows that the run was not cut short.
const char *const CLOSING_NOTE = "field of either station (close to radiant).";

// The template with the values of line n (from 1) replaced.
std::string with_values(int n, const std::string &values) {
    // Works on a copy of the template, which must have a line n at least as long as its label;
    // otherwise the length computed for the replacement wraps around.
    std::string setup = template_text();
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        start = setup.find('\n', start) + 1;
    }
    const size_t label = n <= 2 ? 12 : 29;
    const size_t end = setup.find('\n', start);
    return setup.replace(start + label, end - start - label, values);
}

// One run: what names the case in failure messages, the other two are the full contents of
// setup.txt and trelox.dat.
struct Hostile {
    std::string what;
    std::string setup;
    std::string catalogue;
};

std::vector<Hostile> hostile_inputs() {
    // The sizes aim at single precision: 1e39 is above its maximum of about 3.4e38, and 1.5e9
    // degrees is 1e8 hours, where neighbouring values lie 8 apart, so adding 1 changes nothing.
    std::vector<Hostile> cases = {
        {"aiming longitude 1e39 degrees (infinite)", with_values(5, " 1e39 0 0"),
         stream_a_catalogue()},
        {"aiming longitude 1e12 degrees", with_values(5, " 1e12 0 0"), stream_a_catalogue()},
        {"aiming longitude 1.5e9 degrees (h + 1 == h)", with_values(5, " 1.5e9 0 0"),
         stream_a_catalogue()},
        {"station longitude 1e12 degrees", with_values(7, " 1e12 0 0"), stream_a_catalogue()},
        {"station longitude 1e39 degrees", with_values(7, " 1e39 0 0"), stream_a_catalogue()},
        {"200-character line", std::string(200, '7') + "\n" + template_text(),
         stream_a_catalogue()},
        {"empty setup file", "", stream_a_catalogue()},
        {"setup file of one line", " Start date:  1996 10 29\n", stream_a_catalogue()},
        {"catalogue of over-long lines", template_text(),
         "h1\nh2\n" + std::string(1000, 'x') + "\n" + std::string(300, '9') + "\n"},
        {"catalogue with huge and odd numbers", template_text(),
         "h1\nh2\nA 99999999/7 0x7fffffff/-5 -40000/40000 1e39 -1e39 nan inf\n"
         "B 10/2 11/7 10/21 nan nan nan nan\n"},
        {"dates at the 16-bit limits", with_values(1, " 32767 32767 32767"), stream_a_catalogue()},
        {"six station pairs", template_text() + template_text().substr(template_text().find('[')),
         stream_a_catalogue()},
    };
    std::string garbage;
    // 7919 is odd, so the bytes run through all 256 values before repeating, NUL and newline among
    // them. The sequence is fixed, so a failure can be repeated.
    for (int i = 0; i < 3000; ++i) {
        garbage += static_cast<char>((i * 7919 + 13) % 256);
    }
    cases.push_back({"binary garbage setup", garbage, stream_a_catalogue()});
    cases.push_back({"binary garbage catalogue", template_text(), garbage});
    for (int line = 3; line <= 13; ++line) {
        for (const char *values : {" nan nan nan", " inf -inf 0", " -nan 1e39 -1e39"}) {
            cases.push_back({"line " + std::to_string(line) + ":" + values,
                             with_values(line, values), stream_a_catalogue()});
        }
    }
    return cases;
}

TEST(HostileInput, EndsQuicklyWithStatusZeroOrOne) {
    for (const Hostile &c : hostile_inputs()) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.txt", c.setup);
        write_file(dir + "/trelox.dat", c.catalogue);
        const RunResult r = run_trelox(dir, {"setup.txt"}, 10);
        // A failed ASSERT ends the whole test, leaving later cases unrun, while the EXPECTs below
        // let the loop go on.
        ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status;
        const std::string report = read_file(dir + "/trelox.out");
        if (r.status == 0) {
            EXPECT_EQ(r.console, "");
            EXPECT_TRUE(ends_with(report, CLOSING_NOTE));
        } else {
            EXPECT_NE(r.console, "");
        }
    }
}

TEST(HostileInput, HugeLongitudeStillGivesFourteenRowsANight) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.txt", with_values(5, " 1.5e9 0 0"));
    write_file(dir + "/trelox.dat", stream_a_catalogue());
    // Must hold before the report is searched: substr throws when find returns npos.
    ASSERT_EQ(run_trelox(dir, {"setup.txt"}, 10).status, 0);
    const std::string report = read_file(dir + "/trelox.out");
    const std::string block = report.substr(report.find("Stream_A           "));
    EXPECT_EQ(count(block, ":00:00"), 14U);
    // The pointing table too: five nights (the window's ends coincide), each
    // opened by its 0h UT line and cut at fourteen rows.
    const std::string table = report.substr(0, report.find("\r\n\r\n\r\nAngles"));
    EXPECT_EQ(count(table, ":00:00"), 5U * 14U + 5U);
}

TEST(HostileInput, PeriodTooLongForTheNightCount) {
    const std::string dir = make_temp_dir();
    // From 1996-10-29 this is 36530 days, over the limit of 32766.
    write_file(dir + "/setup.txt", with_values(2, " 2096 11  3"));
    write_file(dir + "/trelox.dat", stream_a_catalogue());
    const RunResult r = run_trelox(dir, {"setup.txt"}, 10);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, "Observing period is longer than 32766 days. Please correct.\n");
    EXPECT_EQ(read_file(dir + "/trelox.out"), "");

    // 32751 days from 1996-10-29 are still planned in full.
    const std::string dir2 = make_temp_dir();
    write_file(dir2 + "/setup.txt", with_values(2, " 2086  6 30"));
    // With no stream entry after the two heading lines, the long run exercises mainly the count of
    // nights.
    write_file(dir2 + "/trelox.dat", "h1\nh2\n");
    const RunResult r2 = run_trelox(dir2, {"setup.txt"}, 60);
    EXPECT_EQ(r2.status, 0);
    EXPECT_TRUE(ends_with(read_file(dir2 + "/trelox.out"), CLOSING_NOTE));
}

TEST(HostileInput, FullDiskIsAFailure) {
    // Report linked to a device that is always full.
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.txt", template_text());
    write_file(dir + "/trelox.dat", stream_a_catalogue());
    // Opening /dev/full succeeds and only writing fails, with buffered output perhaps as late as
    // the flush or close.
    ASSERT_EQ(symlink("/dev/full", (dir + "/trelox.out").c_str()), 0);
    const RunResult r = run_trelox(dir, {"setup.txt"}, 10);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, "\nDisk full ...\n");

    // Template linked to it.
    const std::string dir2 = make_temp_dir();
    ASSERT_EQ(symlink("/dev/full", (dir2 + "/trelox.frm").c_str()), 0);
    // Without arguments the program writes the template, and the usage text comes out before the
    // failure is reported.
    const RunResult r2 = run_trelox(dir2, {}, 10);
    EXPECT_EQ(r2.status, 1);
    EXPECT_EQ(
        r2.console,
        "Usage: trelox filename\n\nSee trelox.frm for the right input format\n\n\nDisk full ...\n");
}

TEST(HostileInput, DirectoryAsSetupFileIsNotAFile) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", stream_a_catalogue());
    // On Linux a directory can be opened for reading and fails only at the first read, so a
    // successful open does not prove there is a file.
    const RunResult r = run_trelox(dir, {"."}, 10);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, "\nInput file does not exist\n");
    // No report is made of a setup that cannot be read.
    EXPECT_FALSE(file_exists(dir + "/trelox.out"));
}

} // namespace
