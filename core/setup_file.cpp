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

// Reads layout line number (1-based) into line, and keeps its text for the
// warnings ("" when the file had ended before it).
void next_line(FILE *setup, int number, SetupLine *line, SetupAsRead *as_read) {
    char *kept = as_read->line[number - 1];
    kept[0] = '\0';
    if (read_text_line(setup, SETUP_LINE_LIMIT, line->text)) {
        std::memcpy(kept, line->text, sizeof line->text);
    }
    as_read->line_count = number;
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

    next_line(setup, SETUP_LINE_START, &line, as_read);
    parse_date(&line, &rs->start_year, &rs->start_month, &rs->start_day);
    next_line(setup, SETUP_LINE_END, &line, as_read);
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

    next_line(setup, SETUP_LINE_HEIGHT, &line, as_read);
    const char *values = values_of(&line, VALUE_LABEL);
    if (values != nullptr) {
        std::sscanf(values, "%f", &rs->aim_height);
    }

    SetupDms dms = {0.0F, 0.0F, 0.0F};
    next_line(setup, SETUP_LINE_AIM_LAT, &line, as_read);
    parse_dms(&line, &dms);
    as_read->aim_lat = dms;
    rs->aim_lat = dms_to_rad(dms.degrees, dms.minutes, dms.seconds);

    next_line(setup, SETUP_LINE_AIM_LON, &line, as_read);
    parse_dms(&line, &dms);
    as_read->aim_lon = dms;
    rs->aim_lon = dms_to_rad(dms.degrees, dms.minutes, dms.seconds);

    // Stations: the first always; each further one while the look-ahead
    // line after a longitude line is long enough. Lines after the last
    // station slot are not used.
    next_line(setup, setup_line_station_lat(0), &line, as_read);
    int n = 0;
    for (;;) {
        parse_dms(&line, &dms);
        as_read->station_lat[n] = dms;
        rs->station_lat[n] = dms_to_rad(dms.degrees, dms.minutes, dms.seconds);

        next_line(setup, setup_line_station_lat(n) + 1, &line, as_read);
        parse_dms(&line, &dms);
        as_read->station_lon[n] = dms;
        rs->station_lon[n] = dms_to_rad(dms.degrees, dms.minutes, dms.seconds);

        ++n;
        if (n == MAX_STATIONS) {
            break;
        }
        // The look-ahead reads into an emptied buffer, so the end of the
        // file reads as an empty line and ends the list.
        line.text[0] = '\0';
        read_text_line(setup, SETUP_LINE_LIMIT, line.text);
        if (std::strlen(line.text) <= static_cast<size_t>(STATION_LINE_MIN)) {
            break;
        }
        std::memcpy(as_read->line[setup_line_station_lat(n) - 1], line.text, sizeof line.text);
        as_read->line_count = setup_line_station_lat(n);
    }
    rs->station_count = static_cast<int16_t>(n);
    return SetupStatus::ok;
}
