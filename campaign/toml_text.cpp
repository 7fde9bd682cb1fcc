#include "campaign/toml_text.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "core/text_file.h"

namespace {

// The problem of the file as a whole.
bool refuse_file(InputProblem *problem, const char *what) {
    *problem = InputProblem{};
    std::snprintf(problem->what, sizeof problem->what, "%s", what);
    return false;
}

// Deepest nesting of arrays and inline tables the scan follows; deeper
// text is looked at as outside every string (toml++ itself stops at 256).
constexpr int MAX_SCAN_DEPTH = 64;

// Most bytes of one UTF-8 character.
constexpr int UTF8_MAX_BYTES = 4;

// A character beyond ASCII that toml++ is given as its escape.
struct Rewrite {
    size_t offset;      // its first byte in the text
    size_t bytes;       // its bytes
    unsigned long code; // its code point
};

// Where the scan of a campaign file's text stands.
struct Scan {
    const std::string *text;
    size_t k;                      // the byte looked at
    int line;                      // its line, from 1
    int column;                    // its column, from 1, counting characters
    std::vector<Rewrite> rewrites; // in the order of the text
    InputProblem *problem;
    bool refused; // problem holds a fault of the text
};

unsigned char byte_at(const Scan &s, size_t ahead) {
    const size_t p = s.k + ahead;
    return p < s.text->size() ? static_cast<unsigned char>((*s.text)[p]) : 0U;
}

bool at_end(const Scan &s) {
    return s.k >= s.text->size();
}

// Passes n bytes, counting lines and characters.
void pass(Scan *s, size_t n) {
    for (size_t end = s->k + n; s->k < end && s->k < s->text->size(); ++s->k) {
        const unsigned char c = static_cast<unsigned char>((*s->text)[s->k]);
        if (c == '\n') {
            ++s->line;
            s->column = 1;
        } else if ((c & 0xC0U) != 0x80U) {
            ++s->column;
        }
    }
}

// Records a fault where the scan stands; false, to end the scan.
bool refuse_here(Scan *s, const char *what) {
    s->problem->line = s->line;
    s->problem->column = s->column;
    std::snprintf(s->problem->what, sizeof s->problem->what, "%s", what);
    s->refused = true;
    return false;
}

const char *const STRAY_WORDS =
    "TOML syntax error: a character beyond ASCII outside a string or a comment; write names and "
    "text in quotes, degrees as numbers (51.5, not 51.5\xC2\xB0)";

bool is_blank(unsigned char c) {
    return c == ' ' || c == '\t';
}

// A character of a bare key: A-Z a-z 0-9 _ -.
bool is_bare_key_byte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Where a value other than a string, an array or an inline table ends, as
// toml++ looks for it: a blank or a line end, ], }, a comma or #.
bool ends_bare_value(unsigned char c) {
    return c == ' ' || c == '\t' || (c >= '\n' && c <= '\r') || c == ']' || c == '}' || c == ',' ||
           c == '#';
}

void pass_blanks(Scan *s) {
    while (is_blank(byte_at(*s, 0))) {
        pass(s, 1);
    }
}

// Passes a line end (LF or CR LF); false when none stands here.
bool pass_line_end(Scan *s) {
    const size_t n = byte_at(*s, 0) == '\n'                             ? 1
                     : byte_at(*s, 0) == '\r' && byte_at(*s, 1) == '\n' ? 2
                                                                        : 0;
    pass(s, n);
    return n > 0;
}

// Passes a comment up to its line end; false when none stands here.
bool pass_comment(Scan *s) {
    if (byte_at(*s, 0) != '#') {
        return false;
    }
    while (!at_end(*s) && byte_at(*s, 0) != '\n') {
        pass(s, 1);
    }
    return true;
}

// The code point of the UTF-8 character at the scan, and its bytes; 0
// bytes when these are not UTF-8 (a stray, overlong or surrogate form).
size_t utf8_character(const Scan &s, unsigned long *code) {
    const unsigned char lead = byte_at(s, 0);
    const size_t bytes = lead >= 0xF0U ? 4 : lead >= 0xE0U ? 3 : lead >= 0xC0U ? 2 : 0;
    if (bytes == 0 || lead > 0xF4U) {
        return 0;
    }
    unsigned long c = lead & (0x7FU >> bytes);
    for (size_t i = 1; i < bytes; ++i) {
        const unsigned char next = byte_at(s, i);
        if ((next & 0xC0U) != 0x80U) {
            return 0;
        }
        c = (c << 6) | (next & 0x3FU);
    }
    const unsigned long least[UTF8_MAX_BYTES + 1] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[bytes] || c > 0x10FFFFUL || (c >= 0xD800UL && c <= 0xDFFFUL)) {
        return 0;
    }
    *code = c;
    return bytes;
}

// Passes a string whose opening quote stands at the scan (" or ', single
// or three); false where toml++ would find a syntax error or the text is
// refused.
bool pass_string(Scan *s) {
    const unsigned char quote = byte_at(*s, 0);
    const bool basic = quote == '"';
    if (byte_at(*s, 1) == quote && byte_at(*s, 2) != quote) {
        pass(s, 2); // the empty string
        return true;
    }
    const bool multi_line = byte_at(*s, 1) == quote;
    // (A line end right after three quotes is not part of the string, but
    // the scan passes it as any other line end of the string.)
    pass(s, multi_line ? 3 : 1);
    while (!at_end(*s)) {
        const unsigned char c = byte_at(*s, 0);
        if (c == quote) {
            size_t run = 1;
            while (byte_at(*s, run) == quote) {
                ++run;
            }
            if (!multi_line) {
                pass(s, 1);
                return true;
            }
            // Three quotes close the string, and one or two more before
            // them belong to it; a sixth is the text after the string.
            constexpr size_t MOST_CLOSING_QUOTES = 5;
            pass(s, run < MOST_CLOSING_QUOTES ? run : MOST_CLOSING_QUOTES);
            if (run >= 3) {
                return true;
            }
            continue;
        }
        if (c == '\n' && !multi_line) {
            return false;
        }
        if (c != '\\' || !basic) {
            pass(s, 1);
            continue;
        }
        const unsigned char escaped = byte_at(*s, 1);
        if (escaped >= 0x80U) {
            pass(s, 1);
            return refuse_here(s, "TOML syntax error: a backslash before a character beyond ASCII; "
                                  "write the character alone (and \\\\ for a backslash)");
        }
        if (!multi_line || !(is_blank(escaped) || escaped == '\n' || escaped == '\r')) {
            pass(s, 2);
            continue;
        }
        // A line-ending backslash: the blanks and line ends after it are
        // dropped, up to the first other character.
        pass(s, 1);
        pass_blanks(s);
        if (!pass_line_end(s)) {
            return false;
        }
        do {
            pass_blanks(s);
        } while (pass_line_end(s));
        if (byte_at(*s, 0) >= 0x80U) {
            Rewrite r = {s->k, 0, 0};
            r.bytes = utf8_character(*s, &r.code);
            if (r.bytes == 0) {
                return refuse_here(s, "TOML syntax error: bytes that are not UTF-8; save the file "
                                      "as UTF-8 text");
            }
            s->rewrites.push_back(r);
            pass(s, r.bytes);
        }
    }
    return false;
}

bool pass_value(Scan *s, int depth);

// Passes a key, bare, quoted or dotted, and the blanks after it.
bool pass_key(Scan *s) {
    for (;;) {
        pass_blanks(s);
        const unsigned char c = byte_at(*s, 0);
        if (c == '"' || c == '\'') {
            if (!pass_string(s)) {
                return false;
            }
        } else if (is_bare_key_byte(c)) {
            while (is_bare_key_byte(byte_at(*s, 0))) {
                pass(s, 1);
            }
        } else {
            return false;
        }
        pass_blanks(s);
        if (byte_at(*s, 0) != '.') {
            return true;
        }
        pass(s, 1);
    }
}

// Passes key = value from its key.
bool pass_key_value(Scan *s, int depth) {
    if (!pass_key(s) || byte_at(*s, 0) != '=') {
        return false;
    }
    pass(s, 1);
    pass_blanks(s);
    return pass_value(s, depth);
}

// Passes an array from its [.
bool pass_array(Scan *s, int depth) {
    pass(s, 1);
    for (;;) {
        while (is_blank(byte_at(*s, 0)) || pass_line_end(s) || pass_comment(s)) {
            pass_blanks(s);
        }
        const unsigned char c = byte_at(*s, 0);
        if (c == ']') {
            pass(s, 1);
            return true;
        }
        if (c == ',') {
            pass(s, 1);
            continue;
        }
        // toml++ 3.3 takes what stands here for a value's first character
        // (an assertion fails, undefined behaviour where assertions are off).
        if (c == '}') {
            return refuse_here(s, "TOML syntax error: '}' where a value of the array was expected");
        }
        if (!pass_value(s, depth + 1)) {
            return false;
        }
    }
}

// Passes an inline table from its {.
bool pass_inline_table(Scan *s, int depth) {
    pass(s, 1);
    for (;;) {
        pass_blanks(s);
        const unsigned char c = byte_at(*s, 0);
        if (c == '}') {
            pass(s, 1);
            return true;
        }
        if (c == ',') {
            pass(s, 1);
        } else if (!pass_key_value(s, depth + 1)) {
            return false;
        }
    }
}

// Passes a value. A value other than a string, an array or an inline
// table is passed to where toml++ ends it (a date and a time of day may
// stand a blank apart).
bool pass_value(Scan *s, int depth) {
    const unsigned char c = byte_at(*s, 0);
    if (depth > MAX_SCAN_DEPTH || at_end(*s)) {
        return false;
    }
    if (c == '"' || c == '\'') {
        return pass_string(s);
    }
    if (c == '[') {
        return pass_array(s, depth);
    }
    if (c == '{') {
        return pass_inline_table(s, depth);
    }
    if (ends_bare_value(c)) {
        return false;
    }
    for (;;) {
        while (!at_end(*s) && !ends_bare_value(byte_at(*s, 0))) {
            if (byte_at(*s, 0) >= 0x80U) {
                return refuse_here(s, STRAY_WORDS);
            }
            pass(s, 1);
        }
        const unsigned char after = byte_at(*s, 1);
        if (byte_at(*s, 0) != ' ' || after < '0' || after > '9') {
            return true;
        }
        // A blank and one digit: toml++ 3.3 then takes what ends the digit
        // for part of a time of day (an assertion fails, undefined behaviour
        // where assertions are off). TOML has no such value.
        pass(s, 1);
        if (s->k + 1 < s->text->size() && ends_bare_value(byte_at(*s, 1))) {
            return refuse_here(s, "TOML syntax error: a value, a blank and one digit; write a "
                                  "date alone (2026-08-11) or with a time (2026-08-11 20:00:00)");
        }
    }
}

// Passes the rest of a line after a key-value pair or a table's header:
// blanks, a comment, the line end.
bool pass_line_rest(Scan *s) {
    pass_blanks(s);
    pass_comment(s);
    return at_end(*s) || pass_line_end(s);
}

// Passes a table's header, [name] or [[name]], from its first [.
bool pass_header(Scan *s) {
    const bool array_of_tables = byte_at(*s, 1) == '[';
    pass(s, array_of_tables ? 2 : 1);
    // toml++ 3.3 takes what stands here for the name's first character
    // (an assertion fails, undefined behaviour where assertions are off).
    pass_blanks(s);
    const unsigned char c = byte_at(*s, 0);
    if (!at_end(*s) && c != ']' && c != '"' && c != '\'' && !is_bare_key_byte(c)) {
        return refuse_here(s, "TOML syntax error: a table's name begins with a letter, a digit, "
                              "_, - or a quote, as in [[station]]");
    }
    if (!pass_key(s) || byte_at(*s, 0) != ']' || (array_of_tables && byte_at(*s, 1) != ']')) {
        return false;
    }
    pass(s, array_of_tables ? 2 : 1);
    return true;
}

// Passes the whole text, line by line; false where toml++ would find a
// syntax error or the text is refused.
bool pass_document(Scan *s) {
    while (!at_end(*s)) {
        pass_blanks(s);
        const unsigned char c = byte_at(*s, 0);
        if (at_end(*s) || pass_line_end(s) || pass_comment(s)) {
            continue;
        }
        const bool understood = c == '[' ? pass_header(s) : pass_key_value(s, 0);
        if (!understood || !pass_line_rest(s)) {
            return false;
        }
    }
    return true;
}

// The escape of a code point in a TOML basic string: \uXXXX, or \UXXXXXXXX
// beyond the first 65536.
std::string escape_of(unsigned long code) {
    char text[16];
    std::snprintf(text, sizeof text, code <= 0xFFFFUL ? "\\u%04lX" : "\\U%08lX", code);
    return text;
}

} // namespace

bool read_campaign_bytes(const char *path, std::string *bytes, InputProblem *problem) {
    bytes->clear();
    struct stat st;
    if (stat(path, &st) != 0) {
        return refuse_file(problem, "cannot be read");
    }
    if (S_ISDIR(st.st_mode)) {
        return refuse_file(problem, "is a directory, not a campaign file");
    }
    if (!S_ISREG(st.st_mode)) {
        return refuse_file(problem, "is not a regular file (a device, a pipe or a socket); give "
                                    "the campaign file itself");
    }
    char what[INPUT_PROBLEM_BYTES];
    std::snprintf(what, sizeof what,
                  "is %lld bytes, more than a campaign file's %ld (1 MiB); give the campaign "
                  "file itself",
                  static_cast<long long>(st.st_size), CAMPAIGN_FILE_MAX_BYTES);
    if (st.st_size > CAMPAIGN_FILE_MAX_BYTES) {
        return refuse_file(problem, what);
    }
    FILE *in = open_text_for_reading(path);
    if (in == nullptr) {
        return refuse_file(problem, "cannot be read");
    }
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0 &&
           bytes->size() <= static_cast<size_t>(CAMPAIGN_FILE_MAX_BYTES)) {
        bytes->append(block, got);
    }
    const bool read_whole = std::ferror(in) == 0;
    std::fclose(in);
    if (!read_whole) {
        return refuse_file(problem, "cannot be read");
    }
    // A file that grew while it was read.
    if (bytes->size() > static_cast<size_t>(CAMPAIGN_FILE_MAX_BYTES)) {
        std::snprintf(what, sizeof what,
                      "is more than a campaign file's %ld bytes (1 MiB); give the campaign file "
                      "itself",
                      CAMPAIGN_FILE_MAX_BYTES);
        return refuse_file(problem, what);
    }
    return true;
}

bool toml_ready_text(const std::string &text, std::string *ready, InputProblem *problem) {
    *problem = InputProblem{};
    ready->clear();
    Scan s = {&text, 0, 1, 1, {}, problem, false};
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        pass(&s, nul);
        refuse_here(&s, "TOML syntax error: a NUL byte (character 0); a campaign file is text, "
                        "save it as UTF-8 text");
        return false;
    }
    if (!pass_document(&s)) {
        if (s.refused) {
            return false;
        }
        // Beyond a syntax error toml++ reads no further, but up to it may
        // take the text otherwise than the scan did: nothing beyond ASCII
        // is let through. Where there is some, the place the scan left
        // TOML's grammar is named (which the character beyond ASCII may be).
        Scan rest = s;
        while (!at_end(rest) && byte_at(rest, 0) < 0x80U) {
            pass(&rest, 1);
        }
        if (rest.k == s.k) {
            return refuse_here(&s, STRAY_WORDS);
        }
        if (!at_end(rest)) {
            const unsigned char c = byte_at(s, 0);
            if (c == '\n' || c == '\r') {
                return refuse_here(&s, "TOML syntax error: the line ends within a string, a key or "
                                       "a table's header; close it on its line");
            }
            char what[INPUT_PROBLEM_BYTES];
            std::snprintf(what, sizeof what,
                          c >= ' ' && c < 0x7FU ? "TOML syntax error: '%c' where a key, a value, a "
                                                  "comment or the line's end was expected"
                                                : "TOML syntax error: character %d where a key, a "
                                                  "value, a comment or the line's end was expected",
                          c);
            return refuse_here(&s, what);
        }
    }
    size_t copied = 0;
    for (const Rewrite &r : s.rewrites) {
        ready->append(text, copied, r.offset - copied);
        ready->append(escape_of(r.code));
        copied = r.offset + r.bytes;
    }
    ready->append(text, copied, std::string::npos);
    return true;
}
