#include "app/setup_file.h"

#include <cstring>

#include "app/text_file.h"
#include "astro/julian_day.h"

namespace {

constexpr int SETUP_LINE_LIMIT = 79; // characters taken in one read
constexpr int DATE_LABEL = 12;       // date values start at character 13
constexpr int VALUE_LABEL = 29;      // other values start at character 30
constexpr int STATION_LINE_MIN = 29; // a longer look-ahead line is one more station

const char *const TEMPLATE_LINES[] = {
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

// One line of the setup file. At the end of the file the text read before
// stays in place and is parsed again.
struct SetupLine {
    char text[SETUP_LINE_LIMIT + 1];
};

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
void parse_dms(const SetupLine *line, float dms[3]) {
    const char *values = values_of(line, VALUE_LABEL);
    if (values != nullptr) {
        std::sscanf(values, "%f%f%f", &dms[0], &dms[1], &dms[2]);
    }
}

} // namespace

bool write_template() {
    FILE *file = create_text_file("trelox.frm", nullptr, 0);
    if (file == nullptr) {
        return false;
    }
    for (const char *line : TEMPLATE_LINES) {
        write_text(file, "%s", line);
    }
    return close_written_file(file);
}

float dms_to_rad(float degrees, float minutes, float seconds) {
    const double s = degrees < 0.0F ? -1.0 : 1.0;
    return to_single(
        ((s * minutes) / MINUTES_PER_HOUR + degrees + (s * seconds) / SECONDS_PER_HOUR) *
        RAD_PER_DEG);
}

bool read_setup(FILE *setup, FILE *report, RunSetup *rs) {
    SetupLine line = {};

    read_text_line(setup, SETUP_LINE_LIMIT, line.text);
    parse_date(&line, &rs->start_year, &rs->start_month, &rs->start_day);
    read_text_line(setup, SETUP_LINE_LIMIT, line.text);
    parse_date(&line, &rs->end_year, &rs->end_month, &rs->end_day);

    // End date first, then the start date, whose sidereal time is kept.
    float gst_end = 0.0F;
    date_to_jd(rs->end_year, rs->end_month, rs->end_day, 0.0F, 0.0F, 0.0F, &rs->jd_end, &gst_end);
    date_to_jd(rs->start_year, rs->start_month, rs->start_day, 0.0F, 0.0F, 0.0F, &rs->jd_start,
               &rs->gst_start);
    if (rs->jd_start > rs->jd_end) {
        std::fputs("Start date is later than end date. Please correct.\n", stdout);
        return false;
    }
    if (static_cast<double>(rs->jd_end) - rs->jd_start > MAX_PERIOD_DAYS) {
        std::printf("Observing period is longer than %i days. Please correct.\n", MAX_PERIOD_DAYS);
        return false;
    }

    read_text_line(setup, SETUP_LINE_LIMIT, line.text);
    const char *values = values_of(&line, VALUE_LABEL);
    if (values != nullptr) {
        std::sscanf(values, "%f", &rs->aim_height);
    }
    write_text(report, "Height of aiming point: %3.0f km\n\n", static_cast<double>(rs->aim_height));

    float dms[3] = {0.0F, 0.0F, 0.0F};
    read_text_line(setup, SETUP_LINE_LIMIT, line.text);
    parse_dms(&line, dms);
    write_text(report, "Geographical latitude of aiming point:  %2.0f %2.0f' %2.0f\"\n",
               static_cast<double>(dms[0]), static_cast<double>(dms[1]),
               static_cast<double>(dms[2]));
    rs->aim_lat = dms_to_rad(dms[0], dms[1], dms[2]);

    read_text_line(setup, SETUP_LINE_LIMIT, line.text);
    parse_dms(&line, dms);
    write_text(report, "Geographical longitude of aiming point: %2.0f %2.0f' %2.0f\"\n\n",
               static_cast<double>(dms[0]), static_cast<double>(dms[1]),
               static_cast<double>(dms[2]));
    rs->aim_lon = dms_to_rad(dms[0], dms[1], dms[2]);

    // Stations: the first always; each further one while the look-ahead
    // line after a longitude line is long enough. Lines after the last
    // station slot are not used.
    read_text_line(setup, SETUP_LINE_LIMIT, line.text);
    int n = 0;
    for (;;) {
        parse_dms(&line, dms);
        write_text(report, "Geographical latitude of station %i:     %2.0f %2.0f' %2.0f\"\n", n + 1,
                   static_cast<double>(dms[0]), static_cast<double>(dms[1]),
                   static_cast<double>(dms[2]));
        rs->station_lat[n] = dms_to_rad(dms[0], dms[1], dms[2]);

        read_text_line(setup, SETUP_LINE_LIMIT, line.text);
        parse_dms(&line, dms);
        write_text(report, "Geographical longitude of station %i:    %2.0f %2.0f' %2.0f\"\n\n",
                   n + 1, static_cast<double>(dms[0]), static_cast<double>(dms[1]),
                   static_cast<double>(dms[2]));
        rs->station_lon[n] = dms_to_rad(dms[0], dms[1], dms[2]);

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
    }
    rs->station_count = static_cast<int16_t>(n);
    return true;
}
