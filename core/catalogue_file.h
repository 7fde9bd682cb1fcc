#ifndef TRELOX_CORE_CATALOGUE_FILE_H
#define TRELOX_CORE_CATALOGUE_FILE_H

#include <cstdint>
#include <cstdio>

constexpr int STREAM_NAME_MAX = 18;      // characters of a stream name
constexpr int CATALOGUE_LINE_LIMIT = 80; // characters taken in one read
constexpr int CATALOGUE_HEADER_LINES = 2;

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

// Opens a stream catalogue and skips its two header lines (fewer when the
// file ends first).
//
// Given:
//   path  file name
// Returned (function value):
//   the open catalogue at its first record line, or nullptr when the file
//   cannot be opened or read
FILE *open_catalogue(const char *path);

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
[[nodiscard]] bool read_stream_record(FILE *catalogue, StreamRecord *record);

// Parses one catalogue line.
//
// Given:
//   line    NUL-terminated text
// Returned:
//   record  filled from the line (all other fields zero)
//   (function value) true when the line yields all eleven values
[[nodiscard]] bool parse_stream_line(const char *line, StreamRecord *record);

#endif
