#include "core/text_file.h"

#include <cerrno>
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
        const int error = errno;
        std::fclose(file);
        errno = error;
        return nullptr;
    }
    if (c != UTF8_BOM[0]) {
        ungetc(c, file);
        return file;
    }
    // A byte-order mark, as many editors write one, is not text: drop it.
    // Anything else that begins with its first byte is read from the start.
    if (getc(file) != UTF8_BOM[1] || getc(file) != UTF8_BOM[2]) {
        if (std::fseek(file, 0, SEEK_SET) != 0) {
            const int error = errno;
            std::fclose(file);
            errno = error;
            return nullptr;
        }
    }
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

const char DIGIT_PAIRS[201] = "00010203040506070809"
                              "10111213141516171819"
                              "20212223242526272829"
                              "30313233343536373839"
                              "40414243444546474849"
                              "50515253545556575859"
                              "60616263646566676869"
                              "70717273747576777879"
                              "80818283848586878889"
                              "90919293949596979899";
const char FILL_BLANKS[FILL_RUN + 1] = "                        ";
const char FILL_ZEROS[FILL_RUN + 1] = "000000000000000000000000";

void line_clear(TextLine *line) {
    line->length = 0;
    line->text[0] = '\0';
}

namespace {

// Magnitude from which a double may not round to a whole number that a
// long long holds exactly: 2^53 (every double at or above it is whole).
constexpr double WHOLE_CELL_LIMIT = 9007199254740992.0;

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

// Appends a number's text right-aligned in at least width characters.
//
// Given:
//   digits    the number's text, a leading '-' for a negative number
//   length    characters of digits
//   width     characters at least
//   zero_pad  pad with zeros after the sign instead of blanks before it
// Returned:
//   line      the cell appended, as many characters as fit
void line_append_cell(TextLine *line, const char *digits, int length, int width, bool zero_pad) {
    const int pad = width > length ? width - length : 0;
    const int sign = zero_pad && digits[0] == '-' ? 1 : 0;
    line_append_chars(line, digits, static_cast<size_t>(sign));
    line_append_repeated(line, zero_pad ? '0' : ' ', pad);
    line_append_chars(line, digits + sign, static_cast<size_t>(length - sign));
}

// Appends a whole number right-aligned in at least width characters.
//
// Given:
//   whole     double, a whole number of magnitude below 2^53, either zero
//   width     characters at least
//   zero_pad  pad with zeros after the sign instead of blanks before it
// Returned:
//   line      the cell appended, as many characters as fit
//
// Method: the sign from the sign bit (so -0 prints "-0"), the magnitude as
// an integer, its decimal digits counted first so that it goes straight
// into the line after the padding.
void line_append_whole(TextLine *line, double whole, int width, bool zero_pad) {
    const bool negative = std::signbit(whole);
    // Below 2^53 the magnitude converts exactly, through the signed type
    // that the processor converts to directly.
    const unsigned long long magnitude =
        static_cast<unsigned long long>(static_cast<long long>(std::fabs(whole)));
    int count = 1;
    for (unsigned long long rest = magnitude; rest >= 10; rest /= 10) {
        ++count;
    }
    const int length = count + (negative ? 1 : 0);
    const int pad = width > length ? width - length : 0;
    if (line->length + pad + length >= TEXT_LINE_MAX) {
        // Near the end of the line: cut where it is full.
        char digits[24];
        char *start = digits;
        if (negative) {
            *start++ = '-';
        }
        std::to_chars(start, digits + sizeof digits, magnitude);
        line_append_cell(line, digits, length, width, zero_pad);
        return;
    }
    char *out = line->text + line->length;
    if (negative && zero_pad) {
        *out++ = '-';
    }
    // The padding as one copy of a whole run: what it puts past the padding
    // is overwritten by the digits or lies beyond the line's end.
    if (pad <= FILL_RUN && line->length + FILL_RUN + length < TEXT_LINE_MAX) {
        std::memcpy(out, zero_pad ? FILL_ZEROS : FILL_BLANKS, FILL_RUN);
        out += pad;
    } else {
        std::memset(out, zero_pad ? '0' : ' ', static_cast<size_t>(pad));
        out += pad;
    }
    if (negative && !zero_pad) {
        *out++ = '-';
    }
    std::to_chars(out, out + count, magnitude);
    out += count;
    *out = '\0';
    line->length = static_cast<int>(out - line->text);
}

// Appends a real as printf's "%W.Pf" prints it, through std::to_chars with a
// precision, which prints the same digits (arguments as line_append_fixed).
// Kept out of line: its buffer for any double would otherwise make every
// whole-number cell set up a large stack frame.
__attribute__((noinline)) void line_append_real(TextLine *line, double value, int width,
                                                int precision, bool zero_pad) {
    char digits[400];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) {
        char format[32];
        std::snprintf(format, sizeof format, zero_pad ? "%%0%d.%df" : "%%%d.%df", width, precision);
        char text[TEXT_LINE_MAX];
        std::snprintf(text, sizeof text, format, value);
        line_append(line, text);
        return;
    }
    // printf pads infinities and NaNs with blanks even under the 0 flag.
    line_append_cell(line, digits, static_cast<int>(r.ptr - digits), width,
                     zero_pad && std::isfinite(value));
}

} // namespace

void line_append_short_whole(TextLine *line, bool negative, double magnitude, int width,
                             bool zero_pad) {
    const int whole = nearest_whole(magnitude);
    const int count = 1 + static_cast<int>(whole >= 10) + static_cast<int>(whole >= 100);
    const int length = count + static_cast<int>(negative);
    const int pad = width > length ? width - length : 0;
    char *out = line->text + line->length;
    // The padding as one run; what it puts past the padding is overwritten by
    // the digits or lies beyond the line's end.
    std::memcpy(out, zero_pad ? FILL_ZEROS : FILL_BLANKS, FILL_RUN);
    char *end = out + pad + length;
    if (negative) {
        *(zero_pad ? out : end - length) = '-';
    }
    if (count == 1) {
        end[-1] = static_cast<char>('0' + whole);
    } else {
        std::memcpy(end - 2, DIGIT_PAIRS + 2 * (whole % 100), 2);
        if (count == 3) {
            end[-3] = static_cast<char>('0' + whole / 100);
        }
    }
    *end = '\0';
    line->length = static_cast<int>(end - line->text);
}

void line_append_any_fixed(TextLine *line, double value, int width, int precision, bool zero_pad) {
    if (precision == 0 && std::fabs(value) < WHOLE_CELL_LIMIT) {
        // "%.0f" rounds the exact value to the nearest whole number, ties to
        // even, as nearbyint does in the default rounding mode; it keeps the
        // sign of a negative value that rounds to zero ("-0").
        line_append_whole(line, std::nearbyint(value), width, zero_pad);
    } else {
        line_append_real(line, value, width, precision, zero_pad);
    }
}

size_t line_file_text(const TextLine *line, char *out) {
    char *const start = out;
    const char *run = line->text;
    const char *end = line->text + line->length;
    while (run < end) {
        const char *lf =
            static_cast<const char *>(std::memchr(run, '\n', static_cast<size_t>(end - run)));
        const char *stop = lf == nullptr ? end : lf;
        std::memcpy(out, run, static_cast<size_t>(stop - run));
        out += stop - run;
        if (lf == nullptr) {
            break;
        }
        *out++ = '\r';
        *out++ = '\n';
        run = lf + 1;
    }
    return static_cast<size_t>(out - start);
}

void write_line(FILE *file, const TextLine *line) {
    // The line out in one write.
    char text[2 * TEXT_LINE_MAX];
    std::fwrite(text, 1, line_file_text(line, text), file);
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
