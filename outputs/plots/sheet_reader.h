#ifndef TRELOX_SKY_PLOTS_SHEET_READER_H
#define TRELOX_SKY_PLOTS_SHEET_READER_H

// The campaign sheet of a run (--plots DIR): DIR/sheet.pdf, one page per
// station, filled from the night engine's nights and best rows and written
// after the last night. A reader of the night engine.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "outputs/pending_files.h"
#include "outputs/plots/campaign_sheet.h"
#include "sky/local_time.h"

// The sheet's state over a run.
struct SheetReader {
    std::string path;                     // the sheet's file
    const Campaign *campaign;             // stations
    const SkyStream *streams;             // the streams given to run_nights
    int stream_count;                     //
    int pairs;                            // pairs of the campaign
    LocalZone zone;                       // the campaign's time zone, looked up once (null: UT)
    ZoneSpans zone_spans;                 // the current night's stretches of one offset
    const NightSummary *night;            // the current night (the engine's)
    int stream_index;                     // the current stream
    int step_count;                       // its rows so far on the current night
    std::vector<double> step_mjd;         // per step: its instant
    std::vector<double> angle_deg;        // per pair and step: the angle
    std::vector<unsigned char> qualifies; // per pair and step: the row expects meteors
    std::vector<double> expected;         // per pair and step: the row's expected meteors
    std::vector<double> stream_total;     // per stream: its expected meteors of the campaign
    std::vector<CampaignSheet> sheet;     // one record
    std::vector<SheetBest> best;          // per stream and pair; angle < 0 where none
    std::vector<double> best_expected;    // per stream and pair: its expected meteors
    PendingFiles *pending;                // the run's files, written under temporary names
    std::string failed;                   // the file that could not be written, or ""
    PlotFailure failure;                  // why it could not
};

// Starts the sheet.
//
// Given:
//   dir       directory of the file, existing
//   title     the campaign's name for the page heads
//   created   the file's creation date, ISO 8601 UTC, or "" for none
//   campaign  stations and nights (kept by the reader)
//   summary   each station's pointing
//   streams   stream_count streams, as given to run_nights (kept)
//   pending   the run's files: the sheet is written under a temporary name
//             recorded there (kept)
// Returned:
//   sheet     ready; the campaign's time zone looked up (its times local)
void begin_sheet(const char *dir, const char *title, const char *created, const Campaign *campaign,
                 const StationSummary *summary, const SkyStream *streams, int stream_count,
                 PendingFiles *pending, SheetReader *sheet);

// The reader that fills the sheet and writes it after the last night.
//
// Given:
//   sheet  the state
// Returned (function value):
//   the reader; a sheet that cannot be written stops the run (at its
//   finish), its path in sheet->failed
NightReader sheet_reader(SheetReader *sheet);

#endif
