#ifndef TRELOX_OUTPUTS_PLOTS_CHART_READER_H
#define TRELOX_OUTPUTS_PLOTS_CHART_READER_H

// The charts of a run (--plots DIR): one per active stream and night, SVG and
// PNG, filled from the night engine's rows. A reader of the night engine.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "outputs/pending_files.h"
#include "outputs/plots/chart.h"
#include "sky/local_time.h"

// Periods of more nights than this chart only the night nearest each
// stream's maximum (unless all nights are asked for).
constexpr int CHART_ALL_NIGHTS_UP_TO = 7;

// The charts' state over a run.
struct ChartReader {
    std::string dir;          // where the charts go, without a trailing '/'
    const Campaign *campaign; // stations and nights
    const SkyStream *streams; // the streams given to run_nights
    int stream_count;
    bool all_nights;                // a chart for every night, whatever the period's length
    std::vector<int> chart_night;   // per stream: the night to chart, -1 every night (the plan's)
    LocalZone zone;                 // the campaign's time zone, looked up once (null: UT)
    ZoneSpans zone_spans;           // the current night's stretches of one offset
    const NightSummary *night;      // the current night (the engine's)
    int night_index;                //
    int stream_index;               // the current stream
    std::vector<StreamChart> chart; // one record: the current stream of the current night
    PendingFiles *pending;          // the run's files, written under temporary names
    std::string failed;             // the file that could not be written, or ""
    PlotFailure failure;            // why it could not
};

// Starts the charts.
//
// Given:
//   dir         directory of the files, existing
//   all_nights  a chart for every night, whatever the period's length
//   campaign    stations and nights (kept by the reader)
//   streams     stream_count streams, as given to run_nights (kept)
//   pending     the run's files: each chart is written under a temporary
//               name recorded there (kept)
// Returned:
//   charts      ready, the campaign's time zone looked up (its axis labels
//               local time); on which nights each stream is charted is
//               chosen from the engine's plan of the nights
void begin_charts(const char *dir, bool all_nights, const Campaign *campaign,
                  const SkyStream *streams, int stream_count, PendingFiles *pending,
                  ChartReader *charts);

// The reader that writes the charts.
//
// Given:
//   charts  the state
// Returned (function value):
//   the reader (it asks for the night's view); a chart that cannot be
//   written stops the run, its path in charts->failed
NightReader chart_reader(ChartReader *charts);

#endif
