/*
 * Appends text, fixed-notation and whole numbers to a NumberLine through one padding helper;
 * std::to_chars first builds the digits in a local buffer, free of any locale.
 */
#include "outputs/number_text.h"

#include <charconv>

namespace {

// Appends chars, right-aligned in width with pad characters.
void append_padded(NumberLine *line, const char *chars, int count, int width, char pad) {
    // The count includes a minus sign: -5 in width 4 has count 2 and fill 2, giving "-005" with
    // zeros.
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
    line_chars(line, chars, count);
}

} // namespace

void line_text(NumberLine *line, const char *text) {
    append_padded(line, text, static_cast<int>(std::strlen(text)), 0, ' ');
}

void line_fixed_exact(NumberLine *line, double value, int width, int decimals) {
    // The longest finite double takes 309 whole digits, a sign, a point and 17 decimals: 328
    // characters.
    char digits[400];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    // If the conversion fails, only the width's blanks are appended.
    const int count = r.ec == std::errc() ? static_cast<int>(r.ptr - digits) : 0;
    append_padded(line, digits, count, width, ' ');
}

void line_int(NumberLine *line, long value, int width, bool zero_pad) {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    append_padded(line, digits, static_cast<int>(r.ptr - digits), width, zero_pad ? '0' : ' ');
}

void line_write(const NumberLine *line, FILE *file) {
    // The length bounds the write, since appending stores no terminating NUL.
    std::fwrite(line->text, 1, static_cast<size_t>(line->length), file);
}
