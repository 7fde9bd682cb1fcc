/*
 * Draws one night's chart for a meteor stream onto a cairo context, and hands the same drawing to
 * a file writer at a fixed size. chart_frame settles the layout first, and the coordinate
 * functions chart_x, chart_y and chart_bars_y then turn hours, degrees and rates into pixels from
 * that frame, so it must be filled before anything is placed. Painting goes from back to front:
 * background, title, Moon band, sky shading, grid, data lines, bars, axes, legend. The helpers
 * share the cairo context and its current font, colour and dash, so each step sets what it needs
 * or relies on a selection made just before it.
 */
#include "outputs/plots/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Pair angles and radiant altitudes are drawn on this one scale, which is why chart_y serves both
// and the left and right axes carry the same numbers.
constexpr double ANGLE_AXIS_MAX_DEG = 90.0; // both axes run 0 to this
constexpr double ANGLE_TICK_DEG = 15.0;     // labelled ticks on both axes
// With steps of 0.25 h, neighbours up to 0.375 h apart are joined, so one missing step (a
// difference of 0.5 h) already leaves a break in the line.
constexpr double GAP_FACTOR = 1.5;          // a step gap this many times the smallest breaks a line
// Step times may carry rounding error from being summed or divided, so an exact comparison with a
// whole hour could miss one. This allows 3.6 milliseconds.
constexpr double WHOLE_HOUR_TOLERANCE_H = 1e-6; // a step this near a whole hour is marked

// The time axis's labelled hours: at most a day and a half of whole hours
// and a repeated hour per change of the clocks.
constexpr int AXIS_MAX_HOURS = 40;

// A whole hour of the axis's clock.
struct AxisHour {
    // Kept apart from clock_h because position and label differ on a local clock: at an offset of
    // 2 h, the hour 26 lies at 24.0.
    double ut_h; // where it lies: hours UT from 0h UT of the night's date
    int clock_h; // the hour it shows, counted from 0h of the night's date
};

// The clock's offset at a time of the axis, hours (0 in UT).
double clock_offset_h(const StreamChart *chart, double hours) {
    double offset = 0.0;
    // The last stretch that has begun wins, so the clock entries must be in order of time. The
    // first one also covers times before its own start, so an axis that begins early still gets an
    // offset.
    for (int k = 0; k < chart->clock_count && k < CHART_MAX_SPANS; ++k) {
        if (k == 0 || hours >= chart->clock[k].start_h - WHOLE_HOUR_TOLERANCE_H) {
            offset = chart->clock[k].offset_h;
        }
    }
    return offset;
}

// The whole hours of the axis's clock from start_h to end_h, in order: in UT
// the whole UT hours; on a local clock, per stretch, the instants at which
// it shows a whole hour.
int axis_hours(const StreamChart *chart, double start_h, double end_h,
               AxisHour hours[AXIS_MAX_HOURS]) {
    // Without clock entries the axis is a single stretch at offset 0, so UT takes the same path
    // through the loop as a local clock.
    const int stretches =
        chart->clock_count < 1 ? 1 : std::min(chart->clock_count, CHART_MAX_SPANS);
    int n = 0;
    for (int k = 0; k < stretches; ++k) {
        const double offset = chart->clock_count < 1 ? 0.0 : chart->clock[k].offset_h;
        // The first stretch starts at the axis start whatever its own start_h says, which agrees
        // with how clock_offset_h treats early times.
        const double from = k == 0 ? start_h : std::fmax(start_h, chart->clock[k].start_h);
        const bool last = k + 1 >= stretches;
        // Where the clock goes back from offset 2 to 1 at 25.0 UT, the first stretch ends with
        // hour 26 at 24.0 and the second begins with hour 26 at 25.0, so that hour appears twice.
        // Where it goes forward from 1 to 2 at 25.0, hour 25 at 24.0 is followed by hour 27 at
        // 25.0, and 26 is left out.
        const double to = last ? end_h : std::fmin(end_h, chart->clock[k + 1].start_h);
        // An hour at the start of the next stretch belongs to that one.
        const int first = static_cast<int>(std::ceil(from + offset - 1e-9));
        // The array bound is part of the loop condition, so a very long axis loses its later hours
        // instead of writing past the array.
        for (int h = first; n < AXIS_MAX_HOURS; ++h) {
            const double at = h - offset;
            // The last stretch includes an hour lying on its end. The others stop just short of
            // theirs, otherwise the instant of a change would be listed twice.
            if (last ? at > to + 1e-9 : at >= to - 1e-9) {
                break;
            }
            hours[n++] = {at, h};
        }
    }
    return n;
}

// Colours of the pair lines, in pair order.
constexpr PlotRgb PAIR_COLOUR[CHART_MAX_PAIRS] = {OKABE_BLUE,       OKABE_ORANGE, OKABE_GREEN,
                                                  OKABE_VERMILLION, OKABE_PURPLE, OKABE_SKY_BLUE};

// Dash patterns of the radiant-altitude lines, in station order (x scale).
constexpr int DASH_MAX = 4;
// How many entries of each row below are in use. The zeros that pad the shorter rows are not
// passed to cairo.
constexpr int STATION_DASH_COUNT[CHART_MAX_STATIONS] = {2, 2, 4, 2};
constexpr double STATION_DASH[CHART_MAX_STATIONS][DASH_MAX] = {
    {7.0, 3.5, 0.0, 0.0}, {2.0, 2.5, 0.0, 0.0}, {8.0, 2.5, 1.5, 2.5}, {4.0, 1.5, 0.0, 0.0}};

// Selects the drawing in draw_swatch. For pairs, stations and shades the item's index picks the
// colour or dash as well.
enum LegendKind {
    LEGEND_PAIR,
    LEGEND_STATION,
    LEGEND_SHADE,
    LEGEND_MOON,
    LEGEND_HOLLOW,
    LEGEND_DOWN,
    LEGEND_BARS
};

// The 7 are the entries present on every chart: three shades, the Moon, hollow points, grey lines
// and bars. A new fixed entry in legend_items needs this number raised, as nothing there checks
// the bound.
constexpr int LEGEND_MAX_ITEMS = CHART_MAX_PAIRS + CHART_MAX_STATIONS + 7;
constexpr int LEGEND_TEXT_CHARS = 80;

struct LegendItem {
    LegendKind kind;
    int index; // pair or station index, or the shade (0 day, 1 twilight, 2 dark)
    char text[LEGEND_TEXT_CHARS];
};

// The legend's entries: pairs, stations, shades, the Moon, hollow points,
// grey lines, bars.
int legend_items(const StreamChart *chart, LegendItem items[LEGEND_MAX_ITEMS]) {
    int n = 0;
    for (int p = 0; p < chart->pair_count && p < CHART_MAX_PAIRS; ++p) {
        items[n].kind = LEGEND_PAIR;
        items[n].index = p;
        // Station indices count from 0 and are shown from 1, so the pair of indices 0 and 1 reads
        // "Angle 1-2".
        std::snprintf(items[n].text, LEGEND_TEXT_CHARS, "Angle %d-%d", chart->pair_a[p] + 1,
                      chart->pair_b[p] + 1);
        ++n;
    }
    for (int s = 0; s < chart->station_count && s < CHART_MAX_STATIONS; ++s) {
        items[n].kind = LEGEND_STATION;
        items[n].index = s;
        // A station without a name is shown by its number, counted from 1 as in the pair entries.
        if (chart->station_name[s][0] != '\0') {
            std::snprintf(items[n].text, LEGEND_TEXT_CHARS, "Radiant altitude %s",
                          chart->station_name[s]);
        } else {
            std::snprintf(items[n].text, LEGEND_TEXT_CHARS, "Radiant altitude %d", s + 1);
        }
        ++n;
    }
    static const char *const shade_text[3] = {"Day", "Twilight", "Dark at all stations"};
    for (int k = 0; k < 3; ++k) {
        items[n].kind = LEGEND_SHADE;
        items[n].index = k;
        std::snprintf(items[n].text, LEGEND_TEXT_CHARS, "%s", shade_text[k]);
        ++n;
    }
    items[n].kind = LEGEND_MOON;
    items[n].index = 0;
    // A negative fraction means that there is no figure to show, and the percentage is left out. A
    // value of 0.37 reads "37% lit".
    if (chart->moon_illum >= 0.0) {
        std::snprintf(items[n].text, LEGEND_TEXT_CHARS, "Moon up (%.0f%% lit)",
                      chart->moon_illum * 100.0);
    } else {
        std::snprintf(items[n].text, LEGEND_TEXT_CHARS, "Moon up");
    }
    ++n;
    items[n].kind = LEGEND_HOLLOW;
    items[n].index = 0;
    std::snprintf(items[n].text, LEGEND_TEXT_CHARS, "Hollow: flagged R (sight near radiant)");
    ++n;
    items[n].kind = LEGEND_DOWN;
    items[n].index = 0;
    std::snprintf(items[n].text, LEGEND_TEXT_CHARS, "Grey: radiant below the horizon");
    ++n;
    items[n].kind = LEGEND_BARS;
    items[n].index = 0;
    std::snprintf(items[n].text, LEGEND_TEXT_CHARS,
                  "Bars: expected double-station meteors per hour");
    ++n;
    return n;
}

// These sizes are in pixels at scale 1. Callers multiply them by the frame's scale, so text and
// spacing grow with the picture.
constexpr double LEGEND_SWATCH = 24.0; // swatch width (x scale)
constexpr double LEGEND_GAP = 16.0;    // space after an entry (x scale)
constexpr double LEGEND_ROW = 17.0;    // row height (x scale)
constexpr double LEGEND_FONT = 11.5;   // font size (x scale)
constexpr double AXIS_FONT = 11.5;     // tick labels (x scale)
constexpr double TITLE_FONT = 16.0;    // title (x scale)

// Sets the font on the context, where it stays until the next selection. plot_text_width and
// plot_show_text are given no font of their own, so this has to come before measuring or drawing.
void select_font(cairo_t *cr, double size, int bold) {
    cairo_select_font_face(cr, PLOT_FONT, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

void set_station_dash(cairo_t *cr, int station, double s) {
    double dash[DASH_MAX];
    // The remainder keeps the table index in range for station numbers of 0 or more.
    const int k = station % CHART_MAX_STATIONS;
    for (int i = 0; i < STATION_DASH_COUNT[k]; ++i) {
        // Dash lengths are scaled like the line widths, so the patterns keep their look at any
        // picture size.
        dash[i] = STATION_DASH[k][i] * s;
    }
    cairo_set_dash(cr, dash, STATION_DASH_COUNT[k], 0.0);
}

// Draws one legend swatch with its left edge at x, centred on the row's middle y.
void draw_swatch(const StreamChart *chart, const LegendItem *item, cairo_t *cr, double x, double y,
                 double s) {
    const double w = LEGEND_SWATCH * s;
    switch (item->kind) {
    case LEGEND_PAIR:
        plot_set_rgb(cr, PAIR_COLOUR[item->index]);
        // Line and dot are filled shapes and not strokes, so the swatch does not depend on the
        // line cap or dash in force.
        cairo_rectangle(cr, x, y - 0.5 * CHART_PAIR_LINE_WIDTH * s, w, CHART_PAIR_LINE_WIDTH * s);
        cairo_fill(cr);
        cairo_arc(cr, x + 0.5 * w, y, 3.2 * s, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
        break;
    case LEGEND_STATION:
        plot_set_rgb(cr, PLOT_TEXT);
        cairo_set_line_width(cr, 1.5 * s);
        set_station_dash(cr, item->index, s);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
        cairo_stroke(cr);
        // An empty pattern restores solid lines. Without it, later strokes under the same graphics
        // state would come out dashed.
        cairo_set_dash(cr, nullptr, 0, 0.0);
        break;
    case LEGEND_SHADE:
    // The Moon shares the shades' outlined box and differs only in colour. The outline keeps a
    // pale shade visible on the white background.
    case LEGEND_MOON: {
        PlotRgb c = CHART_MOON_SHADE;
        if (item->kind == LEGEND_SHADE) {
            c = item->index == 0   ? CHART_DAY_SHADE
                : item->index == 1 ? CHART_TWILIGHT_SHADE
                                   : CHART_DARK_SHADE;
        }
        plot_set_rgb(cr, c);
        cairo_rectangle(cr, x + 4.0 * s, y - 5.0 * s, w - 8.0 * s, 10.0 * s);
        // The path is kept so that the stroke below can outline the same rectangle.
        cairo_fill_preserve(cr);
        plot_set_rgb(cr, PLOT_GRID);
        cairo_set_line_width(cr, 0.75 * s);
        cairo_stroke(cr);
        break;
    }
    case LEGEND_DOWN:
        plot_set_rgb(cr, CHART_RADIANT_DOWN_GREY);
        cairo_rectangle(cr, x, y - 0.5 * CHART_RADIANT_DOWN_LINE_WIDTH * s, w,
                        CHART_RADIANT_DOWN_LINE_WIDTH * s);
        cairo_fill(cr);
        cairo_arc(cr, x + 0.5 * w, y, 3.6 * s, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
        break;
    case LEGEND_BARS:
        // Three bars in the first three pairs' colours, rising.
        for (int k = 0; k < 3; ++k) {
            // The heights are 4, 7 and 10 units on a common base 6 units below the middle. The
            // left edges at 3, 9.5 and 16 with bars 5 wide end at 21, inside the 24 units of the
            // swatch.
            const double h = (4.0 + 3.0 * k) * s;
            plot_set_rgb(cr, PAIR_COLOUR[k]);
            cairo_rectangle(cr, x + (3.0 + 6.5 * k) * s, y + 6.0 * s - h, 5.0 * s, h);
            cairo_fill(cr);
        }
        break;
    case LEGEND_HOLLOW:
        plot_set_rgb(cr, PLOT_TEXT);
        // A filled disc with a white one of half its radius on top, the same two radii that
        // draw_pair_lines uses for flagged markers.
        cairo_arc(cr, x + 0.5 * w, y, 3.6 * s, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
        plot_set_rgb(cr, PLOT_WHITE);
        cairo_arc(cr, x + 0.5 * w, y, 1.8 * s, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
        break;
    }
    (void)chart;
}

// Flows the legend's entries into rows between left and right from top;
// draws them when asked. Returns the number of rows.
int legend_flow(const StreamChart *chart, cairo_t *cr, double s, double left, double right,
                double top, int draw) {
    // One routine both counts and draws. chart_frame calls it with draw 0 to reserve the height,
    // and draw_stream_chart calls it again with the same scale and edges, so both passes break the
    // rows at the same entries. If the two calls differed, the legend could outgrow its reserved
    // space.
    LegendItem items[LEGEND_MAX_ITEMS];
    const int n = legend_items(chart, items);
    // The widths measured below depend on this font, so it is selected on the counting pass too.
    select_font(cr, LEGEND_FONT * s, 0);
    double x = left;
    int rows = 1;
    for (int i = 0; i < n; ++i) {
        const double w = LEGEND_SWATCH * s + 5.0 * s + plot_text_width(cr, items[i].text);
        // An entry moves to a new row only when something already stands on the current one. An
        // entry wider than the whole row therefore stays at the left edge and leaves no empty row
        // before it.
        if (x > left && x + w > right) {
            x = left;
            ++rows;
        }
        if (draw) {
            // The middle of the current row: 8.5 units below top for the first row, 25.5 for the
            // second.
            const double mid = top + (rows - 0.5) * LEGEND_ROW * s;
            cairo_save(cr);
            draw_swatch(chart, &items[i], cr, x, mid, s);
            cairo_restore(cr);
            plot_set_rgb(cr, PLOT_TEXT);
            select_font(cr, LEGEND_FONT * s, 0);
            plot_show_text(cr, x + LEGEND_SWATCH * s + 5.0 * s, mid + 4.0 * s, 0.0, items[i].text);
        }
        x += w + LEGEND_GAP * s;
    }
    return rows;
}

// Fills with the colour the caller has set. The span is cut to the time axis first, so shading
// does not spill into the margins.
void fill_span(cairo_t *cr, const ChartFrame *f, ChartSpan span, double top, double bottom) {
    const double a = std::fmax(span.start_h, f->start_h);
    const double b = std::fmin(span.end_h, f->end_h);
    // True for an empty span and for one entirely before or after the axis, where the cut leaves
    // its end at or before its start.
    if (!(b > a)) {
        return;
    }
    cairo_rectangle(cr, chart_x(f, a), top, chart_x(f, b) - chart_x(f, a), bottom - top);
    cairo_fill(cr);
}

// Smallest positive difference of successive step times, hours (0 with fewer than two).
double smallest_step(const StreamChart *chart) {
    // Zero doubles as "none found yet", which is why only positive differences are considered.
    // Times of 18.0, 18.25 and 18.75 give 0.25. If the result stays 0, joined connects no steps
    // that lie apart in time.
    double best = 0.0;
    for (int i = 1; i < chart->step_count; ++i) {
        const double d = chart->step_h[i] - chart->step_h[i - 1];
        if (d > 0.0 && (best == 0.0 || d < best)) {
            best = d;
        }
    }
    return best;
}

// Whether steps i-1 and i are joined by a line for a value series.
bool joined(const StreamChart *chart, int i, double prev, double cur, double step) {
    // The test of i comes first because the last condition reads the step before it. A missing
    // value on either side also breaks the line.
    return i > 0 && std::isfinite(prev) && std::isfinite(cur) &&
           chart->step_h[i] - chart->step_h[i - 1] <= GAP_FACTOR * step;
}

// Each station's line is one path with a new sub-path after every gap, stroked once with that
// station's dash pattern.
void draw_radiant_lines(const StreamChart *chart, cairo_t *cr, const ChartFrame *f, double step) {
    const double s = f->scale;
    for (int st = 0; st < chart->station_count && st < CHART_MAX_STATIONS; ++st) {
        for (int i = 0; i < chart->step_count; ++i) {
            const double v = chart->radiant_alt_deg[i][st];
            if (!std::isfinite(v)) {
                continue;
            }
            // The first step has no predecessor. NAN makes joined refuse it, so the line begins
            // with a move.
            const double prev = i > 0 ? chart->radiant_alt_deg[i - 1][st] : NAN;
            if (joined(chart, i, prev, v, step)) {
                cairo_line_to(cr, chart_x(f, chart->step_h[i]), chart_y(f, v));
            } else {
                cairo_move_to(cr, chart_x(f, chart->step_h[i]), chart_y(f, v));
            }
        }
        plot_set_rgb(cr, PLOT_TEXT);
        cairo_set_line_width(cr, 1.5 * s);
        set_station_dash(cr, st, s);
        cairo_stroke(cr);
    }
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

// Appends the path of one pair's line (steps joined where there is no gap).
void pair_path(const StreamChart *chart, cairo_t *cr, const ChartFrame *f, int p, double step) {
    // Only builds the path and leaves stroking to the caller, which strokes the same path twice in
    // different widths and colours.
    for (int i = 0; i < chart->step_count; ++i) {
        const double v = chart->angle_deg[i][p];
        if (!std::isfinite(v)) {
            continue;
        }
        const double prev = i > 0 ? chart->angle_deg[i - 1][p] : NAN;
        const double x = chart_x(f, chart->step_h[i]);
        const double y = chart_y(f, v);
        if (joined(chart, i, prev, v, step)) {
            cairo_line_to(cr, x, y);
        } else {
            // A lone point still gets a dot of line.
            cairo_move_to(cr, x, y);
            // A line of zero length is painted only because draw_pair_lines selects round caps.
            // With butt caps the point would vanish.
            cairo_line_to(cr, x, y);
        }
    }
}

// Appends the stretches of one pair's line around steps flagged R: from
// half-way to the previous step, through the step, to half-way to the next.
void hollow_path(const StreamChart *chart, cairo_t *cr, const ChartFrame *f, int p, double step) {
    // With steps at 20.0, 20.5 and 21.0 and only the middle one flagged, the stretch runs from
    // 20.25 to 20.75. Two flagged neighbours meet at their midpoint, so a run of them looks
    // continuous.
    for (int i = 0; i < chart->step_count; ++i) {
        const double v = chart->angle_deg[i][p];
        if (!chart->flag_r[i][p] || !std::isfinite(v)) {
            continue;
        }
        const double x = chart_x(f, chart->step_h[i]);
        const double y = chart_y(f, v);
        if (joined(chart, i, i > 0 ? chart->angle_deg[i - 1][p] : NAN, v, step)) {
            const double xp = chart_x(f, chart->step_h[i - 1]);
            const double yp = chart_y(f, chart->angle_deg[i - 1][p]);
            cairo_move_to(cr, 0.5 * (x + xp), 0.5 * (y + yp));
            cairo_line_to(cr, x, y);
        } else {
            cairo_move_to(cr, x, y);
        }
        // The bound is tested before the next step is read, as joined itself does not check the
        // upper end.
        if (i + 1 < chart->step_count &&
            joined(chart, i + 1, v, chart->angle_deg[i + 1][p], step)) {
            const double xn = chart_x(f, chart->step_h[i + 1]);
            const double yn = chart_y(f, chart->angle_deg[i + 1][p]);
            cairo_line_to(cr, 0.5 * (x + xn), 0.5 * (y + yn));
        }
    }
}

// Appends the stretches of one pair's line around steps with the radiant
// down: each run of such steps from half-way to the step before it to
// half-way to the step after it (a lone point where there is no neighbour).
void down_path(const StreamChart *chart, cairo_t *cr, const ChartFrame *f, int p, double step) {
    for (int i = 0; i < chart->step_count; ++i) {
        const double v = chart->angle_deg[i][p];
        if (!chart->radiant_down[i] || !std::isfinite(v)) {
            continue;
        }
        const double x = chart_x(f, chart->step_h[i]);
        const double y = chart_y(f, v);
        const bool from_prev = joined(chart, i, i > 0 ? chart->angle_deg[i - 1][p] : NAN, v, step);
        // from_prev implies that i is above 0, so the index is valid. It also implies that the
        // step before has a finite value, so the step before has already put its point in the path
        // for this line to continue from.
        if (from_prev && chart->radiant_down[i - 1]) {
            cairo_line_to(cr, x, y); // the run goes on
        } else if (from_prev) {
            const double xp = chart_x(f, chart->step_h[i - 1]);
            const double yp = chart_y(f, chart->angle_deg[i - 1][p]);
            cairo_move_to(cr, 0.5 * (x + xp), 0.5 * (y + yp));
            cairo_line_to(cr, x, y);
        } else {
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, y);
        }
        // The closing half-segment is added only where the run ends. When the next step is down
        // too, its own turn of the loop draws the whole segment.
        if (i + 1 < chart->step_count &&
            joined(chart, i + 1, v, chart->angle_deg[i + 1][p], step) &&
            !chart->radiant_down[i + 1]) {
            const double xn = chart_x(f, chart->step_h[i + 1]);
            const double yn = chart_y(f, chart->angle_deg[i + 1][p]);
            cairo_line_to(cr, 0.5 * (x + xn), 0.5 * (y + yn));
        }
    }
}

// The layers of one pair go on in a fixed order: halo, coloured line, grey, white core, markers. A
// later layer covers an earlier one, so a stretch that is both flagged and below the horizon shows
// a white core inside grey. Later pairs lie over earlier ones, and their halo keeps the crossings
// readable.
void draw_pair_lines(const StreamChart *chart, cairo_t *cr, const ChartFrame *f, double step) {
    const double s = f->scale;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int p = 0; p < chart->pair_count && p < CHART_MAX_PAIRS; ++p) {
        // White halo, then the line itself (the only stroke of this width).
        pair_path(chart, cr, f, p, step);
        plot_set_rgb(cr, PLOT_WHITE);
        // The extra 2.5 units show as a white border of 1.25 on each side of the line.
        cairo_set_line_width(cr, (CHART_PAIR_LINE_WIDTH + 2.5) * s);
        // The path is kept because the coloured line is stroked along the same points.
        cairo_stroke_preserve(cr);
        plot_set_rgb(cr, PAIR_COLOUR[p]);
        cairo_set_line_width(cr, CHART_PAIR_LINE_WIDTH * s);
        cairo_stroke(cr);
        // Grey over the stretches with the radiant down.
        down_path(chart, cr, f, p, step);
        plot_set_rgb(cr, CHART_RADIANT_DOWN_GREY);
        cairo_set_line_width(cr, CHART_RADIANT_DOWN_LINE_WIDTH * s);
        cairo_stroke(cr);
        // Hollow stretches: a white core inside the line.
        hollow_path(chart, cr, f, p, step);
        plot_set_rgb(cr, PLOT_WHITE);
        cairo_set_line_width(cr, 1.3 * s);
        cairo_stroke(cr);
        // Markers at the whole hours, whatever the step.
        for (int i = 0; i < chart->step_count; ++i) {
            const double v = chart->angle_deg[i][p];
            const double h = chart->step_h[i];
            // The test is made on the axis's clock, so markers line up with the hour ticks. At an
            // offset of 5.5 h, a step at 20.5 UT shows 26.0 and is marked, while one at 20.0 UT is
            // not.
            const double clock_h = h + clock_offset_h(chart, h);
            if (!std::isfinite(v) ||
                std::fabs(clock_h - std::round(clock_h)) > WHOLE_HOUR_TOLERANCE_H) {
                continue;
            }
            const double x = chart_x(f, chart->step_h[i]);
            const double y = chart_y(f, v);
            // Markers are painted after the grey stretches, so they have to choose between grey
            // and the pair's colour themselves.
            plot_set_rgb(cr, chart->radiant_down[i] ? CHART_RADIANT_DOWN_GREY : PAIR_COLOUR[p]);
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, 3.6 * s, 0.0, 2.0 * M_PI);
            cairo_fill(cr);
            if (chart->flag_r[i][p]) {
                plot_set_rgb(cr, PLOT_WHITE);
                cairo_arc(cr, x, y, 1.8 * s, 0.0, 2.0 * M_PI);
                cairo_fill(cr);
            }
        }
    }
}

// Hours between labelled ticks: the smallest of 1, 2, 3, 6 that leaves room
// for the labels.
int hour_tick_step(cairo_t *cr, const ChartFrame *f) {
    static const int steps[4] = {1, 2, 3, 6};
    // Uses the font in force, so draw_axes selects the axis font before calling. If a label is 14
    // pixels wide, the room needed is 30.8; with hours 20 pixels apart, a step of 1 is too tight
    // and 2, at 40 pixels, is taken.
    const double room = 2.2 * plot_text_width(cr, "00");
    for (int k = 0; k < 4; ++k) {
        if (chart_x(f, steps[k]) - chart_x(f, 0.0) >= room) {
            return steps[k];
        }
    }
    return 12;
}

// The time axis's title: "UT (...)", or the local clock's abbreviation,
// with each change of the clocks within the axis at its UT time.
void axis_title(const StreamChart *chart, const ChartFrame *f, char *out, size_t size) {
    const char *what = "(hour of day, evening to morning)";
    if (chart->clock_count < 1) {
        std::snprintf(out, size, "UT %s", what);
        return;
    }
    // snprintf returns the length it wanted to write, which may exceed the buffer. Each further
    // append therefore first checks that n is still inside it, as out + n would otherwise point
    // past the end.
    int n = std::snprintf(out, size, "%s", chart->clock[0].abbrev);
    for (int k = 1;
         k < chart->clock_count && k < CHART_MAX_SPANS && n > 0 && static_cast<size_t>(n) < size;
         ++k) {
        // The changes are in order of time, so the first one beyond the axis ends the search.
        if (chart->clock[k].start_h > f->end_h) {
            break;
        }
        char at[6];
        plot_clock_label(chart->clock[k].start_h, at);
        n += std::snprintf(out + n, size - static_cast<size_t>(n), ", %s from %s UT",
                           chart->clock[k].abbrev, at);
    }
    if (n > 0 && static_cast<size_t>(n) < size) {
        std::snprintf(out + n, size - static_cast<size_t>(n), " %s", what);
    }
}

void draw_axes(const StreamChart *chart, cairo_t *cr, const ChartFrame *f, double width) {
    const double s = f->scale;
    select_font(cr, AXIS_FONT * s, 0);
    plot_set_rgb(cr, PLOT_TEXT);
    cairo_set_line_width(cr, 1.0 * s);
    cairo_rectangle(cr, f->plot_left, f->plot_top, f->plot_right - f->plot_left,
                    f->plot_bottom - f->plot_top);
    cairo_stroke(cr);
    char label[8];
    // The small margin makes sure that the last tick, at 90, is included. The ticks run 0, 15, 30
    // and so on, seven in all.
    for (double d = 0.0; d <= ANGLE_AXIS_MAX_DEG + 0.01; d += ANGLE_TICK_DEG) {
        const double y = chart_y(f, d);
        cairo_move_to(cr, f->plot_left - 4.0 * s, y);
        cairo_line_to(cr, f->plot_left, y);
        cairo_move_to(cr, f->plot_right, y);
        cairo_line_to(cr, f->plot_right + 4.0 * s, y);
        cairo_stroke(cr);
        std::snprintf(label, sizeof label, "%.0f", d);
        plot_show_text(cr, f->plot_left - 7.0 * s, y + 4.0 * s, 1.0, label);
        plot_show_text(cr, f->plot_right + 7.0 * s, y + 4.0 * s, 0.0, label);
    }
    // Must follow the font selection above, because the spacing is measured from the label text.
    const int every = hour_tick_step(cr, f);
    AxisHour hours[AXIS_MAX_HOURS];
    const int count = axis_hours(chart, f->start_h, f->end_h, hours);
    for (int i = 0; i < count; ++i) {
        const int h = hours[i].clock_h;
        const double x = chart_x(f, hours[i].ut_h);
        // The remainder in C++ takes the sign of h, and hours can be negative on a clock behind
        // UT. Adding the step and reducing again gives 0 to every - 1: with a step of 3, hour -1
        // gives 2 and has no label, and hour -3 gives 0 and has one.
        const bool labelled = ((h % every) + every) % every == 0;
        // Both panels get ticks at the same x, but the numbers stand only below the bars, as the
        // panels share one time axis.
        cairo_move_to(cr, x, f->plot_bottom);
        cairo_line_to(cr, x, f->plot_bottom + (labelled ? 5.0 : 3.0) * s);
        cairo_move_to(cr, x, f->bars_bottom);
        cairo_line_to(cr, x, f->bars_bottom + (labelled ? 5.0 : 3.0) * s);
        cairo_stroke(cr);
        if (labelled) {
            char hour[3];
            plot_hour_label(h, hour);
            plot_show_text(cr, x, f->bars_bottom + 18.0 * s, 0.5, hour);
        }
    }
    char title[2 * LEGEND_TEXT_CHARS];
    axis_title(chart, f, title, sizeof title);
    plot_show_text(cr, 0.5 * (f->plot_left + f->plot_right), f->bars_bottom + 34.0 * s, 0.5, title);
    cairo_save(cr);
    // The origin is moved to the middle of the axis before the quarter turn, so the text drawn at
    // 0, 0 is centred there and reads upwards.
    cairo_translate(cr, 17.0 * s, 0.5 * (f->plot_top + f->plot_bottom));
    cairo_rotate(cr, -0.5 * M_PI);
    plot_show_text(cr, 0.0, 0.0, 0.5, "Convergence angle of pair (\u00b0)");
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, width - 8.0 * s, 0.5 * (f->plot_top + f->plot_bottom));
    cairo_rotate(cr, -0.5 * M_PI);
    plot_show_text(cr, 0.0, 0.0, 0.5, "Radiant altitude at station (\u00b0)");
    cairo_restore(cr);
}

void draw_grid(const StreamChart *chart, cairo_t *cr, const ChartFrame *f) {
    // The grid is partly transparent so that the day, twilight and dark shading shows through it.
    cairo_set_source_rgba(cr, PLOT_GRID.r, PLOT_GRID.g, PLOT_GRID.b, 0.45);
    cairo_set_line_width(cr, 0.6 * f->scale);
    // The lines at 0 and 90 are left out because the frame from draw_axes lies there.
    for (double d = ANGLE_TICK_DEG; d < ANGLE_AXIS_MAX_DEG - 0.01; d += ANGLE_TICK_DEG) {
        cairo_move_to(cr, f->plot_left, chart_y(f, d));
        cairo_line_to(cr, f->plot_right, chart_y(f, d));
    }
    AxisHour hours[AXIS_MAX_HOURS];
    const int count = axis_hours(chart, f->start_h, f->end_h, hours);
    for (int i = 0; i < count; ++i) {
        cairo_move_to(cr, chart_x(f, hours[i].ut_h), f->plot_top);
        cairo_line_to(cr, chart_x(f, hours[i].ut_h), f->plot_bottom);
    }
    // All the lines are painted in one stroke. Stroked one by one, the transparent lines would be
    // darker where they cross.
    cairo_stroke(cr);
}

// Meteors per hour of a pair at a step (0 where none or not a number).
double per_hour(const StreamChart *chart, int i, int p) {
    const double v = chart->expected[i][p];
    // An expectation of 0.5 meteors in a step of 0.25 h is a rate of 2 per hour. step_hours must
    // be positive: chart_bars_max returns before reaching this otherwise, and draw_bars comes here
    // only when that maximum is above 0.
    return std::isfinite(v) && v > 0.0 ? v / chart->step_hours : 0.0;
}

// The bars panel: its frame, the hour grid, the bars stacked in pair order
// (each step's bar centred on its time, 0.8 of a step wide while that leaves
// gaps of a pixel or more, a whole step otherwise) and the scale on the left.
void draw_bars(const StreamChart *chart, cairo_t *cr, const ChartFrame *f) {
    const double s = f->scale;
    const double left = f->plot_left;
    const double width = f->plot_right - f->plot_left;
    const double height = f->bars_bottom - f->bars_top;
    plot_set_rgb(cr, PLOT_WHITE);
    cairo_rectangle(cr, left, f->bars_top, width, height);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, PLOT_GRID.r, PLOT_GRID.g, PLOT_GRID.b, 0.45);
    cairo_set_line_width(cr, 0.6 * s);
    AxisHour hours[AXIS_MAX_HOURS];
    const int count = axis_hours(chart, f->start_h, f->end_h, hours);
    for (int i = 0; i < count; ++i) {
        cairo_move_to(cr, chart_x(f, hours[i].ut_h), f->bars_top);
        cairo_line_to(cr, chart_x(f, hours[i].ut_h), f->bars_bottom);
    }
    cairo_stroke(cr);
    // Zero means that there is nothing to stack or no valid step length, and it also selects the
    // message in place of the bars and scale.
    const double top = chart_bars_max(chart);
    select_font(cr, AXIS_FONT * s, 0);
    if (top > 0.0) {
        const double step_px = chart_x(f, f->start_h + chart->step_hours) - chart_x(f, f->start_h);
        // At scale 1, a step of 5 pixels leaves a gap of exactly 1 and gets a bar 4 wide. A step
        // of 4 pixels would leave 0.8, so its bars touch.
        const double bar_w = step_px * 0.2 >= 1.0 * s ? 0.8 * step_px : step_px;
        cairo_save(cr);
        // A bar is centred on its time, so one at either end of the axis reaches half its width
        // outside the panel. The clip cuts that half off.
        cairo_rectangle(cr, left, f->bars_top, width, height);
        cairo_clip(cr);
        for (int p = 0; p < chart->pair_count && p < CHART_MAX_PAIRS; ++p) {
            for (int i = 0; i < chart->step_count; ++i) {
                const double v = per_hour(chart, i, p);
                if (v <= 0.0) {
                    continue;
                }
                // Each bar starts where the bars of the earlier pairs end. With rates of 2 and 3
                // the second pair's bar runs from 2 to 5, and the stack's height is the total
                // rate.
                double below = 0.0;
                for (int q = 0; q < p; ++q) {
                    below += per_hour(chart, i, q);
                }
                const double y0 = chart_bars_y(f, top, below);
                const double y1 = chart_bars_y(f, top, below + v);
                // Pixel y grows downwards, so y1, the upper edge, is the smaller value and y0 - y1
                // is the height.
                cairo_rectangle(cr, chart_x(f, chart->step_h[i]) - 0.5 * bar_w, y1, bar_w, y0 - y1);
            }
            plot_set_rgb(cr, PAIR_COLOUR[p]);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        // Scale: 0, half and the top, labelled on the left.
        plot_set_rgb(cr, PLOT_TEXT);
        cairo_set_line_width(cr, 1.0 * s);
        char label[24];
        for (int k = 0; k <= 2; ++k) {
            const double v = 0.5 * k * top;
            const double y = chart_bars_y(f, top, v);
            cairo_move_to(cr, left - 4.0 * s, y);
            cairo_line_to(cr, left, y);
            cairo_stroke(cr);
            std::snprintf(label, sizeof label, "%g", v);
            plot_show_text(cr, left - 7.0 * s,
                           y + (k == 2   ? 8.0
                                : k == 0 ? 0.0
                                         : 4.0) *
                                   s,
                           1.0, label);
        }
        cairo_save(cr);
        cairo_translate(cr, 17.0 * s, 0.5 * (f->bars_top + f->bars_bottom));
        cairo_rotate(cr, -0.5 * M_PI);
        // The word runs along the panel's height, so that height is the length it has to fit.
        plot_fit_font(cr, 0, AXIS_FONT * s, 7.0 * s, height, "meteors/h");
        plot_show_text(cr, 0.0, 0.0, 0.5, "meteors/h");
        cairo_restore(cr);
    } else {
        plot_set_rgb(cr, PLOT_GRID);
        plot_show_text(cr, left + 0.5 * width, 0.5 * (f->bars_top + f->bars_bottom) + 4.0 * s, 0.5,
                       "No double-station meteors expected");
    }
    // The frame comes last, so the bars and grid lines that touch the edge do not cover it.
    plot_set_rgb(cr, PLOT_TEXT);
    cairo_set_line_width(cr, 0.75 * s);
    cairo_rectangle(cr, left, f->bars_top, width, height);
    cairo_stroke(cr);
}

void build_title(const StreamChart *chart, char *out, size_t size) {
    // The heading ends in a separator, and each station then brings its own leading space, with a
    // comma from the second one on.
    int n = std::snprintf(out, size, "%s \u00b7 night of %s \u00b7", chart->stream, chart->night);
    // As in axis_title, the running length is checked before each append, so a title that was cut
    // off ends the loop.
    for (int s = 0; s < chart->station_count && s < CHART_MAX_STATIONS && n > 0 &&
                    static_cast<size_t>(n) < size;
         ++s) {
        n += std::snprintf(out + n, size - static_cast<size_t>(n), "%s %d %s", s > 0 ? "," : "",
                           s + 1, chart->station[s]);
    }
}

} // namespace

void chart_frame(const StreamChart *chart, cairo_t *cr, double width, double height,
                 ChartFrame *frame) {
    // The smaller of the two ratios is taken, so fixed-size parts fit in both directions. A
    // picture of twice the width but the normal height keeps scale 1 and only gains room between
    // the side margins.
    const double s = std::fmin(width / CHART_WIDTH_PX, height / CHART_HEIGHT_PX);
    frame->scale = s;
    frame->plot_left = 64.0 * s;
    frame->plot_right = width - 64.0 * s;
    frame->moon_top = 36.0 * s;
    frame->moon_bottom = 48.0 * s;
    frame->plot_top = 56.0 * s;
    // Counting the rows selects a font on the caller's context. The save and restore undo that.
    cairo_save(cr);
    const int rows = legend_flow(chart, cr, s, 12.0 * s, width - 12.0 * s, 0.0, 0);
    cairo_restore(cr);
    // From here the layout is worked out from the bottom upwards: legend, bars, then the plot,
    // which takes what is left. At scale 1 three legend rows take 51 pixels, so the legend starts
    // 57 above the bottom edge and the bars end 101 above it. Each further row makes the plot 17
    // lower.
    frame->legend_top = height - 6.0 * s - rows * LEGEND_ROW * s;
    frame->bars_bottom = frame->legend_top - 44.0 * s;
    frame->bars_top = frame->bars_bottom - CHART_BARS_HEIGHT * s;
    frame->plot_bottom = frame->bars_top - CHART_BARS_GAP * s;
    frame->start_h = chart->start_h;
    // An empty or reversed range becomes one hour, as chart_x divides by the length of the axis.
    frame->end_h = chart->end_h > chart->start_h ? chart->end_h : chart->start_h + 1.0;
}

double chart_x(const ChartFrame *frame, double hours) {
    // Linear and not limited to the axis: on an axis from 18 to 30, 24 falls in the middle and 17
    // lands left of the plot. Callers cut or clip where that matters.
    return frame->plot_left + (hours - frame->start_h) / (frame->end_h - frame->start_h) *
                                  (frame->plot_right - frame->plot_left);
}

double chart_bars_max(const StreamChart *chart) {
    // Written as a negation so that a step length that is not a number is turned away as well as
    // zero and negative ones.
    if (!(chart->step_hours > 0.0)) {
        return 0.0;
    }
    double most = 0.0;
    for (int i = 0; i < chart->step_count; ++i) {
        double sum = 0.0;
        for (int p = 0; p < chart->pair_count && p < CHART_MAX_PAIRS; ++p) {
            sum += per_hour(chart, i, p);
        }
        // The maximum is taken over the sum of all pairs at a step, because the bars are stacked.
        most = std::fmax(most, sum);
    }
    if (!(most > 0.0)) {
        return 0.0;
    }
    // The scale ends at 1, 2 or 5 times a power of ten, at or above the highest stack. A maximum
    // of 3.2 has decade 1 and gives 5. A maximum of 0.07 has decade 0.01, is above 0.05, and falls
    // through to 0.1.
    const double decade = std::pow(10.0, std::floor(std::log10(most)));
    for (double m : {1.0, 2.0, 5.0}) {
        // The tiny margin keeps a maximum that is a round number apart from rounding error from
        // jumping to the next larger scale.
        if (most <= m * decade * (1.0 + 1e-9)) {
            return m * decade;
        }
    }
    return 10.0 * decade;
}

double chart_bars_y(const ChartFrame *frame, double bars_max, double rate) {
    // bars_max must be positive, as it is the divisor. draw_bars calls this only when
    // chart_bars_max gave more than 0.
    return frame->bars_bottom - rate / bars_max * (frame->bars_bottom - frame->bars_top);
}

double chart_y(const ChartFrame *frame, double deg) {
    // 0 lies on the bottom edge, 45 in the middle and 90 on the top. Negative altitudes map below
    // the plot, where the clip in draw_stream_chart hides them.
    return frame->plot_bottom - deg / ANGLE_AXIS_MAX_DEG * (frame->plot_bottom - frame->plot_top);
}

void draw_stream_chart(const StreamChart *chart, cairo_t *cr, double width, double height) {
    // The outer save and restore give the caller its font, colour, line and clip settings back
    // unchanged.
    cairo_save(cr);
    ChartFrame f;
    chart_frame(chart, cr, width, height, &f);
    const double s = f.scale;

    plot_set_rgb(cr, PLOT_WHITE);
    cairo_paint(cr);

    // Title, shrunk to fit the width.
    char title[CHART_NAME_CHARS * (CHART_MAX_STATIONS + 2) + 64];
    build_title(chart, title, sizeof title);
    // Sets the font that the title is then drawn with, so no other selection may come between the
    // two.
    plot_fit_font(cr, 1, TITLE_FONT * s, 8.0 * s, width - 20.0 * s, title);
    plot_set_rgb(cr, PLOT_TEXT);
    plot_show_text(cr, 0.5 * width, 24.0 * s, 0.5, title);

    // Moon band above the plot.
    plot_set_rgb(cr, PLOT_WHITE);
    cairo_rectangle(cr, f.plot_left, f.moon_top, f.plot_right - f.plot_left,
                    f.moon_bottom - f.moon_top);
    cairo_fill(cr);
    plot_set_rgb(cr, CHART_MOON_SHADE);
    for (int k = 0; k < chart->moon_count && k < CHART_MAX_SPANS; ++k) {
        fill_span(cr, &f, chart->moon_up[k], f.moon_top, f.moon_bottom);
    }
    plot_set_rgb(cr, PLOT_GRID);
    cairo_set_line_width(cr, 0.75 * s);
    cairo_rectangle(cr, f.plot_left, f.moon_top, f.plot_right - f.plot_left,
                    f.moon_bottom - f.moon_top);
    cairo_stroke(cr);
    select_font(cr, AXIS_FONT * s, 0);
    plot_set_rgb(cr, PLOT_TEXT);
    plot_show_text(cr, f.plot_left - 7.0 * s, f.moon_bottom - 2.0 * s, 1.0, "Moon");

    // Shading: day, then twilight where the Sun is down, then dark.
    plot_set_rgb(cr, CHART_DAY_SHADE);
    // Day covers the whole plot first, and the spans painted over it replace it. The order matters
    // because a dark span has to end up on top of the twilight around it.
    cairo_rectangle(cr, f.plot_left, f.plot_top, f.plot_right - f.plot_left,
                    f.plot_bottom - f.plot_top);
    cairo_fill(cr);
    plot_set_rgb(cr, CHART_TWILIGHT_SHADE);
    for (int k = 0; k < chart->sun_down_count && k < CHART_MAX_SPANS; ++k) {
        fill_span(cr, &f, chart->sun_down[k], f.plot_top, f.plot_bottom);
    }
    plot_set_rgb(cr, CHART_DARK_SHADE);
    for (int k = 0; k < chart->dark_count && k < CHART_MAX_SPANS; ++k) {
        fill_span(cr, &f, chart->dark[k], f.plot_top, f.plot_bottom);
    }
    draw_grid(chart, cr, &f);

    // Data, clipped to the plot area (altitudes below 0 vanish).
    cairo_save(cr);
    cairo_rectangle(cr, f.plot_left, f.plot_top, f.plot_right - f.plot_left,
                    f.plot_bottom - f.plot_top);
    cairo_clip(cr);
    // The gap test needs one common step length, so it is found once and used for the altitude and
    // the angle lines alike.
    const double step = smallest_step(chart);
    draw_radiant_lines(chart, cr, &f, step);
    draw_pair_lines(chart, cr, &f, step);
    cairo_restore(cr);
    draw_bars(chart, cr, &f);

    // Drawn after the clip is lifted, because ticks and labels lie outside the plot, and after the
    // data so that the frame stays on top.
    draw_axes(chart, cr, &f, width);
    legend_flow(chart, cr, s, 12.0 * s, width - 12.0 * s, f.legend_top, 1);
    cairo_restore(cr);
}

namespace {

// The picture's drawing, as plot_write_files hands it.
void draw_chart_picture(const void *picture, cairo_t *cr) {
    // The picture is the chart that write_stream_chart passes in, so the cast only restores the
    // type lost in the callback's general signature.
    draw_stream_chart(static_cast<const StreamChart *>(picture), cr, CHART_WIDTH_PX,
                      CHART_HEIGHT_PX);
}

} // namespace

bool write_stream_chart(const StreamChart *chart, const char *svg_path, const char *png_path,
                        PlotFailure *failure) {
    // The chart must stay valid until this returns, as the callback reads it through the pointer.
    // The result and any failure details come straight from plot_write_files.
    return plot_write_files(CHART_WIDTH_PX, CHART_HEIGHT_PX, draw_chart_picture, chart, svg_path,
                            png_path, failure);
}
