#include "sky/plots/campaign_pictures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <erfa.h>

#include "sky/darkness.h"
#include "sky/plots/campaign_sheet.h"
#include "sky/plots/chart.h"
#include "sky/plots/station_map.h"

static_assert(MAX_STATIONS <= CHART_MAX_STATIONS && MAX_STATIONS <= MAP_MAX_STATIONS &&
                  MAX_STATIONS <= SHEET_MAX_STATIONS,
              "the pictures hold every station");
static_assert(MAX_PAIRS <= CHART_MAX_PAIRS, "the chart holds every pair");
static_assert(MAX_NIGHT_STEPS <= CHART_MAX_STEPS, "the chart holds every step of a night");
static_assert(MAX_MOON_SPANS <= CHART_MAX_SPANS, "the chart holds every Moon span");

namespace {

constexpr double MJD_ZERO = 2400000.5;
constexpr double HOURS_PER_DAY = 24.0;
// The standard sunrise and sunset: the geometric centre of the Sun this far
// below the horizon (refraction 34' and the semidiameter 16'); the charts
// shade twilight where the Sun is below it at every station.
constexpr double SUNSET_ALT_DEG = -0.833;
// Whole hours of axis before the first row and after the last.
constexpr double AXIS_MARGIN_H = 1.0;
// Hours within this of a whole hour count as on it.
constexpr double WHOLE_HOUR_TOLERANCE_H = 1e-6;
// The best hours of a pair on the sheet: consecutive qualifying rows around
// the best one whose angle lies within this of the best.
constexpr double BEST_SPAN_TOLERANCE_DEG = 5.0;

} // namespace

struct SkyPlotRun {
    SkyPlotOptions options;
    std::string dir;
    const SkyModel *model;
    SkyModel twilight_model; // the sites with geometric altitudes and the sunset limit
    const SkyStream *streams;
    int stream_count;
    int pair_count;
    double first_mjd;
    int night_count;
    std::vector<int> chart_night; // per stream: the night to chart, -1 every night
    // The current night.
    NightSummary night;
    double night_mjd;  // 0h UT of its date
    int night_index;   //
    bool spans_filled; // the chart's axis and shading are filled for this night
    // The current stream of the night.
    int stream_index;
    std::vector<StreamChart> chart;       // one record: the current stream of the current night
    std::vector<unsigned char> qualifies; // per step and pair: dark, radiant up, no R
    // The sheet; its best lines per stream and pair over the period.
    std::vector<CampaignSheet> sheet; // one record
    std::vector<SheetBest> best;      // stream_count * pair_count, angle < 0 where none
    std::string failed;
};

namespace {

// MJD of 0h UT of a month's day in a year; days past the month's end run on.
double date_mjd(int year, int month, int day) {
    double djm0 = 0.0;
    double djm = 0.0;
    eraCal2jd(year, month, 1, &djm0, &djm);
    return djm + (day - 1);
}

// Hours UT from 0h UT of the night's date.
double night_hours(const SkyPlotRun *run, double mjd) {
    return (mjd - run->night_mjd) * HOURS_PER_DAY;
}

void copy_name(char *out, size_t size, const char *text) {
    std::snprintf(out, size, "%s", text);
}

void format_date(const NightSummary *night, char *out, size_t size) {
    std::snprintf(out, size, "%04d-%02d-%02d", night->year, night->month, night->day);
}

// A stream name made safe for a file name: letters, digits, '-', '_', '+'
// and '.' stay, everything else (path separators, blanks) becomes '_'.
std::string safe_file_name(const char *name) {
    std::string out;
    for (const char *c = name; *c != '\0'; ++c) {
        const char ch = *c;
        const bool keep = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                          (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '+' ||
                          (ch == '.' && !out.empty());
        out += keep ? ch : '_';
    }
    return out.empty() ? std::string("stream") : out;
}

// The night of the period nearest each stream's maximum, among the nights
// on which it is active; -1 (every night) when the period is short or all
// nights are asked for, or when the stream is active on none.
void choose_chart_nights(SkyPlotRun *run) {
    run->chart_night.assign(static_cast<size_t>(run->stream_count), -1);
    if (run->options.all_nights || run->night_count <= CHART_ALL_NIGHTS_UP_TO) {
        return;
    }
    std::vector<double> nearest(static_cast<size_t>(run->stream_count), 0.0);
    for (int n = 0; n < run->night_count; ++n) {
        const double mjd_date = run->first_mjd + n;
        int y = 0;
        int m = 0;
        int d = 0;
        double fraction = 0.0;
        eraJd2cal(MJD_ZERO, mjd_date, &y, &m, &d, &fraction);
        double start = 0.0;
        double end = 0.0;
        night_bounds(mjd_date, run->model->aim.lon_deg, &start, &end);
        const double middle = 0.5 * (start + end);
        for (int s = 0; s < run->stream_count; ++s) {
            const StreamRecord *r = &run->streams[s].record;
            if (!stream_active_on(r, m, d)) {
                continue;
            }
            double distance = -1.0;
            for (int year = y - 1; year <= y + 1; ++year) {
                const double gap = std::fabs(middle - date_mjd(year, r->max_month, r->max_day));
                distance = distance < 0.0 || gap < distance ? gap : distance;
            }
            const size_t k = static_cast<size_t>(s);
            if (run->chart_night[k] < 0 || distance < nearest[k]) {
                run->chart_night[k] = n;
                nearest[k] = distance;
            }
        }
    }
}

bool wants_chart(const SkyPlotRun *run, int stream_index) {
    const int chosen = run->chart_night[static_cast<size_t>(stream_index)];
    return chosen < 0 || chosen == run->night_index;
}

// The chart's time axis, shading and Moon band for the current night: the
// axis runs from the whole hour before the first row to the one after the
// last, within the night (the whole night when it has no rows).
void fill_night_spans(const SkyPlotRun *run, StreamChart *chart) {
    const NightSummary *night = &run->night;
    const double night_start = night_hours(run, night->start);
    const double night_end = night_hours(run, night->end);
    chart->start_h = night_start;
    chart->end_h = night_end;
    if (chart->step_count > 0) {
        const double first = chart->step_h[0];
        const double last = chart->step_h[chart->step_count - 1];
        // A row on a whole hour is on it, whatever the last bit of its
        // hours from the date says (20:00 UT can come out as 19.9999999).
        chart->start_h =
            std::fmax(night_start, std::floor(first + WHOLE_HOUR_TOLERANCE_H) - AXIS_MARGIN_H);
        chart->end_h =
            std::fmin(night_end, std::ceil(last - WHOLE_HOUR_TOLERANCE_H) + AXIS_MARGIN_H);
    }
    chart->sun_down_count = 0;
    TimeSpan span;
    if (dark_window(&run->twilight_model, night->start, night->end, &span)) {
        chart->sun_down[0] = {night_hours(run, span.start), night_hours(run, span.end)};
        chart->sun_down_count = 1;
    }
    chart->dark_count = 0;
    if (night->has_dark) {
        chart->dark[0] = {night_hours(run, night->dark.start), night_hours(run, night->dark.end)};
        chart->dark_count = 1;
    }
    const TimeSpan axis = {run->night_mjd + chart->start_h / HOURS_PER_DAY,
                           run->night_mjd + chart->end_h / HOURS_PER_DAY};
    TimeSpan moon[MAX_MOON_SPANS];
    chart->moon_count = moon_up_spans(run->model, &axis, moon);
    for (int k = 0; k < chart->moon_count; ++k) {
        chart->moon_up[k] = {night_hours(run, moon[k].start), night_hours(run, moon[k].end)};
    }
    chart->moon_illum = night->moon_illum;
}

// The sheet's line of one night.
void note_sheet_night(SkyPlotRun *run) {
    CampaignSheet *sheet = &run->sheet[0];
    if (sheet->night_count >= SHEET_MAX_NIGHTS) {
        return;
    }
    const NightSummary *night = &run->night;
    SheetNight *line = &sheet->nights[sheet->night_count++];
    format_date(night, line->night, sizeof line->night);
    line->has_dark = night->has_dark ? 1 : 0;
    line->dark = {night_hours(run, night->dark.start), night_hours(run, night->dark.end)};
    line->moon_illum = night->moon_illum;
    line->moon_count = 0;
    for (int k = 0; k < night->moon_spans && k < SHEET_MAX_MOON_SPANS; ++k) {
        line->moon_up[k] = {night_hours(run, night->moon_up[k].start),
                            night_hours(run, night->moon_up[k].end)};
        ++line->moon_count;
    }
}

bool on_night(void *context, const SkyModel *model, const NightSummary *night,
              const NightStep *steps, int step_count, int night_index) {
    (void)model;
    (void)steps;
    (void)step_count;
    SkyPlotRun *run = static_cast<SkyPlotRun *>(context);
    run->night = *night;
    run->night_index = night_index;
    run->night_mjd = run->first_mjd + night_index;
    run->spans_filled = false;
    note_sheet_night(run);
    if (run->options.progress) {
        char date[16];
        format_date(night, date, sizeof date);
        std::fprintf(stderr, "trelox-sky: night %s (%d of %d)\n", date, night_index + 1,
                     run->night_count);
    }
    return true;
}

void on_stream_begin(void *context, const SkyStream *stream, int stream_index) {
    SkyPlotRun *run = static_cast<SkyPlotRun *>(context);
    StreamChart *chart = &run->chart[0];
    run->stream_index = stream_index;
    copy_name(chart->stream, sizeof chart->stream, stream->record.name);
    format_date(&run->night, chart->night, sizeof chart->night);
    chart->step_count = 0;
}

void on_stream_row(void *context, const NightStep *step, const StreamRow *row) {
    (void)step;
    SkyPlotRun *run = static_cast<SkyPlotRun *>(context);
    StreamChart *chart = &run->chart[0];
    if (chart->step_count >= CHART_MAX_STEPS) {
        return;
    }
    const int k = chart->step_count++;
    chart->step_h[k] = night_hours(run, row->mjd);
    for (int i = 0; i < run->model->station_count; ++i) {
        chart->radiant_alt_deg[k][i] = row->radiant_alt_deg[i];
    }
    for (int p = 0; p < run->pair_count; ++p) {
        const char *f = row->flags[p];
        chart->angle_deg[k][p] = row->angle_deg[p];
        chart->flag_r[k][p] = std::strchr(f, 'R') != nullptr ? 1 : 0;
        run->qualifies[static_cast<size_t>(k * MAX_PAIRS + p)] =
            std::strchr(f, 'D') != nullptr && std::strchr(f, 'L') == nullptr &&
                    std::strchr(f, 'R') == nullptr
                ? 1
                : 0;
    }
}

// Keeps the night's best hours of each pair when they beat the period's so far.
void note_best_hours(SkyPlotRun *run) {
    const StreamChart *chart = &run->chart[0];
    for (int p = 0; p < run->pair_count; ++p) {
        int top = -1;
        for (int k = 0; k < chart->step_count; ++k) {
            if (run->qualifies[static_cast<size_t>(k * MAX_PAIRS + p)] != 0 &&
                (top < 0 || chart->angle_deg[k][p] > chart->angle_deg[top][p])) {
                top = k;
            }
        }
        SheetBest *best = &run->best[static_cast<size_t>(run->stream_index * run->pair_count + p)];
        if (top < 0 || chart->angle_deg[top][p] <= best->angle_deg) {
            continue;
        }
        const double floor_deg = chart->angle_deg[top][p] - BEST_SPAN_TOLERANCE_DEG;
        int first = top;
        int last = top;
        while (first > 0 && run->qualifies[static_cast<size_t>((first - 1) * MAX_PAIRS + p)] &&
               chart->angle_deg[first - 1][p] >= floor_deg) {
            --first;
        }
        while (last + 1 < chart->step_count &&
               run->qualifies[static_cast<size_t>((last + 1) * MAX_PAIRS + p)] &&
               chart->angle_deg[last + 1][p] >= floor_deg) {
            ++last;
        }
        copy_name(best->night, sizeof best->night, chart->night);
        best->hours = {chart->step_h[first], chart->step_h[last]};
        best->angle_deg = chart->angle_deg[top][p];
    }
}

bool on_stream_end(void *context) {
    SkyPlotRun *run = static_cast<SkyPlotRun *>(context);
    StreamChart *chart = &run->chart[0];
    note_best_hours(run);
    if (!wants_chart(run, run->stream_index)) {
        return true;
    }
    // Every stream of a night has the same steps, so the same axis and spans.
    if (!run->spans_filled) {
        fill_night_spans(run, chart);
        run->spans_filled = true;
    }
    const std::string base = run->dir + "/" + chart->night + "-" + safe_file_name(chart->stream);
    const std::string svg = base + ".svg";
    const std::string png = base + ".png";
    if (!write_stream_chart(chart, svg.c_str(), nullptr)) {
        run->failed = svg;
        return false;
    }
    if (!write_stream_chart(chart, nullptr, png.c_str())) {
        run->failed = png;
        return false;
    }
    return true;
}

void fill_map(const SkyPlotRun *run, const StationSummary *summary, StationMap *map) {
    const SkyModel *model = run->model;
    std::memset(map, 0, sizeof *map);
    map->station_count = model->station_count;
    for (int i = 0; i < model->station_count; ++i) {
        MapSite *site = &map->station[i];
        std::snprintf(site->name, sizeof site->name, "Station %d", i + 1);
        site->lat_deg = model->sites[i].lat_deg;
        site->lon_deg = model->sites[i].lon_deg;
        site->height_km = model->sites[i].height_km;
        site->azimuth_deg = summary[i].view.azimuth_deg;
        site->elevation_deg = summary[i].elevation_deg;
    }
    copy_name(map->aim.name, sizeof map->aim.name, "Aiming point");
    map->aim.lat_deg = model->aim.lat_deg;
    map->aim.lon_deg = model->aim.lon_deg;
    map->aim.height_km = model->aim.height_km;
    map->fov_deg = run->options.fov_deg;
}

void fill_sheet_head(SkyPlotRun *run, const StationSummary *summary) {
    const SkyModel *model = run->model;
    CampaignSheet *sheet = &run->sheet[0];
    std::memset(sheet, 0, sizeof *sheet);
    copy_name(sheet->title, sizeof sheet->title, run->options.title);
    sheet->station_count = model->station_count;
    for (int i = 0; i < model->station_count; ++i) {
        SheetStation *st = &sheet->station[i];
        st->lat_deg = model->sites[i].lat_deg;
        st->lon_deg = model->sites[i].lon_deg;
        st->height_km = model->sites[i].height_km;
        st->azimuth_deg = summary[i].view.azimuth_deg;
        st->elevation_deg = summary[i].elevation_deg;
        st->range_km = summary[i].view.range_km;
    }
    sheet->aim_lat_deg = model->aim.lat_deg;
    sheet->aim_lon_deg = model->aim.lon_deg;
    sheet->aim_height_km = model->aim.height_km;
    sheet->night_total = run->night_count;
}

// The chart's fixed contents: station names and pairs.
void fill_chart_head(const SkyPlotRun *run, StreamChart *chart) {
    const SkyModel *model = run->model;
    chart->station_count = model->station_count;
    for (int i = 0; i < model->station_count; ++i) {
        const SkySite *site = &model->sites[i];
        std::snprintf(chart->station[i], CHART_NAME_CHARS, "%.2f\u00b0%s %.2f\u00b0%s",
                      std::fabs(site->lat_deg), site->lat_deg < 0.0 ? "S" : "N",
                      std::fabs(site->lon_deg), site->lon_deg < 0.0 ? "W" : "E");
    }
    chart->pair_count = run->pair_count;
    for (int p = 0; p < run->pair_count; ++p) {
        pair_stations(model->station_count, p, &chart->pair_a[p], &chart->pair_b[p]);
    }
}

} // namespace

SkyPlotRun *begin_sky_plots(const SkyPlotOptions *options, const SkyModel *model,
                            const StationSummary *summary, const SkyStream *streams,
                            int stream_count, double first_mjd, int night_count,
                            std::string *failed) {
    SkyPlotRun *run = new (std::nothrow) SkyPlotRun();
    if (run == nullptr) {
        return nullptr;
    }
    run->options = *options;
    run->dir = options->dir;
    while (run->dir.size() > 1 && run->dir.back() == '/') {
        run->dir.pop_back();
    }
    run->model = model;
    run->twilight_model = *model;
    run->twilight_model.sun_limit_deg = SUNSET_ALT_DEG;
    run->twilight_model.refraction = false;
    for (int i = 0; i < model->site_count; ++i) {
        run->twilight_model.pressure_hpa[i] = 0.0;
    }
    run->streams = streams;
    run->stream_count = stream_count;
    run->pair_count = model->station_count * (model->station_count - 1) / 2;
    run->first_mjd = first_mjd;
    run->night_count = night_count;
    run->chart.resize(1);
    std::memset(&run->chart[0], 0, sizeof run->chart[0]);
    run->qualifies.assign(static_cast<size_t>(CHART_MAX_STEPS * MAX_PAIRS), 0);
    run->sheet.resize(1);
    SheetBest none = {};
    none.angle_deg = -1.0;
    run->best.assign(static_cast<size_t>(stream_count * run->pair_count), none);
    choose_chart_nights(run);
    fill_chart_head(run, &run->chart[0]);
    fill_sheet_head(run, summary);

    StationMap map;
    fill_map(run, summary, &map);
    const std::string path = run->dir + "/stations.geojson";
    if (!write_station_map(&map, path.c_str())) {
        run->failed = path;
        *failed = path;
    }
    return run;
}

CampaignHooks sky_plot_hooks(SkyPlotRun *run) {
    CampaignHooks hooks = {run, on_night, on_stream_begin, on_stream_row, on_stream_end};
    return hooks;
}

const std::string &sky_plots_failed(const SkyPlotRun *run) {
    return run->failed;
}

bool finish_sky_plots(SkyPlotRun *run, std::string *failed) {
    CampaignSheet *sheet = &run->sheet[0];
    int total = 0;
    for (int s = 0; s < run->stream_count; ++s) {
        for (int p = 0; p < run->pair_count; ++p) {
            const SheetBest *b = &run->best[static_cast<size_t>(s * run->pair_count + p)];
            if (b->angle_deg < 0.0) {
                continue;
            }
            ++total;
            if (sheet->best_count < SHEET_MAX_BEST) {
                SheetBest *line = &sheet->best[sheet->best_count++];
                *line = *b;
                copy_name(line->stream, sizeof line->stream, run->streams[s].record.name);
                pair_stations(run->model->station_count, p, &line->pair_a, &line->pair_b);
            }
        }
    }
    sheet->best_total = total;
    const std::string path = run->dir + "/sheet.pdf";
    if (!write_campaign_sheet(sheet, path.c_str())) {
        run->failed = path;
        *failed = path;
        return false;
    }
    return true;
}

void end_sky_plots(SkyPlotRun *run) {
    delete run;
}
