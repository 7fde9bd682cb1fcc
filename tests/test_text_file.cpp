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
