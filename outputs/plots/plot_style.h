#ifndef TRELOX_SKY_PLOTS_PLOT_STYLE_H
#define TRELOX_SKY_PLOTS_PLOT_STYLE_H

#include <cairo.h>

#include <cstdio>

#include "outputs/plots/plot_failure.h"

// Colours, fonts and small drawing helpers shared by the chart and the
// campaign sheet. Lengths are in the surface's units (pixels for the chart's
// PNG, points for SVG and PDF).

// A colour as red, green, blue, each 0 to 1.
struct PlotRgb {
    double r;
    double g;
    double b;
};

// The Okabe-Ito palette, which stays distinct for colour-blind readers.
constexpr PlotRgb OKABE_BLACK = {0.0, 0.0, 0.0};
constexpr PlotRgb OKABE_ORANGE = {230.0 / 255.0, 159.0 / 255.0, 0.0};
constexpr PlotRgb OKABE_SKY_BLUE = {86.0 / 255.0, 180.0 / 255.0, 233.0 / 255.0};
constexpr PlotRgb OKABE_GREEN = {0.0, 158.0 / 255.0, 115.0 / 255.0};
constexpr PlotRgb OKABE_YELLOW = {240.0 / 255.0, 228.0 / 255.0, 66.0 / 255.0};
constexpr PlotRgb OKABE_BLUE = {0.0, 114.0 / 255.0, 178.0 / 255.0};
constexpr PlotRgb OKABE_VERMILLION = {213.0 / 255.0, 94.0 / 255.0, 0.0};
constexpr PlotRgb OKABE_PURPLE = {204.0 / 255.0, 121.0 / 255.0, 167.0 / 255.0};

constexpr PlotRgb PLOT_WHITE = {1.0, 1.0, 1.0};
constexpr PlotRgb PLOT_TEXT = {0.1, 0.1, 0.1};
constexpr PlotRgb PLOT_GRID = {0.55, 0.55, 0.6};

// Font family of every label.
constexpr const char *PLOT_FONT = "sans-serif";

// Sets the source colour of a drawing context.
//
// Given:
//   cr  cairo context
//   c   colour
void plot_set_rgb(cairo_t *cr, PlotRgb c);

// Width of a text at the context's current font.
//
// Given:
//   cr    cairo context, font selected
//   text  UTF-8 text
// Returned (function value):
//   advance width, surface units
double plot_text_width(cairo_t *cr, const char *text);

// Draws a text with its reference point placed by alignment.
//
// Given:
//   cr      cairo context, font and colour selected
//   x, y    anchor point; y is the text's baseline
//   halign  0 left, 0.5 centred, 1 right of the anchor
//   text    UTF-8 text
void plot_show_text(cairo_t *cr, double x, double y, double halign, const char *text);

// Selects the plot font at the largest size, at most a given one, at which a
// text fits a width.
//
// Given:
//   cr         cairo context
//   bold       nonzero for the bold face
//   size       preferred font size, surface units
//   min_size   smallest font size to go down to
//   max_width  room for the text, surface units
//   text       UTF-8 text
// Returned:
//   the font is selected on cr at the chosen size
void plot_fit_font(cairo_t *cr, int bold, double size, double min_size, double max_width,
                   const char *text);

// Formats an hour of UT counted from 0h UT of the night's date as the hour
// of the day, "18", "23", "00", "05".
//
// Given:
//   hour_ut  whole hour, may be 24 or more (the next morning) or negative
// Returned:
//   out      two digits and a NUL
void plot_hour_label(int hour_ut, char out[3]);

// Formats a time of UT counted from 0h UT of the night's date as "hh:mm" of
// the day, rounded to the minute.
//
// Given:
//   hours  hours UT, may be 24 or more (the next morning)
// Returned:
//   out    "hh:mm" and a NUL
void plot_clock_label(double hours, char out[6]);

// Stream writer for cairo's *_for_stream surfaces: writes to a FILE and
// reports a short write as a write error.
//
// Given:
//   closure  the FILE
//   data     bytes to write
//   length   number of bytes
// Returned (function value):
//   CAIRO_STATUS_SUCCESS, or CAIRO_STATUS_WRITE_ERROR when not all were written
cairo_status_t plot_write_to_file(void *closure, const unsigned char *data, unsigned int length);

// Tells whether a picture was drawn and written, and why not.
//
// Given:
//   status   the first status of cairo's that is not CAIRO_STATUS_SUCCESS
//            in drawing and writing the picture, CAIRO_STATUS_WRITE_ERROR
//            for a file that could not be opened or closed
// Returned:
//   failure  when status is not success (and failure not null): PLOT_FILE_FAILED
//            for a write error (the file's), else "cannot be drawn (cairo:
//            WORDS)" with cairo_status_to_string's words
//   (function value) true when status is CAIRO_STATUS_SUCCESS
bool plot_check_status(cairo_status_t status, PlotFailure *failure);

// Draws a picture into an SVG file and a PNG file.
//
// Given:
//   width_px, height_px  the picture's size, px
//   draw     draws picture on a cairo context of that size
//   picture  what draw is handed
//   svg_path the SVG file (px units) to write, null for none
//   png_path the PNG file (RGB) to write, null for none
// Returned:
//   failure  when one failed (and failure not null): why, as
//            plot_check_status words it
//   (function value) true when every file asked for was drawn and written
//   in full (each closed with its error flag checked: close_written_file)
[[nodiscard]] bool plot_write_files(double width_px, double height_px,
                                    void (*draw)(const void *, cairo_t *), const void *picture,
                                    const char *svg_path, const char *png_path,
                                    PlotFailure *failure);

#endif
