// How trelox-sky reads a campaign file before its TOML is parsed: files too
// large or not regular refused at once, NUL bytes and characters beyond
// ASCII where TOML allows none refused with their place, and names beyond
// ASCII read as written wherever a TOML string may hold them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;

// Two stations on Lake Constance, one night.
const std::string LAKE_TOML = "start = 2026-08-11\n"
                              "end = 2026-08-11\n"
                              "[aim]\n"
                              "lat = 47.7\n"
                              "lon = 9.2\n"
                              "height_km = 100\n"
                              "[[station]]\n"
                              "name = \"Konstanz\"\n"
                              "lat = 47.66\n"
                              "lon = 9.18\n"
                              "height_m = 400\n"
                              "[[station]]\n"
                              "name = \"Friedrichshafen\"\n"
                              "lat = 47.65\n"
                              "lon = 9.48\n"
                              "height_m = 400\n";

// A directory with the shipped shower catalogue.
std::string run_dir() {
    const std::string dir = make_temp_dir();
    write_file(dir + "/showers.tsv",
               read_file(std::string(TRELOX_SOURCE_DIR) + "/data/showers.tsv"));
    return dir;
}

const std::string STRAY = "TOML syntax error: a character beyond ASCII outside a string or a "
                          "comment; write names and text in quotes, degrees as numbers (51.5, "
                          "not 51.5\u00b0)\n";

} // namespace

// Each file is refused at the place named (line:column, columns counting
// characters), before the TOML reader sees it, and no output appears.
TEST(CampaignReading, RefusesWhatTheTomlReaderCannotTake) {
    const std::string dir = run_dir();
    const std::string T = LAKE_TOML;
    const std::string NUL(1, '\0');
    struct Case {
        std::string toml;
        std::string message; // after "trelox-sky: c.toml:"
    } cases[] = {
        // A NUL byte anywhere: before a quote, within a comment.
        {edited(T, "lat = 47.7", "lat = 47" + NUL + "\"5\u00b0\""),
         "4:9: TOML syntax error: a NUL byte (character 0); a campaign file is text, save it as "
         "UTF-8 text\n"},
        {T + "# Lake" + NUL + "\n", "17:7: TOML syntax error: a NUL byte"},
        // A quote after a dot or a bracket within a value opens no string:
        // the degree sign stands outside every string.
        {edited(T, "lat = 47.7", "lat = 47.\"7\u00b0\""), "4:12: " + STRAY},
        {edited(T, "lat = 47.7", "lat = 47[\"7\u00b0\"]"), "4:12: " + STRAY},
        // The same for a quote after a string.
        {edited(T, "name = \"Konstanz\"", "name = \"Konstanz\" \"\u00dc\""),
         "8:19: TOML syntax error: '\"' where a key, a value, a comment or the line's end was "
         "expected\n"},
        // Where the text leaves TOML's grammar, a name beyond ASCII further
        // on is not let through; the place named is the fault's.
        {edited(edited(T, "lon = 9.2", "lon = 9.2 x"), "name = \"Konstanz\"",
                "name = \"K\u00f6nstanz\""),
         "5:11: TOML syntax error: 'x' where a key, a value, a comment or the line's end was "
         "expected\n"},
        // The same where the text after a value is the character itself,
        // and where a string does not close on its line.
        {edited(T, "lon = 9.18", "lon = 9.18 \u00b0"), "10:12: " + STRAY},
        {edited(edited(T, "name = \"Konstanz\"", "name = \"Konstanz"), "name = \"Friedrichshafen\"",
                "name = \"Fr\u00fcdrichshafen\""),
         "8:17: TOML syntax error: the line ends within a string, a key or a table's header; "
         "close it on its line\n"},
        // Three quotes close a multi-line string, one or two more belong
        // to it; a sixth follows it.
        {edited(edited(T, "name = \"Konstanz\"", "name = \"\"\"Konstanz\"\"\"\"\"\""),
                "name = \"Friedrichshafen\"", "name = \"Fr\u00fcdrichshafen\""),
         "8:24: TOML syntax error: '\"' where a key, a value, a comment or the line's end was "
         "expected\n"},
        // Bytes that are not UTF-8 (an overlong A) beginning a line that a
        // line-ending backslash continues.
        {edited(T, "name = \"Konstanz\"",
                "name = \"\"\"\\\n\xC1\x81"
                "bc\"\"\""),
         "9:1: TOML syntax error: bytes that are not UTF-8; save the file as UTF-8 text\n"},
        // A backslash before a character beyond ASCII, in both kinds of
        // basic string.
        {edited(T, "name = \"Konstanz\"", "name = \"K\\\u00f6nstanz\""),
         "8:11: TOML syntax error: a backslash before a character beyond ASCII; write the "
         "character alone (and \\\\ for a backslash)\n"},
        {edited(T, "name = \"Konstanz\"", "name = \"\"\"K\\\u00f6nstanz\"\"\""),
         "8:13: TOML syntax error: a backslash before a character beyond ASCII"},
        // A date, a blank and one digit.
        {edited(T, "start = 2026-08-11", "start = 2026-08-11 2"),
         "1:20: TOML syntax error: a value, a blank and one digit; write a date alone "
         "(2026-08-11) or with a time (2026-08-11 20:00:00)\n"},
        // A table's header whose name begins with neither a key's character
        // nor a quote.
        {edited(T, "[aim]", "[[?aim]]"),
         "3:3: TOML syntax error: a table's name begins with a letter, a digit, _, - or a "
         "quote, as in [[station]]\n"},
        {edited(T, "[aim]", "[\n"), "3:2: TOML syntax error: a table's name begins with"},
        // An array's value that begins with a closing brace.
        {edited(T, "start = 2026-08-11", "start = [}]"),
         "1:10: TOML syntax error: '}' where a value of the array was expected\n"},
    };
    for (const Case &c : cases) {
        write_file(dir + "/c.toml", c.toml);
        const RunResult r = run_binary(SKY, dir, {"c.toml"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.errors.find("trelox-sky: c.toml:" + c.message), 0U)
            << "expected: " << c.message << "\ngot: " << r.errors;
        EXPECT_FALSE(file_exists(dir + "/trelox-sky.csv")) << c.message;
    }
}

// Names beyond ASCII in every kind of string TOML has, also where a
// line-ending backslash continues a multi-line string onto a line that
// begins with one: each reaches the stations CSV as written.
TEST(CampaignReading, NamesBeyondAsciiReadAsWritten) {
    const std::string dir = run_dir();
    struct Case {
        std::string first_name; // as the file writes it
        std::string as_read;
    } cases[] = {
        {"\"\"\"\\\n    \u00dcberlingen\"\"\"", "\u00dcberlingen"},
        {"\"\"\"Bad \\  \n \t\n\n   \u00dcrach\"\"\"", "Bad \u00dcrach"},
        // Four bytes of UTF-8 (U+20B9F) and three (U+20AC) after the
        // backslash, the latter after a CR LF and before an escape.
        {"\"\"\"\\\n\U00020B9F sky\"\"\"", "\U00020B9F sky"},
        {"\"\"\"\\\r\n\u20ac \\u00e9\"\"\"", "\u20ac \u00e9"},
        {"'''Z\u00fcrich'''", "Z\u00fcrich"},
        {"'Gen\u00e8ve'", "Gen\u00e8ve"},
    };
    for (const Case &c : cases) {
        write_file(dir + "/c.toml",
                   edited(LAKE_TOML, "name = \"Konstanz\"", "name = " + c.first_name));
        const RunResult r = run_binary(SKY, dir, {"c.toml"});
        EXPECT_EQ(r.status, 0) << c.as_read << "\n" << r.errors;
        const std::string stations = read_file(dir + "/trelox-sky-stations.csv");
        EXPECT_NE(stations.find("\n" + c.as_read + ",47.660000,9.180000,"), std::string::npos)
            << c.as_read << "\n"
            << stations;
        unlink((dir + "/trelox-sky-stations.csv").c_str());
    }
    // A comment right after a value, and after a header, is the file's own text.
    write_file(dir + "/c.toml",
               edited(edited(LAKE_TOML, "lat = 47.66", "lat = 47.66#47\u00b039'36\""), "[aim]",
                      "[aim]# \u00fcber dem Bodensee"));
    const RunResult commented = run_binary(SKY, dir, {"c.toml"});
    EXPECT_EQ(commented.status, 0) << commented.errors;
}

// A campaign file of 1 MiB runs; one byte more, a device behind a link, a
// directory are refused at once, naming the file and what it is.
TEST(CampaignReading, RefusesFilesTooLargeOrNotRegular) {
    const std::string dir = run_dir();
    const size_t MIB = 1048576;
    // A comment line pads the file to its size, its line feed included.
    const auto padded = [](size_t size) {
        return LAKE_TOML + "#" + std::string(size - LAKE_TOML.size() - 2, 'x') + "\n";
    };
    write_file(dir + "/c.toml", padded(MIB));
    ASSERT_EQ(read_file(dir + "/c.toml").size(), MIB);
    const RunResult whole = run_binary(SKY, dir, {"c.toml"});
    EXPECT_EQ(whole.status, 0) << whole.errors;
    // A link to a regular file is the file.
    ASSERT_EQ(symlink("c.toml", (dir + "/link.toml").c_str()), 0);
    const RunResult linked = run_binary(SKY, dir, {"link.toml"});
    EXPECT_EQ(linked.status, 0) << linked.errors;

    write_file(dir + "/big.toml", padded(MIB + 1));
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.toml").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/dir.toml").c_str(), 0755), 0);
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {"big.toml", "trelox-sky: big.toml: is 1048577 bytes, more than a campaign file's 1048576 "
                     "(1 MiB); give the campaign file itself\n"},
        {"zero.toml", "trelox-sky: zero.toml: is not a regular file (a device, a pipe or a "
                      "socket); give the campaign file itself\n"},
        {"dir.toml", "trelox-sky: dir.toml: is a directory, not a campaign file\n"},
    };
    for (const Case &c : cases) {
        unlink((dir + "/trelox-sky.csv").c_str());
        // Seconds, not the minutes /dev/zero would take to fill the memory.
        const RunResult r = run_binary(SKY, dir, {c.file}, 5);
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_EQ(r.errors, c.message);
        EXPECT_FALSE(file_exists(dir + "/trelox-sky.csv")) << c.file;
    }
}
