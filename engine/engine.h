#ifndef TRELOX_ENGINE_ENGINE_H
#define TRELOX_ENGINE_ENGINE_H

// The night engine: every night of a campaign, step by step and stream by
// stream, handed as plain records to the readers it is given (the text
// report, the CSV, the pictures, or a program that only counts). It
// computes and writes nothing itself.

#include "engine/best_rows.h"
#include "engine/night_table.h"
#include "engine/step_evaluation.h"
#include "sky/campaign.h"
#include "sky/darkness.h"
#include "sky/streams.h"

// One station's pointing, rigorous and classic.
struct StationSummary {
    StationView view;             // WGS84 geometry, geometric elevation
    double elevation_deg;         // the elevation through the atmosphere (= geometric without it)
    double azimuth_south_deg;     // the azimuth from south via west (the classic convention)
    double classic_azimuth_deg;   // the flat model's azimuth, from south via west
    double classic_elevation_deg; // the flat model's elevation
};

// One night's summary.
struct NightSummary {
    int year, month, day; // the evening's date
    double date_mjd;      // 0h UT of that date, UTC MJD
    double start, end;    // the night, UTC MJD
    bool has_dark;        // a common dark window exists
    TimeSpan dark;        // the window
    double moon_illum;    // at mid-dark (mid-night without a window)
    double moon_alt_deg;  // at mid-dark, ground point
    int moon_spans;       // spans with the Moon up within the window
    TimeSpan moon_up[MAX_MOON_SPANS];
    double pointing_ra_deg[MAX_STATIONS]; // J2000 pointing at mid-dark
    double pointing_dec_deg[MAX_STATIONS];
    double moon_distance_deg[MAX_STATIONS]; // Moon from each pointing
    NightLowestSun lowest_sun;              // without a dark window: how low the Sun gets
    // Filled only when a reader asks for the night's view (the charts):
    bool has_sun_down; // the Sun below the standard sunset at every station
    TimeSpan sun_down; // that span (sun_down_window)
    // The night's rows widened to whole hours: from the whole hour before the
    // first row to the one after the last, within the night (the whole night
    // without rows); hours UT from 0h UT of the date.
    double view_start_h, view_end_h;
    int view_moon_spans; // spans with the Moon up within the view
    TimeSpan view_moon_up[MAX_MOON_SPANS];
};

// A reader of the campaign. The engine calls plan once, then for each
// night in order: night, then for each stream active that night
// stream_begin, stream_row per step, stream_end; after the last night,
// finish. A false return of night, stream_end or finish stops the run. Any
// call may be null.
struct NightReader {
    void *context;   // handed to every call
    bool wants_view; // the night's view (sunset, rows widened to hours, its Moon) is filled
    // The campaign's nights are planned (their dates, bounds and active
    // streams), before the first night.
    void (*plan)(void *context, const NightTable *table);
    // A night: its summary and its steps (the Sun below the horizon at the
    // aiming point's ground point); night_index counts from 0.
    bool (*night)(void *context, const NightSummary *night, const NightStep *steps, int step_count,
                  int night_index);
    // The rows of a stream on the current night begin; stream_index is its
    // place in the streams given to run_nights.
    void (*stream_begin)(void *context, const SkyStream *stream, int stream_index);
    // One row of the stream at one step of the night.
    void (*stream_row)(void *context, const NightStep *step, const StreamRow *row);
    // The stream's rows of the night are done; best holds each pair's best rows.
    bool (*stream_end)(void *context, const PairBest *best);
    // The last night is done.
    bool (*finish)(void *context);
};

// Each station's pointing.
//
// Given:
//   campaign  sites
//   classic_az_south_deg, classic_el_deg  the flat model's values per station
//   mjd       an instant for the refraction (any; the pointing does not move)
// Returned:
//   summary   per station
void station_summaries(const Campaign *campaign, const double *classic_az_south_deg,
                       const double *classic_el_deg, double mjd, StationSummary *summary);

// Runs every night of the campaign past its readers.
//
// Given:
//   campaign      sites, options and nights
//   streams       stream_count catalogue streams
//   readers       reader_count readers, called in this order at each event
// Given and returned:
//   steps         scratch of MAX_NIGHT_STEPS elements, reused every night
// Returned (function value):
//   false when a reader stopped the run
//
// Method: the night table's plan (plan_nights, KEEP_ROW_STEPS); per night,
// the common dark window and the Moon's spans in it (dark_window,
// moon_up_spans), the Sun and Moon at mid-dark; then the night's row steps
// (night_row_steps); per active stream and step, the radiant at every
// station and in Earth-fixed axes (stream_at_step), and every pair's row
// (evaluate_step, FILL_ROWS).
[[nodiscard]] bool run_nights(const Campaign *campaign, const SkyStream *streams, int stream_count,
                              NightReader *readers, int reader_count, NightStep *steps);

#endif
