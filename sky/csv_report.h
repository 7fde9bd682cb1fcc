#ifndef TRELOX_SKY_CSV_REPORT_H
#define TRELOX_SKY_CSV_REPORT_H

// The CSV files of trelox-sky, for scripts (RFC 4180, LF line ends):
// PREFIX-stations.csv, one line per station, and PREFIX.csv, one line per
// row and pair. The rows' file is a reader of the night engine.

#include <array>
#include <cstdio>
#include <vector>

#include "sky/engine.h"

// The stations CSV, header and one row per station.
void write_stations_csv(FILE *csv, const Campaign *campaign, const StationSummary *summary);

// The header line of the rows CSV.
void write_csv_header(FILE *csv);

// The CSV rows of one stream row: one per pair.
//
// Given:
//   campaign  stations
//   night     the night (its date)
//   step      the instant's Sun and Moon
//   utc       the instant in ISO 8601 (iso_time)
//   stream    stream name
//   row       the row
void write_csv_rows(FILE *csv, const Campaign *campaign, const NightSummary *night,
                    const NightStep *step, const char *utc, const SkyStream *stream,
                    const StreamRow *row);

// The rows CSV as a reader of the night engine.
struct CsvReport {
    FILE *file;               // PREFIX.csv, its header written
    const Campaign *campaign; // stations
    // Kept by the reader between its calls:
    NightSummary night;                    // the current night
    const SkyStream *stream;               // the current stream
    const NightStep *steps;                // its steps, and their instants in ISO 8601, formatted
    std::vector<std::array<char, 24>> utc; // once for all its streams
};

// The reader that writes the rows.
//
// Given:
//   report  the file and the campaign; its scratch is sized here
// Returned (function value):
//   the reader; its calls stop the run after a night whose writing failed
NightReader csv_report_reader(CsvReport *report);

#endif
