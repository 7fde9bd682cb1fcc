#ifndef TRELOX_CORE_SETUP_FILE_H
#define TRELOX_CORE_SETUP_FILE_H

#include <cstdio>

#include "core/run_setup.h"

// Longest observing period, in days between start and end date, that the
// 16-bit night count of the pointing table can hold (the table may add one
// night to the difference).
constexpr int MAX_PERIOD_DAYS = 32766;

// The example setup file: thirteen lines, each ending in "\n".
constexpr int SETUP_TEMPLATE_LINES = 13;
extern const char *const SETUP_TEMPLATE[SETUP_TEMPLATE_LINES];

// Writes the example setup file (the thirteen template lines, CR LF).
//
// Given:
//   path  file name ("trelox.frm" for the classic program)
// Returned (function value):
//   false when the file could not be created or written in full
[[nodiscard]] bool write_template(const char *path);

// Lines of the setup file: characters taken in one read, the label widths
// before the values, and the layout's line numbers (1-based).
constexpr int SETUP_LINE_LIMIT = 79;
constexpr int DATE_LABEL = 12;  // date values start at character 13
constexpr int VALUE_LABEL = 29; // other values start at character 30
constexpr int SETUP_LINE_START = 1;
constexpr int SETUP_LINE_END = 2;
constexpr int SETUP_LINE_HEIGHT = 3;
constexpr int SETUP_LINE_AIM_LAT = 4;
constexpr int SETUP_LINE_AIM_LON = 5;
constexpr int SETUP_LINES_MAX = 5 + 2 * MAX_STATIONS;

// Layout line of station i's latitude (i from 0); its longitude follows.
constexpr int setup_line_station_lat(int i) {
    return 6 + 2 * i;
}

// Whether a file holds something other than the template: an example setup
// file that the user has edited in place.
//
// Given:
//   path  file name
// Returned (function value):
//   true when path is a regular file whose bytes differ from the template as
//   write_template writes it; false when it is absent, empty, not a regular
//   file, or equal to the template
bool differs_from_template(const char *path);

// One position line as parsed, before its conversion to radians.
struct SetupDms {
    float degrees;
    float minutes;
    float seconds;
};

// The setup file as read: the text of each layout line (for the warnings),
// where it stands in the file, and the position values as parsed (what the
// report's setup echo shows). Only the first station_count station elements
// are set.
//
// A layout line is one read of at most SETUP_LINE_LIMIT characters, so a
// file line of SETUP_LINE_LIMIT characters or more is read as several layout
// lines, and every layout line after it lies on an earlier file line.
struct SetupAsRead {
    int line_count;                                   // layout lines read
    char line[SETUP_LINES_MAX][SETUP_LINE_LIMIT + 1]; // "" for a line past the end
    // Per layout line: the file line it was read from (from 1; 0 for a line
    // past the end) and the character of that file line it begins at (1, or
    // 80, 159, ... for what follows a cut after 79 characters).
    int file_line[SETUP_LINES_MAX];
    int file_column[SETUP_LINES_MAX];
    // A station list ended early by a long line: the file line of 79 or more
    // characters whose rest, read as a line of its own, was short enough to
    // end the list while the next file line is long enough to have been one
    // more station's latitude line (0 for none), and its length in characters.
    int cut_list_line;
    int cut_list_length;

    SetupDms aim_lat;
    SetupDms aim_lon;
    SetupDms station_lat[MAX_STATIONS];
    SetupDms station_lon[MAX_STATIONS];
};

// Outcome of reading a setup file.
enum class SetupStatus {
    ok,              // every field from start_year to station_count is set
    start_after_end, // the start date lies after the end date; nothing after the dates read
    period_too_long, // more than MAX_PERIOD_DAYS days; nothing after the dates read
};

// Reads the setup file into the run record.
//
// Given:
//   setup     setup file open for reading, positioned at its first line
// Returned:
//   rs        start_year to station_count filled; fields no line sets stay as given
//   as_read   the position values as parsed (for the setup echo), each
//             layout line's text and place in the file, and a station list
//             that a long line ended early (for the warnings)
//   (function value) SetupStatus; the caller reports a refused period
//
// Method: fixed line layout; values start at character 13 on the date lines
// and at character 30 on all others. A further station follows while the
// line after a longitude line is longer than 29 characters (when it is the
// rest of a long line, the next file line is read too, to tell whether the
// list was cut short; it changes nothing read). Positions share
// one set of working values: a value a line does not give keeps the value
// of the position line before.
[[nodiscard]] SetupStatus read_setup(FILE *setup, RunSetup *rs, SetupAsRead *as_read);

// Angle from degrees, minutes and seconds; minutes and seconds take the
// sign of the degrees (a degrees value of -0 counts as positive).
//
// Given:
//   degrees, minutes, seconds  float
// Returned (function value):
//   float, rad
float dms_to_rad(float degrees, float minutes, float seconds);

#endif
