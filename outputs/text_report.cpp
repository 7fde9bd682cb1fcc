#include "outputs/text_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <GeographicLib/Config.h>
#include <erfa.h>
#include <erfaextra.h>
#include <erfam.h>

#include "outputs/number_text.h"
#include "sky/activity.h"
#include "sky/convergence.h"

namespace {

constexpr double HOURS_PER_DAY = 24.0;
constexpr int MINUTES_PER_DAY = 24 * 60;
constexpr int CLOCK_BYTES = 8;               // "HH:MM" and its NUL, with room
constexpr int TEXT_LINE_MAX = 100;           // every line of the text is shorter
constexpr const char *BLANK_FIELD = "     "; // a "%5.1f" field left empty

// Right ascension in hours, minutes, seconds; declination in degrees, minutes.
void ra_dec_text(double ra_deg, double dec_deg, char *text, int size) {
    char sign = '+';
    int idmsf[4];
    eraA2af(0, dec_deg * ERFA_DD2R, &sign, idmsf);
    int ihmsf[4];
    char ra_sign = '+';
    eraA2tf(0, eraAnp(ra_deg * ERFA_DD2R), &ra_sign, ihmsf);
    std::snprintf(text, static_cast<size_t>(size), "RA %02dh%02dm%02ds  Dec %c%02d%c%02d'%02d\"",
                  ihmsf[0] % 24, ihmsf[1], ihmsf[2], sign, idmsf[0], ' ', idmsf[1], idmsf[2]);
}

// True when every camera has the same circular field and stellar limiting
// magnitude: one line describes them all.
bool cameras_alike(const Campaign *campaign) {
    const Camera *first = &campaign->camera[0];
    for (int i = 0; i < campaign->station_count; ++i) {
        const Camera *c = &campaign->camera[i];
        if (c->rectangular || c->fov_deg != first->fov_deg || c->star_lm != first->star_lm) {
            return false;
        }
    }
    return true;
}

// True when every camera takes the same frames per second and pixels: one
// line describes their video.
bool video_alike(const Campaign *campaign) {
    const Camera *first = &campaign->camera[0];
    for (int i = 0; i < campaign->station_count; ++i) {
        const Camera *c = &campaign->camera[i];
        if (c->frame_rate_hz != first->frame_rate_hz || c->pixels != first->pixels) {
            return false;
        }
    }
    return true;
}

// A UT clock time, with the UT date before it where that date is not the
// night's name: "21:45", "2026-08-12 01:44".
void ut_dated_text(const NightSummary *night, double mjd, char *text, size_t size) {
    const LocalZone ut = {nullptr};
    LocalTime t;
    if (!local_time_at(&ut, mjd, &t)) {
        std::snprintf(text, size, "?");
    } else if (t.year == night->year && t.month == night->month && t.day == night->day) {
        std::snprintf(text, size, "%02d:%02d", t.hour, t.minute);
    } else {
        std::snprintf(text, size, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                      t.minute);
    }
}

// A change of the clocks, after the word "clocks": "go back from 03:00 CEST
// to 02:00 CET at 01:00 UT" (forward where the offset grows; "change" where
// it stays).
void clock_change_text(const NightClock *clock, int span, char *text, size_t size) {
    const double at = clock->spans.start_mjd[span];
    const ZoneOffset *from = &clock->spans.offset[span - 1];
    const ZoneOffset *to = &clock->spans.offset[span];
    char ut[CLOCK_BYTES];
    clock_time(at, ut, CLOCK_BYTES);
    LocalTime after;
    if (!local_time_in(&clock->spans, at, &after)) {
        std::snprintf(text, size, "change from %s to %s at %s UT", from->abbrev, to->abbrev, ut);
        return;
    }
    // The same instant on the clock of the stretch before.
    int before =
        (after.hour * 60 + after.minute + from->offset_min - to->offset_min) % MINUTES_PER_DAY;
    before += before < 0 ? MINUTES_PER_DAY : 0;
    const char *how = to->offset_min > from->offset_min
                          ? "go forward"
                          : (to->offset_min < from->offset_min ? "go back" : "change");
    std::snprintf(text, size, "%s from %02d:%02d %s to %02d:%02d %s at %s UT", how, before / 60,
                  before % 60, from->abbrev, after.hour, after.minute, to->abbrev, ut);
}

// A line per change of the clocks within the night, in its head.
void write_clock_changes(FILE *text, const NightClock *clock) {
    char line[128];
    for (int k = 1; clock->local && k < clock->spans.count; ++k) {
        clock_change_text(clock, k, line, sizeof line);
        std::fprintf(text, "  Clocks %s\n", line);
    }
}

// Text written through a line, in parts when a line of the text would
// outgrow it: no piece is ever cut.
struct TextOut {
    NumberLine line;
    FILE *file;
    int column; // characters on the text's current line so far
};

// Writes out what the line holds when the next text, of n characters
// (fewer than NUMBER_LINE_MAX), may not fit.
void out_room(TextOut *out, int n) {
    if (NUMBER_LINE_MAX - 1 - out->line.length < n) {
        line_write(&out->line, out->file);
        line_clear(&out->line);
    }
}

// Keeps the column: the characters after the text's last line end.
void out_column(TextOut *out, const char *text) {
    for (const char *c = text; *c != '\0'; ++c) {
        out->column = *c == '\n' ? 0 : out->column + 1;
    }
}

// Appends a text of fewer than NUMBER_LINE_MAX characters.
void out_text(TextOut *out, const char *text) {
    out_room(out, static_cast<int>(std::strlen(text)));
    line_text(&out->line, text);
    out_column(out, text);
}

// Blanks that continue a wrapped line of pieces: what a line goes on with
// below, past the width.
constexpr const char *WRAP_INDENT = "          ";

// Appends a piece (ASCII, fewer than NUMBER_LINE_MAX characters) that the line
// goes on with below, WRAP_INDENT in, where it would reach TEXT_LINE_MAX:
// every line of pieces stays under it while each piece is shorter than
// TEXT_LINE_MAX less the indent.
void out_piece(TextOut *out, const char *piece) {
    const int n = static_cast<int>(std::strlen(piece));
    if (out->column > 0 && out->column + n >= TEXT_LINE_MAX) {
        out_text(out, "\n");
        out_text(out, WRAP_INDENT);
    }
    out_text(out, piece);
}

// A piece made of texts and numbers, to be appended whole (out_piece).
struct Piece {
    NumberLine line;
};

void piece_clear(Piece *piece) {
    line_clear(&piece->line);
}

// Appends a short text to a piece.
void piece_text(Piece *piece, const char *text) {
    line_text(&piece->line, text);
}

// Appends a number as "%.Nf" to a piece (any double up to 6 decimals: at
// most 309 digits before the point).
void piece_fixed(Piece *piece, double value, int decimals) {
    line_fixed(&piece->line, value, 0, decimals);
}

// Appends a pair as "A-B", the stations counted from 1.
void piece_pair(Piece *piece, int a, int b) {
    line_int(&piece->line, a + 1, 0, false);
    line_char(&piece->line, '-');
    line_int(&piece->line, b + 1, 0, false);
}

// A piece's text, NUL-terminated.
const char *piece_str(Piece *piece) {
    piece->line.text[piece->line.length] = '\0';
    return piece->line.text;
}

// Appends a number as "%.Nf".
void out_fixed(TextOut *out, double value, int decimals) {
    Piece piece;
    piece_clear(&piece);
    piece_fixed(&piece, value, decimals);
    out_text(out, piece_str(&piece));
}

// Whether any station has a name.
bool any_name(const Campaign *campaign) {
    for (int i = 0; i < campaign->station_count; ++i) {
        if (campaign->station_name[i][0] != '\0') {
            return true;
        }
    }
    return false;
}

// Characters of a UTF-8 text (its bytes that begin a character).
int text_chars(const char *text) {
    int n = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        n += (static_cast<unsigned char>(*c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// A station as a night's lines name it: its name, else "station N", padded
// to the widest of the campaign's.
void station_label(const Campaign *campaign, int i, char *text, size_t size) {
    int widest = 0;
    for (int k = 0; k < campaign->station_count; ++k) {
        const char *name = campaign->station_name[k];
        widest = std::max(widest, name[0] != '\0' ? text_chars(name) : 9);
    }
    const char *name = campaign->station_name[i];
    if (name[0] == '\0') {
        std::snprintf(text, size, "station %d", i + 1);
    } else {
        std::snprintf(text, size, "%s", name);
    }
    const int pad = widest - text_chars(text);
    const size_t used = std::strlen(text);
    for (int k = 0; k < pad && used + static_cast<size_t>(k) + 1 < size; ++k) {
        text[used + static_cast<size_t>(k)] = ' ';
        text[used + static_cast<size_t>(k) + 1] = '\0';
    }
}

// Every set of the four row flags (ROW_DARK to ROW_MOON_UP), the bits that
// row_flag_letters reads.
constexpr unsigned ROW_FLAG_SETS = ROW_MOON_UP << 1U;
static_assert((ROW_DARK | ROW_LOW_RADIANT | ROW_NEAR_RADIANT | ROW_MOON_UP) == ROW_FLAG_SETS - 1U,
              "the flags are the four lowest bits");
// A row's flags in its table: "%-4s" of the letters.
constexpr int ROW_FLAG_COLUMN = ROW_FLAG_LETTERS - 1;

// The flags' column of every set of flags, worked out once.
struct RowFlagColumns {
    char text[ROW_FLAG_SETS][ROW_FLAG_COLUMN];
    RowFlagColumns() {
        for (unsigned f = 0; f < ROW_FLAG_SETS; ++f) {
            char letters[ROW_FLAG_LETTERS];
            row_flag_letters(f, letters);
            // The letters, blanks after them to four.
            int n = 0;
            for (; letters[n] != '\0'; ++n) {
                text[f][n] = letters[n];
            }
            for (; n < ROW_FLAG_COLUMN; ++n) {
                text[f][n] = ' ';
            }
        }
    }
};

// How the header names a kind of activity profile.
const char *profile_kind_text(ProfileKind kind) {
    switch (kind) {
    case PROFILE_FORECAST:
        return "NASA MEO forecast";
    case PROFILE_HALF_WIDTHS:
        return "half widths";
    case PROFILE_ACTIVITY_ENDS:
        break;
    }
    return "from the activity dates";
}

constexpr int PROFILE_KINDS = PROFILE_ACTIVITY_ENDS + 1;
constexpr int HEADER_INDENT = 10; // the header's values start in this column

// The header's lines naming each stream's kind of activity profile: a kind
// and its streams' names, wrapped below TEXT_LINE_MAX.
void write_profile_kinds(FILE *text, const SkyStream *streams, int stream_count) {
    ProfileKind kinds[MAX_SKY_STREAMS];
    int count[PROFILE_KINDS] = {};
    for (int i = 0; i < stream_count; ++i) {
        ActivityProfile profile;
        activity_profile(&streams[i], &profile);
        kinds[i] = profile.kind;
        // The background has no activity dates: no profile to name.
        count[kinds[i]] += streams[i].sporadic ? 0 : 1;
    }
    bool first_line = true;
    for (int k = 0; k < PROFILE_KINDS; ++k) {
        if (count[k] == 0) {
            continue;
        }
        const char *kind = profile_kind_text(static_cast<ProfileKind>(k));
        std::fprintf(text, "%-*s", HEADER_INDENT, first_line ? "Profiles" : "");
        first_line = false;
        int showers = 0;
        for (int i = 0; i < stream_count; ++i) {
            showers += streams[i].sporadic ? 0 : 1;
        }
        if (count[k] == showers) {
            std::fprintf(text, "%s, every stream\n", kind);
            continue;
        }
        // Each name after a blank; a line continued two blanks in.
        std::string line = std::string(kind) + ":";
        int left = count[k];
        for (int i = 0; i < stream_count; ++i) {
            if (kinds[i] != k || streams[i].sporadic) {
                continue;
            }
            const std::string piece =
                std::string(" ") + streams[i].record.name + (--left > 0 ? "," : "");
            if (HEADER_INDENT + line.size() + piece.size() >= static_cast<size_t>(TEXT_LINE_MAX)) {
                std::fprintf(text, "%s\n%*s", line.c_str(), HEADER_INDENT, "");
                line = " ";
            }
            line += piece;
        }
        std::fprintf(text, "%s\n", line.c_str());
    }
}

} // namespace

namespace {

// Areas from this size up are written to the whole km^2, smaller ones to
// a tenth (a sliver of a common area), none as "0".
constexpr double WHOLE_KM2_FROM = 10.0;

// The stations block's closing lines: each pair's common area, "1-2 13321,
// 1-3 17765, ...", wrapped below TEXT_LINE_MAX (six pairs of areas up to a
// whole hemisphere fit one line).
void write_common_areas(FILE *text, const Campaign *campaign) {
    std::fprintf(text, "\nCommon areas: where both cameras of a pair see the shell at the aiming "
                       "height, km^2\n");
    TextOut out;
    out.file = text;
    out.column = 0;
    line_clear(&out.line);
    out_text(&out, " ");
    const int pairs = pair_count(campaign->station_count);
    Piece piece;
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(campaign->station_count, p, &a, &b);
        const double area = campaign->common_km2[p];
        piece_clear(&piece);
        piece_text(&piece, " ");
        piece_pair(&piece, a, b);
        piece_text(&piece, " ");
        if (area == 0.0) {
            piece_text(&piece, "0");
        } else {
            piece_fixed(&piece, area, std::fabs(area) >= WHOLE_KM2_FROM ? 0 : 1);
        }
        piece_text(&piece, p + 1 < pairs ? "," : "");
        out_piece(&out, piece_str(&piece));
    }
    out_text(&out, "\n");
    line_write(&out.line, out.file);
}

} // namespace

void write_text_header(FILE *text, const Campaign *campaign, const SkyRunInfo *info) {
    std::fprintf(text, "trelox-sky: the campaign against the real sky\n\n");
    std::fprintf(text, "Model     WGS84 ellipsoid (GeographicLib %s); ERFA %s: IAU 2006/2000A\n",
                 GEOGRAPHICLIB_VERSION_STRING, eraVersion());
    std::fprintf(text, "          precession-nutation, Sun eraEpv00, Moon eraMoon98\n");
    std::fprintf(text, "Time      UT taken as UTC (UT1 - UTC = 0), no polar motion\n");
    if (campaign->time_zone[0] != '\0') {
        std::fprintf(text, "Clock     local time of %.40s (each instant at its own offset)\n",
                     campaign->time_zone);
    }
    std::fprintf(text, "%s  %.88s\n", info->campaign_file ? "Campaign" : "Setup   ",
                 info->setup_path);
    std::fprintf(text, "Catalogue %.88s\n", info->catalogue_path);
    if (info->assumed_profiles) {
        std::fprintf(text, "          classic format: population index 2.5 and activity profiles "
                           "from the dates assumed\n");
    }
    write_profile_kinds(text, info->streams, info->stream_count);
    char first[24];
    char last[24];
    iso_time(campaign->first_mjd, first, sizeof first);
    iso_time(campaign->first_mjd + campaign->night_count - 1, last, sizeof last);
    std::fprintf(text, "Nights    %d, evenings %.10s to %.10s\n", campaign->night_count, first,
                 last);
    std::fprintf(text,
                 "Options   step %d min, dark below Sun %.1f deg, low radiant below %.1f deg\n",
                 campaign->step_min, campaign->sun_limit_deg, campaign->min_radiant_deg);
    if (campaign->refraction) {
        std::fprintf(text,
                     "          refraction on: %.0f C, %.0f hPa at sea level, scaled with "
                     "height\n",
                     AIR_TEMP_C, SEA_LEVEL_HPA);
    } else {
        std::fprintf(text, "          refraction off: geometric altitudes\n");
    }
    if (cameras_alike(campaign)) {
        std::fprintf(text,
                     "Meteors   cameras of %.0f deg fields and stellar limiting magnitude %+.1f, "
                     "extinction %.2f mag;\n          rows count from a %.0f deg convergence "
                     "angle\n",
                     campaign->camera[0].fov_deg, campaign->camera[0].star_lm, campaign->extinction,
                     campaign->min_angle_deg);
    } else {
        std::fprintf(text,
                     "Meteors   extinction %.2f mag; rows count from a %.0f deg convergence "
                     "angle\n",
                     campaign->extinction, campaign->min_angle_deg);
        for (int i = 0; i < campaign->station_count; ++i) {
            const Camera *c = &campaign->camera[i];
            char line[256];
            int n = 0;
            if (campaign->station_name[i][0] != '\0') {
                n = std::snprintf(line, sizeof line, "%*s%s: ", HEADER_INDENT, "",
                                  campaign->station_name[i]);
            } else {
                n = std::snprintf(line, sizeof line, "%*sstation %d: ", HEADER_INDENT, "", i + 1);
            }
            n = std::min(n, static_cast<int>(sizeof line) - 1);
            char *field = line + n;
            const size_t room = sizeof line - static_cast<size_t>(n);
            if (!c->rectangular) {
                std::snprintf(field, room, "%.1f deg circular field", c->fov_deg);
            } else if (c->rotation_deg == 0.0) {
                std::snprintf(field, room, "%.1f x %.1f deg field", c->fov_width_deg,
                              c->fov_height_deg);
            } else {
                std::snprintf(field, room, "%.1f x %.1f deg field turned %.1f deg",
                              c->fov_width_deg, c->fov_height_deg, c->rotation_deg);
            }
            char limit[64];
            std::snprintf(limit, sizeof limit, ", stellar limiting magnitude %+.1f", c->star_lm);
            // A long name: the limit goes on below, two blanks further in.
            const bool fits =
                text_chars(line) + static_cast<int>(std::strlen(limit)) < TEXT_LINE_MAX;
            std::fprintf(text, "%s%s%*s%s\n", line, fits ? "" : ",\n", fits ? 0 : HEADER_INDENT + 2,
                         "", fits ? limit : limit + 2);
        }
    }
    if (video_alike(campaign)) {
        std::fprintf(text, "          video of %g frames per second, %d pixels across each field\n",
                     campaign->camera[0].frame_rate_hz, campaign->camera[0].pixels);
    } else {
        for (int i = 0; i < campaign->station_count; ++i) {
            const Camera *c = &campaign->camera[i];
            if (campaign->station_name[i][0] != '\0') {
                std::fprintf(text, "          %s: ", campaign->station_name[i]);
            } else {
                std::fprintf(text, "          station %d: ", i + 1);
            }
            std::fprintf(text, "%g frames per second, %d pixels across\n", c->frame_rate_hz,
                         c->pixels);
        }
    }
    if (campaign->sporadic_hr > 0.0) {
        std::fprintf(text,
                     "          detection efficiency %g; sporadic background %g per hour (apex on "
                     "the horizon)\n",
                     campaign->efficiency, campaign->sporadic_hr);
    } else {
        std::fprintf(text, "          detection efficiency %g; no sporadic background\n",
                     campaign->efficiency);
    }
    std::fprintf(text, "Aiming    %.4f %.4f, %.1f km above the ellipsoid\n", campaign->aim.lat_deg,
                 campaign->aim.lon_deg, campaign->aim.height_km);
}

void write_text_stations(FILE *text, const Campaign *campaign, const StationSummary *summary) {
    std::fprintf(text, "\nStations: places on the WGS84 ellipsoid; distance and bearing from the "
                       "aiming point's\nground point, range to the aiming point\n");
    // Named stations: their names close the lines.
    const bool named = any_name(campaign);
    std::fprintf(text,
                 "  #  latitude  longitude  height km  distance km  bearing deg  range km%s\n",
                 named ? "  name" : "");
    for (int i = 0; i < campaign->station_count; ++i) {
        const SkySite *s = &campaign->sites[i];
        const StationView *v = &summary[i].view;
        const int row =
            std::fprintf(text, "  %d %9.4f %10.4f %10.3f %12.2f %12.2f %9.2f", i + 1, s->lat_deg,
                         s->lon_deg, s->height_km, v->distance_km, v->bearing_deg, v->range_km);
        // A name that would reach the width goes on a line of its own below.
        const char *name = campaign->station_name[i];
        if (named && row + 2 + text_chars(name) >= TEXT_LINE_MAX) {
            std::fprintf(text, "\n     %s\n", name);
        } else {
            std::fprintf(text, "%s%s\n", named ? "  " : "", name);
        }
    }
    std::fprintf(text, "\nPointing at the aiming point, deg (azimuth from north via east; S-az "
                       "from south via west,\nas trelox; flat: trelox's flat model; d: "
                       "this program less the flat model)\n");
    std::fprintf(text,
                 "  #  azimuth     S-az  elevation  geometric  flat S-az  flat elev    d-az   "
                 "d-elev\n");
    for (int i = 0; i < campaign->station_count; ++i) {
        const StationSummary *u = &summary[i];
        const double daz = std::remainder(u->azimuth_south_deg - u->classic_azimuth_deg, 360.0);
        std::fprintf(text, "  %d %8.3f %8.3f %10.3f %10.3f %10.3f %10.3f %7.3f %8.3f\n", i + 1,
                     u->view.azimuth_deg, u->azimuth_south_deg, u->elevation_deg,
                     u->view.elevation_deg, u->classic_azimuth_deg, u->classic_elevation_deg, daz,
                     u->elevation_deg - u->classic_elevation_deg);
    }
    write_common_areas(text, campaign);
}

void write_text_night(FILE *text, const Campaign *campaign, const NightSummary *night,
                      const NightClock *clock) {
    std::fprintf(text, "\n========== Night %04d-%02d-%02d ==========\n", night->year, night->month,
                 night->day);
    char line[128];
    if (!night->has_dark) {
        std::fprintf(text,
                     "  No dark window: the Sun gets no lower than %.1f deg (--sun %.0f would "
                     "give one)\n",
                     night->lowest_sun.highest_station_deg, night->lowest_sun.suggested_limit_deg);
        write_clock_changes(text, clock);
        std::fprintf(text, "  Moon %.1f%% lit\n", 100.0 * night->moon_illum);
        return;
    }
    char a[24];
    char b[24];
    if (clock->local) {
        local_span_text(clock, night->dark.start, night->dark.end, " to ", line,
                        static_cast<int>(sizeof line));
        std::fprintf(text, "  Dark window %s, %.2f h (Sun below %.1f deg at every station)\n", line,
                     (night->dark.end - night->dark.start) * HOURS_PER_DAY,
                     campaign->sun_limit_deg);
        ut_dated_text(night, night->dark.start, a, sizeof a);
        ut_dated_text(night, night->dark.end, b, sizeof b);
        std::fprintf(text, "              UT %s to %s\n", a, b);
        write_clock_changes(text, clock);
    } else {
        clock_time(night->dark.start, a, sizeof a);
        clock_time(night->dark.end, b, sizeof b);
        std::fprintf(
            text, "  Dark window %s to %s UT, %.2f h (Sun below %.1f deg at every station)\n", a, b,
            (night->dark.end - night->dark.start) * HOURS_PER_DAY, campaign->sun_limit_deg);
    }
    std::fprintf(text, "  Moon %.1f%% lit, altitude %.1f deg at mid-dark;",
                 100.0 * night->moon_illum, night->moon_alt_deg);
    if (night->moon_spans == 0) {
        std::fprintf(text, " down all window\n");
    } else {
        std::fprintf(text, " up");
        for (int i = 0; i < night->moon_spans; ++i) {
            if (clock->local) {
                local_span_text(clock, night->moon_up[i].start, night->moon_up[i].end, "-", line,
                                static_cast<int>(sizeof line));
                std::fprintf(text, " %s", line);
                continue;
            }
            clock_time(night->moon_up[i].start, a, sizeof a);
            clock_time(night->moon_up[i].end, b, sizeof b);
            std::fprintf(text, " %s-%s", a, b);
        }
        std::fprintf(text, clock->local ? "\n" : " UT\n");
    }
    char mid[24];
    const double mid_mjd = 0.5 * (night->dark.start + night->dark.end);
    iso_time(mid_mjd, mid, sizeof mid);
    if (clock->local) {
        const int span = night_clock_text(clock, mid_mjd, a, sizeof a);
        std::fprintf(text, "  Pointing at mid-dark %s (%s %s), J2000:\n", mid, a,
                     clock->spans.offset[span].abbrev);
    } else {
        std::fprintf(text, "  Pointing at mid-dark %s, J2000:\n", mid);
    }
    for (int i = 0; i < campaign->station_count; ++i) {
        char place[64];
        ra_dec_text(night->pointing_ra_deg[i], night->pointing_dec_deg[i], place, sizeof place);
        char label[STATION_NAME_BYTES + 16];
        station_label(campaign, i, label, sizeof label);
        std::fprintf(text, "    %s  %s  Moon %5.1f deg away\n", label, place,
                     night->moon_distance_deg[i]);
    }
}

void write_text_stream_head(FILE *text, const Campaign *campaign, const SkyStream *stream,
                            const NightClock *clock) {
    const StreamRecord *r = &stream->record;
    if (stream->sporadic) {
        // No dates and no maximum: active every night.
        std::fprintf(text, "\n  %s  background of every night, HR %.0f", r->name, stream->zhr);
    } else {
        std::fprintf(text, "\n  %s  %d/%d to %d/%d, max %d/%d", r->name, r->first_month,
                     r->first_day, r->last_month, r->last_day, r->max_month, r->max_day);
    }
    if (stream->zhr_known && !stream->sporadic) {
        std::fprintf(text, ", ZHR %.0f", stream->zhr);
    }
    if (clock->local) {
        std::fprintf(text, "\n  %-5.5s", clock->spans.offset[clock->head_span].abbrev);
    } else {
        std::fprintf(text, "\n  UT   ");
    }
    for (int i = 0; i < campaign->station_count; ++i) {
        std::fprintf(text, " alt%d ", i + 1);
    }
    const int pairs = pair_count(campaign->station_count);
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(campaign->station_count, p, &a, &b);
        std::fprintf(text, "  %d-%d     ", a + 1, b + 1);
    }
    std::fprintf(text, "\n");
}

void write_text_stream_row(FILE *text, const Campaign *campaign, const char *clock,
                           const StreamRow *row) {
    NumberLine line;
    line_clear(&line);
    line_text(&line, "  ");
    line_text(&line, clock);
    // The background has no radiant: its altitudes and angles stay blank.
    for (int i = 0; i < campaign->station_count; ++i) {
        line_char(&line, ' ');
        if (row->background) {
            line_text(&line, BLANK_FIELD);
        } else {
            line_fixed(&line, row->radiant_alt_deg[i], 5, 1);
        }
    }
    static const RowFlagColumns columns;
    const int pairs = pair_count(campaign->station_count);
    for (int p = 0; p < pairs; ++p) {
        line_char(&line, ' ');
        if (row->background) {
            line_text(&line, BLANK_FIELD);
        } else {
            line_fixed(&line, row->angle_deg[p], 5, 1);
        }
        line_char(&line, ' ');
        line_chars(&line, columns.text[row->flags[p] & (ROW_FLAG_SETS - 1U)], ROW_FLAG_COLUMN);
    }
    line_char(&line, '\n');
    line_write(&line, text);
}

void write_text_clock_change(FILE *text, const NightClock *clock, int span) {
    char line[128];
    clock_change_text(clock, span, line, sizeof line);
    std::fprintf(text, "  -- clocks %s --\n", line);
}

namespace {

// The night's steps with their clock texts, written once (text_night).
struct StepClocks {
    const NightStep *steps; // in time order
    int count;
    const std::array<char, 8> *clock; // night_clock_text of each step
    const unsigned char *span;        // and its stretch
};

// A best row's time as the night's clock shows it: the step's own text,
// written with the night, where the instant is one of its steps'.
//
// Given:
//   kept   the steps' texts; null for none
//   clock  the night's clock
//   mjd    the instant, UTC MJD
//   size   bytes of text, at least 8
// Returned:
//   text, (function value)  as night_clock_text(clock, mjd, text, size)
int best_clock_text(const StepClocks *kept, const NightClock *clock, double mjd, char *text,
                    int size) {
    if (kept != nullptr && size >= static_cast<int>(sizeof kept->clock[0])) {
        int low = 0;
        int high = kept->count;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (kept->steps[mid].sky.mjd_utc < mjd) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        if (low < kept->count && kept->steps[low].sky.mjd_utc == mjd) {
            std::memcpy(text, kept->clock[low].data(), sizeof kept->clock[low]);
            return kept->span[low];
        }
    }
    return night_clock_text(clock, mjd, text, size);
}

// write_text_stream_best, the best rows' times from the steps' texts where kept.
// The background's best rows have no angle to show.
void write_stream_best(FILE *text, const Campaign *campaign, const PairBest *best,
                       const double *expected_total, const NightClock *clock,
                       const StepClocks *kept, bool background) {
    const int pairs = pair_count(campaign->station_count);
    TextOut out;
    out.file = text;
    out.column = 0;
    line_clear(&out.line);
    Piece piece;
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(campaign->station_count, p, &a, &b);
        piece_clear(&piece);
        piece_text(&piece, "  best ");
        piece_pair(&piece, a, b);
        piece_text(&piece, ":");
        out_text(&out, piece_str(&piece));
        if (best[p].count == 0) {
            // The cells' rules: the printed R flag and angle no longer decide.
            out_text(&out, " no row that counts (dark, cells with the radiant up, ");
            out_fixed(&out, NEAR_RADIANT_DEG, 0);
            out_text(&out, "+ deg from it, angle ");
            out_fixed(&out, campaign->min_angle_deg, 0);
            out_text(&out, "+ deg)");
        }
        // Each row a piece: the line goes on below rather than past the
        // width (four-digit counts, or the abbreviations after a change).
        for (int k = 0; k < best[p].count; ++k) {
            char t[24];
            const int span = best_clock_text(kept, clock, best[p].mjd[k], t, sizeof t);
            piece_clear(&piece);
            piece_text(&piece, " ");
            piece_text(&piece, t);
            if (!clock->local) {
                piece_text(&piece, " UT");
            } else if (span != clock->head_span) {
                piece_text(&piece, " ");
                piece_text(&piece, clock->spans.offset[span].abbrev);
            }
            piece_text(&piece, " ");
            piece_fixed(&piece, best[p].expected[k], 2);
            if (!background) {
                piece_text(&piece, " at ");
                piece_fixed(&piece, best[p].angle_deg[k], 1);
                piece_text(&piece, " deg");
            }
            piece_text(&piece, ";");
            out_piece(&out, piece_str(&piece));
        }
        out_text(&out, "\n");
    }
    out_text(&out, "  expected meteors of the night:");
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(campaign->station_count, p, &a, &b);
        piece_clear(&piece);
        piece_text(&piece, " ");
        piece_pair(&piece, a, b);
        piece_text(&piece, " ");
        piece_fixed(&piece, expected_total[p], 2);
        piece_text(&piece, p + 1 < pairs ? "," : "");
        out_piece(&out, piece_str(&piece));
    }
    out_text(&out, "\n");
    line_write(&out.line, out.file);
}

} // namespace

void write_text_stream_best(FILE *text, const Campaign *campaign, const PairBest *best,
                            const double *expected_total, const NightClock *clock) {
    write_stream_best(text, campaign, best, expected_total, clock, nullptr, false);
}

namespace {

// The summary's columns: a stream's name after the indent, then per pair
// "  1-2 " and its count, at least SUMMARY_COUNT_CHARS wide ("%6.2f").
constexpr int SUMMARY_INDENT = 6;
constexpr int SUMMARY_NAME_CHARS = 20;
constexpr int SUMMARY_PAIR_CHARS = 6;
constexpr int SUMMARY_COUNT_CHARS = 6;

// A stream's expected meteors of a night, over its pairs.
double stream_total(const TextStreamTotal *stream, int pairs) {
    double total = 0.0;
    for (int p = 0; p < pairs; ++p) {
        total += stream->expected[p];
    }
    return total;
}

} // namespace

void write_text_summary(FILE *text, const Campaign *campaign,
                        const std::vector<TextNightTotal> &nights) {
    const int pairs = pair_count(campaign->station_count);
    std::fprintf(text, "\nCampaign summary: expected well-triangulated double-station meteors per "
                       "night,\nthe best nights first (the model: see the manual page)\n");
    std::vector<size_t> order(nights.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return nights[x].total > nights[y].total; });
    // The pairs' columns as wide as the widest count of the summary, and
    // as many of them to a line as stay under TEXT_LINE_MAX (the pairs
    // spread evenly over the lines), at least one: the width is bounded
    // for every count of up to 60 digits.
    int width = SUMMARY_COUNT_CHARS;
    for (const TextNightTotal &n : nights) {
        for (const TextStreamTotal &s : n.streams) {
            for (int p = 0; p < pairs; ++p) {
                char count[400];
                width = std::max(width, std::snprintf(count, sizeof count, "%.2f", s.expected[p]));
            }
        }
    }
    const int cell = SUMMARY_PAIR_CHARS + width;
    const int fit = std::max(1, (TEXT_LINE_MAX - 1 - SUMMARY_INDENT - SUMMARY_NAME_CHARS) / cell);
    const int lines = pairs > 0 ? (pairs + fit - 1) / fit : 1;
    const int per_line = std::max(1, (pairs + lines - 1) / lines);
    for (size_t i : order) {
        const TextNightTotal &n = nights[i];
        std::fprintf(text, "  %s  %s, Moon %3.0f%% lit: %.2f\n", n.date, n.dark, n.moon_percent,
                     n.total);
        // The streams by their expected meteors, the most first; ties in
        // the catalogue's order.
        std::vector<const TextStreamTotal *> streams;
        for (const TextStreamTotal &s : n.streams) {
            streams.push_back(&s);
        }
        std::stable_sort(streams.begin(), streams.end(),
                         [&](const TextStreamTotal *x, const TextStreamTotal *y) {
                             return stream_total(x, pairs) > stream_total(y, pairs);
                         });
        for (const TextStreamTotal *stream : streams) {
            const TextStreamTotal &s = *stream;
            std::fprintf(text, "%*s%-*.*s", SUMMARY_INDENT, "", SUMMARY_NAME_CHARS,
                         SUMMARY_NAME_CHARS, s.name);
            for (int p = 0; p < pairs; ++p) {
                if (p > 0 && p % per_line == 0) {
                    std::fprintf(text, "\n%*s", SUMMARY_INDENT + SUMMARY_NAME_CHARS, "");
                }
                int a = 0;
                int b = 0;
                pair_stations(campaign->station_count, p, &a, &b);
                std::fprintf(text, "  %d-%d %*.2f", a + 1, b + 1, width, s.expected[p]);
            }
            std::fprintf(text, "\n");
        }
    }
}

namespace {

bool text_night(void *context, const NightSummary *night, const NightStep *steps, int step_count,
                int night_index) {
    TextReport *report = static_cast<TextReport *>(context);
    // A write that failed on the night before stops the run here.
    if (night_index > 0 && std::ferror(report->body) != 0) {
        return false;
    }
    NightClock *clock = &report->night_clock;
    make_night_clock(&report->zone, night->start, night->end,
                     step_count > 0 ? steps[0].sky.mjd_utc : night->start, clock);
    write_text_night(report->body, report->campaign, night, clock);
    report->has_dark = night->has_dark;
    report->dark = night->dark;
    report->steps = steps;
    report->step_count = step_count;
    for (int k = 0; k < step_count; ++k) {
        const size_t at = static_cast<size_t>(k);
        report->step_span[at] = static_cast<unsigned char>(
            night_clock_text(clock, steps[k].sky.mjd_utc, report->clock[at].data(), 8));
    }
    TextNightTotal total = {};
    std::snprintf(total.date, sizeof total.date, "%04d-%02d-%02d", night->year, night->month,
                  night->day);
    if (night->has_dark) {
        char a[24];
        char b[24];
        if (clock->local) {
            char span[48];
            local_span_text(clock, night->dark.start, night->dark.end, "-", span,
                            static_cast<int>(sizeof span));
            std::snprintf(total.dark, sizeof total.dark, "dark %s", span);
        } else {
            clock_time(night->dark.start, a, sizeof a);
            clock_time(night->dark.end, b, sizeof b);
            std::snprintf(total.dark, sizeof total.dark, "dark %s-%s UT", a, b);
        }
    } else {
        std::snprintf(total.dark, sizeof total.dark, "no dark window");
    }
    total.moon_percent = 100.0 * night->moon_illum;
    report->nights.push_back(total);
    return true;
}

void text_stream_begin(void *context, const SkyStream *stream, int stream_index) {
    (void)stream_index;
    TextReport *report = static_cast<TextReport *>(context);
    report->stream = stream;
    report->rows.clear();
    report->row_step.clear();
    TextStreamTotal s = {};
    std::snprintf(s.name, sizeof s.name, "%s", stream->record.name);
    report->nights.back().streams.push_back(s);
}

void text_stream_row(void *context, const NightStep *step, const StreamRow *row) {
    TextReport *report = static_cast<TextReport *>(context);
    report->rows.push_back(*row);
    report->row_step.push_back(static_cast<int>(step - report->steps));
    TextNightTotal &night = report->nights.back();
    TextStreamTotal &s = night.streams.back();
    for (int p = 0; p < pair_count(report->campaign->station_count); ++p) {
        s.expected[p] += row->expected[p];
        night.total += row->expected[p];
    }
}

// Whether a shower's radiant stays at or below the horizon of every station
// at every row within the night's dark window (and some row lies within it).
bool radiant_stays_down(const TextReport *report) {
    if (!report->has_dark || report->stream->sporadic) {
        return false;
    }
    bool any = false;
    for (const StreamRow &row : report->rows) {
        if (row.background || row.mjd < report->dark.start || row.mjd > report->dark.end) {
            continue;
        }
        any = true;
        for (int i = 0; i < report->campaign->station_count; ++i) {
            if (row.radiant_alt_deg[i] > 0.0) {
                return false;
            }
        }
    }
    return any;
}

// The stream's table and best rows, or its one line where its radiant
// never rises in the dark window.
bool text_stream_end(void *context, const PairBest *best) {
    TextReport *report = static_cast<TextReport *>(context);
    FILE *text = report->body;
    if (radiant_stays_down(report)) {
        std::fprintf(text,
                     "\n  %.40s: the radiant stays below the horizon during the dark window\n",
                     report->stream->record.name);
        return true;
    }
    NightClock *clock = &report->night_clock;
    write_text_stream_head(text, report->campaign, report->stream, clock);
    report->row_span = clock->head_span;
    for (size_t r = 0; r < report->rows.size(); ++r) {
        const size_t k = static_cast<size_t>(report->row_step[r]);
        if (clock->local && report->step_span[k] != report->row_span) {
            report->row_span = report->step_span[k];
            write_text_clock_change(text, clock, report->row_span);
        }
        write_text_stream_row(text, report->campaign, report->clock[k].data(), &report->rows[r]);
    }
    const StepClocks kept = {report->steps, report->step_count, report->clock.data(),
                             report->step_span.data()};
    write_stream_best(text, report->campaign, best, report->nights.back().streams.back().expected,
                      clock, &kept, report->stream->sporadic);
    return true;
}

// The summary, then the nights as written meanwhile.
bool text_finish(void *context) {
    TextReport *report = static_cast<TextReport *>(context);
    write_text_summary(report->file, report->campaign, report->nights);
    if (report->body == report->file) {
        return true;
    }
    std::rewind(report->body);
    char buffer[1 << 14];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, report->body)) > 0) {
        if (std::fwrite(buffer, 1, n, report->file) != n) {
            return false;
        }
    }
    const bool ok = std::ferror(report->body) == 0;
    // The scratch is read back (ok says how well): its close can lose nothing.
    std::fclose(report->body);
    report->body = nullptr;
    return ok;
}

} // namespace

NightReader text_report_reader(TextReport *report) {
    report->steps = nullptr;
    report->step_count = 0;
    report->clock.assign(static_cast<size_t>(MAX_NIGHT_STEPS), {});
    report->step_span.assign(static_cast<size_t>(MAX_NIGHT_STEPS), 0);
    report->row_span = 0;
    report->stream = nullptr;
    report->rows.clear();
    report->row_step.clear();
    report->has_dark = false;
    report->dark = {};
    // The campaign's zone is known or "" (checked before the run): no failure here.
    (void)find_time_zone(report->campaign->time_zone, &report->zone);
    report->night_clock = {};
    report->nights.clear();
    report->body = std::tmpfile();
    if (report->body == nullptr) {
        report->body = report->file; // no scratch file: the summary goes last
    }
    NightReader reader = {};
    reader.context = report;
    reader.night = text_night;
    reader.finish = text_finish;
    reader.stream_begin = text_stream_begin;
    reader.stream_row = text_stream_row;
    reader.stream_end = text_stream_end;
    return reader;
}
