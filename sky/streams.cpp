/*
 * Turns catalogue lines into SkyStream values and answers questions about a stream's night,
 * radiant and speed. read_sky_catalogue hands each line to parse_sky_stream, which fills the
 * record first, then the assumed values that depend on its dates, then the code and ZHR from the
 * remark. The result is checked and appended, or the read stops at the first refusal.
 * sporadic_stream builds its stream without a catalogue.
 */
#include "sky/streams.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <erfa.h>
#include <erfam.h>

#include "core/name_text.h"
#include "core/text_file.h"
#include "sky/solar_longitude.h"

namespace {

constexpr int CODE_MIN = 2; // letters of a shower code
constexpr int CODE_MAX = 5;

// Month and day as one sortable number.
int day_key(int month, int day) {
    // Days stay below 100, so keys sort by month, then day: 12 August gives 812, before 1
    // September's 901.
    return month * 100 + day;
}

// The values a classic catalogue does not hold, as the program assumes them.
void assume_classic_values(SkyStream *stream) {
    stream->code[0] = '\0';
    // Needs the record's dates, so the line must be parsed before this runs.
    stream->lambda_max_deg = date_solar_longitude_deg(
        CATALOGUE_DATES_YEAR, stream->record.max_month, stream->record.max_day);
    stream->v_inf_km_s = NAN;
    stream->r = CLASSIC_POPULATION_INDEX;
    stream->half_width_before_deg = NAN;
    stream->half_width_after_deg = NAN;
    stream->forecast_profile = false;
    stream->b_before = NAN;
    stream->b_after = NAN;
    stream->base_share = 0.0;
    stream->base_b_before = NAN;
    stream->base_b_after = NAN;
    stream->base_lambda_deg = NAN;
    stream->classic = true;
    stream->assumed_profile = true;
    stream->unconfirmed = 0U;
    stream->note[0] = '\0';
    // The activity's profile is set by its dates (activity_profile): their
    // solar longitudes, worked out here once.
    const StreamRecord *r = &stream->record;
    stream->date_lambda[STREAM_FIRST_DAY] = date_longitude(
        r->first_month, r->first_day,
        date_solar_longitude_deg(CATALOGUE_DATES_YEAR, r->first_month, r->first_day));
    stream->date_lambda[STREAM_LAST_DAY] =
        date_longitude(r->last_month, r->last_day,
                       date_solar_longitude_deg(CATALOGUE_DATES_YEAR, r->last_month, r->last_day));
    // Month 0 marks the entry as holding no longitude; the day after the last is not worked out
    // here.
    stream->date_lambda[STREAM_DAY_AFTER] = date_longitude(0, 0, NAN);
}

} // namespace

bool parse_sky_stream(const char *line, SkyStream *stream) {
    if (!parse_stream_line(line, &stream->record)) {
        return false;
    }
    // Where the eleven values end: the same pattern as the record parse.
    char name[STREAM_NAME_MAX + 1];
    int v[6];
    float f[4];
    int end = 0;
    // %n gives the characters consumed, so line + end is the first one after the last drift.
    std::sscanf(line, "%18s %i/%i %i/%i %i/%i%f%f%f%f%n", name, &v[0], &v[1], &v[2], &v[3], &v[4],
                &v[5], &f[0], &f[1], &f[2], &f[3], &end);
    // The catalogue reader reuses one stream for all its lines; without this reset a line with no
    // ZHR would keep the previous one's.
    stream->zhr = 0.0;
    stream->zhr_known = false;
    assume_classic_values(stream);
    const char *rest = line + end;
    while (*rest == ' ' || *rest == '\t') {
        ++rest;
    }
    int letters = 0;
    while (std::isupper(static_cast<unsigned char>(rest[letters])) != 0) {
        ++letters;
    }
    // "PER 100" passes with three letters; "Perseids" stops at one capital and is left as plain
    // remark. The line still counts as a stream, with its ZHR unknown.
    if (letters < CODE_MIN || letters > CODE_MAX ||
        (rest[letters] != ' ' && rest[letters] != '\t')) {
        return true;
    }
    std::memcpy(stream->code, rest, static_cast<size_t>(letters));
    stream->code[letters] = '\0';
    double zhr = 0.0;
    // The code is kept even when no usable number follows. %lf also accepts "inf" and "nan", hence
    // the finite test.
    if (std::sscanf(rest + letters, "%lf", &zhr) == 1 && std::isfinite(zhr) && zhr >= 0.0) {
        stream->zhr = zhr;
        stream->zhr_known = true;
    }
    return true;
}

bool stream_active_on_night(const StreamRecord *record, int month, int day) {
    const int date = day_key(month, day);
    const int first = day_key(record->first_month, record->first_day);
    const int last = day_key(record->last_month, record->last_day);
    // Across the new year the two tests are joined by "or": for 28 December to 12 January (1228
    // and 112), 5 January (105) passes by the second.
    if (record->last_month < record->first_month) {
        return date >= first || date <= last;
    }
    return date >= first && date <= last;
}

void stream_radiant_at(const StreamRecord *record, double max_mjd, double mjd_utc, double *ra_deg,
                       double *dec_deg) {
    // Without a maximum the radiant stays at the catalogue's position.
    const double days = std::isfinite(max_mjd) ? mjd_utc - max_mjd : 0.0;
    double ra = record->ra + record->ra_drift * days;
    // fmod keeps the sign: RA 1 with drift 1, three days before the maximum, gives -2, which the
    // next step turns into 358.
    ra = std::fmod(ra, 360.0);
    if (ra < 0.0) {
        ra += 360.0;
    }
    if (ra >= 360.0) {
        ra = 0.0; // a tiny negative value plus 360 rounds to 360 itself
    }
    double dec = record->dec + record->dec_drift * days;
    dec = dec > 90.0 ? 90.0 : (dec < -90.0 ? -90.0 : dec);
    *ra_deg = ra;
    *dec_deg = dec;
}

bool read_sky_catalogue(const char *path, std::vector<SkyStream> *streams, InputProblem *problem) {
    problem->line = 0;
    FILE *file = open_catalogue(path);
    if (file == nullptr) {
        std::snprintf(problem->what, sizeof problem->what, "cannot be read");
        return false;
    }
    char line[CATALOGUE_LINE_LIMIT + 1];
    // Counting starts after the header, and skipped lines count too, so reported numbers match the
    // file.
    int number = CATALOGUE_HEADER_LINES;
    SkyStream stream = {};
    bool ok = true;
    while (ok && read_text_line(file, CATALOGUE_LINE_LIMIT, line)) {
        ++number;
        if (!parse_sky_stream(line, &stream)) {
            continue;
        }
        const StreamRecord *r = &stream.record;
        char fault[NAME_FAULT_BYTES];
        // Checked before the dates because their message prints the name.
        if (!name_text_is_safe(r->name, std::strlen(r->name), fault)) {
            std::snprintf(problem->what, sizeof problem->what, "stream name %s", fault);
            ok = false;
        }
        const int months[3] = {r->first_month, r->last_month, r->max_month};
        const int days[3] = {r->first_day, r->last_day, r->max_day};
        // Testing ok here keeps a name fault's message from being overwritten.
        for (int k = 0; k < 3 && ok; ++k) {
            if (months[k] < 1 || months[k] > 12 || days[k] < 1 || days[k] > 31) {
                std::snprintf(problem->what, sizeof problem->what,
                              "date %d/%d of %.18s is not a day of the year", months[k], days[k],
                              r->name);
                ok = false;
            }
        }
        if (ok && (!std::isfinite(r->ra) || !std::isfinite(r->dec) || !std::isfinite(r->ra_drift) ||
                   !std::isfinite(r->dec_drift))) {
            std::snprintf(problem->what, sizeof problem->what, "radiant or drift is not a number");
            ok = false;
        }
        // Tested before appending: the vector may reach MAX_SKY_STREAMS, and the next stream is
        // refused. Entries already in it on entry count as well.
        if (ok && streams->size() == static_cast<size_t>(MAX_SKY_STREAMS)) {
            std::snprintf(problem->what, sizeof problem->what,
                          "more streams than the %d the program takes", MAX_SKY_STREAMS);
            ok = false;
        }
        if (ok) {
            stream.line = number;
            streams->push_back(stream);
        } else {
            problem->line = number;
        }
    }
    // A read that failed ends the lines as the file's end would.
    if (ok && std::ferror(file) != 0) {
        // Must come before fclose, which ends the use of the file's error flag.
        problem->line = 0;
        std::snprintf(problem->what, sizeof problem->what, "cannot be read");
        ok = false;
    }
    std::fclose(file);
    return ok;
}

void sporadic_stream(double hourly_rate, SkyStream *stream) {
    *stream = SkyStream{};
    std::snprintf(stream->record.name, sizeof stream->record.name, "%s", "Sporadic");
    std::snprintf(stream->code, sizeof stream->code, "%s", "SPO");
    stream->zhr = hourly_rate;
    stream->zhr_known = true;
    stream->r = SPORADIC_R;
    stream->v_inf_km_s = SPORADIC_V_KM_S;
    // NaN says no width is published; the zero left by the reset would read as a width.
    stream->half_width_before_deg = std::nan("");
    stream->half_width_after_deg = std::nan("");
    stream->sporadic = true;
}

double stream_speed_km_s(const SkyStream *stream) {
    // NaN never equals itself, so isnan makes the choice; the sporadic stream keeps its own speed.
    return std::isnan(stream->v_inf_km_s) ? ASSUMED_V_KM_S : stream->v_inf_km_s;
}
