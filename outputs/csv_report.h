#ifndef TRELOX_SKY_CSV_REPORT_H
#define TRELOX_SKY_CSV_REPORT_H

// The CSV files of trelox-sky, for scripts (RFC 4180, LF line ends):
// PREFIX-stations.csv, one line per station, and PREFIX.csv, one line per
// row and pair. The rows' file is a reader of the night engine.

#include <array>
#include <cstdio>
#include <vector>

#include "engine/best_rows.h"
#include "engine/engine.h"
#include "outputs/number_text.h"
#include "sky/local_time.h"

// The stations CSV, header and one row per station.
void write_stations_csv(FILE *csv, const Campaign *campaign, const StationSummary *summary);

// The header line of the rows CSV; with the campaign's time zone its last
// column is local.
void write_csv_header(FILE *csv, const Campaign *campaign);

// The CSV rows of one stream row: one per pair.
//
// Given:
//   campaign  stations
//   night     the night (its date)
//   step      the instant's Sun and Moon
//   utc       the instant in ISO 8601 (iso_time)
//   local     the instant's local time in ISO 8601 with its offset
//             (local_iso_time), the last column; null without a time zone
//   stream    stream name
//   row       the row
void write_csv_rows(FILE *csv, const Campaign *campaign, const NightSummary *night,
                    const NightStep *step, const char *utc, const char *local,
                    const SkyStream *stream, const StreamRow *row);

// Every set of the four row flags (ROW_DARK to ROW_MOON_UP), the bits that
// row_flag_letters reads.
constexpr unsigned CSV_FLAG_SETS = ROW_MOON_UP << 1U;
static_assert((ROW_DARK | ROW_LOW_RADIANT | ROW_NEAR_RADIANT | ROW_MOON_UP) == CSV_FLAG_SETS - 1U,
              "the flags are the four lowest bits");

// Bytes copied at once for a short text of a row's lines (its source holds
// that many).
constexpr int CSV_SHORT_PIECE = 16;

// What the rows' lines of a run share, written once: each pair's stations,
// its name and common area, and the letters of every set of flags.
struct CsvRunText {
    int pairs;                                  // pair_count of the stations
    int a[MAX_PAIRS], b[MAX_PAIRS];             // each pair's stations (pair_stations)
    NumberLine common_km2[MAX_PAIRS];           // each pair's common area, "%.1f"
    char flags[CSV_FLAG_SETS][CSV_SHORT_PIECE]; // row_flag_letters of each set
    int flag_length[CSV_FLAG_SETS];             // and its letters' count
};

// Room for a step's shared texts (CsvStepText).
constexpr int CSV_STEP_TEXT_MAX = 192;

// What the rows' lines of a step share, written once for all its streams:
// the line's head up to the stream (utc, night, Sun, Moon) and each
// station's limiting magnitude.
struct CsvStepText {
    bool kept;       // false: the texts outgrew the room, written per row
    int head_length; // text[0, head_length): the head, its last comma included
    char text[CSV_STEP_TEXT_MAX + CSV_SHORT_PIECE]; // and CSV_SHORT_PIECE bytes after them
};

// The rows CSV as a reader of the night engine.
struct CsvReport {
    FILE *file;               // PREFIX.csv, its header written
    const Campaign *campaign; // stations
    // Kept by the reader between its calls:
    NightSummary night;                      // the current night
    const SkyStream *stream;                 // the current stream
    NumberLine stream_field;                 // and its name as a CSV field
    const NightStep *steps;                  // its steps, and their instants in ISO 8601, formatted
    std::vector<std::array<char, 24>> utc;   // once for all its streams
    std::vector<std::array<char, 24>> local; // and their local times (with a time zone)
    std::vector<CsvStepText> step_text;      // and what their lines share
    LocalZone zone;                          // the campaign's time zone (null: UT alone)
    CsvRunText run;                          // what every line shares, for the campaign
};

// The reader that writes the rows.
//
// Given:
//   report  the file and the campaign; its scratch is sized here, the
//           campaign's time zone looked up
// Returned (function value):
//   the reader; its calls stop the run after a night whose writing failed
NightReader csv_report_reader(CsvReport *report);

#endif
