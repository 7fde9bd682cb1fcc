#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/text_file.h"

namespace {

std::string printf_fixed(double value, int width, int precision, bool zero_pad) {
    char format[32];
    std::snprintf(format, sizeof format, zero_pad ? "%%0%d.%df" : "%%%d.%df", width, precision);
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string fixed(double value, int width, int precision, bool zero_pad) {
    TextLine line;
    line_clear(&line);
    line_append_fixed(&line, value, width, precision, zero_pad);
    return std::string(line.text, static_cast<size_t>(line.length));
}

// The report's conversions: "%2.0f", "%02.0f", "%4.0f", "%5.0f", "%8.0f",
// "%22.0f", "%7.1f", "%9.1f", "%10.1f", "%3.0f".
const struct {
    int width, precision;
    bool zero_pad;
} CONVERSIONS[] = {{2, 0, false},  {2, 0, true},  {4, 0, false}, {5, 0, false},  {8, 0, false},
                   {22, 0, false}, {7, 1, false}, {9, 1, false}, {10, 1, false}, {3, 0, false}};

TEST(LineAppendFixed, PrintsWhatPrintfPrints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double special[] = {0.0,   -0.0,   0.5,  1.5,   2.5,  -0.5,    -2.5,  59.5,
                              59.49, 23.995, 9.95, -9.95, 1e38, -3.4e38, 1e-40, 2450386.5,
                              nan,   -nan,   inf,  -inf,  0.05, 0.25,    -12.0, 360.0};
    for (const auto &c : CONVERSIONS) {
        for (double v : special) {
            EXPECT_EQ(fixed(v, c.width, c.precision, c.zero_pad),
                      printf_fixed(v, c.width, c.precision, c.zero_pad))
                << v << " width " << c.width << " precision " << c.precision;
        }
    }
    // Single-precision values of every size, as the report stores them.
    std::mt19937 random(12345);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 200000; ++i) {
        const uint32_t b = bits(random);
        float f;
        std::memcpy(&f, &b, sizeof f);
        const double v = i % 2 == 0 ? static_cast<double>(f)
                                    : std::ldexp(static_cast<double>(f), -100 - (i % 60));
        const auto &c =
            CONVERSIONS[static_cast<size_t>(i) % (sizeof CONVERSIONS / sizeof CONVERSIONS[0])];
        ASSERT_EQ(fixed(v, c.width, c.precision, c.zero_pad),
                  printf_fixed(v, c.width, c.precision, c.zero_pad))
            << v;
    }
}

TEST(LineAppendFixed, ZeroPaddingFollowsTheSign) {
    // Wider zero-padded fields than the report's own: the zeros go after the sign.
    EXPECT_EQ(fixed(-5.0, 4, 0, true), "-005");
    EXPECT_EQ(fixed(-0.25, 6, 1, true), "-000.2");
    EXPECT_EQ(fixed(7.0, 3, 0, true), "007");
}

// Every whole-number cell width of the report, blank- and zero-padded.
const int WHOLE_WIDTHS[] = {1, 2, 3, 4, 5, 8, 22};

// Checks one value in every whole-number cell form against printf.
void expect_whole_cells_as_printf(double value) {
    for (int width : WHOLE_WIDTHS) {
        for (bool zero_pad : {false, true}) {
            ASSERT_EQ(fixed(value, width, 0, zero_pad), printf_fixed(value, width, 0, zero_pad))
                << std::hexfloat << value << " width " << width << " zero_pad " << zero_pad;
        }
    }
}

TEST(LineAppendFixed, WholeCellsPrintWhatPrintfPrints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double two53 = 9007199254740992.0;
    // Signed zeros, ties, a negative value that rounds to zero, values that
    // cannot be rounded as integers, and the magnitudes around 2^53.
    const double special[] = {0.0,
                              -0.0,
                              0.5,
                              -0.5,
                              1.5,
                              -1.5,
                              2.5,
                              -2.5,
                              23.5,
                              -23.5,
                              59.5,
                              -59.5,
                              -0.4,
                              0.4,
                              nan,
                              -nan,
                              inf,
                              -inf,
                              two53,
                              two53 - 1,
                              -two53 + 1,
                              two53 + 2,
                              -two53,
                              -two53 - 2,
                              1e38,
                              -1e38,
                              3.4e38,
                              1.7e308,
                              -1.7e308,
                              4.9e-324,
                              -4.9e-324,
                              0.49999999999999994,
                              -0.49999999999999994,
                              4503599627370495.5,
                              -4503599627370495.5,
                              4503599627370497.0};
    for (double v : special) {
        expect_whole_cells_as_printf(v);
    }
    // Every float in [-1000, 1000] whose fraction is exactly one half, and
    // the doubles and floats next to it on either side.
    for (int k = -1000; k < 1000; ++k) {
        const double tie = k + 0.5;
        const float tie_single = static_cast<float>(tie);
        expect_whole_cells_as_printf(tie);
        expect_whole_cells_as_printf(std::nextafter(tie, -inf));
        expect_whole_cells_as_printf(std::nextafter(tie, inf));
        expect_whole_cells_as_printf(static_cast<double>(std::nextafter(tie_single, -HUGE_VALF)));
        expect_whole_cells_as_printf(static_cast<double>(std::nextafter(tie_single, HUGE_VALF)));
    }
}

TEST(LineAppendFixed, WholeCellsOfTableRangesPrintWhatPrintfPrints) {
    // Row hours, hours and minutes of right ascension, degrees and minutes of
    // declination, trail angles in degrees (marked ones negative): floats and
    // angles converted from radians, each in one width in turn.
    std::mt19937 random(20240613);
    std::uniform_real_distribution<float> table_range(-200.0F, 200.0F);
    std::uniform_real_distribution<float> angle_rad(-3.2F, 3.2F);
    for (int i = 0; i < 3000000; ++i) {
        const double v = i % 2 == 0 ? static_cast<double>(table_range(random))
                                    : static_cast<double>(angle_rad(random)) / 0.017453292519943295;
        const int width =
            WHOLE_WIDTHS[static_cast<size_t>(i) % (sizeof WHOLE_WIDTHS / sizeof(int))];
        const bool zero_pad = (i / 7) % 2 == 0;
        ASSERT_EQ(fixed(v, width, 0, zero_pad), printf_fixed(v, width, 0, zero_pad))
            << std::hexfloat << v << " width " << width << " zero_pad " << zero_pad;
    }
}

// Checks a value in every whole-number cell form after a line of each of
// the lengths that put the cell's fill run at the line's end.
void expect_whole_cells_near_the_end(double value) {
    for (int used : {TEXT_LINE_MAX - FILL_RUN - 2, TEXT_LINE_MAX - FILL_RUN - 1,
                     TEXT_LINE_MAX - FILL_RUN, TEXT_LINE_MAX - 3}) {
        for (int width : {2, 5, 22, FILL_RUN}) {
            TextLine line;
            line_clear(&line);
            line_append_chars(&line, std::string(static_cast<size_t>(used), 'x').c_str(),
                              static_cast<size_t>(used));
            line_append_fixed(&line, value, width, 0, false);
            const std::string expected =
                (std::string(static_cast<size_t>(used), 'x') + printf_fixed(value, width, 0, false))
                    .substr(0, TEXT_LINE_MAX - 1);
            ASSERT_EQ(std::string(line.text, static_cast<size_t>(line.length)), expected)
                << value << " after " << used << " width " << width;
            ASSERT_EQ(std::strlen(line.text), static_cast<size_t>(line.length));
        }
    }
}

TEST(LineAppendFixed, ShortWholeCellsPrintWhatPrintfPrints) {
    // Every half-integer below 1000, which decides the rounding, and the
    // doubles up to four steps away on either side; the magnitudes at which
    // the short routes end and those just below them.
    const double inf = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 1000; ++k) {
        for (double tie : {k + 0.5, -(k + 0.5), static_cast<double>(k), -static_cast<double>(k)}) {
            double below = tie;
            double above = tie;
            expect_whole_cells_as_printf(tie);
            for (int step = 0; step < 4; ++step) {
                below = std::nextafter(below, -inf);
                above = std::nextafter(above, inf);
                expect_whole_cells_as_printf(below);
                expect_whole_cells_as_printf(above);
            }
        }
    }
    for (double edge : {99.5, 999.5, 100.0, 1000.0, 9.5, 10.0}) {
        for (double v : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, inf)}) {
            expect_whole_cells_as_printf(v);
            expect_whole_cells_as_printf(-v);
            expect_whole_cells_near_the_end(v);
        }
    }
    // Doubles of every bit pattern with magnitudes below 1024, either sign:
    // a random mantissa under a random exponent, from 2^-40 up.
    std::mt19937_64 random(20270104);
    for (int i = 0; i < 1500000; ++i) {
        const uint64_t b = random();
        const int exponent = static_cast<int>(b >> 52 & 63) - 40; // -40 ... 23
        const double mantissa = 1.0 + static_cast<double>(b & 0xFFFFFFFFFFFFF) * 0x1p-52;
        const double v = std::ldexp(mantissa, exponent > 9 ? exponent - 14 : exponent);
        const double value = (b >> 58 & 1) != 0 ? -v : v;
        const int width = 1 + static_cast<int>(b >> 59) % 5;
        const bool zero_pad = (b >> 63) != 0;
        ASSERT_EQ(fixed(value, width, 0, zero_pad), printf_fixed(value, width, 0, zero_pad))
            << std::hexfloat << value << " width " << width << " zero_pad " << zero_pad;
    }
}

TEST(LineAppendLine, AppendsThePartAsItIs) {
    // Parts short and long, onto lines empty, half full and nearly full.
    for (int part_length : {0, 1, 8, SHORT_PART_RUN - 1, SHORT_PART_RUN, SHORT_PART_RUN + 1, 300}) {
        for (int used : {0, 200, TEXT_LINE_MAX - SHORT_PART_RUN - 1, TEXT_LINE_MAX - SHORT_PART_RUN,
                         TEXT_LINE_MAX - 2, TEXT_LINE_MAX - 1}) {
            std::string part_text;
            for (int i = 0; i < part_length; ++i) {
                part_text += static_cast<char>('a' + i % 26);
            }
            TextLine part;
            line_clear(&part);
            line_append(&part, part_text.c_str());
            // A part's buffer beyond its text holds whatever came before.
            std::memset(part.text + part.length + 1, '#', 40);
            TextLine line;
            line_clear(&line);
            line_append(&line, std::string(static_cast<size_t>(used), '.').c_str());
            line_append_line(&line, &part);
            const std::string expected = (std::string(static_cast<size_t>(used), '.') + part_text)
                                             .substr(0, TEXT_LINE_MAX - 1);
            ASSERT_EQ(std::string(line.text, static_cast<size_t>(line.length)), expected)
                << part_length << " after " << used;
            ASSERT_EQ(std::strlen(line.text), static_cast<size_t>(line.length));
        }
    }
}

TEST(LineFileText, PutsEveryLineFeedAsCrLf) {
    const struct {
        const char *text, *file;
    } cases[] = {{"", ""},
                 {"abc", "abc"},
                 {"\n", "\r\n"},
                 {"\n\n  2459000.5   0:00:00\n", "\r\n\r\n  2459000.5   0:00:00\r\n"},
                 {"\n           17:00:00    1 18", "\r\n           17:00:00    1 18"},
                 {"a\nb\n\nc", "a\r\nb\r\n\r\nc"}};
    for (const auto &c : cases) {
        TextLine line;
        line_clear(&line);
        line_append(&line, c.text);
        char out[2 * TEXT_LINE_MAX];
        const size_t n = line_file_text(&line, out);
        EXPECT_EQ(std::string(out, n), c.file) << c.text;
    }
    // A line of nothing but line feeds doubles in length.
    TextLine full;
    line_clear(&full);
    line_append(&full, std::string(TEXT_LINE_MAX - 1, '\n').c_str());
    char out[2 * TEXT_LINE_MAX];
    EXPECT_EQ(line_file_text(&full, out), static_cast<size_t>(2 * (TEXT_LINE_MAX - 1)));
    EXPECT_EQ(std::string(out, 4), "\r\n\r\n");
}

TEST(LineAppendFixed, StaysWithinTheLine) {
    TextLine line;
    line_clear(&line);
    for (int i = 0; i < 40; ++i) {
        line_append_fixed(&line, -3.4e38, 22, 1, true);
    }
    EXPECT_EQ(line.length, TEXT_LINE_MAX - 1);
    EXPECT_EQ(std::strlen(line.text), static_cast<size_t>(TEXT_LINE_MAX - 1));
}

} // namespace
