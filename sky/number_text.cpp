#include "sky/number_text.h"

#include <charconv>
#include <cstring>

namespace {

// Appends chars, right-aligned in width with pad characters.
void append_padded(NumberLine *line, const char *chars, int count, int width, char pad) {
    const int room = NUMBER_LINE_MAX - 1 - line->length;
    int fill = width > count ? width - count : 0;
    if (pad == '0' && fill > 0 && count > 0 && chars[0] == '-') {
        // "%0Wd": the sign before the zeros.
        if (room > 0) {
            line->text[line->length++] = '-';
        }
        ++chars;
        --count;
    }
    for (int i = 0; i < fill && line->length < NUMBER_LINE_MAX - 1; ++i) {
        line->text[line->length++] = pad;
    }
    for (int i = 0; i < count && line->length < NUMBER_LINE_MAX - 1; ++i) {
        line->text[line->length++] = chars[i];
    }
}

} // namespace

void line_text(NumberLine *line, const char *text) {
    const size_t n = std::strlen(text);
    append_padded(line, text, static_cast<int>(n), 0, ' ');
}

void line_char(NumberLine *line, char c) {
    if (line->length < NUMBER_LINE_MAX - 1) {
        line->text[line->length++] = c;
    }
}

void line_fixed(NumberLine *line, double value, int width, int decimals) {
    char digits[400];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value,
                                                 std::chars_format::fixed, decimals);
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
