#ifndef TRELOX_APP_SETUP_FILE_H
#define TRELOX_APP_SETUP_FILE_H

#include <cstdio>

#include "app/trelox.h"

// Longest observing period, in days between start and end date, that the
// 16-bit night count of the pointing table can hold (the table may add one
// night to the difference).
constexpr int MAX_PERIOD_DAYS = 32766;

// Writes the example setup file "trelox.frm" (thirteen lines).
//
// Returned (function value):
//   false when the file could not be created or written in full
bool write_template();

// Reads the setup file, fills the record and writes the setup echo.
//
// Given:
//   setup   setup file open for reading, positioned at its first line
//   report  report file open for writing
// Returned:
//   rs      start_year to station_lon filled; fields no line sets stay as given
//   (function value) false after a fatal stop whose message is already on
//                    standard output (start after end, or a period too long);
//                    nothing has been written to the report then
//
// Method: fixed line layout; values start at character 13 on the date lines
// and at character 30 on all others. A further station follows while the
// line after a longitude line is longer than 29 characters.
bool read_setup(FILE *setup, FILE *report, RunSetup *rs);

// Angle from degrees, minutes and seconds; minutes and seconds take the
// sign of the degrees (a degrees value of -0 counts as positive).
//
// Given:
//   degrees, minutes, seconds  float
// Returned (function value):
//   float, rad
float dms_to_rad(float degrees, float minutes, float seconds);

#endif
