/*
 * Text and label helpers for cairo drawing. Alignment and font shrinking both measure with the
 * font currently set in the context, so a font must be chosen before text is placed.
 */
#include "sky/plots/plot_style.h"

#include <cmath>

void plot_set_rgb(cairo_t *cr, PlotRgb c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

double plot_text_width(cairo_t *cr, const char *text) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    return ext.x_advance;
}

void plot_show_text(cairo_t *cr, double x, double y, double halign, const char *text) {
    // halign is the share of the width left of x: 0 starts the text at x, 0.5 centres it, 1 ends
    // it there.
    cairo_move_to(cr, x - halign * plot_text_width(cr, text), y);
    cairo_show_text(cr, text);
}

void plot_fit_font(cairo_t *cr, int bold, double size, double min_size, double max_width,
                   const char *text) {
    cairo_select_font_face(cr, PLOT_FONT, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    double s = size;
    cairo_set_font_size(cr, s);
    // The last half-unit step can end just below min_size, and the text may still be wider than
    // max_width.
    while (s > min_size && plot_text_width(cr, text) > max_width) {
        s -= 0.5;
        cairo_set_font_size(cr, s);
    }
}

void plot_hour_label(int hour_ut, char out[3]) {
    int h = hour_ut % 24;
    if (h < 0) {
        h += 24;
    }
    out[0] = static_cast<char>('0' + h / 10);
    out[1] = static_cast<char>('0' + h % 10);
    out[2] = '\0';
}

void plot_clock_label(double hours, char out[6]) {
    // Rounding precedes the wrap, so 23.9999 h gives 1440 minutes and prints 00:00, while -0.5 h
    // gives -30, then 1410: 23:30.
    long minutes = std::lround(hours * 60.0) % (24 * 60);
    if (minutes < 0) {
        minutes += 24 * 60;
    }
    std::snprintf(out, 6, "%02ld:%02ld", minutes / 60, minutes % 60);
}

cairo_status_t plot_write_to_file(void *closure, const unsigned char *data, unsigned int length) {
    FILE *file = static_cast<FILE *>(closure);
    if (std::fwrite(data, 1, length, file) != length) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}
