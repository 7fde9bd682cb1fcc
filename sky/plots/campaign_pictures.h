#ifndef TRELOX_SKY_PLOTS_CAMPAIGN_PICTURES_H
#define TRELOX_SKY_PLOTS_CAMPAIGN_PICTURES_H

// The pictures of a sky run (--plots DIR): a chart per active stream and
// night, the station map and the campaign sheet, filled from the values the
// run computes for its text and CSV. Built only where cairo and
// nlohmann-json are (TRELOX_HAVE_PLOTS).

#include <string>

#include "sky/campaign.h"

// Periods of more nights than this chart only the night nearest each
// stream's maximum (unless all nights are asked for).
constexpr int CHART_ALL_NIGHTS_UP_TO = 7;

// What the pictures are asked for.
struct SkyPlotOptions {
    const char *dir;   // directory of the files, existing
    double fov_deg;    // full field of view for the map's polygons, deg; 0 for none
    bool all_nights;   // a chart for every night, whatever the period's length
    bool progress;     // a line per night on standard error
    const char *title; // the campaign's name for the sheet's page heads
};

// The pictures' state over a run: one chart record (one stream of one
// night), the sheet's contents, the night chosen per stream.
struct SkyPlotRun;

// Starts the pictures and writes the station map.
//
// Given:
//   options       directory, field of view, nights, progress, title
//   model         sites and options
//   summary       each station's pointing
//   streams       stream_count catalogue streams, as given to write_campaign
//   first_mjd     MJD of 0h UT of the first night's date
//   night_count   nights of the period
// Returned:
//   failed        when the map cannot be written: its path
//   (function value) the state (release with end_sky_plots), also when the
//                  map failed; nullptr only when memory runs out
SkyPlotRun *begin_sky_plots(const SkyPlotOptions *options, const SkyModel *model,
                            const StationSummary *summary, const SkyStream *streams,
                            int stream_count, double first_mjd, int night_count,
                            std::string *failed);

// The hooks that fill the charts and the sheet from the run.
//
// Given:
//   run    the state
// Returned (function value):
//   hooks for write_campaign's outputs; a hook returns false when a chart
//   cannot be written (its path in sky_plots_failed)
CampaignHooks sky_plot_hooks(SkyPlotRun *run);

// The file that could not be written, or "" when none.
const std::string &sky_plots_failed(const SkyPlotRun *run);

// Writes the campaign sheet after the last night.
//
// Given:
//   run     the state
// Returned:
//   failed  when the sheet cannot be written: its path
//   (function value) true when written
bool finish_sky_plots(SkyPlotRun *run, std::string *failed);

// Releases the state.
void end_sky_plots(SkyPlotRun *run);

#endif
