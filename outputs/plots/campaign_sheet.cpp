/*
 * Lays out a PDF with one A4 page per station: where to point the camera, the nights and the
 * station's best hours. write_campaign_sheet opens the file and the cairo surface and has
 * draw_page fill each page. draw_page carries a text baseline y down the page in points;
 * draw_nights returns the y at which draw_best starts, and both close a list that would pass their
 * lower limit with a count of the rest. The cairo context is shared state: a font or colour set by
 * a helper stays set for whatever is drawn next.
 */
#include "outputs/plots/campaign_sheet.h"

#include <cairo-pdf.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/text_file.h"
#include "outputs/plots/plot_style.h"

namespace {

constexpr double A4_WIDTH_PT = 595.28;
constexpr double A4_HEIGHT_PT = 841.89;
constexpr double MARGIN_PT = 48.0;
constexpr double ROW_PT = 14.0;     // table row height
constexpr double TABLE_FONT = 10.0; // table text
constexpr double HEAD_FONT = 13.0;  // section heads
constexpr double BIG_FONT = 34.0;   // azimuth and elevation
constexpr double FOOT_SPACE_PT = 30.0;
constexpr double ROSE_RADIUS_PT = 62.0;

void font(cairo_t *cr, double size, int bold) {
    cairo_select_font_face(cr, PLOT_FONT, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// A small compass rose: north up, ticks every 30 deg, an arrow toward the azimuth.
void draw_rose(cairo_t *cr, double cx, double cy, double r, double azimuth_deg) {
    plot_set_rgb(cr, PLOT_TEXT);
    cairo_set_line_width(cr, 1.2);
    cairo_new_path(cr); // no line from where the last text ended
    cairo_arc(cr, cx, cy, r, 0.0, 2.0 * M_PI);
    cairo_stroke(cr);
    // Angles run clockwise from north, x by the sine and y by minus the cosine, as y grows
    // downward. Every third tick, at 0, 90, 180 and 270 deg, is a longer one.
    for (int k = 0; k < 12; ++k) {
        const double a = k * 30.0 * M_PI / 180.0;
        const double inner = k % 3 == 0 ? 0.8 * r : 0.9 * r;
        cairo_move_to(cr, cx + inner * std::sin(a), cy - inner * std::cos(a));
        cairo_line_to(cr, cx + r * std::sin(a), cy - r * std::cos(a));
    }
    cairo_stroke(cr);
    font(cr, 12.0, 1);
    static const char *const names[4] = {"N", "E", "S", "W"};
    for (int k = 0; k < 4; ++k) {
        const double a = k * 0.5 * M_PI;
        const double d = r + 11.0;
        plot_show_text(cr, cx + d * std::sin(a), cy - d * std::cos(a) + 4.5, 0.5, names[k]);
    }
    const double a = azimuth_deg * M_PI / 180.0;
    const double tip_x = cx + 0.95 * r * std::sin(a);
    const double tip_y = cy - 0.95 * r * std::cos(a);
    plot_set_rgb(cr, OKABE_VERMILLION);
    cairo_set_line_width(cr, 3.0);
    cairo_move_to(cr, cx, cy);
    // The shaft ends at 0.7 r, just inside the head, whose base is at 0.68 r, so no gap shows
    // between them.
    cairo_line_to(cr, cx + 0.7 * r * std::sin(a), cy - 0.7 * r * std::cos(a));
    cairo_stroke(cr);
    const double w = 0.12 * r;
    cairo_move_to(cr, tip_x, tip_y);
    // The base corners lie w to either side of the shaft, at right angles to it. For azimuth 90
    // deg and r = 62 the tip is 58.9 pt right of the centre, and the corners are 42.16 pt right of
    // it, 7.44 pt below and above.
    cairo_line_to(cr, cx + 0.68 * r * std::sin(a) + w * std::cos(a),
                  cy - 0.68 * r * std::cos(a) + w * std::sin(a));
    cairo_line_to(cr, cx + 0.68 * r * std::sin(a) - w * std::cos(a),
                  cy - 0.68 * r * std::cos(a) - w * std::sin(a));
    cairo_close_path(cr);
    cairo_fill(cr);
    plot_set_rgb(cr, PLOT_TEXT);
    cairo_arc(cr, cx, cy, 2.5, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
}

// The sign becomes a letter and the size is printed without it, so a longitude of -0.13 reads
// 0.1300° W, and 0 counts as N or E. Longitude is not wrapped here: 190 would read 190.0000° E.
void format_lat_lon(double lat, double lon, char *out, size_t size) {
    std::snprintf(out, size, "%.4f\u00b0 %s, %.4f\u00b0 %s", std::fabs(lat), lat < 0.0 ? "S" : "N",
                  std::fabs(lon), lon < 0.0 ? "W" : "E");
}

// A span as "hh:mm-hh:mm", or one time where both ends round to the same
// minute; in local time with the abbreviation after it, or after each end
// where the two differ ("01:50 CEST-02:10 CET").
void format_span(const CampaignSheet *sheet, SheetSpan span, char *out, size_t size) {
    const bool local = sheet->time_zone[0] != '\0';
    char a[6];
    char b[6];
    // The span is kept in UT hours, and each end takes its own offset. In the example above the
    // ends are 23.83 h + 2 and 25.17 h + 1: the clocks show 20 minutes for a span of 80.
    plot_clock_label(span.start_h + (local ? span.start_clock.offset_h : 0.0), a);
    plot_clock_label(span.end_h + (local ? span.end_clock.offset_h : 0.0), b);
    const bool one_clock =
        !local || (span.start_clock.offset_h == span.end_clock.offset_h &&
                   std::strcmp(span.start_clock.abbrev, span.end_clock.abbrev) == 0);
    // Equal labels are not enough: ends a day apart, or 02:30 before and after the clocks go back,
    // also print alike. So the true length must be under an hour and the clock the same.
    if (std::strcmp(a, b) == 0 && span.end_h - span.start_h < 1.0 && one_clock) {
        // In UT the format has a single %s, and printf ignores the extra argument.
        std::snprintf(out, size, local ? "%s %s" : "%s", a, span.end_clock.abbrev);
        return;
    }
    if (!local) {
        std::snprintf(out, size, "%s\u2013%s", a, b);
    } else if (one_clock) {
        std::snprintf(out, size, "%s\u2013%s %s", a, b, span.end_clock.abbrev);
    } else {
        std::snprintf(out, size, "%s %s\u2013%s %s", a, span.start_clock.abbrev, b,
                      span.end_clock.abbrev);
    }
}

// Column positions of a table, left edges, pt from the margin; the nights'
// in local time, whose times are wider with their abbreviations.
constexpr int NIGHT_COLUMNS = 5;
// The text width between the margins is 499.28 pt; the last column has no right neighbour and so
// holds the longest text, the Moon's spans.
constexpr double NIGHT_COL[NIGHT_COLUMNS] = {0.0, 90.0, 200.0, 255.0, 320.0};
constexpr double NIGHT_COL_LOCAL[NIGHT_COLUMNS] = {0.0, 70.0, 195.0, 230.0, 285.0};
constexpr int BEST_COLUMNS = 6;
constexpr double BEST_COL[BEST_COLUMNS] = {0.0, 150.0, 200.0, 290.0, 390.0, 440.0};
constexpr double BEST_COL_LOCAL[BEST_COLUMNS] = {0.0, 130.0, 170.0, 240.0, 385.0, 440.0};

void table_row(cairo_t *cr, double y, const double *cols, int n, const char *const *cells,
               int bold) {
    font(cr, TABLE_FONT, bold);
    for (int i = 0; i < n; ++i) {
        plot_show_text(cr, MARGIN_PT + cols[i], y, 0.0, cells[i]);
    }
}

// Leaves the colour at PLOT_TEXT, which the rows below the line rely on.
void rule(cairo_t *cr, double y) {
    plot_set_rgb(cr, PLOT_GRID);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, MARGIN_PT, y);
    cairo_line_to(cr, A4_WIDTH_PT - MARGIN_PT, y);
    cairo_stroke(cr);
    plot_set_rgb(cr, PLOT_TEXT);
}

void more_line(cairo_t *cr, double y, int more, const char *what) {
    char text[80];
    std::snprintf(text, sizeof text, "\u2026 and %d more %s (see the text report)", more, what);
    font(cr, TABLE_FONT, 0);
    plot_show_text(cr, MARGIN_PT, y, 0.0, text);
}

// Draws the nights table from y; returns the y below it.
// The zone of the times for a section head: "UT", or the zone's name.
const char *clock_name(const CampaignSheet *sheet) {
    return sheet->time_zone[0] != '\0' ? sheet->time_zone : "UT";
}

// Two limits end the list: the entries the sheet holds, at most SHEET_MAX_NIGHTS, and the baseline
// nearing bottom. In both cases more_line says how many nights were left out, and the returned y
// leaves 12 pt before the next section.
double draw_nights(const CampaignSheet *sheet, cairo_t *cr, double y, double bottom) {
    font(cr, HEAD_FONT, 1);
    char title[128];
    std::snprintf(title, sizeof title, "Nights: common dark window and Moon (%s)",
                  clock_name(sheet));
    plot_show_text(cr, MARGIN_PT, y, 0.0, title);
    const double *cols = sheet->time_zone[0] != '\0' ? NIGHT_COL_LOCAL : NIGHT_COL;
    y += ROW_PT + 4.0;
    static const char *const head[NIGHT_COLUMNS] = {"Night", "Dark window", "Hours", "Moon lit",
                                                    "Moon up in dark window"};
    table_row(cr, y, cols, NIGHT_COLUMNS, head, 1);
    rule(cr, y + 4.0);
    y += ROW_PT + 2.0;
    const int count = sheet->night_count < SHEET_MAX_NIGHTS ? sheet->night_count : SHEET_MAX_NIGHTS;
    const int total = sheet->night_total > count ? sheet->night_total : count;
    for (int i = 0; i < count; ++i) {
        // The last night of all is drawn even here, since the line counting it would take the same
        // space. At i = 12 of 40 nights the text says 28 more, the current one included.
        if (y > bottom - ROW_PT && i + 1 < total) {
            more_line(cr, y, total - i, "nights");
            return y + ROW_PT + 12.0;
        }
        const SheetNight *n = &sheet->nights[i];
        char dark[48] = "no dark window";
        char hours[16] = "";
        char lit[16];
        char moon[96] = "";
        if (n->has_dark) {
            format_span(sheet, n->dark, dark, sizeof dark);
            std::snprintf(hours, sizeof hours, "%.1f", n->dark.end_h - n->dark.start_h);
        }
        std::snprintf(lit, sizeof lit, "%.0f%%", n->moon_illum * 100.0);
        if (n->has_dark) {
            std::snprintf(moon, sizeof moon, "%s", n->moon_count > 0 ? "" : "not up");
        } else {
            // The text report's hint, where the Moon's spans would stand.
            std::snprintf(moon, sizeof moon, "(--sun %.0f would give one)", n->suggested_sun_deg);
        }
        // snprintf returns the length the full text would have had, so used can pass the buffer's
        // size; the loop tests it before the next call, where the size left would otherwise wrap
        // round as an unsigned number.
        int used = 0;
        for (int k = 0;
             k < n->moon_count && k < SHEET_MAX_MOON_SPANS && used < static_cast<int>(sizeof moon);
             ++k) {
            char span[48];
            format_span(sheet, n->moon_up[k], span, sizeof span);
            used += std::snprintf(moon + used, sizeof moon - static_cast<size_t>(used), "%s%s",
                                  k > 0 ? ", " : "", span);
        }
        const char *cells[NIGHT_COLUMNS] = {n->night, dark, hours, lit, moon};
        table_row(cr, y, cols, NIGHT_COLUMNS, cells, 0);
        y += ROW_PT;
    }
    if (total > count) {
        more_line(cr, y, total - count, "nights");
        y += ROW_PT;
    }
    return y + 12.0;
}

bool in_pair(const SheetBest *b, int station) {
    return b->pair_a == station || b->pair_b == station;
}

// Draws the best-hours table for one station from y.
void draw_best(const CampaignSheet *sheet, int station, cairo_t *cr, double y, double bottom) {
    font(cr, HEAD_FONT, 1);
    char title[128];
    std::snprintf(title, sizeof title, "Best dark hours per stream and pair (%s)",
                  clock_name(sheet));
    plot_show_text(cr, MARGIN_PT, y, 0.0, title);
    y += ROW_PT + 4.0;
    static const char *const head[BEST_COLUMNS] = {"Stream", "Pair",  "Night",
                                                   "Hours",  "Angle", "Meteors"};
    const double *cols = sheet->time_zone[0] != '\0' ? BEST_COL_LOCAL : BEST_COL;
    table_row(cr, y, cols, BEST_COLUMNS, head, 1);
    rule(cr, y + 4.0);
    y += ROW_PT + 2.0;
    const int count = sheet->best_count < SHEET_MAX_BEST ? sheet->best_count : SHEET_MAX_BEST;
    // This station's lines are counted before any is drawn, to tell an empty table from a filled
    // one; from then on left is the number still to draw when the page runs out.
    int left = 0;
    for (int i = 0; i < count; ++i) {
        left += in_pair(&sheet->best[i], station) ? 1 : 0;
    }
    if (left == 0) {
        font(cr, TABLE_FONT, 0);
        plot_show_text(cr, MARGIN_PT, y, 0.0, "none");
        return;
    }
    for (int i = 0; i < count; ++i) {
        const SheetBest *b = &sheet->best[i];
        if (!in_pair(b, station)) {
            continue;
        }
        // As in draw_nights, the last line is drawn rather than counted. This return also skips
        // the closing count of entries beyond the held ones.
        if (y > bottom - ROW_PT && left > 1) {
            more_line(cr, y, left, "lines");
            return;
        }
        char pair[32];
        char hours[48];
        char angle[16] = "";
        char meteors[24];
        // Stations count from 0 in the sheet and from 1 in print: 0 and 2 give 1-3.
        std::snprintf(pair, sizeof pair, "%d-%d", b->pair_a + 1, b->pair_b + 1);
        format_span(sheet, b->hours, hours, sizeof hours);
        if (!b->background) {
            std::snprintf(angle, sizeof angle, "%.1f\u00b0", b->angle_deg);
        }
        std::snprintf(meteors, sizeof meteors, "%.2f", b->expected);
        const char *cells[BEST_COLUMNS] = {b->stream, pair, b->night, hours, angle, meteors};
        table_row(cr, y, cols, BEST_COLUMNS, cells, 0);
        y += ROW_PT;
        --left;
    }
    // Entries past count are not looked at, so they cannot be told apart by station; the line
    // gives their number for all pairs.
    if (sheet->best_total > count) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "\u2026 and %d more lines of other streams or pairs (see the text report)",
                      sheet->best_total - count);
        font(cr, TABLE_FONT, 0);
        plot_show_text(cr, MARGIN_PT, y, 0.0, text);
    }
}

// The camera's field: "Camera field 60.0° across, circular (no rotation
// to set)", or "Camera field 40.0° × 30.0°, rotated 15.0° about the line of sight".
void camera_text(const SheetStation *st, char *out, size_t size) {
    if (st->rectangular) {
        std::snprintf(out, size,
                      "Camera field %.1f\u00b0 \u00d7 %.1f\u00b0, rotated %.1f\u00b0 about the "
                      "line of sight",
                      st->fov_width_deg, st->fov_height_deg, st->rotation_deg);
    } else {
        std::snprintf(out, size, "Camera field %.1f\u00b0 across, circular (no rotation to set)",
                      st->fov_deg);
    }
}

// The other stations, each with its pair: "Partners: Brussels (pair 1-2),
// Essen (pair 1-3)"; an unnamed one as "station N".
void partners_text(const CampaignSheet *sheet, int station, char *out, size_t size) {
    int used = std::snprintf(out, size, "Partners:");
    for (int k = 0; k < sheet->station_count && k < SHEET_MAX_STATIONS; ++k) {
        // Once a name has been cut short, used is at least size and the remaining partners are
        // skipped, so the size passed below cannot be zero or wrap round.
        if (k == station || used < 0 || static_cast<size_t>(used) >= size) {
            continue;
        }
        const char *name = sheet->station[k].name;
        char unnamed[24];
        std::snprintf(unnamed, sizeof unnamed, "station %d", k + 1);
        // The lower number goes first, so both partners' pages name a pair alike: stations 2 and 0
        // give pair 1-3 on either.
        const int a = station < k ? station : k;
        const int b = station < k ? k : station;
        // The bare head "Partners:" is 9 bytes long, so the first partner gets no comma and each
        // later one does.
        used += std::snprintf(out + used, size - static_cast<size_t>(used), "%s %s (pair %d-%d)",
                              used > 9 ? "," : "", name[0] != '\0' ? name : unnamed, a + 1, b + 1);
    }
}

void draw_page(const CampaignSheet *sheet, int station, cairo_t *cr) {
    const SheetStation *st = &sheet->station[station];
    const double text_width = A4_WIDTH_PT - 2.0 * MARGIN_PT;
    plot_set_rgb(cr, PLOT_WHITE);
    cairo_paint(cr);
    plot_set_rgb(cr, PLOT_TEXT);
    plot_fit_font(cr, 0, 12.0, 7.0, text_width, sheet->title);
    plot_show_text(cr, MARGIN_PT, MARGIN_PT, 0.0, sheet->title);
    char line[160];
    if (st->name[0] != '\0') {
        std::snprintf(line, sizeof line, "Station %d: %s", station + 1, st->name);
    } else {
        std::snprintf(line, sizeof line, "Station %d", station + 1);
    }
    plot_fit_font(cr, 1, 22.0, 10.0, text_width, line);
    plot_show_text(cr, MARGIN_PT, MARGIN_PT + 28.0, 0.0, line);
    char where[80];
    format_lat_lon(st->lat_deg, st->lon_deg, where, sizeof where);
    std::snprintf(line, sizeof line, "%s, %.3f km above the ellipsoid", where, st->height_km);
    font(cr, TABLE_FONT, 0);
    plot_show_text(cr, MARGIN_PT, MARGIN_PT + 46.0, 0.0, line);

    // Where to point, in large type, with the rose beside it.
    double y = MARGIN_PT + 84.0;
    font(cr, HEAD_FONT, 1);
    plot_show_text(cr, MARGIN_PT, y, 0.0, "Point the camera at");
    y += 40.0;
    std::snprintf(line, sizeof line, "Azimuth %.2f\u00b0", st->azimuth_deg);
    font(cr, BIG_FONT, 1);
    plot_show_text(cr, MARGIN_PT, y, 0.0, line);
    font(cr, TABLE_FONT, 0);
    plot_show_text(cr, MARGIN_PT, y + 15.0, 0.0, "from north through east");
    y += 58.0;
    std::snprintf(line, sizeof line, "Elevation %.2f\u00b0", st->elevation_deg);
    font(cr, BIG_FONT, 1);
    plot_show_text(cr, MARGIN_PT, y, 0.0, line);
    font(cr, TABLE_FONT, 0);
    plot_show_text(cr, MARGIN_PT, y + 15.0, 0.0, "above the horizon");
    // The 14 pt beyond the radius leave room for the E, set 11 pt outside the circle. The centre
    // is 198 pt down the page, beside the two large lines at 172 and 230.
    draw_rose(cr, A4_WIDTH_PT - MARGIN_PT - ROSE_RADIUS_PT - 14.0, MARGIN_PT + 150.0,
              ROSE_RADIUS_PT, st->azimuth_deg);
    y += 40.0;
    format_lat_lon(sheet->aim_lat_deg, sheet->aim_lon_deg, where, sizeof where);
    std::snprintf(line, sizeof line, "Aiming point %s, %.1f km up; slant range %.1f km", where,
                  sheet->aim_height_km, st->range_km);
    font(cr, TABLE_FONT, 0);
    plot_show_text(cr, MARGIN_PT, y, 0.0, line);
    y += ROW_PT;
    camera_text(st, line, sizeof line);
    plot_show_text(cr, MARGIN_PT, y, 0.0, line);
    y += ROW_PT;
    partners_text(sheet, station, line, sizeof line);
    plot_fit_font(cr, 0, TABLE_FONT, 7.0, text_width, line);
    plot_show_text(cr, MARGIN_PT, y, 0.0, line);
    rule(cr, y + 12.0);
    y += 36.0;

    // 763.89 pt with these margins, 30 pt above the baseline of the foot's text.
    const double bottom = A4_HEIGHT_PT - MARGIN_PT - FOOT_SPACE_PT;
    // The nights take at most about half of what is left.
    y = draw_nights(sheet, cr, y, y + 0.5 * (bottom - y));
    draw_best(sheet, station, cr, y, bottom);

    font(cr, 8.0, 0);
    plot_set_rgb(cr, PLOT_TEXT);
    if (sheet->time_zone[0] != '\0') {
        char foot[256];
        std::snprintf(foot, sizeof foot,
                      "Times in the local time of %s, with the zone's abbreviation; a night "
                      "is named by its evening's date. Azimuth from north through east.",
                      sheet->time_zone);
        plot_fit_font(cr, 0, 8.0, 6.0, text_width, foot);
        plot_show_text(cr, MARGIN_PT, A4_HEIGHT_PT - MARGIN_PT, 0.0, foot);
    } else {
        plot_show_text(cr, MARGIN_PT, A4_HEIGHT_PT - MARGIN_PT, 0.0,
                       "Times in UT (UTC); a night is named by its evening's date. "
                       "Azimuth from north through east.");
    }
}

} // namespace

bool write_campaign_sheet(const CampaignSheet *sheet, const char *pdf_path, PlotFailure *failure) {
    FILE *file = std::fopen(pdf_path, "wb");
    if (file == nullptr) {
        return plot_check_status(CAIRO_STATUS_WRITE_ERROR, failure);
    }
    cairo_surface_t *surface =
        cairo_pdf_surface_create_for_stream(plot_write_to_file, file, A4_WIDTH_PT, A4_HEIGHT_PT);
    // cairo dates a PDF by the clock unless told otherwise; an empty date
    // leaves it out.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, sheet->created);
    cairo_t *cr = cairo_create(surface);
    const int count =
        sheet->station_count < SHEET_MAX_STATIONS ? sheet->station_count : SHEET_MAX_STATIONS;
    for (int s = 0; s < count; ++s) {
        cairo_save(cr);
        draw_page(sheet, s, cr);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    // A cairo context keeps its first error and ignores later drawing, so one look after the loop
    // covers every page. It must come before the context is destroyed.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Writes out the rest of the PDF, so errors from that part show up only afterwards, in the
    // surface's status.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    // The close stands first in the test so that it runs whatever status holds; a failure there
    // counts only when no earlier error is known.
    if (!close_written_file(file) && status == CAIRO_STATUS_SUCCESS) {
        status = CAIRO_STATUS_WRITE_ERROR;
    }
    return plot_check_status(status, failure);
}
