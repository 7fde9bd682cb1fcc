#include "core/setup_file.h"

#include <sys/stat.h>

#include <cstring>

#include "astro/constants.h"
#include "astro/julian_day.h"
#include "core/text_file.h"

namespace {

constexpr int STATION_LINE_MIN = 29; // a longer look-ahead line is one more station

} // namespace

const char *const SETUP_TEMPLATE[SETUP_TEMPLATE_LINES] = {
    " Start date:  1996 10 29\n",
    " End date:    1996 11  3\n",
    " Height of aiming point (km): 100\n",
    " Latitude  of aiming point:   52 12 47 \n",
    " Longitude of aiming point:    3 34  7 \n",
    " Latitude  of station 1:      53 11 53 \n",
    " Longitude of station 1:       2 44 18 \n",
    " Latitude  of station 2:      51 18 33 \n",
    " Longitude of station 2:       2 24 38 \n",
    "[Latitude  of station 3:      53 23 43]\n",
    "[Longitude of station 3:       3 14  6]\n",
    "[Latitude  of station 4:      53 22 58]\n",
    "[Longitude of station 4:       4 17 18]\n",
};

namespace {

// One line of the setup file. At the end of the file the text read before
// stays in place and is parsed again.
struct SetupLine {
    char text[SETUP_LINE_LIMIT + 1];
};

// Where the next read begins in the file: its line and the character of
// that line (both from 1).
struct FilePlace {
    int line;
    int column;
};

// Reads one layout line (at most SETUP_LINE_LIMIT characters) into text,
// where it began in begun, and moves place past it. Returns false, with
// text unchanged, when the file had ended.
bool read_piece(FILE *setup, char *text, FilePlace *place, FilePlace *begun) {
    *begun = *place;
    if (!read_text_line(setup, SETUP_LINE_LIMIT, text)) {
        return false;
    }
    const size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n') {
        ++place->line;
        place->column = 1;
    } else {
        place->column += static_cast<int>(length);
    }
    return true;
}

// Keeps the text of layout line number (1-based) and where it stands in the file.
void keep_line(int number, const SetupLine *line, FilePlace begun, SetupAsRead *as_read) {
    std::memcpy(as_read->line[number - 1], line->text, sizeof line->text);
    as_read->file_line[number - 1] = begun.line;
    as_read->file_column[number - 1] = begun.column;
    as_read->line_count = number;
}

// Reads layout line number (1-based) into line, and keeps its text for the
// warnings ("" when the file had ended before it).
void next_line(FILE *setup, int number, FilePlace *place, SetupLine *line, SetupAsRead *as_read) {
    FilePlace begun;
    if (read_piece(setup, line->text, place, &begun)) {
        keep_line(number, line, begun, as_read);
    } else {
        as_read->line[number - 1][0] = '\0';
        as_read->file_line[number - 1] = 0;
        as_read->file_column[number - 1] = 0;
        as_read->line_count = number;
    }
}

// After the look-ahead line end that ended the station list: notes a list
// cut short, where that line is the rest of a file line of SETUP_LINE_LIMIT
// or more characters (it does not begin its file line) and the next file
// line is long enough to have been one more station.
void note_cut_list(FILE *setup, const SetupLine *end, FilePlace begun, SetupAsRead *as_read) {
    const size_t length = std::strlen(end->text);
    if (begun.column == 1 || length == 0 || end->text[length - 1] != '\n') {
        return; // a file line of its own, or the end of the file
    }
    SetupLine next = {};
    if (read_text_line(setup, SETUP_LINE_LIMIT, next.text) &&
        std::strlen(next.text) > static_cast<size_t>(STATION_LINE_MIN)) {
        as_read->cut_list_line = begun.line;
        as_read->cut_list_length = begun.column - 1 + static_cast<int>(length) - 1;
    }
}

// The value part of a line, or nullptr when the line is no longer than its label.
const char *values_of(const SetupLine *line, int label) {
    return std::strlen(line->text) > static_cast<size_t>(label) ? line->text + label : nullptr;
}

// Three integers of a date line, in automatic base, kept in 16-bit fields
// (values beyond the range wrap). A value that cannot be read leaves its
// field and the fields after it as they were.
void parse_date(const SetupLine *line, int16_t *year, int16_t *month, int16_t *day) {
    const char *values = values_of(line, DATE_LABEL);
    if (values == nullptr) {
        return;
    }
    long v[3];
    const int got = std::sscanf(values, "%li%li%li", &v[0], &v[1], &v[2]);
    int16_t *fields[3] = {year, month, day};
    for (int i = 0; i < got && i < 3; ++i) {
        *fields[i] = static_cast<int16_t>(v[i]);
    }
}

// Degrees, minutes and seconds of a position line, read into the working
// values shared by all position lines: a value that cannot be read keeps the
// value of the line before.
void parse_dms(const SetupLine *line, SetupDms *dms) {
    const char *values = values_of(line, VALUE_LABEL);
    if (values != nullptr) {
        std::sscanf(values, "%f%f%f", &dms->degrees, &dms->minutes, &dms->seconds);
    }
}

} // namespace

bool write_template(const char *path) {
    FILE *file = create_text_file(path, nullptr, 0);
    if (file == nullptr) {
        return false;
    }
    for (const char *line : SETUP_TEMPLATE) {
        write_text(file, "%s", line);
    }
    return close_written_file(file);
}

bool differs_from_template(const char *path) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        return false;
    }
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        return true; // there, but unreadable: not ours to overwrite
    }
    bool differs = false;
    for (const char *line : SETUP_TEMPLATE) {
        for (const char *c = line; *c != '\0' && !differs; ++c) {
            if (*c == '\n') {
                differs = getc(file) != '\r';
            }
            differs = differs || getc(file) != static_cast<unsigned char>(*c);
        }
    }
    differs = differs || getc(file) != EOF;
    std::fclose(file);
    return differs;
}

float dms_to_rad(float degrees, float minutes, float seconds) {
    const double s = degrees < 0.0F ? -1.0 : 1.0;
    return to_single(
        ((s * minutes) / MINUTES_PER_HOUR + degrees + (s * seconds) / SECONDS_PER_HOUR) *
        RAD_PER_DEG);
}

SetupStatus read_setup(FILE *setup, RunSetup *rs, SetupAsRead *as_read) {
    SetupLine line = {};
    FilePlace place = {1, 1};
    std::memset(as_read->file_line, 0, sizeof as_read->file_line);
    std::memset(as_read->file_column, 0, sizeof as_read->file_column);
    as_read->cut_list_line = 0;
    as_read->cut_list_length = 0;

    next_line(setup, SETUP_LINE_START, &place, &line, as_read);
    parse_date(&line, &rs->start_year, &rs->start_month, &rs->start_day);
    next_line(setup, SETUP_LINE_END, &place, &line, as_read);
    parse_date(&line, &rs->end_year, &rs->end_month, &rs->end_day);

    // End date first, then the start date, whose sidereal time is kept.
    float gst_end = 0.0F;
    date_to_jd(rs->end_year, rs->end_month, rs->end_day, 0.0F, 0.0F, 0.0F, &rs->jd_end, &gst_end);
    date_to_jd(rs->start_year, rs->start_month, rs->start_day, 0.0F, 0.0F, 0.0F, &rs->jd_start,
               &rs->gst_start);
    if (rs->jd_start > rs->jd_end) {
        return SetupStatus::start_after_end;
    }
    if (static_cast<double>(rs->jd_end) - rs->jd_start > MAX_PERIOD_DAYS) {
        return SetupStatus::period_too_long;
    }

    next_line(setup, SETUP_LINE_HEIGHT, &place, &line, as_read);
    const char *values = values_of(&line, VALUE_LABEL);
    if (values != nullptr) {
        std::sscanf(values, "%f", &rs->aim_height);
    }

    SetupDms dms = {0.0F, 0.0F, 0.0F};
    next_line(setup, SETUP_LINE_AIM_LAT, &place, &line, as_read);
    parse_dms(&line, &dms);
    as_read->aim_lat = dms;
    rs->aim_lat = dms_to_rad(dms.degrees, dms.minutes, dms.seconds);

    next_line(setup, SETUP_LINE_AIM_LON, &place, &line, as_read);
    parse_dms(&line, &dms);
    as_read->aim_lon = dms;
    rs->aim_lon = dms_to_rad(dms.degrees, dms.minutes, dms.seconds);

    // Stations: the first always; each further one while the look-ahead
    // line after a longitude line is long enough. Lines after the last
    // station slot are not used.
    next_line(setup, setup_line_station_lat(0), &place, &line, as_read);
    int n = 0;
    for (;;) {
        parse_dms(&line, &dms);
        as_read->station_lat[n] = dms;
        rs->station_lat[n] = dms_to_rad(dms.degrees, dms.minutes, dms.seconds);

        next_line(setup, setup_line_station_lat(n) + 1, &place, &line, as_read);
        parse_dms(&line, &dms);
        as_read->station_lon[n] = dms;
        rs->station_lon[n] = dms_to_rad(dms.degrees, dms.minutes, dms.seconds);

        ++n;
        if (n == MAX_STATIONS) {
            break;
        }
        // The look-ahead reads into an emptied buffer, so the end of the
        // file reads as an empty line and ends the list (read_piece's false
        // leaves it so: nothing more to tell).
        line.text[0] = '\0';
        FilePlace begun;
        read_piece(setup, line.text, &place, &begun);
        if (std::strlen(line.text) <= static_cast<size_t>(STATION_LINE_MIN)) {
            note_cut_list(setup, &line, begun, as_read);
            break;
        }
        keep_line(setup_line_station_lat(n), &line, begun, as_read);
    }
    rs->station_count = static_cast<int16_t>(n);
    return SetupStatus::ok;
}
