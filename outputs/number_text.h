#ifndef TRELOX_SKY_NUMBER_TEXT_H
#define TRELOX_SKY_NUMBER_TEXT_H

// Lines of the text report and the CSV built in memory and written at once,
// numbers in fixed notation exactly as printf's %.Nf writes them (the exact
// binary value rounded, ties to even) at a fraction of its cost.

#include <cmath>
#include <cstdio>
#include <cstring>

// Longest line the readers build, terminating NUL included.
constexpr int NUMBER_LINE_MAX = 512;

// A line being built.
struct NumberLine {
    char text[NUMBER_LINE_MAX];
    int length; // characters so far
};

// Empties a line.
inline void line_clear(NumberLine *line) {
    line->length = 0;
}

// Appends text.
//
// Given:
//   text  NUL-terminated
// Given and returned:
//   line  text appended, cut at the line's room
void line_text(NumberLine *line, const char *text);

// Appends count characters (cut at the line's room).
//
// Given:
//   chars  count characters
// Given and returned:
//   line   the characters appended
inline void line_chars(NumberLine *line, const char *chars, int count) {
    const int room = NUMBER_LINE_MAX - 1 - line->length;
    const int n = count < room ? count : room;
    if (n > 0) {
        std::memcpy(line->text + line->length, chars, static_cast<size_t>(n));
        line->length += n;
    }
}

// Appends one character (none when the line is full).
inline void line_char(NumberLine *line, char c) {
    if (line->length < NUMBER_LINE_MAX - 1) {
        line->text[line->length++] = c;
    }
}

// Appends a number as printf's "%W.Df" writes it, by the exact decimal
// expansion of the value (std::to_chars): the path that decides every value.
//
// Given:
//   value     any double (nan and inf as printf writes them)
//   width     least width, blanks on the left (0 for none)
//   decimals  digits after the point, 0 to 17
// Given and returned:
//   line      the number appended, cut at the line's room
void line_fixed_exact(NumberLine *line, double value, int width, int decimals);

// The short path of line_fixed: inline, so that a constant width and
// number of decimals shape the code at each call.
namespace number_text_fast {

// Powers of ten that a double holds exactly.
constexpr double POWERS_OF_TEN[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr int DECIMALS_MAX = 6;
// Scaled values below this in size have an ulp of at most 2^-13 (1.2e-4).
constexpr double SCALED_MAX = 1e12;
// A scaled value this near a half is left to the exact path: far wider than
// the product's rounding error (half an ulp), so the short path never has to
// decide a tie.
constexpr double TIE_MARGIN = 1e-3;
// "00" to "99", the digits of every number below a hundred.
constexpr char DIGIT_PAIRS[] = "00010203040506070809"
                               "10111213141516171819"
                               "20212223242526272829"
                               "30313233343536373839"
                               "40414243444546474849"
                               "50515253545556575859"
                               "60616263646566676869"
                               "70717273747576777879"
                               "80818283848586878889"
                               "90919293949596979899";

// Appends "%W.Df" when the value's rounding is not in doubt.
//
// Given:
//   value     any double
//   width     least width
//   decimals  digits after the point
// Given and returned:
//   line      the number appended (when the function value is true)
// Returned (function value):
//   false when the exact path must write the number: decimals beyond
//   DECIMALS_MAX, a value not finite or of SCALED_MAX or more once scaled,
//   a scaled value near a half, or too little room left
//
// Method: value * 10^D (10^D exact) lies within half an ulp of the exact
// product; away from a half, rounding it to the nearest whole number gives
// the digits the exact decimal expansion rounds to. They are written from
// the last one backward, two at a time, into their place in the line.
[[nodiscard]] inline bool append(NumberLine *line, double value, int width, int decimals) {
    if (decimals < 0 || decimals > DECIMALS_MAX) {
        return false;
    }
    const double scaled = std::fabs(value) * POWERS_OF_TEN[decimals];
    if (!(scaled < SCALED_MAX)) { // nan and inf too
        return false;
    }
    const long long whole = static_cast<long long>(scaled); // floor: scaled >= 0
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) < TIE_MARGIN) {
        return false;
    }
    unsigned long long n = static_cast<unsigned long long>(whole) + (fraction > 0.5 ? 1U : 0U);
    // The characters: sign, whole digits, point and decimals.
    unsigned long long limit = static_cast<unsigned long long>(POWERS_OF_TEN[decimals]) * 10U;
    int digits = decimals + 1;
    while (n >= limit) {
        limit *= 10U;
        ++digits;
    }
    const bool minus = std::signbit(value);
    const int count = (minus ? 1 : 0) + digits + (decimals > 0 ? 1 : 0);
    const int fill = width > count ? width - count : 0;
    if (line->length + fill + count >= NUMBER_LINE_MAX) {
        return false;
    }
    char *start = line->text + line->length;
    for (int i = 0; i < fill; ++i) {
        start[i] = ' ';
    }
    char *p = start + fill + count;
    int left = decimals;
    for (; left >= 2; left -= 2) {
        p -= 2;
        std::memcpy(p, DIGIT_PAIRS + 2U * (n % 100U), 2);
        n /= 100U;
    }
    if (left == 1) {
        *--p = static_cast<char>('0' + n % 10U);
        n /= 10U;
    }
    if (decimals > 0) {
        *--p = '.';
    }
    while (n >= 100U) {
        p -= 2;
        std::memcpy(p, DIGIT_PAIRS + 2U * (n % 100U), 2);
        n /= 100U;
    }
    if (n >= 10U) {
        p -= 2;
        std::memcpy(p, DIGIT_PAIRS + 2U * n, 2);
    } else {
        *--p = static_cast<char>('0' + n);
    }
    if (minus) {
        *--p = '-';
    }
    line->length += fill + count;
    return true;
}

} // namespace number_text_fast

// Appends a number as printf's "%W.Df" writes it.
//
// Given:
//   value     any double (nan and inf as printf writes them)
//   width     least width, blanks on the left (0 for none)
//   decimals  digits after the point, 0 to 17
// Given and returned:
//   line      the number appended, cut at the line's room
inline void line_fixed(NumberLine *line, double value, int width, int decimals) {
    if (!number_text_fast::append(line, value, width, decimals)) {
        line_fixed_exact(line, value, width, decimals);
    }
}

// Appends a whole number as printf's "%Wd" (blank) or "%0Wd" (zero) writes it.
void line_int(NumberLine *line, long value, int width, bool zero_pad);

// Writes the line.
//
// Given:
//   line  the line
//   file  where it goes
void line_write(const NumberLine *line, FILE *file);

#endif
