#include "outputs/csv_report.h"

#include <cstring>

#include "outputs/number_text.h"
#include "outputs/time_text.h"

namespace {

constexpr int SHORT_PIECE = CSV_SHORT_PIECE;

// Appends a CSV field, quoted when it holds a comma, a quote or a line end.
void csv_field(NumberLine *line, const char *text) {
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

// A number as "%.Nf", written once for the lines that share it.
//
// Given:
//   value     the number
//   decimals  digits after the point
// Returned:
//   text      the number alone (any double fits the line)
void shared_fixed(double value, int decimals, NumberLine *text) {
    line_clear(text);
    line_fixed(text, value, 0, decimals);
}

// A number's text kept with its value, for a value several pairs may share.
struct KeptNumber {
    bool kept;    // text holds value
    double value; // the value last written
    NumberLine text;
};

// A number as "%.Nf", written only when it is not the value kept.
//
// Given:
//   value     the number
//   decimals  digits after the point
// Given and returned:
//   kept      the value and its text (kept false to start)
// Returned (function value):
//   the text of value
const NumberLine *kept_fixed(double value, int decimals, KeptNumber *kept) {
    // Bit for bit the same value (-0 is not 0) has the same text.
    if (!kept->kept || std::memcmp(&kept->value, &value, sizeof value) != 0) {
        kept->kept = true;
        kept->value = value;
        shared_fixed(value, decimals, &kept->text);
    }
    return &kept->text;
}

} // namespace

void write_stations_csv(FILE *csv, const Campaign *campaign, const StationSummary *summary) {
    // A rectangular field has its width, height and rotation in columns of
    // their own, there only when a camera has one; its fov_deg is empty, as
    // those columns are for a circular field.
    bool rectangles = false;
    for (int i = 0; i < campaign->station_count; ++i) {
        rectangles = rectangles || campaign->camera[i].rectangular;
    }
    std::fprintf(csv,
                 "station,lat,lon,height_km,distance_km,bearing,azimuth,azimuth_south,"
                 "elevation,elevation_geometric,range_km,classic_azimuth,classic_elevation,"
                 "fov_deg,star_lm%s\n",
                 rectangles ? ",fov_width_deg,fov_height_deg,rotation_deg" : "");
    for (int i = 0; i < campaign->station_count; ++i) {
        const SkySite *s = &campaign->sites[i];
        const StationSummary *u = &summary[i];
        const Camera *c = &campaign->camera[i];
        // The station's name (quoted as a field needs), else its number.
        NumberLine name = {};
        if (campaign->station_name[i][0] != '\0') {
            csv_field(&name, campaign->station_name[i]);
        } else {
            line_int(&name, i + 1, 0, false);
        }
        std::fprintf(csv, "%.*s,%.6f,%.6f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,",
                     name.length, name.text, s->lat_deg, s->lon_deg, s->height_km,
                     u->view.distance_km, u->view.bearing_deg, u->view.azimuth_deg,
                     u->azimuth_south_deg, u->elevation_deg, u->view.elevation_deg,
                     u->view.range_km, u->classic_azimuth_deg, u->classic_elevation_deg);
        if (c->rectangular) {
            std::fprintf(csv, ",%.1f,%.1f,%.1f,%.1f\n", c->star_lm, c->fov_width_deg,
                         c->fov_height_deg, c->rotation_deg);
        } else if (rectangles) {
            std::fprintf(csv, "%.1f,%.1f,,,\n", c->fov_deg, c->star_lm);
        } else {
            std::fprintf(csv, "%.1f,%.1f\n", c->fov_deg, c->star_lm);
        }
    }
}

void write_csv_header(FILE *csv, const Campaign *campaign) {
    std::fprintf(csv,
                 "utc,night,sun_alt_min,sun_alt_max,moon_alt,moon_illum,stream,pair,"
                 "radiant_alt_a,radiant_alt_b,angle,sight_radiant_a,sight_radiant_b,flags,"
                 "rate,zhr,lm_a,lm_b,common_km2,effective_km2,expected%s\n",
                 campaign->time_zone[0] != '\0' ? ",local" : "");
}

namespace {

// The texts every line of a run shares.
void make_run_text(const Campaign *campaign, CsvRunText *run) {
    run->pairs = pair_count(campaign->station_count);
    for (int p = 0; p < run->pairs; ++p) {
        pair_stations(campaign->station_count, p, &run->a[p], &run->b[p]);
        shared_fixed(campaign->common_km2[p], 1, &run->common_km2[p]);
    }
    std::memset(run->flags, 0, sizeof run->flags);
    for (unsigned f = 0; f < CSV_FLAG_SETS; ++f) {
        row_flag_letters(f, run->flags[f]);
        run->flag_length[f] = static_cast<int>(std::strlen(run->flags[f]));
    }
}

// The head of a step's lines, up to the stream: the instant, the night, the
// Sun's range over the stations and the Moon, each followed by a comma.
void step_head(const Campaign *campaign, const NightSummary *night, const NightStep *step,
               const char *utc, NumberLine *line) {
    double sun_min = step->sun_alt_deg[0];
    double sun_max = step->sun_alt_deg[0];
    for (int i = 1; i < campaign->station_count; ++i) {
        sun_min = step->sun_alt_deg[i] < sun_min ? step->sun_alt_deg[i] : sun_min;
        sun_max = step->sun_alt_deg[i] > sun_max ? step->sun_alt_deg[i] : sun_max;
    }
    line_text(line, utc);
    line_char(line, ',');
    line_int(line, night->year, 4, true);
    line_char(line, '-');
    line_int(line, night->month, 2, true);
    line_char(line, '-');
    line_int(line, night->day, 2, true);
    line_char(line, ',');
    line_fixed(line, sun_min, 0, 3);
    line_char(line, ',');
    line_fixed(line, sun_max, 0, 3);
    line_char(line, ',');
    line_fixed(line, step->moon_alt_deg, 0, 3);
    line_char(line, ',');
    line_fixed(line, step->moon_illum, 0, 4);
    line_char(line, ',');
}

// The texts every line of a step shares, kept where they fit their room.
void make_step_text(const Campaign *campaign, const NightSummary *night, const NightStep *step,
                    const char *utc, CsvStepText *text) {
    text->kept = false;
    NumberLine piece;
    line_clear(&piece);
    step_head(campaign, night, step, utc, &piece);
    if (piece.length > CSV_STEP_TEXT_MAX) {
        return;
    }
    std::memcpy(text->text, piece.text, static_cast<size_t>(piece.length));
    text->head_length = piece.length;
    text->kept = true;
}

// Characters of a text written once for the lines that share it. Its
// source holds SHORT_PIECE bytes from chars on, where count is that or less.
struct SharedText {
    const char *chars;
    int count;
};

// The end of a line being written, kept in a register while a row's lines
// are: characters go on at p and stop at end (the line's room,
// NUMBER_LINE_MAX - 1 from its start), as line_char and line_chars stop.
struct LineEnd {
    char *p;
    char *end;
};

// Appends one character (none when the line is full), as line_char.
inline void end_char(LineEnd *e, char c) {
    if (e->p < e->end) {
        *e->p++ = c;
    }
}

// Appends count characters (cut at the line's room), as line_chars.
inline void end_chars(LineEnd *e, const char *chars, int count) {
    const long room = e->end - e->p;
    const long n = count < room ? count : room;
    if (n > 0) {
        std::memcpy(e->p, chars, static_cast<size_t>(n));
        e->p += n;
    }
}

// Appends a shared text, as end_chars: a short one as a whole block of
// SHORT_PIECE bytes where the room holds it, the bytes past its count
// written over after.
inline void end_text(LineEnd *e, SharedText text) {
    if (text.count <= SHORT_PIECE && e->end - e->p >= SHORT_PIECE) {
        std::memcpy(e->p, text.chars, SHORT_PIECE);
        e->p += text.count;
        return;
    }
    end_chars(e, text.chars, text.count);
}

// A number's text as a shared text.
inline SharedText number_text(const NumberLine *number) {
    static_assert(NUMBER_LINE_MAX >= SHORT_PIECE, "a number's line holds a short piece");
    return SharedText{number->text, number->length};
}

// Appends a number as "%.Nf" (line_fixed) at the end of a line.
inline void end_fixed(LineEnd *e, NumberLine *line, double value, int decimals) {
    line->length = static_cast<int>(e->p - line->text);
    line_fixed(line, value, 0, decimals);
    e->p = line->text + line->length;
}

// The CSV lines of one stream row: one per pair, written at once.
//
// Given:
//   campaign   stations
//   run        the run's shared texts (make_run_text)
//   night      the night (its date)
//   step       the instant's Sun and Moon
//   utc        the instant in ISO 8601
//   step_text  the step's shared texts (make_step_text); null, or not kept:
//              written here from the step
//   local      the instant's local time, the last column; null without a time zone
//   name       the stream's name as its field (csv_field)
//   row        the row
void write_row_lines(FILE *csv, const Campaign *campaign, const CsvRunText *run,
                     const NightSummary *night, const NightStep *step, const char *utc,
                     const CsvStepText *step_text, const char *local, const NumberLine *name,
                     const StreamRow *row) {
    // What every pair's line of the row shares: the step's head and the
    // stream; every station's faintest meteor at the aiming point.
    NumberLine line;
    line_clear(&line);
    if (step_text != nullptr && step_text->kept) {
        line_chars(&line, step_text->text, step_text->head_length);
    } else {
        step_head(campaign, night, step, utc, &line);
    }
    NumberLine lm[MAX_STATIONS];
    for (int i = 0; i < campaign->station_count; ++i) {
        shared_fixed(row->limit_mag[i], 3, &lm[i]);
    }
    line_chars(&line, name->text, name->length);
    const int head = line.length;
    // The numbers several pairs share, each written once: every station's
    // radiant altitude, and the stream's ZHR.
    NumberLine alt[MAX_STATIONS];
    for (int i = 0; i < campaign->station_count; ++i) {
        shared_fixed(row->radiant_alt_deg[i], 3, &alt[i]);
    }
    NumberLine zhr;
    shared_fixed(row->zhr, 3, &zhr);
    // Each station's sight angle, where its pairs share it.
    KeptNumber sight[MAX_STATIONS];
    for (int i = 0; i < campaign->station_count; ++i) {
        sight[i].kept = false;
    }
    const int local_length = local != nullptr ? static_cast<int>(std::strlen(local)) : 0;
    // The row's lines, written at once.
    char block[MAX_PAIRS * NUMBER_LINE_MAX];
    size_t used = 0;
    LineEnd e = {line.text + head, line.text + (NUMBER_LINE_MAX - 1)};
    for (int p = 0; p < run->pairs; ++p) {
        const int a = run->a[p];
        const int b = run->b[p];
        e.p = line.text + head;
        end_char(&e, ',');
        static_assert(MAX_STATIONS < 10, "a station's number is one digit");
        end_char(&e, static_cast<char>('1' + a));
        end_char(&e, '-');
        end_char(&e, static_cast<char>('1' + b));
        end_char(&e, ',');
        // The background has no radiant: its altitudes, angle and sight
        // angles are empty.
        if (!row->background) {
            end_text(&e, number_text(&alt[a]));
            end_char(&e, ',');
            end_text(&e, number_text(&alt[b]));
            end_char(&e, ',');
            end_fixed(&e, &line, row->angle_deg[p], 3);
            end_char(&e, ',');
            end_text(&e, number_text(kept_fixed(row->sight_a_deg[p], 3, &sight[a])));
            end_char(&e, ',');
            end_text(&e, number_text(kept_fixed(row->sight_b_deg[p], 3, &sight[b])));
        } else {
            end_chars(&e, ",,,,", 4);
        }
        end_char(&e, ',');
        const unsigned flags = row->flags[p] & (CSV_FLAG_SETS - 1U);
        end_text(&e, SharedText{run->flags[flags], run->flag_length[flags]});
        end_char(&e, ',');
        if (row->has_rate[p]) {
            end_fixed(&e, &line, row->rate[p], 1);
        }
        end_char(&e, ',');
        end_text(&e, number_text(&zhr));
        end_char(&e, ',');
        end_text(&e, number_text(&lm[a]));
        end_char(&e, ',');
        end_text(&e, number_text(&lm[b]));
        end_char(&e, ',');
        end_text(&e, number_text(&run->common_km2[p]));
        end_char(&e, ',');
        end_fixed(&e, &line, row->effective_km2[p], 3);
        end_char(&e, ',');
        end_fixed(&e, &line, row->expected[p], 6);
        if (local != nullptr) {
            end_char(&e, ',');
            end_chars(&e, local, local_length);
        }
        end_char(&e, '\n');
        const size_t length = static_cast<size_t>(e.p - line.text);
        std::memcpy(block + used, line.text, length);
        used += length;
    }
    std::fwrite(block, 1, used, csv);
}

} // namespace

void write_csv_rows(FILE *csv, const Campaign *campaign, const NightSummary *night,
                    const NightStep *step, const char *utc, const char *local,
                    const SkyStream *stream, const StreamRow *row) {
    CsvRunText run;
    make_run_text(campaign, &run);
    NumberLine name;
    line_clear(&name);
    csv_field(&name, stream->record.name);
    write_row_lines(csv, campaign, &run, night, step, utc, nullptr, local, &name, row);
}

namespace {

bool csv_night(void *context, const NightSummary *night, const NightStep *steps, int step_count,
               int night_index) {
    CsvReport *report = static_cast<CsvReport *>(context);
    if (night_index > 0 && std::ferror(report->file) != 0) {
        return false;
    }
    report->night = *night;
    report->steps = steps;
    for (int k = 0; k < step_count; ++k) {
        const size_t at = static_cast<size_t>(k);
        iso_time(steps[k].sky.mjd_utc, report->utc[at].data(), 24);
        make_step_text(report->campaign, night, &steps[k], report->utc[at].data(),
                       &report->step_text[at]);
    }
    if (report->zone.zone != nullptr) {
        // The night's offsets once, then each step from them.
        ZoneSpans spans;
        zone_spans(&report->zone, night->start, night->end, &spans);
        for (int k = 0; k < step_count; ++k) {
            char *text = report->local[static_cast<size_t>(k)].data();
            LocalTime t;
            if (local_time_in(&spans, steps[k].sky.mjd_utc, &t)) {
                local_iso_time(&t, text, 24);
            } else {
                std::snprintf(text, 24, "?");
            }
        }
    }
    return true;
}

void csv_stream_begin(void *context, const SkyStream *stream, int stream_index) {
    (void)stream_index;
    CsvReport *report = static_cast<CsvReport *>(context);
    report->stream = stream;
    line_clear(&report->stream_field);
    csv_field(&report->stream_field, stream->record.name);
}

void csv_stream_row(void *context, const NightStep *step, const StreamRow *row) {
    const CsvReport *report = static_cast<const CsvReport *>(context);
    const size_t k = static_cast<size_t>(step - report->steps);
    const char *local = report->zone.zone != nullptr ? report->local[k].data() : nullptr;
    write_row_lines(report->file, report->campaign, &report->run, &report->night, step,
                    report->utc[k].data(), &report->step_text[k], local, &report->stream_field,
                    row);
}

} // namespace

NightReader csv_report_reader(CsvReport *report) {
    report->steps = nullptr;
    report->utc.assign(static_cast<size_t>(MAX_NIGHT_STEPS), {});
    report->step_text.resize(static_cast<size_t>(MAX_NIGHT_STEPS));
    make_run_text(report->campaign, &report->run);
    // The campaign's zone is known or "" (checked before the run): no failure here.
    (void)find_time_zone(report->campaign->time_zone, &report->zone);
    report->local.assign(report->zone.zone != nullptr ? static_cast<size_t>(MAX_NIGHT_STEPS) : 0,
                         {});
    NightReader reader = {};
    reader.context = report;
    reader.night = csv_night;
    reader.stream_begin = csv_stream_begin;
    reader.stream_row = csv_stream_row;
    return reader;
}
