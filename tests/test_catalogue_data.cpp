// The shipped stream catalogue, read with the program's own reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "astro/julian_day.h"
#include "core/text_file.h"
#include "report/stream_catalogue.h"
#include "tests/e2e.h"

namespace {

const std::string CATALOGUE = TRELOX_SOURCE_DIR "/data/trelox.dat";

// The shipped catalogue, open after its two header lines.
FILE *open_records() {
    // The caller owns the returned file and closes it. A failed open skips the header reads,
    // because && stops at the null test, and comes back as null just as a missing header line
    // does.
    FILE *file = std::fopen(CATALOGUE.c_str(), "rb");
    char line[81];
    if (file != nullptr && (!read_text_line(file, 80, line) || !read_text_line(file, 80, line))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

TEST(ShippedCatalogue, EveryLineAfterTheHeaderIsACompleteRecord) {
    // Opened here without open_records(), so that the two header lines can be checked too.
    FILE *file = std::fopen(CATALOGUE.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char line[81];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(read_text_line(file, 80, line));
        EXPECT_EQ(line[std::strlen(line) - 1], '\n') << "header line within the line limit";
    }
    std::set<std::string> names;
    int records = 0;
    // The reader keeps the line feed, so a line cut at the 80-character limit shows up by lacking
    // one at its end.
    while (read_text_line(file, 80, line)) {
        SCOPED_TRACE(line);
        const size_t length = std::strlen(line);
        EXPECT_LE(length, 80U);
        EXPECT_EQ(line[length - 1], '\n');
        StreamRecord r;
        ASSERT_TRUE(parse_stream_line(line, &r));
        EXPECT_TRUE(names.insert(r.name).second) << "duplicate name " << r.name;
        // Months and days as calendar values (no octal misreading).
        EXPECT_GE(r.first_month, 1);
        EXPECT_LE(r.first_month, 12);
        EXPECT_GE(r.max_day, 1);
        EXPECT_LE(r.max_day, 31);
        ++records;
    }
    std::fclose(file);
    // A new stream in the catalogue needs this count raised, and the one in
    // AWholeYearReportsEveryStream.
    EXPECT_EQ(records, 35);
}

TEST(ShippedCatalogue, MajorShowersActiveAroundTheirMaxima) {
    struct Case {
        const char *name;
        int16_t y0, m0, d0, y1, m1, d1;
    };
    const Case cases[] = {
        {"Orionids", 2026, 10, 20, 2026, 10, 22},
        {"Perseids", 2026, 8, 11, 2026, 8, 14},
        {"Geminids", 2026, 12, 13, 2026, 12, 15},
        {"Quadrantids", 2026, 12, 31, 2027, 1, 4}, // across the new year
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the years and the two Julian days are filled in; the rest stays zero. The gst
        // output is required by date_to_jd and not used here.
        RunSetup rs = {};
        float gst;
        rs.start_year = c.y0;
        rs.end_year = c.y1;
        date_to_jd(c.y0, c.m0, c.d0, 0, 0, 0, &rs.jd_start, &gst);
        date_to_jd(c.y1, c.m1, c.d1, 0, 0, 0, &rs.jd_end, &gst);
        // Opened afresh for each shower, so the search starts at the first record whatever the
        // catalogue's order.
        FILE *file = open_records();
        ASSERT_NE(file, nullptr);
        StreamRecord r;
        bool found = false;
        while (read_stream_record(file, &r)) {
            if (std::string(r.name) == c.name) {
                found = true;
                EXPECT_TRUE(stream_active_in_period(&rs, &r));
            }
        }
        std::fclose(file);
        // Without this a name absent from the catalogue would pass, as the activity check would
        // never run.
        EXPECT_TRUE(found);
    }
}

TEST(ShippedCatalogue, AWholeYearReportsEveryStream) {
    const std::string dir = make_temp_dir();
    std::string setup = template_text();
    // Each new date is ten characters like the one it replaces, blanks included, so the setup's
    // columns stay put. If the template loses a date, find gives npos and replace throws.
    setup.replace(setup.find("1996 10 29"), 10, "2026  1  1");
    setup.replace(setup.find("1996 11  3"), 10, "2026 12 31");
    write_file(dir + "/setup.txt", setup);
    write_file(dir + "/trelox.dat", read_file(CATALOGUE));
    const RunResult r = run_trelox(dir, {"setup.txt"});
    EXPECT_EQ(r.status, 0);
    const std::string report = read_file(dir + "/trelox.out");

    FILE *file = open_records();
    ASSERT_NE(file, nullptr);
    StreamRecord rec;
    int blocks = 0;
    while (read_stream_record(file, &rec)) {
        char name_line[32];
        // The name must stand alone after an empty line, padded to 18 columns plus a blank:
        // "Perseids" is followed by 11 blanks. The buffer holds names of up to 24 characters.
        std::snprintf(name_line, sizeof name_line, "\r\n\r\n%-18s \r\n", rec.name);
        EXPECT_NE(report.find(name_line), std::string::npos) << rec.name;
        ++blocks;
    }
    std::fclose(file);
    // Also shows that the loop reached the last record and did not stop early.
    EXPECT_EQ(blocks, 35);
}

} // namespace
