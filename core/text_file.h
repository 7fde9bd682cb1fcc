#ifndef TRELOX_CORE_TEXT_FILE_H
#define TRELOX_CORE_TEXT_FILE_H

#include <cmath>
#include <cstdio>
#include <cstring>

// Text files of trelox: every line end is written as CR LF, and on reading
// every carriage return is dropped, so a line read ends in one line feed.

// Creates (or empties) a file for writing.
//
// Given:
//   path    file name
//   buffer  nullptr for the library's own buffer, or the stream's buffer,
//           which must outlive the stream (a long report then goes out in
//           few writes)
//   size    bytes of buffer
// Returned (function value):
//   the open stream, or nullptr when the file cannot be created
FILE *create_text_file(const char *path, char *buffer, size_t size);

// The UTF-8 byte-order mark, which some editors write at the start of a file.
constexpr int UTF8_BOM[3] = {0xEF, 0xBB, 0xBF};

// Opens a file for reading and makes sure it can be read (a directory opens
// but cannot).
//
// Given:
//   path  file name
// Returned (function value):
//   the open stream at its first line (after a UTF-8 byte-order mark, which
//   is dropped), or nullptr with errno set when it cannot be opened or read
FILE *open_text_for_reading(const char *path);

// Reads one line.
//
// Given:
//   file   open stream
//   limit  most characters taken in one read (the line feed counts)
// Returned:
//   line   buffer of at least limit + 1 chars: the line with its line feed
//          (if one came before the limit), NUL-terminated; unchanged when
//          the file had already ended
//   (function value) false when the file had ended before any character
//
// Method: characters up to and including a line feed, at most limit of
// them, carriage returns dropped before they count. The rest of a longer
// line is what the next read takes.
[[nodiscard]] bool read_text_line(FILE *file, int limit, char *line);

// One line of report text being assembled, written in one go.
constexpr int TEXT_LINE_MAX = 512;
struct TextLine {
    char text[TEXT_LINE_MAX];
    int length;
};

// Empties a line.
void line_clear(TextLine *line);

// Appends n characters of text, as many as fit (a "\n" becomes CR LF when
// the line is written). Inline, so that a short literal is copied in place.
inline void line_append_chars(TextLine *line, const char *chars, size_t n) {
    const size_t room = static_cast<size_t>(TEXT_LINE_MAX - 1 - line->length);
    // Two copies, so that a literal that fits goes in as a copy of its known length.
    if (n <= room) {
        std::memcpy(line->text + line->length, chars, n);
    } else {
        n = room;
        std::memcpy(line->text + line->length, chars, n);
    }
    line->length += static_cast<int>(n);
    line->text[line->length] = '\0';
}

// Appends text (its "\n" become CR LF when the line is written). Inline, so
// that the length of a literal is known when compiling.
inline void line_append(TextLine *line, const char *text) {
    line_append_chars(line, text, std::strlen(text));
}

// Appends another line's text, as much as fits.
//
// Given:
//   part  line whose text is appended
// Returned:
//   line  part's text appended (never beyond TEXT_LINE_MAX - 1 characters)
//
// Method: a short part is copied as one fixed run of SHORT_PART_RUN
// characters, its tail overwritten later or left beyond the line's end (a
// line's buffer always holds that many characters).
constexpr int SHORT_PART_RUN = 32;
inline void line_append_line(TextLine *line, const TextLine *part) {
    if (part->length <= SHORT_PART_RUN && line->length + SHORT_PART_RUN < TEXT_LINE_MAX) {
        std::memcpy(line->text + line->length, part->text, SHORT_PART_RUN);
        line->length += part->length;
        line->text[line->length] = '\0';
    } else {
        line_append_chars(line, part->text, static_cast<size_t>(part->length));
    }
}

// Magnitude below which a whole-number cell is printed by the short route:
// it rounds to at most three digits.
constexpr double SHORT_WHOLE_LIMIT = 999.5;
// Magnitude below which a whole-number cell rounds to at most two digits.
constexpr double TWO_DIGIT_LIMIT = 99.5;
// Widest cell, and its padding, of the short route: the padding goes in as
// one run of this many characters.
constexpr int FILL_RUN = 24;

// The whole number nearest to a small magnitude, ties to even, as printf's
// "%.0f" rounds the exact value.
//
// Given:
//   magnitude  double, at least 0 and below SHORT_WHOLE_LIMIT
// Returned (function value):
//   int        the nearest whole number, ties to even
//
// Method: the whole part by truncation (the floor of a positive value) and
// the fraction by subtraction are both exact (every double below 2^52 keeps
// its fraction exactly), so one comparison with one half decides.
inline int nearest_whole(double magnitude) {
    const int whole = static_cast<int>(magnitude);
    const double fraction = magnitude - whole;
    return whole +
           (static_cast<int>(fraction > 0.5) | (static_cast<int>(fraction == 0.5) & (whole & 1)));
}

// Digits of every number from 0 to 99, two each, in order.
extern const char DIGIT_PAIRS[201];
// Padding of a cell, FILL_RUN characters of each kind.
extern const char FILL_BLANKS[FILL_RUN + 1];
extern const char FILL_ZEROS[FILL_RUN + 1];

// Appends a whole-number cell of a small magnitude, as printf's "%W.0f" (or
// "%0W.0f") prints it.
//
// Given:
//   negative   the value's sign bit (so -0 and -0.3 print "-0")
//   magnitude  double, the value's absolute value, below SHORT_WHOLE_LIMIT
//   width      W, characters at least, at most FILL_RUN
//   zero_pad   pad with zeros after the sign instead of blanks before it
// Returned:
//   line       the cell appended; line->length + FILL_RUN < TEXT_LINE_MAX
//              on entry, so the whole cell fits
//
// Method: nearest_whole, then the digits after the padding.
void line_append_short_whole(TextLine *line, bool negative, double magnitude, int width,
                             bool zero_pad);

// Appends a real as line_append_fixed does, by the route for any value.
void line_append_any_fixed(TextLine *line, double value, int width, int precision, bool zero_pad);

// Appends a real exactly as printf's "%W.Pf" (or "%0W.Pf" with zero_pad)
// prints it: fixed point, P decimals, right-aligned in at least W characters.
//
// Given:
//   value      double
//   width      W, characters at least
//   precision  P, decimals
//   zero_pad   pad with zeros after the sign instead of blanks before it
// Returned:
//   line       the text appended (never beyond TEXT_LINE_MAX - 1 characters)
//
// Method: small whole-number cells, most of a report, by a short route
// (inline, so the call's constant width and flags fold away); the others
// through the route for any value. A NaN fails every magnitude test. A cell
// of a positive value below 99.5 in two characters or more is exactly width
// characters: the padding, then one or two digits, with no test on them.
inline void line_append_fixed(TextLine *line, double value, int width, int precision,
                              bool zero_pad) {
    const double magnitude = std::fabs(value);
    const bool fits = width <= FILL_RUN && line->length + FILL_RUN < TEXT_LINE_MAX;
    if (precision == 0 && fits && width >= 2 && !std::signbit(value) &&
        magnitude < TWO_DIGIT_LIMIT) {
        const int whole = nearest_whole(magnitude);
        const char *pair = DIGIT_PAIRS + 2 * whole;
        const char fill = zero_pad ? '0' : ' ';
        char *out = line->text + line->length;
        std::memcpy(out, zero_pad ? FILL_ZEROS : FILL_BLANKS, FILL_RUN);
        char *end = out + width;
        end[-2] = whole >= 10 ? pair[0] : fill;
        end[-1] = pair[1];
        *end = '\0';
        line->length += width;
    } else if (precision == 0 && fits && magnitude < SHORT_WHOLE_LIMIT) {
        line_append_short_whole(line, std::signbit(value), magnitude, width, zero_pad);
    } else {
        line_append_any_fixed(line, value, width, precision, zero_pad);
    }
}

// A line's text as the file holds it.
//
// Given:
//   line  line of text
// Returned:
//   out   the text, every "\n" as CR LF; room for 2 * line->length chars
//   (function value) chars put into out
size_t line_file_text(const TextLine *line, char *out);

// Writes a line, every "\n" as CR LF.
void write_line(FILE *file, const TextLine *line);

// Writes printf-formatted text, every "\n" as CR LF.
//
// Given:
//   file    open stream
//   format  printf format; the text of one call stays below 512 characters
void write_text(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Flushes and closes a written file.
//
// Given:
//   file  open stream, closed on return
// Returned (function value):
//   false when any write, the flush or the close failed (a full disk)
[[nodiscard]] bool close_written_file(FILE *file);

#endif
