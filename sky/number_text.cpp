#include "sky/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Powers of ten that a double holds exactly, for the fast path of line_fixed.
constexpr double POWERS_OF_TEN[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr int FAST_DECIMALS_MAX = 6;
// Scaled values below this in size have an ulp of at most 2^-13 (1.2e-4).
constexpr double FAST_SCALED_MAX = 1e12;
// A scaled value this near a half is left to the exact path: far wider than
// the product's rounding error (half an ulp), so the fast path never has to
// decide a tie.
constexpr double TIE_MARGIN = 1e-3;

// Appends chars, right-aligned in width with pad characters.
void append_padded(NumberLine *line, const char *chars, int count, int width, char pad) {
    const int fill = width > count ? width - count : 0;
    if (pad == '0' && fill > 0 && count > 0 && chars[0] == '-') {
        // "%0Wd": the sign before the zeros.
        line_char(line, '-');
        ++chars;
        --count;
    }
    for (int i = 0; i < fill; ++i) {
        line_char(line, pad);
    }
    const int room = NUMBER_LINE_MAX - 1 - line->length;
    const int n = count < room ? count : room;
    for (int i = 0; i < n; ++i) {
        line->text[line->length + i] = chars[i];
    }
    line->length += n > 0 ? n : 0;
}

// Room the fast path writes in: its digits end at FAST_END of a buffer of
// FAST_BUFFER, and FAST_COPY bytes from their start are copied at once.
constexpr int FAST_END = 32;
constexpr int FAST_BUFFER = 64;
constexpr int FAST_COPY = 32;

// The text of "%.Df" when the value's rounding is not in doubt.
//
// Given:
//   value     finite double
//   decimals  0 to FAST_DECIMALS_MAX
// Returned:
//   buffer    the text, ending at buffer + FAST_END
//   (function value) its length, or 0 when the exact path must decide
//
// Method: value * 10^D (10^D exact) lies within half an ulp of the exact
// product; away from a half, rounding it to the nearest whole number gives
// the digits the exact decimal expansion rounds to.
int fast_fixed(double value, int decimals, char buffer[FAST_BUFFER]) {
    const double scaled = std::fabs(value) * POWERS_OF_TEN[decimals];
    if (!(scaled < FAST_SCALED_MAX)) {
        return 0;
    }
    const long long whole = static_cast<long long>(scaled); // floor: scaled >= 0
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) < TIE_MARGIN) {
        return 0;
    }
    unsigned long long n = static_cast<unsigned long long>(whole) + (fraction > 0.5 ? 1U : 0U);
    // Written from the last digit backward.
    char *p = buffer + FAST_END;
    for (int i = 0; i < decimals; ++i) {
        *--p = static_cast<char>('0' + n % 10U);
        n /= 10U;
    }
    if (decimals > 0) {
        *--p = '.';
    }
    do {
        *--p = static_cast<char>('0' + n % 10U);
        n /= 10U;
    } while (n > 0U);
    if (std::signbit(value)) {
        *--p = '-';
    }
    return static_cast<int>(buffer + FAST_END - p);
}

} // namespace

void line_text(NumberLine *line, const char *text) {
    append_padded(line, text, static_cast<int>(std::strlen(text)), 0, ' ');
}

void line_fixed(NumberLine *line, double value, int width, int decimals) {
    if (std::isfinite(value) && decimals >= 0 && decimals <= FAST_DECIMALS_MAX) {
        char buffer[FAST_BUFFER];
        const int count = fast_fixed(value, decimals, buffer);
        const int fill = width > count ? width - count : 0;
        if (count > 0 && line->length + fill + FAST_COPY < NUMBER_LINE_MAX) {
            for (int i = 0; i < fill; ++i) {
                line->text[line->length++] = ' ';
            }
            // A fixed-size copy (no library call); only count bytes are kept.
            std::memcpy(line->text + line->length, buffer + FAST_END - count, FAST_COPY);
            line->length += count;
            return;
        }
    }
    char digits[400];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    const int count = r.ec == std::errc() ? static_cast<int>(r.ptr - digits) : 0;
    append_padded(line, digits, count, width, ' ');
}

void line_int(NumberLine *line, long value, int width, bool zero_pad) {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    append_padded(line, digits, static_cast<int>(r.ptr - digits), width, zero_pad ? '0' : ' ');
}

void line_write(const NumberLine *line, FILE *file) {
    std::fwrite(line->text, 1, static_cast<size_t>(line->length), file);
}
