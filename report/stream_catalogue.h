#ifndef TRELOX_REPORT_STREAM_CATALOGUE_H
#define TRELOX_REPORT_STREAM_CATALOGUE_H

#include <cstdint>
#include <cstdio>

#include "app/trelox.h"

constexpr int STREAM_NAME_MAX = 18; // characters of a stream name

// One stream of the catalogue "trelox.dat", and the Julian Days of its
// dates in the years of the current period.
struct StreamRecord {
    char name[STREAM_NAME_MAX + 1]; // no whitespace, NUL-terminated
    int16_t first_month;            // first day of activity
    int16_t first_day;
    int16_t last_month; // last day of activity
    int16_t last_day;
    int16_t max_month; // date of maximum
    int16_t max_day;
    float ra;        // radiant right ascension at maximum, deg
    float dec;       // radiant declination at maximum, deg
    float ra_drift;  // deg per day
    float dec_drift; // deg per day
    float jd_first;  // Julian Days of 0h UT of the three dates
    float jd_last;
    float jd_max;
};

// Opens the stream catalogue "trelox.dat" and skips its two header lines.
//
// Returned (function value):
//   the open catalogue, or nullptr after writing the fatal-stop message to
//   standard output
FILE *open_stream_catalogue();

// Reads the next record line of the catalogue.
//
// Given:
//   catalogue  open catalogue
// Returned:
//   record     the eleven values of the next line that holds all of them;
//              lines that do not are skipped
//   (function value) false when no further record line can be read
//
// Method: lines of at most 80 characters (the rest of a longer line reads as
// a line of its own), parsed as "%18s %i/%i %i/%i %i/%i%f%f%f%f".
bool read_stream_record(FILE *catalogue, StreamRecord *record);

// Parses one catalogue line.
//
// Given:
//   line    NUL-terminated text
// Returned:
//   record  filled from the line (all other fields zero)
//   (function value) true when the line yields all eleven values
bool parse_stream_line(const char *line, StreamRecord *record);

// Whether a stream is active during the observing period.
//
// Given:
//   rs      start_year, end_year, jd_start, jd_end
//   record  dates of the stream
// Returned:
//   record  jd_first, jd_last, jd_max (months above 6 in the start year,
//           the others in the end year), set on every call
//   (function value) true when the activity begins inside the period, ends
//           inside it, or covers all of it
bool stream_is_active(const RunSetup *rs, StreamRecord *record);

// Moves the radiant to the middle of the period.
//
// Given:
//   rs      jd_start, jd_end
//   record  ra, dec, drifts, jd_max (from stream_is_active)
// Returned:
//   record  ra, dec at 0h or 12h UT of the middle of the period, deg
void stream_radiant(const RunSetup *rs, StreamRecord *record);

#endif
