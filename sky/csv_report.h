#ifndef TRELOX_SKY_CSV_REPORT_H
#define TRELOX_SKY_CSV_REPORT_H

// The CSV files of trelox-sky, for scripts (RFC 4180, LF line ends):
// PREFIX-stations.csv, one line per station, and PREFIX.csv, one line per
// row and pair. The rows' file is a reader of the night engine.

#include <array>
#include <cstdio>
#include <vector>

#include "sky/engine.h"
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

// The rows CSV as a reader of the night engine.
struct CsvReport {
    FILE *file;               // PREFIX.csv, its header written
    const Campaign *campaign; // stations
    // Kept by the reader between its calls:
    NightSummary night;                      // the current night
    const SkyStream *stream;                 // the current stream
    const NightStep *steps;                  // its steps, and their instants in ISO 8601, formatted
    std::vector<std::array<char, 24>> utc;   // once for all its streams
    std::vector<std::array<char, 24>> local; // and their local times (with a time zone)
    LocalZone zone;                          // the campaign's time zone (null: UT alone)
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
