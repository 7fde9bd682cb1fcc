#include "core/text_file.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>

FILE *create_text_file(const char *path, char *buffer, size_t size) {
    FILE *file = std::fopen(path, "wb");
    if (file != nullptr && buffer != nullptr) {
        std::setvbuf(file, buffer, _IOFBF, size);
    }
    return file;
}

FILE *open_text_for_reading(const char *path) {
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    const int c = getc(file);
    if (ferror(file) != 0) {
        std::fclose(file);
        return nullptr;
    }
    ungetc(c, file);
    return file;
}

bool read_text_line(FILE *file, int limit, char *line) {
    int n = 0;
    while (n < limit) {
        const int c = getc(file);
        if (c == EOF) {
            break;
        }
        if (c == '\r') {
            continue;
        }
        line[n++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    if (n == 0) {
        return false;
    }
    line[n] = '\0';
    return true;
}

void line_clear(TextLine *line) {
    line->length = 0;
    line->text[0] = '\0';
}

namespace {

// Magnitude from which a double may not round to a whole number that a
// long long holds exactly: 2^53 (every double at or above it is whole).
constexpr double WHOLE_CELL_LIMIT = 9007199254740992.0;

// Appends n characters, as many as fit.
void line_append_chars(TextLine *line, const char *chars, size_t n) {
    const size_t room = static_cast<size_t>(TEXT_LINE_MAX - 1 - line->length);
    if (n > room) {
        n = room;
    }
    std::memcpy(line->text + line->length, chars, n);
    line->length += static_cast<int>(n);
    line->text[line->length] = '\0';
}

// Appends n copies of one character, as many as fit.
void line_append_repeated(TextLine *line, char c, int n) {
    const int room = TEXT_LINE_MAX - 1 - line->length;
    if (n > room) {
        n = room;
    }
    if (n > 0) {
        std::memset(line->text + line->length, c, static_cast<size_t>(n));
        line->length += n;
    }
    line->text[line->length] = '\0';
}

} // namespace

void line_append(TextLine *line, const char *text) {
    line_append_chars(line, text, std::strlen(text));
}

void line_append_fixed(TextLine *line, double value, int width, int precision, bool zero_pad) {
    char digits[400];
    int length = 0;
    if (precision == 0 && std::fabs(value) < WHOLE_CELL_LIMIT) {
        // "%.0f" rounds the exact value to the nearest whole number, ties to
        // even, as nearbyint does in the default rounding mode; it keeps the
        // sign of a negative value that rounds to zero ("-0"). Below 2^53 the
        // rounded value is a long long exactly.
        const double whole = std::nearbyint(value);
        char *start = digits;
        if (std::signbit(whole)) {
            *start++ = '-';
        }
        const std::to_chars_result r =
            std::to_chars(start, digits + sizeof digits, static_cast<long long>(std::fabs(whole)));
        length = static_cast<int>(r.ptr - digits);
    } else {
        // std::to_chars with a precision prints what printf's "%.Pf" prints.
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value,
                                                     std::chars_format::fixed, precision);
        if (r.ec != std::errc()) {
            char format[32];
            std::snprintf(format, sizeof format, zero_pad ? "%%0%d.%df" : "%%%d.%df", width,
                          precision);
            char text[TEXT_LINE_MAX];
            std::snprintf(text, sizeof text, format, value);
            line_append(line, text);
            return;
        }
        length = static_cast<int>(r.ptr - digits);
    }
    const int pad = width > length ? width - length : 0;
    // printf pads infinities and NaNs with blanks even under the 0 flag.
    if (zero_pad && std::isfinite(value)) {
        const int sign = digits[0] == '-' ? 1 : 0;
        line_append_chars(line, digits, static_cast<size_t>(sign));
        line_append_repeated(line, '0', pad);
        line_append_chars(line, digits + sign, static_cast<size_t>(length - sign));
    } else {
        line_append_repeated(line, ' ', pad);
        line_append_chars(line, digits, static_cast<size_t>(length));
    }
}

void write_line(FILE *file, const TextLine *line) {
    // Write the runs between line feeds, each line feed as CR LF.
    const char *run = line->text;
    const char *end = line->text + line->length;
    while (run < end) {
        const char *lf =
            static_cast<const char *>(std::memchr(run, '\n', static_cast<size_t>(end - run)));
        if (lf == nullptr) {
            std::fwrite(run, 1, static_cast<size_t>(end - run), file);
            break;
        }
        std::fwrite(run, 1, static_cast<size_t>(lf - run), file);
        std::fwrite("\r\n", 1, 2, file);
        run = lf + 1;
    }
}

void write_text(FILE *file, const char *format, ...) {
    TextLine line;
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line.text, sizeof line.text, format, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    line.length = length < TEXT_LINE_MAX ? length : TEXT_LINE_MAX - 1;
    write_line(file, &line);
}

bool close_written_file(FILE *file) {
    const bool flushed = fflush(file) == 0 && ferror(file) == 0;
    const bool closed = fclose(file) == 0;
    return flushed && closed;
}
