// Names the outputs repeat, as trelox-sky --plots reads them: a station's
// name in a campaign file and a stream's name in either catalogue. Text the
// pictures cannot draw, or that would break a line of the text or a row of
// a CSV file, is refused at its line with the code point or byte it holds;
// names beyond ASCII that are plain text run and come out byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;

// One night of two stations; the name of station 1 is on line 8, its
// string opening at column 8.
std::string campaign_named(const std::string &name) {
    return "start = 2026-08-12\nend = 2026-08-12\n[aim]\nlat = 51.5\nlon = 5.5\n"
           "height_km = 100\n[[station]]\nname = \"" +
           name +
           "\"\nlat = 52.09\nlon = 5.163\nheight_m = 10\n[[station]]\n"
           "name = \"Brussels\"\nlat = 50.8475\nlon = 4.3528\nheight_m = 100\n";
}

// A shower catalogue of the Perseids (its line 2), under a given name and code.
std::string shower_catalogue(const std::string &name, const std::string &code) {
    return "name\tcode\tfirst\tlast\tmax\tlambda\tra_deg\tdec_deg\tra_drift_deg_per_day\t"
           "dec_drift_deg_per_day\tzhr\tv_inf_km_s\tr\n" +
           name + "\t" + code + "\t07/17\t08/24\t08/13\t140.0\t48\t58\t1.42\t0.20\t100\t59\t2.2\n";
}

// A classic catalogue of the Perseids (its line 3) under a given name.
std::string classic_catalogue(const std::string &name) {
    return "h1\nh2\n" + name + " 7/17 8/24 8/13 48 58 1.42 0.20 PER 100\n";
}

RunResult run_plots(const std::string &dir, const std::string &toml, const std::string &catalogue,
                    const std::string &catalogue_name) {
    write_file(dir + "/c.toml", toml);
    write_file(dir + "/" + catalogue_name, catalogue);
    return run_binary(SKY, dir, {"-c", catalogue_name, "--plots", "plots", "c.toml"});
}

// A refused run leaves none of its files.
void expect_refused(const std::string &dir, const RunResult &r, const std::string &message) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, message);
    EXPECT_FALSE(file_exists(dir + "/trelox-sky.txt"));
    EXPECT_FALSE(file_exists(dir + "/trelox-sky-stations.csv"));
    EXPECT_FALSE(file_exists(dir + "/plots"));
}

} // namespace

// Each kind of code point a name may not hold, at the edges of its ranges,
// written as a TOML escape; the message gives the place of the name's string.
TEST(Names, StationNameRefusesWhatCannotBeShownOrDrawn) {
    const std::string control = "a control character; give one line of plain text\n";
    const std::string bidi = "a bidirectional control; remove it\n";
    const std::string nonchar = "a noncharacter; remove it\n";
    struct Case {
        const char *escape; // in the TOML string
        std::string fault;  // after "holds "
    } cases[] = {
        {"\\t", "U+0009, " + control},
        {"\\u001F", "U+001F, " + control},
        {"\\u007F", "U+007F, " + control},
        {"\\u0080", "U+0080, " + control},
        {"\\u0085", "U+0085, " + control},
        {"\\u009F", "U+009F, " + control},
        {"\\u2028", "U+2028, a line separator; give one line of text\n"},
        {"\\u2029", "U+2029, a paragraph separator; give one line of text\n"},
        {"\\u061C", "U+061C, " + bidi},
        {"\\u200E", "U+200E, " + bidi},
        {"\\u200F", "U+200F, " + bidi},
        {"\\u202A", "U+202A, " + bidi},
        {"\\u202E", "U+202E, " + bidi},
        {"\\u2066", "U+2066, " + bidi},
        {"\\u2069", "U+2069, " + bidi},
        {"\\uFDD0", "U+FDD0, " + nonchar},
        {"\\uFDEF", "U+FDEF, " + nonchar},
        {"\\uFFFE", "U+FFFE, " + nonchar},
        {"\\uFFFF", "U+FFFF, " + nonchar},
        {"\\U0001FFFE", "U+1FFFE, " + nonchar},
        {"\\U0010FFFF", "U+10FFFF, " + nonchar},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escape);
        const std::string dir = make_temp_dir();
        const RunResult r = run_plots(dir, campaign_named(std::string("Utr") + c.escape + "echt"),
                                      shower_catalogue("Perseids", "PER"), "showers.tsv");
        expect_refused(dir, r, "trelox-sky: c.toml:8:8: name of station 1 holds " + c.fault);
    }
    // Bytes that are not UTF-8 (Latin-1 e acute, an overlong '/') stop the
    // reading at the name's line.
    for (const std::string bytes : {"\xE9", "\xC0\xAF"}) {
        const std::string dir = make_temp_dir();
        const RunResult r = run_plots(dir, campaign_named("Utr" + bytes + "cht"),
                                      shower_catalogue("Perseids", "PER"), "showers.tsv");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors.find("trelox-sky: c.toml:8:"), 0U) << r.errors;
        EXPECT_FALSE(file_exists(dir + "/plots"));
    }
}

// A stream's name (and a shower catalogue's code) that is not UTF-8 or
// holds what may not be drawn: refused at its line, in either format.
TEST(Names, StreamNameRefusesWhatCannotBeShownOrDrawn) {
    const std::string utf8 = ", which is not UTF-8; save the file as UTF-8\n";
    struct Case {
        std::string catalogue;
        const char *file;
        std::string message; // after "trelox-sky: FILE: "
    } cases[] = {
        {shower_catalogue("Pers\xE9ids", "PER"), "showers.tsv",
         "line 2: name holds the byte 0xE9" + utf8},
        // An overlong '/' of two and of three bytes, a lead byte where a
        // continuation byte belongs, a surrogate U+D800, a value past
        // U+10FFFF, a sequence cut short, a stray continuation byte.
        {shower_catalogue("Pers\xC0\xAFids", "PER"), "showers.tsv",
         "line 2: name holds the byte 0xC0" + utf8},
        {shower_catalogue("Pers\xE0\x80\xAFids", "PER"), "showers.tsv",
         "line 2: name holds the byte 0xE0" + utf8},
        {shower_catalogue("Pers\xC3\xC3\xA9ids", "PER"), "showers.tsv",
         "line 2: name holds the byte 0xC3" + utf8},
        {shower_catalogue("Pers\xED\xA0\x80ids", "PER"), "showers.tsv",
         "line 2: name holds the byte 0xED" + utf8},
        {shower_catalogue("Pers\xF4\x90\x80\x80ids", "PER"), "showers.tsv",
         "line 2: name holds the byte 0xF4" + utf8},
        {shower_catalogue("Perseids\xE2\x80", "PER"), "showers.tsv",
         "line 2: name holds the byte 0xE2" + utf8},
        {shower_catalogue("Pers\x80ids", "PER"), "showers.tsv",
         "line 2: name holds the byte 0x80" + utf8},
        {shower_catalogue("Pers\xEF\xBF\xBEids", "PER"), "showers.tsv",
         "line 2: name holds U+FFFE, a noncharacter; remove it\n"},
        {shower_catalogue("Pers\x01ids", "PER"), "showers.tsv",
         "line 2: name holds U+0001, a control character; give one line of plain text\n"},
        {shower_catalogue("Perseids", "P\xE2\x80\xAER"), "showers.tsv",
         "line 2: code of Perseids holds U+202E, a bidirectional control; remove it\n"},
        {classic_catalogue("Pers\xE9ids"), "trelox.dat",
         "line 3: stream name holds the byte 0xE9" + utf8},
        {classic_catalogue("Pers\xC2\x85ids"), "trelox.dat",
         "line 3: stream name holds U+0085, a control character; give one line of plain text\n"},
        {classic_catalogue("Pers\xEF\xB7\x90ids"), "trelox.dat",
         "line 3: stream name holds U+FDD0, a noncharacter; remove it\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const std::string dir = make_temp_dir();
        const RunResult r = run_plots(dir, campaign_named("Utrecht"), c.catalogue, c.file);
        expect_refused(dir, r, std::string("trelox-sky: ") + c.file + ": " + c.message);
    }
}

// Plain text beyond ASCII, the code points beside each refused range
// among it, is drawn and comes out as written.
TEST(Names, NamesBeyondAsciiRunAndComeOutByteForByte) {
    struct Case {
        std::string station; // UTF-8
        std::string stream;
        const char *file;
    } cases[] = {
        {"\xC3\x9C"
         "berlingen",
         "Pers\xC3\xA9ids", "showers.tsv"},
        {"Ond\xC5\x99"
         "ejov",
         "Pers\xC3\xA9ids", "trelox.dat"},
        // U+00A0, U+200D, U+2027, U+202F, U+2065, U+206A, U+FDCF, U+FDF0, U+FFFD,
        // U+10FFFD: none of them is refused.
        {"A\xC2\xA0"
         "B\xE2\x80\x8D"
         "C\xE2\x80\xA7"
         "D\xE2\x80\xAF"
         "E",
         "F\xE2\x81\xA5G\xE2\x81\xAAH", "showers.tsv"},
        {"\xEF\xB7\x8F"
         "a\xEF\xB7\xB0"
         "b\xEF\xBF\xBD"
         "c\xF4\x8F\xBF\xBD",
         "Kappa", "trelox.dat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.station);
        const std::string dir = make_temp_dir();
        const std::string catalogue = std::string(c.file) == "showers.tsv"
                                          ? shower_catalogue(c.stream, "PER")
                                          : classic_catalogue(c.stream);
        const RunResult r = run_plots(dir, campaign_named(c.station), catalogue, c.file);
        ASSERT_EQ(r.status, 0) << r.errors;
        // The stations CSV's first row after its header opens with the name.
        const std::string stations = read_file(dir + "/trelox-sky-stations.csv");
        EXPECT_NE(stations.find("\n" + c.station + ","), std::string::npos) << stations;
        const std::string text = read_file(dir + "/trelox-sky.txt");
        EXPECT_NE(text.find(c.station), std::string::npos);
        EXPECT_NE(text.find(c.stream), std::string::npos);
        EXPECT_TRUE(file_exists(dir + "/plots/sheet.pdf"));
        EXPECT_TRUE(file_exists(dir + "/plots/2026-08-12-Sporadic.png"));
    }
}

// The sheet's title names the setup file: cut to fit at a character's
// start, it is drawn; a file name that is not UTF-8 is drawn with U+FFFD
// for each byte that is not.
TEST(Names, TheSheetTitlesTheSetupFileWhateverItsBytes) {
    struct Case {
        std::string file;
        std::string title; // the sheet's first line
    } cases[] = {
        // "trelox-sky campaign: " and 73 letters fill 94 of the title's 95
        // bytes: the cut falls inside the u umlaut that follows.
        {std::string(73, 'k') + "\xC3\xBC.toml", "trelox-sky campaign: " + std::string(73, 'k')},
        {"c\xFF.toml", "trelox-sky campaign: c\xEF\xBF\xBD.toml"},
        {"c\xEF\xBF\xBF.toml", "trelox-sky campaign: c\xEF\xBF\xBD.toml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const std::string dir = make_temp_dir();
        write_file(dir + "/" + c.file, campaign_named("Utrecht"));
        write_file(dir + "/showers.tsv", shower_catalogue("Perseids", "PER"));
        const RunResult r = run_binary(SKY, dir, {"-c", "showers.tsv", "--plots", "plots", c.file});
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_TRUE(file_exists(dir + "/plots/sheet.pdf"));
#ifdef TRELOX_PDFTOTEXT
        const RunResult text =
            run_binary(TRELOX_PDFTOTEXT, dir, {"-f", "1", "-l", "1", "plots/sheet.pdf", "-"});
        EXPECT_EQ(text.console.substr(0, text.console.find('\n')), c.title);
#endif
    }
}
