#ifndef TRELOX_SKY_SKY_OUTPUT_H
#define TRELOX_SKY_SKY_OUTPUT_H

// The text report of trelox-sky, PREFIX.txt, for people: the header, the
// stations, and per night its dark window, Moon and pointing, then per
// active stream a table of its rows and each pair's best rows. LF line
// ends; every line stays under 100 characters. A reader of the night engine.

#include <array>
#include <cstdio>
#include <vector>

#include "sky/engine.h"
#include "sky/time_text.h"

// What the text header names besides the campaign.
struct SkyRunInfo {
    const char *setup_path;
    const char *catalogue_path;
    bool assumed_profiles; // a classic catalogue: r and the activity profiles assumed
    bool campaign_file;    // setup_path names a campaign file (TOML)
};

// The header of the text output: program, campaign, versions, options.
void write_text_header(FILE *text, const Campaign *campaign, const SkyRunInfo *info);

// The stations block of the text output.
void write_text_stations(FILE *text, const Campaign *campaign, const StationSummary *summary);

// A night's head in the text output: dark window, Moon, pointing.
void write_text_night(FILE *text, const Campaign *campaign, const NightSummary *night);

// The head of a stream's table within a night.
void write_text_stream_head(FILE *text, const Campaign *campaign, const SkyStream *stream);

// One row of a stream's table.
//
// Given:
//   campaign  stations
//   clock     the row's time, "HH:MM" (clock_time)
//   row       the row
void write_text_stream_row(FILE *text, const Campaign *campaign, const char *clock,
                           const StreamRow *row);

// The best rows of each pair and the night's expected meteors per pair,
// closing a stream's table.
void write_text_stream_best(FILE *text, const Campaign *campaign, const PairBest *best,
                            const double *expected_total);

// What the summary keeps of one stream of one night.
struct TextStreamTotal {
    char name[24];
    double expected[MAX_PAIRS]; // expected meteors per pair
};

// What the summary keeps of one night.
struct TextNightTotal {
    char date[16];       // the evening, "YYYY-MM-DD"
    char dark[64];       // "dark HH:MM-HH:MM UT" or "no dark window"
    double moon_percent; // lit, at mid-dark
    double total;        // expected meteors, every stream and pair
    std::vector<TextStreamTotal> streams;
};

// The campaign summary: each night with its dark window and Moon and the
// expected meteors per stream and pair, the best nights first.
void write_text_summary(FILE *text, const Campaign *campaign,
                        const std::vector<TextNightTotal> &nights);

// The text report as a reader of the night engine.
struct TextReport {
    FILE *file;               // PREFIX.txt, header and stations written
    const Campaign *campaign; // stations and options
    // Kept by the reader between its calls: the night's steps and their
    // clock times, formatted once for all its streams.
    const NightStep *steps;
    std::vector<std::array<char, 8>> clock;
    // The nights are written to a scratch file and follow the summary,
    // which needs every night, at the reader's finish.
    FILE *body;
    std::vector<TextNightTotal> nights;
};

// The reader that writes the nights.
//
// Given:
//   report  the file and the campaign (kept by the reader); its scratch is
//           sized here
// Returned (function value):
//   the reader; its calls stop the run after a night whose writing failed
NightReader text_report_reader(TextReport *report);

#endif
