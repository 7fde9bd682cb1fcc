/*
 * Writes the station table and the per-pair observation rows as CSV text. The rows are driven by
 * the night engine through three callbacks sharing one CsvReport: the night callback stores the
 * night and formats its instants, the stream callback stores the current stream, and the row
 * callback joins both with a row and hands them to the row writer. A row therefore needs its night
 * and its stream announced first. Header lines are separate calls, to be made before any rows.
 */
#include "sky/csv_report.h"

#include <cstring>

#include "sky/number_text.h"
#include "sky/time_text.h"

namespace {

// Appends a CSV field, quoted when it holds a comma, a quote or a line end.
void csv_field(NumberLine *line, const char *text) {
    // Text without a special character goes out bare, an empty one included. Otherwise it is
    // wrapped in quotes and each inner quote doubled, so a"b becomes "a""b" and a reader can tell
    // it from the closing quote.
    if (std::strpbrk(text, ",\"\r\n") == nullptr) {
        line_text(line, text);
        return;
    }
    line_char(line, '"');
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == '"') {
            line_char(line, '"');
        }
        line_char(line, *c);
    }
    line_char(line, '"');
}

} // namespace

// The summary array is indexed like the campaign's sites, so it must hold one entry per station in
// the same order.
void write_stations_csv(FILE *csv, const Campaign *campaign, const StationSummary *summary) {
    std::fprintf(csv, "station,lat,lon,height_km,distance_km,bearing,azimuth,azimuth_south,"
                      "elevation,elevation_geometric,range_km,classic_azimuth,classic_elevation,"
                      "fov_deg,lm\n");
    for (int i = 0; i < campaign->station_count; ++i) {
        const SkySite *s = &campaign->sites[i];
        const StationSummary *u = &summary[i];
        // The station's name (quoted as a field needs), else its number.
        NumberLine name = {};
        if (campaign->station_name[i][0] != '\0') {
            csv_field(&name, campaign->station_name[i]);
        } else {
            line_int(&name, i + 1, 0, false);
        }
        // Argument order must follow the header's 15 columns. The elevation column comes from the
        // summary itself, elevation_geometric from its view; swapping them would still compile.
        // The name is printed by its length.
        std::fprintf(
            csv, "%.*s,%.6f,%.6f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.1f,%.1f\n",
            name.length, name.text, s->lat_deg, s->lon_deg, s->height_km, u->view.distance_km,
            u->view.bearing_deg, u->view.azimuth_deg, u->azimuth_south_deg, u->elevation_deg,
            u->view.elevation_deg, u->view.range_km, u->classic_azimuth_deg,
            u->classic_elevation_deg, campaign->camera[i].fov_deg, campaign->camera[i].lm);
    }
}

void write_csv_header(FILE *csv) {
    // These 20 columns are filled by position in write_csv_rows, so a change here needs the same
    // change there.
    std::fprintf(csv, "utc,night,sun_alt_min,sun_alt_max,moon_alt,moon_illum,stream,pair,"
                      "radiant_alt_a,radiant_alt_b,angle,sight_radiant_a,sight_radiant_b,flags,"
                      "rate,zhr,lm_a,lm_b,common_km2,expected\n");
}

void write_csv_rows(FILE *csv, const Campaign *campaign, const NightSummary *night,
                    const NightStep *step, const char *utc, const SkyStream *stream,
                    const StreamRow *row) {
    // What every pair's line of the row shares: the instant, the night, the
    // Sun's range over the stations, the Moon and the stream.
    NumberLine line;
    line_clear(&line);
    double sun_min = step->sun_alt_deg[0];
    double sun_max = step->sun_alt_deg[0];
    // Both extremes start from station 0, so a single station gives equal minimum and maximum.
    for (int i = 1; i < campaign->station_count; ++i) {
        sun_min = step->sun_alt_deg[i] < sun_min ? step->sun_alt_deg[i] : sun_min;
        sun_max = step->sun_alt_deg[i] > sun_max ? step->sun_alt_deg[i] : sun_max;
    }
    line_text(&line, utc);
    line_char(&line, ',');
    line_int(&line, night->year, 4, true);
    line_char(&line, '-');
    line_int(&line, night->month, 2, true);
    line_char(&line, '-');
    line_int(&line, night->day, 2, true);
    line_char(&line, ',');
    line_fixed(&line, sun_min, 0, 3);
    line_char(&line, ',');
    line_fixed(&line, sun_max, 0, 3);
    line_char(&line, ',');
    line_fixed(&line, step->moon_alt_deg, 0, 3);
    line_char(&line, ',');
    line_fixed(&line, step->moon_illum, 0, 4);
    line_char(&line, ',');
    csv_field(&line, stream->record.name);
    // Marks the end of the first seven columns, utc to stream, which are formatted once per row.
    const int head = line.length;
    const int pairs = pair_count(campaign->station_count);
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(campaign->station_count, p, &a, &b);
        // Cuts the line back to the shared columns, dropping the previous pair's text before this
        // pair's is appended.
        line.length = head;
        line_char(&line, ',');
        // Station indices count from 0 but are printed from 1: indices 0 and 2 give 1-3.
        line_int(&line, a + 1, 0, false);
        line_char(&line, '-');
        line_int(&line, b + 1, 0, false);
        // Altitudes are indexed by station, the angle and the two sight angles by pair.
        const double values[5] = {row->radiant_alt_deg[a], row->radiant_alt_deg[b],
                                  row->angle_deg[p], row->sight_a_deg[p], row->sight_b_deg[p]};
        for (double v : values) {
            line_char(&line, ',');
            line_fixed(&line, v, 0, 3);
        }
        char flags[ROW_FLAG_LETTERS];
        row_flag_letters(row->flags[p], flags);
        line_char(&line, ',');
        line_text(&line, flags);
        line_char(&line, ',');
        // Without a rate the field stays empty, but its commas are still written, so later columns
        // keep their place.
        if (row->has_rate[p]) {
            line_fixed(&line, row->rate[p], 0, 1);
        }
        line_char(&line, ',');
        line_fixed(&line, row->zhr, 0, 3);
        line_char(&line, ',');
        line_fixed(&line, step->lm[a], 0, 3);
        line_char(&line, ',');
        line_fixed(&line, step->lm[b], 0, 3);
        line_char(&line, ',');
        line_fixed(&line, campaign->common_km2[p], 0, 1);
        line_char(&line, ',');
        line_fixed(&line, row->expected[p], 0, 6);
        line_char(&line, '\n');
        line_write(&line, csv);
    }
}

namespace {

bool csv_night(void *context, const NightSummary *night, const NightStep *steps, int step_count,
               int night_index) {
    CsvReport *report = static_cast<CsvReport *>(context);
    // The stream's error flag is sticky, so one test per night catches a failure in any earlier
    // row; returning false stops the run.
    if (night_index > 0 && std::ferror(report->file) != 0) {
        return false;
    }
    // The night is copied, but the steps are only pointed to, so the array must stay valid until
    // the night's last row is written.
    report->night = *night;
    report->steps = steps;
    // Each instant is formatted once here and reused by every stream of the night. step_count must
    // not exceed MAX_NIGHT_STEPS, the size given to utc.
    for (int k = 0; k < step_count; ++k) {
        iso_time(steps[k].sky.mjd_utc, report->utc[static_cast<size_t>(k)].data(), 24);
    }
    return true;
}

void csv_stream_begin(void *context, const SkyStream *stream, int stream_index) {
    (void)stream_index;
    static_cast<CsvReport *>(context)->stream = stream;
}

void csv_stream_row(void *context, const NightStep *step, const StreamRow *row) {
    const CsvReport *report = static_cast<const CsvReport *>(context);
    // The step's position in the night's array picks its formatted instant, so step must point
    // into the array given to csv_night, not to a copy.
    const size_t k = static_cast<size_t>(step - report->steps);
    write_csv_rows(report->file, report->campaign, &report->night, step, report->utc[k].data(),
                   report->stream, row);
}

} // namespace

// The reader keeps a pointer to the report, which must outlive it and have its file and campaign
// set before the first row.
NightReader csv_report_reader(CsvReport *report) {
    report->steps = nullptr;
    report->utc.assign(static_cast<size_t>(MAX_NIGHT_STEPS), {});
    NightReader reader = {};
    reader.context = report;
    reader.night = csv_night;
    reader.stream_begin = csv_stream_begin;
    reader.stream_row = csv_stream_row;
    return reader;
}
