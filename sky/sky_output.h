#ifndef TRELOX_SKY_SKY_OUTPUT_H
#define TRELOX_SKY_SKY_OUTPUT_H

// The three outputs of the sky program: PREFIX.txt for people, PREFIX.csv
// (RFC 4180) and PREFIX-stations.csv for scripts. LF line ends; every text
// line stays under 100 characters.

#include <cstdio>

#include "sky/campaign.h"

// What the text header names besides the model.
struct SkyRunInfo {
    const char *setup_path;
    const char *catalogue_path;
    double first_mjd; // the first night's date, 0h UT, MJD
    int night_count;
};

// UTC MJD as ISO 8601 text.
//
// Given:
//   mjd   UTC MJD
//   size  bytes of text, at least 21
// Returned:
//   text  "YYYY-MM-DDTHH:MM:SSZ" (to the nearest second), or "?" outside ERFA's range
void iso_time(double mjd, char *text, int size);

// The header of the text output: program, model, versions, options.
void write_text_header(FILE *text, const SkyModel *model, const SkyRunInfo *info);

// The stations block of the text output.
void write_text_stations(FILE *text, const SkyModel *model, const StationSummary *summary);

// The stations CSV, header and one row per station.
void write_stations_csv(FILE *csv, const SkyModel *model, const StationSummary *summary);

// The header line of the rows CSV.
void write_csv_header(FILE *csv);

// A night's head in the text output: dark window, Moon, pointing.
void write_text_night(FILE *text, const SkyModel *model, const NightSummary *night);

// The head of a stream's table within a night.
void write_text_stream_head(FILE *text, const SkyModel *model, const SkyStream *stream);

// One row of a stream's table.
void write_text_stream_row(FILE *text, const SkyModel *model, const StreamRow *row);

// The best rows of each pair, closing a stream's table.
void write_text_stream_best(FILE *text, const SkyModel *model, const PairBest *best);

// The CSV rows of one stream row: one per pair.
//
// Given:
//   model   stations
//   night   the night (its date)
//   step    the instant's Sun and Moon
//   stream  stream name
//   row     the row
void write_csv_rows(FILE *csv, const SkyModel *model, const NightSummary *night,
                    const NightStep *step, const SkyStream *stream, const StreamRow *row);

#endif
