/*
 * Collects one stream's rows for one night at a time into a single reused StreamChart and writes
 * it as an SVG and a PNG file. begin_charts sets up the state and must run before the callbacks
 * that chart_reader hands out. The plan callback then picks the night to draw for each stream, the
 * night callback stores the current night, and stream begin, rows and end fill the chart and write
 * it. The callbacks share everything through the ChartReader passed as context, so it has to stay
 * in place for the whole run.
 */
#include "outputs/plots/chart_reader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "campaign/campaign_file.h"
#include "outputs/plots/night_labels.h"

// The fill loops below copy by the campaign's and the night's own counts, so these limits are what
// keeps them inside the chart's fixed arrays.
static_assert(MAX_STATIONS <= CHART_MAX_STATIONS, "the chart holds every station");
static_assert(MAX_PAIRS <= CHART_MAX_PAIRS, "the chart holds every pair");
static_assert(MAX_NIGHT_STEPS <= CHART_MAX_STEPS, "the chart holds every step of a night");
static_assert(MAX_MOON_SPANS <= CHART_MAX_SPANS, "the chart holds every Moon span");

// With this, snprintf copies a station name that fits the campaign's buffer without cutting it.
static_assert(CAMPAIGN_NAME_BYTES <= CHART_NAME_CHARS, "the charts hold every station's name");

namespace {

// A stream name made safe for a file name: letters, digits, '-', '_', '+'
// and '.' stay, everything else (path separators, blanks) becomes '_'.
std::string safe_file_name(const char *name) {
    std::string out;
    for (const char *c = name; *c != '\0'; ++c) {
        const char ch = *c;
        // A dot is kept only after another character, so the name never starts with one: ".."
        // becomes "_.". Bytes are judged singly, so a two-byte UTF-8 letter becomes two
        // underscores.
        const bool keep = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                          (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '+' ||
                          (ch == '.' && !out.empty());
        out += keep ? ch : '_';
    }
    return out.empty() ? std::string("stream") : out;
}

// The night of the period nearest each stream's maximum, among the nights
// on which it is active (the engine's plan); -1 (every night) when the
// period is short or all nights are asked for, or when the stream is
// active on none.
void charts_plan(void *context, const NightTable *table) {
    ChartReader *charts = static_cast<ChartReader *>(context);
    charts->chart_night.assign(static_cast<size_t>(charts->stream_count), -1);
    // Leaving every entry at -1 makes wants_chart accept each night.
    if (charts->all_nights || table->night_count <= CHART_ALL_NIGHTS_UP_TO) {
        return;
    }
    std::vector<double> nearest(static_cast<size_t>(charts->stream_count), 0.0);
    for (int n = 0; n < table->night_count; ++n) {
        const NightPlan *plan = &table->nights[static_cast<size_t>(n)];
        const double middle = 0.5 * (plan->start + plan->end);
        for (int a = 0; a < plan->active_count; ++a) {
            const ActiveStream *active =
                &table->active[static_cast<size_t>(plan->first_active + a)];
            const size_t k = static_cast<size_t>(active->stream);
            // The background has no maximum: its chart is the period's middle night's.
            if (std::isnan(active->max_mjd)) {
                charts->chart_night[k] = table->night_count / 2;
                continue;
            }
            const double distance = std::fabs(middle - active->max_mjd);
            // The negative entry marks a stream with no night yet, when nearest holds no real
            // distance. With night middles at 99.5, 100.5 and 101.5 and a maximum at 100.8, the
            // distances are 1.3, 0.3 and 0.7, so the second night wins. On a tie the earlier night
            // stays.
            if (charts->chart_night[k] < 0 || distance < nearest[k]) {
                charts->chart_night[k] = n;
                nearest[k] = distance;
            }
        }
    }
}

bool wants_chart(const ChartReader *charts, int stream_index) {
    const int chosen = charts->chart_night[static_cast<size_t>(stream_index)];
    return chosen < 0 || chosen == charts->night_index;
}

// The time axis's local clock: the night's stretches of one offset that
// reach into the axis (none in UT).
void fill_axis_clock(const ChartReader *charts, StreamChart *chart) {
    // Reads the chart's start_h and end_h, so fill_night_spans has to run first.
    chart->clock_count = 0;
    if (charts->zone.zone == nullptr) {
        return;
    }
    const ZoneSpans *spans = &charts->zone_spans;
    for (int k = 0; k < spans->count && chart->clock_count < CHART_MAX_SPANS; ++k) {
        const double start_h = night_hours(charts->night, spans->start_mjd[k]);
        // The first stretch is taken wherever it starts, so the axis has a clock from its
        // beginning. For an axis from 18 to 30, stretches starting at 10, 16 and 25 leave two: the
        // one at 16 replaces the one at 10, and the one at 25 follows it.
        if (chart->clock_count > 0 && start_h > chart->end_h) {
            break;
        }
        if (chart->clock_count > 0 && start_h <= chart->start_h) {
            chart->clock_count = 0; // a stretch that begins before the axis replaces the one before
        }
        ChartClock *c = &chart->clock[chart->clock_count++];
        c->start_h = start_h;
        // Minutes to hours: an offset of 120 gives 2.0.
        c->offset_h = spans->offset[k].offset_min / 60.0;
        std::snprintf(c->abbrev, sizeof c->abbrev, "%s", spans->offset[k].abbrev);
    }
}

// The chart's time axis, shading and Moon band: the night's view.
void fill_night_spans(const NightSummary *night, StreamChart *chart) {
    chart->start_h = night->view_start_h;
    chart->end_h = night->view_end_h;
    // Counts are set anew each time because the chart is reused; a night without a span must not
    // show the previous night's.
    chart->sun_down_count = 0;
    if (night->has_sun_down) {
        chart->sun_down[0] = {night_hours(night, night->sun_down.start),
                              night_hours(night, night->sun_down.end)};
        chart->sun_down_count = 1;
    }
    chart->dark_count = 0;
    if (night->has_dark) {
        chart->dark[0] = {night_hours(night, night->dark.start),
                          night_hours(night, night->dark.end)};
        chart->dark_count = 1;
    }
    chart->moon_count = night->view_moon_spans;
    for (int k = 0; k < night->view_moon_spans; ++k) {
        chart->moon_up[k] = {night_hours(night, night->view_moon_up[k].start),
                             night_hours(night, night->view_moon_up[k].end)};
    }
    chart->moon_illum = night->moon_illum;
}

// The chart's fixed contents: station names and pairs.
void fill_chart_head(const Campaign *campaign, StreamChart *chart) {
    chart->station_count = campaign->station_count;
    for (int i = 0; i < campaign->station_count; ++i) {
        const SkySite *site = &campaign->sites[i];
        const char *name = campaign->station_name[i];
        std::snprintf(chart->station_name[i], CHART_NAME_CHARS, "%s", name);
        if (name[0] != '\0') {
            // An unnamed station gets its coordinates as title text, while station_name stays
            // empty so that the legend falls back to the number. A latitude of -33.5 prints as
            // 33.50 with S; exactly zero counts as N or E.
            std::snprintf(chart->station[i], CHART_NAME_CHARS, "%s", name);
        } else {
            std::snprintf(chart->station[i], CHART_NAME_CHARS, "%.2f\u00b0%s %.2f\u00b0%s",
                          std::fabs(site->lat_deg), site->lat_deg < 0.0 ? "S" : "N",
                          std::fabs(site->lon_deg), site->lon_deg < 0.0 ? "W" : "E");
        }
    }
    chart->step_hours = campaign->step_min / 60.0;
    // The pair order set here is the one charts_stream_row relies on when it copies a row's values
    // by pair index.
    chart->pair_count = pair_count(campaign->station_count);
    for (int p = 0; p < chart->pair_count; ++p) {
        pair_stations(campaign->station_count, p, &chart->pair_a[p], &chart->pair_b[p]);
    }
}

bool charts_night(void *context, const NightSummary *night, const NightStep *steps, int step_count,
                  int night_index) {
    (void)steps;
    (void)step_count;
    ChartReader *charts = static_cast<ChartReader *>(context);
    // Only the pointer is kept, so the summary must stay valid until the night's last stream has
    // ended.
    charts->night = night;
    charts->night_index = night_index;
    if (charts->zone.zone != nullptr) {
        // Done once per night; every stream of the night uses the same spans.
        zone_spans(&charts->zone, night->start, night->end, &charts->zone_spans);
    }
    return true;
}

void charts_stream_begin(void *context, const SkyStream *stream, int stream_index) {
    ChartReader *charts = static_cast<ChartReader *>(context);
    StreamChart *chart = &charts->chart[0];
    charts->stream_index = stream_index;
    std::snprintf(chart->stream, sizeof chart->stream, "%s", stream->record.name);
    night_name(charts->night, chart->night, sizeof chart->night);
    // Resetting the count is enough to drop the previous stream's rows, since new ones overwrite
    // them from index 0.
    chart->step_count = 0;
}

void charts_stream_row(void *context, const NightStep *step, const StreamRow *row) {
    (void)step;
    ChartReader *charts = static_cast<ChartReader *>(context);
    StreamChart *chart = &charts->chart[0];
    // Rows beyond the arrays' capacity are ignored rather than written past the end.
    if (chart->step_count >= CHART_MAX_STEPS) {
        return;
    }
    const int k = chart->step_count++;
    chart->step_h[k] = night_hours(charts->night, row->mjd);
    for (int i = 0; i < charts->campaign->station_count; ++i) {
        chart->radiant_alt_deg[k][i] = row->radiant_alt_deg[i];
    }
    for (int p = 0; p < chart->pair_count; ++p) {
        chart->angle_deg[k][p] = row->angle_deg[p];
        chart->flag_r[k][p] = (row->flags[p] & ROW_NEAR_RADIANT) != 0U ? 1 : 0;
        chart->expected[k][p] = row->expected[p];
    }
    // A NaN altitude compares false and so counts as not down.
    chart->radiant_down[k] = row->ground_alt_deg <= 0.0 ? 1 : 0;
}

bool charts_stream_end(void *context, const PairBest *best) {
    (void)best;
    ChartReader *charts = static_cast<ChartReader *>(context);
    StreamChart *chart = &charts->chart[0];
    // Rows are gathered for every night and the choice is made only here; a night that is not
    // drawn still counts as success.
    if (!wants_chart(charts, charts->stream_index)) {
        return true;
    }
    fill_night_spans(charts->night, chart);
    fill_axis_clock(charts, chart);
    const std::string base = charts->dir + "/" + chart->night + "-" + safe_file_name(chart->stream);
    const std::string svg = base + ".svg";
    const std::string png = base + ".png";
    // One call per format, so a failure can be tied to one file. The failed name is the one built
    // above, not the path from pending_path, and an SVG failure leaves the PNG untried.
    if (!write_stream_chart(chart, pending_path(charts->pending, svg).c_str(), nullptr,
                            &charts->failure)) {
        charts->failed = svg;
        return false;
    }
    if (!write_stream_chart(chart, nullptr, pending_path(charts->pending, png).c_str(),
                            &charts->failure)) {
        charts->failed = png;
        return false;
    }
    return true;
}

} // namespace

void begin_charts(const char *dir, bool all_nights, const Campaign *campaign,
                  const SkyStream *streams, int stream_count, PendingFiles *pending,
                  ChartReader *charts) {
    charts->pending = pending;
    charts->dir = folder_name(dir);
    charts->campaign = campaign;
    charts->streams = streams;
    charts->stream_count = stream_count;
    // The campaign's zone is known or "" (checked before the run): no failure here.
    (void)find_time_zone(campaign->time_zone, &charts->zone);
    charts->zone_spans = {};
    charts->night = nullptr;
    charts->night_index = 0;
    charts->stream_index = 0;
    // The chart takes over 200 kB, so it lives in a vector on the heap. Zeroing it bytewise works
    // because it holds no pointers, and must come before fill_chart_head, whose contents last for
    // the whole run.
    charts->chart.resize(1);
    std::memset(&charts->chart[0], 0, sizeof charts->chart[0]);
    charts->failed.clear();
    charts->failure = PlotFailure{};
    charts->all_nights = all_nights;
    charts->chart_night.assign(static_cast<size_t>(stream_count), -1);
    fill_chart_head(campaign, &charts->chart[0]);
}

NightReader chart_reader(ChartReader *charts) {
    NightReader reader = {};
    // The reader holds only this pointer, with no ownership.
    reader.context = charts;
    reader.wants_view = true;
    reader.plan = charts_plan;
    reader.night = charts_night;
    reader.stream_begin = charts_stream_begin;
    reader.stream_row = charts_stream_row;
    reader.stream_end = charts_stream_end;
    return reader;
}
