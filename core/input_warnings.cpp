#include "core/input_warnings.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "astro/constants.h"
#include "core/catalogue_file.h"
#include "core/text_file.h"

namespace {

constexpr double MAX_LATITUDE_DEG = 90.0;
constexpr int WORDS_MAX = 3;         // values looked at on one line
constexpr int SHOWN_CHARACTERS = 40; // of a skipped catalogue line

// A run of non-blank characters of a line's value part.
struct Word {
    const char *text;
    int length;
};

// The first words of text, split at white space.
//
// Given:
//   text  NUL-terminated
// Returned:
//   words  up to WORDS_MAX words
//   (function value) number of words found
int split_words(const char *text, Word words[WORDS_MAX]) {
    int n = 0;
    const char *p = text;
    while (n < WORDS_MAX) {
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)) != 0) {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        const char *start = p;
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)) == 0) {
            ++p;
        }
        words[n++] = {start, static_cast<int>(p - start)};
    }
    return n;
}

// Whether a character can be part of a written number.
bool in_number(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '+';
}

// What each layout line holds.
void describe_line(int number, char *text, size_t size) {
    if (number == SETUP_LINE_START || number == SETUP_LINE_END) {
        std::snprintf(text, size, "%s date", number == SETUP_LINE_START ? "start" : "end");
    } else if (number == SETUP_LINE_HEIGHT) {
        std::snprintf(text, size, "height of the aiming point");
    } else if (number == SETUP_LINE_AIM_LAT || number == SETUP_LINE_AIM_LON) {
        std::snprintf(text, size, "%s of the aiming point",
                      number == SETUP_LINE_AIM_LAT ? "latitude" : "longitude");
    } else {
        const int i = (number - setup_line_station_lat(0)) / 2;
        const bool lat = number == setup_line_station_lat(i);
        std::snprintf(text, size, "%s of station %d", lat ? "latitude" : "longitude", i + 1);
    }
}

// Characters of its file line before layout line number (1-based): 0, or
// 79, 158, ... for the rest of a long line.
int column_offset(const SetupAsRead *as_read, int number) {
    const int column = as_read->file_column[number - 1];
    return column > 1 ? column - 1 : 0;
}

// How the messages name layout line number: by its line in the file and
// what the layout reads there, "setup line 7 (longitude of station 1)";
// "(read as the ...)" where the file line is not that layout line, and
// "after character 79" for the rest of a long line.
void name_line(const SetupAsRead *as_read, int number, char *text, size_t size) {
    char what[48];
    describe_line(number, what, sizeof what);
    const int file_line = as_read->file_line[number - 1];
    const int offset = column_offset(as_read, number);
    if (file_line <= 0 || (file_line == number && offset == 0)) {
        std::snprintf(text, size, "setup line %d (%s)", number, what);
    } else if (offset == 0) {
        std::snprintf(text, size, "setup line %d (read as the %s)", file_line, what);
    } else {
        std::snprintf(text, size, "setup line %d after character %d (read as the %s)", file_line,
                      offset, what);
    }
}

// Values that the reader takes from a value part: integers in automatic base
// for the dates, reals for the rest.
int values_read(const char *values, bool integers) {
    long i[3];
    float r[3];
    const int got = integers ? std::sscanf(values, "%li%li%li", &i[0], &i[1], &i[2])
                             : std::sscanf(values, "%f%f%f", &r[0], &r[1], &r[2]);
    return got < 0 ? 0 : got;
}

// Warns when the value column of a line falls inside a number (a label
// made shorter or longer, or one that holds a tab) or when the line gives
// fewer values than it should. Returns whether it warned.
bool warn_columns(const SetupAsRead *as_read, int number, int label, int wanted,
                  const char *program, FILE *out) {
    const char *line = as_read->line[number - 1];
    char named[128];
    name_line(as_read, number, named, sizeof named);
    const int offset = column_offset(as_read, number);
    const size_t length = std::strlen(line);
    const bool tab =
        std::memchr(line, '\t',
                    length < static_cast<size_t>(label) ? length : static_cast<size_t>(label)) !=
        nullptr;
    const char *tab_note = tab ? " (its label holds a tab, which counts as one character)" : "";
    if (length > static_cast<size_t>(label) && in_number(line[label - 1]) &&
        in_number(line[label])) {
        std::fprintf(out,
                     "%s: warning: %s: character %d, where the values begin, falls inside a "
                     "number%s; keep the label %d characters wide\n",
                     program, named, offset + label + 1, tab_note, label);
        return true;
    }
    const int got =
        length > static_cast<size_t>(label) ? values_read(line + label, label == DATE_LABEL) : 0;
    const int found = got < wanted ? got : wanted;
    if (found < wanted) {
        std::fprintf(out,
                     "%s: warning: %s: %d of its %d values found from character %d on%s; the "
                     "missing ones keep the values of the line before\n",
                     program, named, found, wanted, offset + label + 1, tab_note);
        return true;
    }
    return false;
}

// Days of a month of the Gregorian calendar (0 for a month outside 1 to 12).
int days_in_month(int year, int month) {
    static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

// A date value written with a leading zero, which the reader takes as an
// octal number (in automatic base). Warns, and returns true, where that
// changes what is read: an 8 or a 9 ends the octal number, and the rest
// is read as the next value ("08" reads as 0, then 8); two or more digits
// after the zeros read as another number ("010" reads as 8). "01" to "07"
// read as written and are not warned of.
//
// Given:
//   named  the line as the messages name it
//   word   the value as written; after its sign a zero and another digit
bool warn_octal(const char *named, const Word *word, const char *program, FILE *out) {
    const char *digits = word->text;
    const char *sign = "";
    if (*digits == '-' || *digits == '+') {
        sign = *digits == '-' ? "-" : "";
        ++digits;
    }
    const int run = static_cast<int>(std::strspn(digits, "0123456789"));
    const int zeros = static_cast<int>(std::strspn(digits, "0"));
    const int ends = static_cast<int>(std::strcspn(digits, "89"));
    const int significant = run - zeros;
    if (ends >= run && significant <= 1) {
        return false;
    }
    const bool several = zeros > 1;
    if (ends < run) {
        // The octal part before the 8 or 9, as the reader takes it.
        char octal[SETUP_LINE_LIMIT + 1];
        std::snprintf(octal, sizeof octal, "%.*s", ends, digits);
        const long long value = std::strtoll(octal, nullptr, 8);
        std::fprintf(out,
                     "%s: warning: %s: \"%.*s\" has a leading zero and is read as an octal "
                     "number, which ends before its %c: it reads as %s%lld, and %.*s as the next "
                     "value; write %s%.*s without the zero%s, padded with %s\n",
                     program, named, word->length, word->text, digits[ends], value != 0 ? sign : "",
                     value, run - ends, digits + ends, sign, significant, digits + zeros,
                     several ? "s" : "", several ? "blanks" : "a blank");
    } else {
        char octal[SETUP_LINE_LIMIT + 1];
        std::snprintf(octal, sizeof octal, "%.*s", run, digits);
        std::fprintf(out,
                     "%s: warning: %s: \"%.*s\" has a leading zero and is read as the octal "
                     "number %s%lld, not %s%.*s; write %s%.*s without the zero%s, padded with "
                     "%s\n",
                     program, named, word->length, word->text, sign,
                     std::strtoll(octal, nullptr, 8), sign, significant, digits + zeros, sign,
                     significant, digits + zeros, several ? "s" : "",
                     several ? "blanks" : "a blank");
    }
    return true;
}

// Date line: integers in octal or hexadecimal, a month or day not in the calendar.
void warn_date(const SetupAsRead *as_read, int number, int year, int month, int day,
               const char *program, FILE *out) {
    if (as_read->line[number - 1][0] == '\0' ||
        warn_columns(as_read, number, DATE_LABEL, 3, program, out)) {
        return;
    }
    const char *line = as_read->line[number - 1];
    char named[128];
    name_line(as_read, number, named, sizeof named);
    Word words[WORDS_MAX];
    const int n = split_words(line + DATE_LABEL, words);
    bool base_warned = false;
    for (int i = 0; i < n; ++i) {
        const char *digits = words[i].text;
        int length = words[i].length;
        if (*digits == '-' || *digits == '+') {
            ++digits;
            --length;
        }
        if (length >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            std::fprintf(out,
                         "%s: warning: %s: \"%.*s\" is read as a hexadecimal number; write it "
                         "in decimal\n",
                         program, named, words[i].length, words[i].text);
            base_warned = true;
        } else if (length >= 2 && digits[0] == '0' &&
                   std::isdigit(static_cast<unsigned char>(digits[1])) != 0) {
            base_warned = warn_octal(named, &words[i], program, out) || base_warned;
        }
    }
    if (base_warned) {
        return;
    }
    if (month < 1 || month > 12) {
        std::fprintf(out, "%s: warning: %s: month %d is not a month; write 1 to 12\n", program,
                     named, month);
    } else if (day < 1 || day > days_in_month(year, month)) {
        std::fprintf(out, "%s: warning: %s: day %d is not in month %d of %d; write 1 to %d\n",
                     program, named, day, month, year, days_in_month(year, month));
    }
}

// Position line: the signs of degrees, minutes and seconds, their ranges,
// and a latitude beyond the pole.
void warn_position(const SetupAsRead *as_read, int number, const SetupDms *dms, bool latitude,
                   const char *program, FILE *out) {
    const char *line = as_read->line[number - 1];
    if (line[0] == '\0' || warn_columns(as_read, number, VALUE_LABEL, 3, program, out)) {
        return;
    }
    char named[128];
    name_line(as_read, number, named, sizeof named);
    Word words[WORDS_MAX];
    // warn_columns found the line's three values: words[0] is the first.
    split_words(line + VALUE_LABEL, words);
    const double m = std::fabs(static_cast<double>(dms->minutes));
    const double s = std::fabs(static_cast<double>(dms->seconds));
    const char *toward = latitude ? "north" : "east";
    const char *away = latitude ? "south" : "west";

    if (dms->degrees == 0.0F && words[0].text[0] == '-' && (m != 0.0 || s != 0.0)) {
        std::fprintf(out,
                     "%s: warning: %s: the minus of -0 degrees is lost, so the position lies "
                     "%s, not %s; for a position between 0 and -1 degrees write 0 %s%g %s%g\n",
                     program, named, toward, away, m != 0.0 ? "-" : "", m, s != 0.0 ? "-" : "", s);
    } else if (dms->degrees != 0.0F && (dms->minutes < 0.0F || dms->seconds < 0.0F)) {
        std::fprintf(out,
                     "%s: warning: %s: minutes and seconds take the sign of the degrees, so a "
                     "minus of their own turns them back; write %g %g %g\n",
                     program, named, static_cast<double>(dms->degrees), m, s);
    }
    if (m >= SEXAGESIMAL_LIMIT || s >= SEXAGESIMAL_LIMIT) {
        std::fprintf(out,
                     "%s: warning: %s: minutes or seconds of 60 or more; carry them into the "
                     "degrees or minutes\n",
                     program, named);
    }
    if (latitude) {
        const double sign = dms->degrees < 0.0F ? -1.0 : 1.0;
        const double degrees = static_cast<double>(dms->degrees) +
                               sign * static_cast<double>(dms->minutes) / 60.0 +
                               sign * static_cast<double>(dms->seconds) / 3600.0;
        if (std::fabs(degrees) > MAX_LATITUDE_DEG) {
            std::fprintf(out,
                         "%s: warning: %s: %g degrees lies beyond the pole; a latitude is -90 "
                         "to 90\n",
                         program, named, degrees);
        }
    }
}

} // namespace

void warn_setup(const SetupAsRead *as_read, const RunSetup *rs, SetupStatus status,
                const char *program, FILE *out) {
    warn_date(as_read, SETUP_LINE_START, rs->start_year, rs->start_month, rs->start_day, program,
              out);
    warn_date(as_read, SETUP_LINE_END, rs->end_year, rs->end_month, rs->end_day, program, out);
    if (status != SetupStatus::ok) {
        return;
    }
    if (as_read->line[SETUP_LINE_HEIGHT - 1][0] != '\0') {
        // The line's only check: whether it warned changes nothing after it.
        warn_columns(as_read, SETUP_LINE_HEIGHT, VALUE_LABEL, 1, program, out);
    }
    warn_position(as_read, SETUP_LINE_AIM_LAT, &as_read->aim_lat, true, program, out);
    warn_position(as_read, SETUP_LINE_AIM_LON, &as_read->aim_lon, false, program, out);
    for (int i = 0; i < rs->station_count; ++i) {
        const int line = setup_line_station_lat(i);
        warn_position(as_read, line, &as_read->station_lat[i], true, program, out);
        warn_position(as_read, line + 1, &as_read->station_lon[i], false, program, out);
    }
    if (as_read->cut_list_line > 0) {
        std::fprintf(out,
                     "%s: warning: setup line %d has %d characters; lines are read %d characters "
                     "at a time, and the rest of this one, read as a line of its own, ends the "
                     "station list: line %d and the lines after it are not read; shorten line %d "
                     "to at most %d characters\n",
                     program, as_read->cut_list_line, as_read->cut_list_length, SETUP_LINE_LIMIT,
                     as_read->cut_list_line + 1, as_read->cut_list_line, SETUP_LINE_LIMIT - 1);
    }
    if (rs->station_count < 2) {
        // After the file line that holds the first station's longitude.
        const int longitude = setup_line_station_lat(0) + 1;
        const int after =
            as_read->file_line[longitude - 1] > 0 ? as_read->file_line[longitude - 1] : longitude;
        std::fprintf(out,
                     "%s: warning: the setup file gives one station: no trail angles can be "
                     "computed; add a second station's latitude and longitude lines after line "
                     "%d\n",
                     program, after);
    }
}

void warn_catalogue(const char *path, const char *program, FILE *out) {
    FILE *catalogue = open_text_for_reading(path);
    if (catalogue == nullptr) {
        return;
    }
    char piece[CATALOGUE_LINE_LIMIT + 1];
    int pieces = 0;
    int line_number = 1;    // of the line the next piece belongs to
    bool line_start = true; // the next piece begins its line
    while (read_text_line(catalogue, CATALOGUE_LINE_LIMIT, piece)) {
        const size_t length = std::strlen(piece);
        const bool ends_line = length > 0 && piece[length - 1] == '\n';
        if (++pieces > CATALOGUE_HEADER_LINES) {
            bool blank = true;
            for (const char *p = piece; *p != '\0'; ++p) {
                blank = blank && std::isspace(static_cast<unsigned char>(*p)) != 0;
            }
            StreamRecord record;
            if (!blank && !parse_stream_line(piece, &record)) {
                const int shown = static_cast<int>(length) - (ends_line ? 1 : 0);
                std::fprintf(out,
                             "%s: warning: %s line %d%s yields no stream and is skipped: "
                             "\"%.*s\"\n",
                             program, path, line_number,
                             line_start ? "" : " (its characters after the 80th)",
                             shown < SHOWN_CHARACTERS ? shown : SHOWN_CHARACTERS, piece);
            }
        }
        line_start = ends_line;
        if (ends_line) {
            ++line_number;
        }
    }
    std::fclose(catalogue);
}

void warn_no_catalogue(const char *path, const char *installed, const char *program, FILE *out) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        std::snprintf(cwd, sizeof cwd, ".");
    }
    std::fprintf(out,
                 "%s: warning: no %s in the current directory %s; the shipped catalogue is "
                 "installed as %s: copy it here\n",
                 program, path, cwd, installed);
}

void warn_unreadable_setup(const char *path, int error, const char *program, FILE *out) {
    std::fprintf(out, "%s: warning: cannot read the setup file %s: %s\n", program, path,
                 std::strerror(error));
}
