#ifndef TRELOX_SKY_SKY_OUTPUT_H
#define TRELOX_SKY_SKY_OUTPUT_H

// The text report of trelox-sky, PREFIX.txt, for people: the header, the
// stations, and per night its dark window, Moon and pointing, then per
// active stream a table of its rows and each pair's best rows (the sporadic
// background's without radiant altitudes and angles; a shower whose radiant
// stays below every station's horizon in the dark window a line alone). LF
// line ends; every line stays under 100 characters: the stream tables'
// columns are fixed (four stations and six pairs: 97 characters), the lines
// of counts (best rows, the night's expected meteors) go on below where the
// next piece would reach the width, the summary spreads its pairs over as
// many lines as its widest count needs, and a long name goes below its
// station's row and before its camera's limit. A reader of the night
// engine.

#include <array>
#include <cstdio>
#include <vector>

#include "engine/engine.h"
#include "outputs/time_text.h"

// What the text header names besides the campaign.
struct SkyRunInfo {
    const char *setup_path;
    const char *catalogue_path;
    bool assumed_profiles; // a classic catalogue: r and the activity profiles assumed
    bool campaign_file;    // setup_path names a campaign file (TOML)
    // The catalogue's streams, whose activity profiles the header names
    // (null, 0: none named).
    const SkyStream *streams;
    int stream_count;
};

// The header of the text output: program, campaign, versions, options.
// After the catalogue, the streams by the kind of their activity profile
// (ProfileKind, sky/activity.h), each kind on lines of its own: "Profiles
// NASA MEO forecast: Quadrantids, Lyrids, ...", "half widths: ...", "from
// the activity dates: ..." ("..., every stream" where all have one kind).
void write_text_header(FILE *text, const Campaign *campaign, const SkyRunInfo *info);

// The stations block of the text output.
void write_text_stations(FILE *text, const Campaign *campaign, const StationSummary *summary);

// A night's head in the text output: dark window, Moon, pointing.
//
// Given:
//   campaign  stations and options
//   night     the night
//   clock     how its times are written: in UT "21:45 to 01:44 UT"; in local
//             time "23:45 to 03:44 CEST" (each end with its abbreviation
//             across a change), the dark window's ends also in UT below it
//             (with the UT date before a time whose date is not the night's
//             name), and a line per change of the clocks within the night
void write_text_night(FILE *text, const Campaign *campaign, const NightSummary *night,
                      const NightClock *clock);

// The head of a stream's table within a night; its time column is headed
// "UT" or the abbreviation of the clock's head stretch.
void write_text_stream_head(FILE *text, const Campaign *campaign, const SkyStream *stream,
                            const NightClock *clock);

// One row of a stream's table.
//
// Given:
//   campaign  stations
//   clock     the row's time, "HH:MM" (clock_time, or local_clock_text)
//   row       the row
void write_text_stream_row(FILE *text, const Campaign *campaign, const char *clock,
                           const StreamRow *row);

// The line within a stream's table where the clocks change, before the
// first row of the new stretch: "  -- clocks go back from 03:00 CEST to
// 02:00 CET at 01:00 UT --".
//
// Given:
//   clock  the night's clock, local
//   span   the new stretch, 1 to clock->spans.count - 1
void write_text_clock_change(FILE *text, const NightClock *clock, int span);

// The best rows of each pair and the night's expected meteors per pair,
// closing a stream's table. In local time each best row's time is that of
// the table's rows, with its abbreviation where it lies in another stretch
// than the table's head.
void write_text_stream_best(FILE *text, const Campaign *campaign, const PairBest *best,
                            const double *expected_total, const NightClock *clock);

// What the summary keeps of one stream of one night.
struct TextStreamTotal {
    char name[24];
    double expected[MAX_PAIRS]; // expected meteors per pair
};

// What the summary keeps of one night.
struct TextNightTotal {
    char date[16]; // the evening, "YYYY-MM-DD"
    char dark[64]; // "dark HH:MM-HH:MM UT" (or local: "dark HH:MM-HH:MM CEST"), "no dark window"
    double moon_percent; // lit, at mid-dark
    double total;        // expected meteors, every stream and pair
    std::vector<TextStreamTotal> streams;
};

// The campaign summary: each night with its dark window and Moon and the
// expected meteors per stream and pair, the best nights first and within a
// night the streams by their expected meteors (over the pairs), the most
// first, the sporadic background among them.
void write_text_summary(FILE *text, const Campaign *campaign,
                        const std::vector<TextNightTotal> &nights);

// The text report as a reader of the night engine.
struct TextReport {
    FILE *file;               // PREFIX.txt, header and stations written
    const Campaign *campaign; // stations and options
    // Kept by the reader between its calls: the night's steps and their
    // clock times, formatted once for all its streams, with each step's
    // stretch of one offset and that of the stream's row written last.
    const NightStep *steps;
    int step_count;
    std::vector<std::array<char, 8>> clock;
    std::vector<unsigned char> step_span;
    int row_span;
    // The current stream's rows, written at its end (a stream whose
    // radiant never rises in the dark window gets one line instead), with
    // each row's step; the night's dark window.
    const SkyStream *stream;
    std::vector<StreamRow> rows;
    std::vector<int> row_step;
    bool has_dark;
    TimeSpan dark;
    LocalZone zone;         // the campaign's time zone, looked up once (null: UT)
    NightClock night_clock; // the current night's clock
    // The nights are written to a scratch file and follow the summary,
    // which needs every night, at the reader's finish.
    FILE *body;
    std::vector<TextNightTotal> nights;
};

// The reader that writes the nights.
//
// Given:
//   report  the file and the campaign (kept by the reader); its scratch is
//           sized here, the campaign's time zone looked up (known: checked
//           before the run)
// Returned (function value):
//   the reader; its calls stop the run after a night whose writing failed
NightReader text_report_reader(TextReport *report);

#endif
