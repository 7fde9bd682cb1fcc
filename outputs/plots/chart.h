#ifndef TRELOX_SKY_PLOTS_CHART_H
#define TRELOX_SKY_PLOTS_CHART_H

#include <cairo.h>

#include "outputs/plots/plot_style.h"

// The chart of one stream on one night: the convergence angle of each
// station pair and the radiant's altitude at each station over the night,
// on a background shaded day / twilight / dark, with the Moon's time above
// the horizon as a band above the plot.
//
// Times are hours UT counted from 0h UT of the night's date (the evening's
// calendar date): 20.5 is 20:30 UT that evening, 27.0 is 03:00 UT the next
// morning. Angles are degrees. The time axis runs in UT and is labelled in
// UT or in a zone's local clock time.

constexpr int CHART_MAX_STATIONS = 4;
constexpr int CHART_MAX_PAIRS = 6;    // pairs of four stations
constexpr int CHART_MAX_STEPS = 1441; // one night at one-minute steps, both ends
constexpr int CHART_MAX_SPANS = 4;    // separate spans of one kind within a night
constexpr int CHART_NAME_CHARS = 48;  // names, terminating NUL included
constexpr int CHART_ABBREV_CHARS = 8; // a zone's abbreviation, terminating NUL included

// Chart size the layout is made for; other sizes scale the fonts.
constexpr double CHART_WIDTH_PX = 800.0;
constexpr double CHART_HEIGHT_PX = 500.0;

// Background shades of the plot area.
constexpr PlotRgb CHART_DAY_SHADE = {1.0, 0.97, 0.86};
constexpr PlotRgb CHART_TWILIGHT_SHADE = {0.84, 0.87, 0.92};
constexpr PlotRgb CHART_DARK_SHADE = {0.66, 0.71, 0.80};
constexpr PlotRgb CHART_MOON_SHADE = {0.45, 0.45, 0.45};

// Line width of the pair lines; no other stroke of the chart has it, so the
// pair lines can be told apart in the SVG file.
constexpr double CHART_PAIR_LINE_WIDTH = 2.5;

// The pair lines' stretches with the radiant below the horizon are drawn
// over in this grey, a little wider so the colour below does not show; no
// other stroke of the chart has this width.
constexpr PlotRgb CHART_RADIANT_DOWN_GREY = {0.6, 0.6, 0.6};
constexpr double CHART_RADIANT_DOWN_LINE_WIDTH = 2.75;

// The panel of expected meteors per hour below the angle plot: its height
// and its gap to the plot area (x scale).
constexpr double CHART_BARS_HEIGHT = 56.0;
constexpr double CHART_BARS_GAP = 8.0;

// A span of time, start_h <= end_h, hours UT from 0h UT of the night's date.
struct ChartSpan {
    double start_h;
    double end_h;
};

// A stretch of the time axis on one local clock: from start_h on, until the
// next stretch, the clock shows UT plus offset_h.
struct ChartClock {
    double start_h;                  // hours UT from 0h UT of the night's date
    double offset_h;                 // local clock time less UT, hours
    char abbrev[CHART_ABBREV_CHARS]; // the zone's abbreviation, "CEST"
};

// Everything the chart shows; filled by the caller. No pointers inside.
struct StreamChart {
    char stream[CHART_NAME_CHARS];                      // stream name, UTF-8, e.g. "Perseids"
    char night[CHART_NAME_CHARS];                       // the evening's date, "2026-08-12"
    int station_count;                                  // 2 to CHART_MAX_STATIONS
    char station[CHART_MAX_STATIONS][CHART_NAME_CHARS]; // station names (or places), for the title
    // Each station's own name, "" for none: the legend names its radiant
    // altitude by it, else by the station's number.
    char station_name[CHART_MAX_STATIONS][CHART_NAME_CHARS];
    int pair_count;                      // 1 to CHART_MAX_PAIRS
    int pair_a[CHART_MAX_PAIRS];         // first station of each pair, index from 0
    int pair_b[CHART_MAX_PAIRS];         // second station of each pair, index from 0
    double start_h;                      // the chart's time axis: first hour
    double end_h;                        // the chart's time axis: last hour, > start_h
    int sun_down_count;                  // spans with the Sun below the horizon
    ChartSpan sun_down[CHART_MAX_SPANS]; // shaded twilight (dark spans drawn over)
    int dark_count;                      // spans of the common dark window
    ChartSpan dark[CHART_MAX_SPANS];     // shaded dark
    int moon_count;                      // spans with the Moon above the horizon
    ChartSpan moon_up[CHART_MAX_SPANS];  // drawn as a band above the plot
    double moon_illum;                   // Moon's illuminated fraction 0..1, < 0 unknown
    int step_count;                      // time steps with values, 0 to CHART_MAX_STEPS
    double step_h[CHART_MAX_STEPS];      // time of each step, increasing
    // Convergence angle of each pair at each step, deg, 0 to 90; NaN where
    // there is none (the line breaks there).
    double angle_deg[CHART_MAX_STEPS][CHART_MAX_PAIRS];
    // Nonzero where the step is flagged R for the pair (a line of sight near
    // the radiant): the line and the point are drawn hollow there.
    unsigned char flag_r[CHART_MAX_STEPS][CHART_MAX_PAIRS];
    // Radiant altitude at each station at each step, deg; drawn dashed on
    // the right axis, clipped below 0; NaN where there is none.
    double radiant_alt_deg[CHART_MAX_STEPS][CHART_MAX_STATIONS];
    // Nonzero where the radiant is at or below the horizon at the aiming
    // point's ground point (geometric altitude <= 0): the pair lines are
    // drawn grey there.
    unsigned char radiant_down[CHART_MAX_STEPS];
    // Expected well-triangulated double-station meteors of each pair in each
    // step (0 or more; NaN counts as 0); drawn as stacked bars of meteors
    // per hour, expected / step_hours.
    double expected[CHART_MAX_STEPS][CHART_MAX_PAIRS];
    double step_hours; // the rows' step, hours; no bars when <= 0
    // The time axis's clock: 0 stretches for UT; else the zone's stretches of
    // one offset over the axis, in order, the first from the axis's start or
    // before it. The labelled ticks, the grid and the steps' markers fall on
    // the clock's whole hours, each labelled with the hour it shows.
    int clock_count;
    ChartClock clock[CHART_MAX_SPANS];
};

// Where the chart's parts lie on a surface of a given size.
struct ChartFrame {
    double scale;       // font and line scale against the 800 x 500 layout
    double plot_left;   // plot area, surface units
    double plot_right;  //
    double plot_top;    //
    double plot_bottom; //
    double bars_top;    // the panel of expected meteors per hour below it
    double bars_bottom; //
    double moon_top;    // the Moon band above the plot area
    double moon_bottom; //
    double legend_top;  // the legend below the axis labels
    double start_h;     // time at plot_left, hours UT
    double end_h;       // time at plot_right, hours UT
};

// Lays out the chart.
//
// Given:
//   chart   the chart's contents (names and counts decide the legend's rows)
//   cr      cairo context on the target surface (used for text extents)
//   width   surface width, surface units
//   height  surface height, surface units
// Returned:
//   frame   positions of the plot area, Moon band and legend
void chart_frame(const StreamChart *chart, cairo_t *cr, double width, double height,
                 ChartFrame *frame);

// Horizontal position of a time.
//
// Given:
//   frame  the chart's layout
//   hours  hours UT from 0h UT of the night's date
// Returned (function value):
//   x, surface units (outside the plot area for times off the axis)
double chart_x(const ChartFrame *frame, double hours);

// The top of the meteors-per-hour scale of the bars: the largest stacked
// rate of a step rounded up to 1, 2 or 5 times a power of ten; 0 when there
// is no bar.
//
// Given:
//   chart  the chart's contents
// Returned (function value):
//   meteors per hour at the panel's top, 0 for none
double chart_bars_max(const StreamChart *chart);

// Vertical position of a rate in the bars panel.
//
// Given:
//   frame     the chart's layout
//   bars_max  the scale's top (chart_bars_max), > 0
//   rate      meteors per hour
// Returned (function value):
//   y, surface units
double chart_bars_y(const ChartFrame *frame, double bars_max, double rate);

// Vertical position of an angle on either axis (both run 0 to 90 deg).
//
// Given:
//   frame  the chart's layout
//   deg    angle or altitude, deg
// Returned (function value):
//   y, surface units
double chart_y(const ChartFrame *frame, double deg);

// Draws the chart onto a surface of a given size.
//
// Given:
//   chart   the chart's contents
//   cr      cairo context on the target surface
//   width   surface width, surface units
//   height  surface height, surface units
// Returned:
//   the chart drawn on cr; cr's state is as before
//
// Method: background, Moon band, shading, grid, radiant altitudes, pair
// lines (on a white halo so they stay visible on every shade; grey where the
// radiant is down), the bars of expected meteors per hour stacked in pair
// order below the plot area, axes, title, legend below the axis labels. The
// time axis stays UT, so that it runs evenly across a change of the clocks:
// its labels there repeat an hour (clocks going back) or skip one.
void draw_stream_chart(const StreamChart *chart, cairo_t *cr, double width, double height);

// Writes the chart as an SVG file and an 800 x 500 px PNG file.
//
// Given:
//   chart     the chart's contents
//   svg_path  SVG file name, or nullptr for none
//   png_path  PNG file name, or nullptr for none
// Returned:
//   failure   when one failed (and failure not null): why (plot_check_status)
//   (function value) true when every file was drawn, written and closed;
//   false when one could not be created, drawn, written (a full disk) or
//   closed
[[nodiscard]] bool write_stream_chart(const StreamChart *chart, const char *svg_path,
                                      const char *png_path, PlotFailure *failure = nullptr);

#endif
