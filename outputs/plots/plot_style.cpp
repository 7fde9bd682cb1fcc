/*
 * Text and colour helpers for pictures drawn with cairo, and the writing of one picture as SVG,
 * PNG or both. plot_write_files runs the same draw callback once for each format wanted, each time
 * on a new context, so draw must not count on state left by an earlier call. Failures travel as
 * cairo statuses, the earliest one kept, until plot_check_status puts them into words.
 */
#include "outputs/plots/plot_style.h"

#include <cairo-svg.h>

#include <cmath>

#include "core/text_file.h"

void plot_set_rgb(cairo_t *cr, PlotRgb c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// The advance, not the inked width, so trailing spaces count. It depends on the font set on cr at
// the time of the call.
double plot_text_width(cairo_t *cr, const char *text) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    return ext.x_advance;
}

// halign is the share of the width lying left of x: 0 starts the text at x, 1 ends it there. With
// x 100, width 40 and halign 0.5 it starts at 80. y is the baseline.
void plot_show_text(cairo_t *cr, double x, double y, double halign, const char *text) {
    cairo_move_to(cr, x - halign * plot_text_width(cr, text), y);
    cairo_show_text(cr, text);
}

// Leaves the chosen font set on cr for the drawing that follows. With size 12 and min_size 11 it
// tries 12, 11.5 and 11, then keeps 11 even if the text is still too wide.
void plot_fit_font(cairo_t *cr, int bold, double size, double min_size, double max_width,
                   const char *text) {
    cairo_select_font_face(cr, PLOT_FONT, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    double s = size;
    cairo_set_font_size(cr, s);
    while (s > min_size && plot_text_width(cr, text) > max_width) {
        s -= 0.5;
        cairo_set_font_size(cr, s);
    }
}

void plot_hour_label(int hour_ut, char out[3]) {
    int h = hour_ut % 24;
    // The remainder keeps the sign of hour_ut: -1 stays -1 and becomes 23, while 27 has already
    // become 3.
    if (h < 0) {
        h += 24;
    }
    out[0] = static_cast<char>('0' + h / 10);
    out[1] = static_cast<char>('0' + h % 10);
    out[2] = '\0';
}

void plot_clock_label(double hours, char out[6]) {
    // Rounded to whole minutes before wrapping, so 23.995 h gives 1440, then 0, and reads "00:00"
    // rather than "24:00".
    long minutes = std::lround(hours * 60.0) % (24 * 60);
    if (minutes < 0) {
        minutes += 24 * 60;
    }
    std::snprintf(out, 6, "%02ld:%02ld", minutes / 60, minutes % 60);
}

cairo_status_t plot_write_to_file(void *closure, const unsigned char *data, unsigned int length) {
    FILE *file = static_cast<FILE *>(closure);
    // With items of one byte the result is a byte count, so a short write shows as a difference.
    if (std::fwrite(data, 1, length, file) != length) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// A null failure drops the words but not the result. On success failure is left as it was.
bool plot_check_status(cairo_status_t status, PlotFailure *failure) {
    if (status == CAIRO_STATUS_SUCCESS) {
        return true;
    }
    if (failure != nullptr) {
        if (status == CAIRO_STATUS_WRITE_ERROR) {
            std::snprintf(failure->what, sizeof failure->what, "%s", PLOT_FILE_FAILED);
        } else {
            std::snprintf(failure->what, sizeof failure->what, "cannot be drawn (cairo: %s)",
                          cairo_status_to_string(status));
        }
    }
    return false;
}

namespace {

// The first of two statuses that is not success.
cairo_status_t first_failure(cairo_status_t first, cairo_status_t then) {
    return first != CAIRO_STATUS_SUCCESS ? first : then;
}

cairo_status_t write_svg(double width_px, double height_px, void (*draw)(const void *, cairo_t *),
                         const void *picture, const char *path) {
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        // Reported as a write error so that plot_check_status picks the words for a failed file.
        return CAIRO_STATUS_WRITE_ERROR;
    }
    cairo_surface_t *surface =
        cairo_svg_surface_create_for_stream(plot_write_to_file, file, width_px, height_px);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t *cr = cairo_create(surface);
    draw(picture, cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing sends the remaining output through plot_write_to_file, so it must come before the
    // surface's status is read and the file closed.
    cairo_surface_finish(surface);
    status = first_failure(status, cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    // Buffered bytes may reach the disk only at closing, so a full disk can first show here.
    const bool closed = close_written_file(file);
    return first_failure(status, closed ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR);
}

cairo_status_t write_png(double width_px, double height_px, void (*draw)(const void *, cairo_t *),
                         const void *picture, const char *path) {
    // Fractions of a pixel are cut off: a width of 640.9 gives 640.
    cairo_surface_t *surface = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(width_px), static_cast<int>(height_px));
    cairo_t *cr = cairo_create(surface);
    draw(picture, cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // The picture is drawn in memory first, so a failed drawing neither creates nor empties the
    // file.
    FILE *file = status == CAIRO_STATUS_SUCCESS ? std::fopen(path, "wb") : nullptr;
    if (file == nullptr) {
        cairo_surface_destroy(surface);
        // A failed drawing keeps its own status; the write error stands only when the file could
        // not be opened.
        return first_failure(status, CAIRO_STATUS_WRITE_ERROR);
    }
    status = cairo_surface_write_to_png_stream(surface, plot_write_to_file, file);
    cairo_surface_destroy(surface);
    const bool closed = close_written_file(file);
    return first_failure(status, closed ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR);
}

} // namespace

bool plot_write_files(double width_px, double height_px, void (*draw)(const void *, cairo_t *),
                      const void *picture, const char *svg_path, const char *png_path,
                      PlotFailure *failure) {
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (svg_path != nullptr) {
        status = write_svg(width_px, height_px, draw, picture, svg_path);
    }
    if (png_path != nullptr) {
        // The PNG is attempted even after the SVG failed, but the SVG's error is the one reported.
        status = first_failure(status, write_png(width_px, height_px, draw, picture, png_path));
    }
    return plot_check_status(status, failure);
}
