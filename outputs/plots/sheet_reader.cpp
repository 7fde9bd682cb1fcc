/*
 * Collects what the night engine reports over a run into one CampaignSheet and writes it as a PDF
 * at the end. begin_sheet has to run first: it sizes the row buffers, copies the station data and
 * marks the best-hours table empty. After that each night sets the night pointer and clock
 * offsets, each stream's rows fill the shared buffers, and the stream's end reads them back to
 * update the table. The buffers hold one stream of one night at a time, so a stream's end must
 * come before the next stream begins. The finish ranks the streams, copies the table into the
 * sheet and writes it.
 */
#include "outputs/plots/sheet_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "campaign/campaign_file.h"
#include "core/name_text.h"
#include "outputs/plots/night_labels.h"

// begin_sheet fills the sheet's stations up to the campaign's count with no bound check of its
// own, so it relies on this.
static_assert(MAX_STATIONS <= SHEET_MAX_STATIONS, "the sheet holds every station");
static_assert(CAMPAIGN_NAME_BYTES <= SHEET_NAME_CHARS, "the sheet holds every station's name");

namespace {

// Copies a text into a buffer of size bytes, cut to fit at a character's
// start (the title's file name may be longer than the buffer).
void copy_name(char *out, size_t size, const char *text) {
    // The count must stay below size, because the NUL goes in at out[n].
    const size_t n = utf8_fitting_bytes(text, size);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// The clock at an instant of the current night (UT without a time zone).
SheetClock sheet_clock(const SheetReader *reader, double mjd) {
    SheetClock clock = {};
    if (reader->zone.zone == nullptr) {
        // Without a zone the clock stays at offset 0 with an empty abbreviation.
        return clock;
    }
    const ZoneOffset *offset =
        &reader->zone_spans.offset[zone_span_index(&reader->zone_spans, mjd)];
    // Minutes to hours as a fraction: 330 minutes become 5.5.
    clock.offset_h = offset->offset_min / 60.0;
    copy_name(clock.abbrev, sizeof clock.abbrev, offset->abbrev);
    return clock;
}

// A span of the current night, from and to UTC MJD.
SheetSpan sheet_span(const SheetReader *reader, double start, double end) {
    // Each end gets its own clock, since the offset can change during the night.
    return {night_hours(reader->night, start), night_hours(reader->night, end),
            sheet_clock(reader, start), sheet_clock(reader, end)};
}

// The sheet's line of one night.
void note_sheet_night(const SheetReader *reader, CampaignSheet *sheet) {
    // Nights past the sheet's room get no line, while night_total, set in begin_sheet, still
    // counts the whole campaign.
    if (sheet->night_count >= SHEET_MAX_NIGHTS) {
        return;
    }
    const NightSummary *night = reader->night;
    SheetNight *line = &sheet->nights[sheet->night_count++];
    night_name(night, line->night, sizeof line->night);
    line->has_dark = night->has_dark ? 1 : 0;
    line->suggested_sun_deg = night->lowest_sun.suggested_limit_deg;
    line->dark = sheet_span(reader, night->dark.start, night->dark.end);
    line->moon_illum = night->moon_illum;
    line->moon_count = 0;
    for (int k = 0; k < night->moon_spans && k < SHEET_MAX_MOON_SPANS; ++k) {
        line->moon_up[k] = sheet_span(reader, night->moon_up[k].start, night->moon_up[k].end);
        ++line->moon_count;
    }
}

bool sheet_night(void *context, const NightSummary *night, const NightStep *steps, int step_count,
                 int night_index) {
    (void)steps;
    (void)step_count;
    (void)night_index;
    SheetReader *reader = static_cast<SheetReader *>(context);
    // Borrowed from the engine, not copied: sheet_stream_end still reads it for the night's name
    // and hours, so it must stay valid until the night's last stream has ended.
    reader->night = night;
    if (reader->zone.zone != nullptr) {
        // Has to come before the night's line is made, because sheet_clock looks up its offsets in
        // these spans.
        zone_spans(&reader->zone, night->start, night->end, &reader->zone_spans);
    }
    note_sheet_night(reader, &reader->sheet[0]);
    return true;
}

void sheet_stream_begin(void *context, const SkyStream *stream, int stream_index) {
    (void)stream;
    SheetReader *reader = static_cast<SheetReader *>(context);
    reader->stream_index = stream_index;
    // Resetting the count is enough: values left from the previous stream lie at or past
    // step_count and are overwritten before they are read.
    reader->step_count = 0;
}

void sheet_stream_row(void *context, const NightStep *step, const StreamRow *row) {
    (void)step;
    SheetReader *reader = static_cast<SheetReader *>(context);
    const int k = reader->step_count;
    // A row past the buffers' room is left out of the stream's total as well.
    if (k >= MAX_NIGHT_STEPS) {
        return;
    }
    reader->step_mjd[static_cast<size_t>(k)] = row->mjd;
    for (int p = 0; p < reader->pairs; ++p) {
        // Each pair has a block of MAX_NIGHT_STEPS entries, so pair 2, step 5 is at 2 *
        // MAX_NIGHT_STEPS + 5. sheet_stream_end depends on a pair's steps being contiguous when it
        // passes a pointer to the block.
        const size_t at = static_cast<size_t>(p * MAX_NIGHT_STEPS + k);
        reader->angle_deg[at] = row->angle_deg[p];
        reader->qualifies[at] = row->expected[p] > 0.0 ? 1 : 0;
        reader->expected[at] = row->expected[p];
        reader->stream_total[static_cast<size_t>(reader->stream_index)] += row->expected[p];
    }
    ++reader->step_count;
}

// Keeps the night's best hours of each pair when they beat the period's so far.
bool sheet_stream_end(void *context, const PairBest *best) {
    SheetReader *reader = static_cast<SheetReader *>(context);
    for (int p = 0; p < reader->pairs; ++p) {
        if (best[p].count == 0) {
            continue;
        }
        SheetBest *kept =
            &reader->best[static_cast<size_t>(reader->stream_index * reader->pairs + p)];
        double *kept_expected =
            &reader->best_expected[static_cast<size_t>(reader->stream_index * reader->pairs + p)];
        // Nights are compared by their single best row, not by the sum over the span. The kept
        // value starts at 0, so a best row expecting nothing never enters, and on a tie the
        // earlier night stays.
        if (best[p].expected[0] <= *kept_expected) {
            continue;
        }
        *kept_expected = best[p].expected[0];
        // The night's best row: its first row of the most expected meteors.
        const double *angle = &reader->angle_deg[static_cast<size_t>(p * MAX_NIGHT_STEPS)];
        const unsigned char *ok = &reader->qualifies[static_cast<size_t>(p * MAX_NIGHT_STEPS)];
        int top = 0;
        // Exact comparison of doubles works here as long as the best row carries the very mjd
        // value that sheet_stream_row stored.
        while (top < reader->step_count &&
               reader->step_mjd[static_cast<size_t>(top)] != best[p].mjd[0]) {
            ++top;
        }
        if (top == reader->step_count) {
            continue;
        }
        int first = top;
        int last = top;
        // Both ends start at the best row and are handed over to be widened; they are inclusive,
        // as the sum below runs through last.
        best_span(angle, ok, reader->step_count, top, &first, &last);
        night_name(reader->night, kept->night, sizeof kept->night);
        kept->hours = sheet_span(reader, reader->step_mjd[static_cast<size_t>(first)],
                                 reader->step_mjd[static_cast<size_t>(last)]);
        kept->angle_deg = best[p].angle_deg[0];
        kept->background = reader->streams[reader->stream_index].sporadic ? 1 : 0;
        // The entry may hold an earlier night's sum, so it starts again from 0. Rows of 1.5, 2.0
        // and 1.0 in the span give 4.5.
        kept->expected = 0.0;
        for (int k = first; k <= last; ++k) {
            kept->expected += reader->expected[static_cast<size_t>(p * MAX_NIGHT_STEPS + k)];
        }
    }
    return true;
}

bool sheet_finish(void *context) {
    SheetReader *reader = static_cast<SheetReader *>(context);
    CampaignSheet *sheet = &reader->sheet[0];
    int total = 0;
    // The streams by their expected meteors over the campaign, the most
    // first; ties in the order given.
    std::vector<int> order(static_cast<size_t>(reader->stream_count));
    for (int s = 0; s < reader->stream_count; ++s) {
        order[static_cast<size_t>(s)] = s;
    }
    // Sorts stream indices, not the streams: totals of 4, 9 and 4 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [reader](int x, int y) {
        return reader->stream_total[static_cast<size_t>(x)] >
               reader->stream_total[static_cast<size_t>(y)];
    });
    for (int s : order) {
        for (int p = 0; p < reader->pairs; ++p) {
            const SheetBest *b = &reader->best[static_cast<size_t>(s * reader->pairs + p)];
            // Still the -1 set by begin_sheet: this stream and pair had no best hours on any
            // night.
            if (b->angle_deg < 0.0) {
                continue;
            }
            // Counted before the room is checked, so best_total includes entries that did not fit
            // on the sheet.
            ++total;
            if (sheet->best_count < SHEET_MAX_BEST) {
                SheetBest *line = &sheet->best[sheet->best_count++];
                *line = *b;
                // The kept entry has no stream name or stations until now; both follow from its
                // place in the table.
                copy_name(line->stream, sizeof line->stream, reader->streams[s].record.name);
                pair_stations(reader->campaign->station_count, p, &line->pair_a, &line->pair_b);
            }
        }
    }
    sheet->best_total = total;
    // The file is written under its pending name, but a failure is reported with the final path.
    if (!write_campaign_sheet(sheet, pending_path(reader->pending, reader->path).c_str(),
                              &reader->failure)) {
        reader->failed = reader->path;
        return false;
    }
    return true;
}

} // namespace

void begin_sheet(const char *dir, const char *title, const char *created, const Campaign *campaign,
                 const StationSummary *summary, const SkyStream *streams, int stream_count,
                 PendingFiles *pending, SheetReader *reader) {
    reader->pending = pending;
    reader->path = folder_name(dir) + "/sheet.pdf";
    reader->campaign = campaign;
    reader->streams = streams;
    reader->stream_count = stream_count;
    reader->pairs = pair_count(campaign->station_count);
    reader->night = nullptr;
    reader->stream_index = 0;
    reader->step_count = 0;
    reader->step_mjd.assign(static_cast<size_t>(MAX_NIGHT_STEPS), 0.0);
    // Sized for the largest campaign and night, so storing rows never has to allocate.
    reader->angle_deg.assign(static_cast<size_t>(MAX_PAIRS * MAX_NIGHT_STEPS), 0.0);
    reader->qualifies.assign(static_cast<size_t>(MAX_PAIRS * MAX_NIGHT_STEPS), 0);
    reader->expected.assign(static_cast<size_t>(MAX_PAIRS * MAX_NIGHT_STEPS), 0.0);
    reader->stream_total.assign(static_cast<size_t>(stream_count), 0.0);
    reader->sheet.resize(1);
    CampaignSheet *sheet = &reader->sheet[0];
    // Also zeroes night_count and best_count, which the later steps count up from.
    std::memset(sheet, 0, sizeof *sheet);
    copy_name(sheet->title, sizeof sheet->title, title);
    copy_name(sheet->created, sizeof sheet->created, created);
    // The campaign's zone is known or "" (checked before the run): no failure here.
    (void)find_time_zone(campaign->time_zone, &reader->zone);
    reader->zone_spans = {};
    copy_name(sheet->time_zone, sizeof sheet->time_zone, campaign->time_zone);
    sheet->station_count = campaign->station_count;
    for (int i = 0; i < campaign->station_count; ++i) {
        SheetStation *st = &sheet->station[i];
        copy_name(st->name, sizeof st->name, campaign->station_name[i]);
        st->lat_deg = campaign->sites[i].lat_deg;
        st->lon_deg = campaign->sites[i].lon_deg;
        st->height_km = campaign->sites[i].height_km;
        // summary must have an entry for every station, in the campaign's order.
        st->azimuth_deg = summary[i].view.azimuth_deg;
        st->elevation_deg = summary[i].elevation_deg;
        st->range_km = summary[i].view.range_km;
        const Camera *camera = &campaign->camera[i];
        st->rectangular = camera->rectangular ? 1 : 0;
        st->fov_deg = camera->fov_deg;
        st->fov_width_deg = camera->fov_width_deg;
        st->fov_height_deg = camera->fov_height_deg;
        st->rotation_deg = camera->rotation_deg;
    }
    sheet->aim_lat_deg = campaign->aim.lat_deg;
    sheet->aim_lon_deg = campaign->aim.lon_deg;
    sheet->aim_height_km = campaign->aim.height_km;
    sheet->night_total = campaign->night_count;
    SheetBest none = {};
    // A negative angle marks an entry as empty until a night fills it.
    none.angle_deg = -1.0;
    // Indexed by stream * pairs + pair: with 3 pairs, stream 2 and pair 1 share entry 7.
    reader->best.assign(static_cast<size_t>(stream_count * reader->pairs), none);
    reader->best_expected.assign(static_cast<size_t>(stream_count * reader->pairs), 0.0);
    reader->failed.clear();
    reader->failure = PlotFailure{};
}

// The returned reader holds just a pointer to the state, which must outlive the run.
NightReader sheet_reader(SheetReader *reader) {
    NightReader r = {};
    r.context = reader;
    r.night = sheet_night;
    r.stream_begin = sheet_stream_begin;
    r.stream_row = sheet_stream_row;
    r.stream_end = sheet_stream_end;
    r.finish = sheet_finish;
    return r;
}
