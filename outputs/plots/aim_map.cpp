/*
 * Turns an AimHeatMap into cairo calls that paint the page from back to front, so the order of the
 * steps decides what covers what. The extent in degrees is fixed first and gives a Frame, through
 * which fx and fy carry map positions to pixels. scale_colour and the colour bar's gradient read
 * the same five stops, so the bar matches the cells. plot_write_files receives the drawing as a
 * callback, with the map as an untyped pointer that is cast back before use.
 */
#include "outputs/plots/aim_map.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "outputs/plots/plot_style.h"

namespace {

constexpr double MAP_WIDTH_PX = 800.0;
constexpr double MAP_HEIGHT_PX = 640.0;
constexpr double MARGIN_LEFT = 64.0;
constexpr double MARGIN_RIGHT = 120.0; // room for the colour scale
constexpr double MARGIN_TOP = 48.0;
constexpr double MARGIN_BOTTOM = 48.0;
constexpr double BAR_WIDTH = 18.0;
constexpr double DEG = 3.14159265358979323846 / 180.0;
constexpr int SCALE_TICKS = 5;
constexpr double EXTENT_MARGIN = 0.06;  // room around the grid, stations and points
constexpr double SCALE_QUANTILE = 0.95; // the colour scale's top: this share of the cells below
constexpr double ARROW_PX = 70.0;       // the main radiant's arrow from the best point
constexpr double COAST_PX = 1.0;        // coastlines' and borders' width
constexpr double COAST_EDGE_PX = 2.5;   // their white edge's width
constexpr double BORDER_DASH_PX[2] = {4.0, 3.0};
constexpr PlotRgb COAST_RGB = {0.2, 0.2, 0.2};

// The viridis scale at five stops (its published anchor colours).
constexpr PlotRgb SCALE[5] = {{68.0 / 255.0, 1.0 / 255.0, 84.0 / 255.0},
                              {59.0 / 255.0, 82.0 / 255.0, 139.0 / 255.0},
                              {33.0 / 255.0, 145.0 / 255.0, 140.0 / 255.0},
                              {94.0 / 255.0, 201.0 / 255.0, 98.0 / 255.0},
                              {253.0 / 255.0, 231.0 / 255.0, 37.0 / 255.0}};
constexpr PlotRgb OUTSIDE = {0.93, 0.93, 0.93};

// Linear between neighbouring stops, with f held to 0..1 first, so a cell above the 95th
// percentile gets the last stop. For f = 0.6: 2.4, k = 2, t = 0.4, two fifths of the way from
// SCALE[2] to SCALE[3]. For f = 1 the cap of 3 on k gives t = 1, the last stop itself, and keeps k
// + 1 inside the table.
PlotRgb scale_colour(double f) {
    f = std::fmin(1.0, std::fmax(0.0, f)) * 4.0;
    const int k = std::min(3, static_cast<int>(f));
    const double t = f - k;
    return {SCALE[k].r + t * (SCALE[k + 1].r - SCALE[k].r),
            SCALE[k].g + t * (SCALE[k + 1].g - SCALE[k].g),
            SCALE[k].b + t * (SCALE[k + 1].b - SCALE[k].b)};
}

// Longitude and latitude to the page.
struct Frame {
    double lon0, lat0; // the extent's south-west corner
    double scale;      // px per degree of latitude
    double x_per_lon;  // px per degree of longitude
    double left, bottom;
};

double fx(const Frame &f, double lon) {
    return f.left + (lon - f.lon0) * f.x_per_lon;
}
double fy(const Frame &f, double lat) {
    return f.bottom - (lat - f.lat0) * f.scale;
}

// The coastlines and borders inside the map's box, each drawn dark over a
// white edge: the borders dashed.
void draw_coast(cairo_t *cr, const Frame &f, const Coastlines *coast, const CoastBox &box) {
    std::vector<CoastPiece> pieces;
    coast_pieces_in_box(coast, &box, &pieces);
    // Solid coastlines go first and dashed borders second, each kind gathered into one path, so
    // that the white edge of a piece lies under the dark lines of all pieces of its kind.
    for (const bool border : {false, true}) {
        cairo_new_path(cr);
        for (const CoastPiece &piece : pieces) {
            if (piece.border != border) {
                continue;
            }
            cairo_move_to(cr, fx(f, piece.lon_deg[0]), fy(f, piece.lat_deg[0]));
            for (size_t k = 1; k < piece.lon_deg.size(); ++k) {
                cairo_line_to(cr, fx(f, piece.lon_deg[k]), fy(f, piece.lat_deg[k]));
            }
        }
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        plot_set_rgb(cr, PLOT_WHITE);
        cairo_set_line_width(cr, COAST_EDGE_PX);
        // The edge is stroked solid even for borders, so the gaps between the dashes show white.
        // The path is kept for the dark stroke that follows.
        cairo_set_dash(cr, nullptr, 0, 0.0);
        cairo_stroke_preserve(cr);
        plot_set_rgb(cr, COAST_RGB);
        cairo_set_line_width(cr, COAST_PX);
        if (border) {
            cairo_set_dash(cr, BORDER_DASH_PX, 2, 0.0);
        }
        cairo_stroke(cr);
        // Dash and join belong to the context and would otherwise carry over to the frame, the
        // markers and the arrow.
        cairo_set_dash(cr, nullptr, 0, 0.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    }
}

// A marker's label, dark on a white halo so that it reads on any colour.
void marker_label(cairo_t *cr, double x, double y, const char *text) {
    // (x, y) is the marker's centre; the text starts 8 px right of it and 6 px above. Stroking the
    // outlines before filling them leaves half of the 3 px stroke, 1.5 px, outside each letter;
    // the other order would thin the letters.
    cairo_select_font_face(cr, PLOT_FONT, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12.0);
    cairo_new_path(cr);
    cairo_move_to(cr, x + 8.0, y - 6.0);
    cairo_text_path(cr, text);
    plot_set_rgb(cr, PLOT_WHITE);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke_preserve(cr);
    plot_set_rgb(cr, PLOT_TEXT);
    cairo_fill(cr);
}

void draw_map(const AimHeatMap *m, cairo_t *cr) {
    plot_set_rgb(cr, PLOT_WHITE);
    cairo_paint(cr);
    // The extent: the grid, the stations and both points.
    double west = m->lon_west_deg;
    double east = m->lon_west_deg + m->cols * m->lon_step_deg;
    double south = m->lat_south_deg;
    double north = m->lat_south_deg + m->rows * m->lat_step_deg;
    const auto include = [&](double lat, double lon) {
        west = std::fmin(west, lon);
        east = std::fmax(east, lon);
        south = std::fmin(south, lat);
        north = std::fmax(north, lat);
    };
    for (int i = 0; i < m->station_count; ++i) {
        include(m->station_lat_deg[i], m->station_lon_deg[i]);
    }
    include(m->given_lat_deg, m->given_lon_deg);
    include(m->best_lat_deg, m->best_lon_deg);
    // The 1e-6 deg keeps both spans above zero even when everything lies at one place, so the
    // divisions below and the logarithm in tick_step stay finite.
    const double pad_lat = EXTENT_MARGIN * (north - south) + 1e-6;
    const double pad_lon = EXTENT_MARGIN * (east - west) + 1e-6;
    south -= pad_lat;
    north += pad_lat;
    west -= pad_lon;
    east += pad_lon;
    const double width = MAP_WIDTH_PX - MARGIN_LEFT - MARGIN_RIGHT;
    const double height = MAP_HEIGHT_PX - MARGIN_TOP - MARGIN_BOTTOM;
    const double squeeze = std::cos(0.5 * (south + north) * DEG);
    Frame f;
    // The tighter of the two fits, so the whole extent goes in. For 10 by 10 deg centred on 60 N
    // in the 616 by 544 px area: 544 / 10 = 54.4 against 616 / 5 = 123.2, so scale is 54.4 and
    // x_per_lon 27.2; the map is then 272 px wide and left is 64 + 172 = 236.
    f.scale = std::fmin(height / (north - south), width / ((east - west) * squeeze));
    f.x_per_lon = f.scale * squeeze;
    f.lon0 = west;
    f.lat0 = south;
    f.left = MARGIN_LEFT + 0.5 * (width - (east - west) * f.x_per_lon);
    f.bottom = MARGIN_TOP + height - 0.5 * (height - (north - south) * f.scale);

    // The cells, from the lowest to the 95th percentile (nearest rank);
    // those above it take the top colour.
    std::vector<double> sorted;
    for (double v : m->value) {
        // NaN must stay out: it breaks the ordering that std::sort relies on.
        if (!std::isnan(v)) {
            sorted.push_back(v);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    double low = 0.0;
    double high = 0.0;
    if (!sorted.empty()) {
        low = sorted.front();
        // Ranks count from 1. With 50 cells, 0.95 x 50 = 47.5 gives rank 48, index 47, and two
        // cells come after it; with 10 cells the rank is 10 and high is the maximum. The bounds
        // below keep the index inside the list.
        const size_t rank =
            static_cast<size_t>(std::ceil(SCALE_QUANTILE * static_cast<double>(sorted.size())));
        high = sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
    }
    // Equal cells, or none, would make a zero divisor; with 1.0 every cell that has a value takes
    // the lowest colour.
    const double span = high > low ? high - low : 1.0;
    for (int row = 0; row < m->rows; ++row) {
        for (int col = 0; col < m->cols; ++col) {
            const double v = m->value[static_cast<size_t>(row * m->cols + col)];
            const double lon = m->lon_west_deg + col * m->lon_step_deg;
            const double lat = m->lat_south_deg + row * m->lat_step_deg;
            const double x0 = fx(f, lon);
            const double x1 = fx(f, lon + m->lon_step_deg);
            const double y0 = fy(f, lat + m->lat_step_deg);
            const double y1 = fy(f, lat);
            plot_set_rgb(cr, std::isnan(v) ? OUTSIDE : scale_colour((v - low) / span));
            // A hair wider, so that no seam shows between neighbours.
            cairo_rectangle(cr, x0, y0, x1 - x0 + 0.5, y1 - y0 + 0.5);
            cairo_fill(cr);
        }
    }

    if (m->coast != nullptr) {
        const CoastBox box = {west, east, south, north};
        draw_coast(cr, f, m->coast, box);
    }

    // Axes: degrees along the bottom and the left.
    plot_set_rgb(cr, PLOT_GRID);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, fx(f, west), fy(f, north), (east - west) * f.x_per_lon,
                    (north - south) * f.scale);
    cairo_stroke(cr);
    cairo_select_font_face(cr, PLOT_FONT, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11.0);
    // The smallest of 1, 2, 5 or 10 times a power of ten that is at least a fifth of the range. A
    // range of 12 deg gives raw = 2.4, p = 1 and a step of 5; 3 deg gives raw = 0.6, p = 0.1 and a
    // step of 1. The last return covers a rounding in log10.
    const auto tick_step = [](double range) {
        const double raw = range / 5.0;
        const double p = std::pow(10.0, std::floor(std::log10(raw)));
        for (double k : {1.0, 2.0, 5.0, 10.0}) {
            if (k * p >= raw) {
                return k * p;
            }
        }
        return 10.0 * p;
    };
    char text[48];
    const double lon_tick = tick_step(east - west);
    for (double lon = std::ceil(west / lon_tick) * lon_tick; lon <= east; lon += lon_tick) {
        plot_set_rgb(cr, PLOT_TEXT);
        // Longitudes may run past 180 here, as the grid is continuous there; remainder brings the
        // label back into -180 to 180, so 190 reads 170 W. A rounding residue near 0 becomes 0,
        // which has no letter.
        double shown = std::remainder(lon, 360.0);
        shown = std::fabs(shown) < 1e-9 ? 0.0 : shown;
        std::snprintf(text, sizeof text, "%g°%s", std::fabs(shown),
                      shown > 0.0 ? "E" : (shown < 0.0 ? "W" : ""));
        plot_show_text(cr, fx(f, lon), fy(f, south) + 16.0, 0.5, text);
    }
    const double lat_tick = tick_step(north - south);
    for (double lat = std::ceil(south / lat_tick) * lat_tick; lat <= north; lat += lat_tick) {
        plot_set_rgb(cr, PLOT_TEXT);
        const double shown = std::fabs(lat) < 1e-9 ? 0.0 : lat;
        std::snprintf(text, sizeof text, "%g°%s", std::fabs(shown),
                      shown > 0.0 ? "N" : (shown < 0.0 ? "S" : ""));
        plot_show_text(cr, fx(f, west) - 6.0, fy(f, lat) + 4.0, 1.0, text);
    }

    // The stations: triangles with their numbers.
    for (int i = 0; i < m->station_count; ++i) {
        const double x = fx(f, m->station_lon_deg[i]);
        const double y = fy(f, m->station_lat_deg[i]);
        cairo_new_path(cr);
        cairo_move_to(cr, x, y - 7.0);
        cairo_line_to(cr, x + 6.0, y + 5.0);
        cairo_line_to(cr, x - 6.0, y + 5.0);
        cairo_close_path(cr);
        plot_set_rgb(cr, PLOT_WHITE);
        cairo_fill_preserve(cr);
        plot_set_rgb(cr, OKABE_BLACK);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        marker_label(cr, x, y, m->station_name[i].c_str());
    }
    // The given point: a ring; the best: a cross in a ring.
    const double gx = fx(f, m->given_lon_deg);
    const double gy = fy(f, m->given_lat_deg);
    cairo_new_path(cr);
    cairo_arc(cr, gx, gy, 6.0, 0.0, 2.0 * 3.14159265358979323846);
    plot_set_rgb(cr, PLOT_WHITE);
    cairo_set_line_width(cr, 4.0);
    cairo_stroke_preserve(cr);
    plot_set_rgb(cr, OKABE_BLACK);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    marker_label(cr, gx, gy, "given");
    const double bx = fx(f, m->best_lon_deg);
    const double by = fy(f, m->best_lat_deg);
    cairo_new_path(cr);
    // Ring and arms form one path, stroked twice: 4 px of white under 2 px of colour leaves a 1 px
    // edge on each side.
    cairo_arc(cr, bx, by, 7.0, 0.0, 2.0 * 3.14159265358979323846);
    cairo_move_to(cr, bx - 10.0, by);
    cairo_line_to(cr, bx + 10.0, by);
    cairo_move_to(cr, bx, by - 10.0);
    cairo_line_to(cr, bx, by + 10.0);
    plot_set_rgb(cr, PLOT_WHITE);
    cairo_set_line_width(cr, 4.0);
    cairo_stroke_preserve(cr);
    plot_set_rgb(cr, OKABE_VERMILLION);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    marker_label(cr, bx, by, "best");
    // The main radiant's direction: north up, east to the right.
    if (m->has_radiant) {
        // Page y grows downward, hence the minus below: azimuth 0 gives (0, -1), up, and 90 gives
        // (1, 0), right.
        const double a = m->radiant_az_deg * DEG;
        const double ux = std::sin(a);
        const double uy = -std::cos(a);
        const double tx = bx + ARROW_PX * ux;
        const double ty = by + ARROW_PX * uy;
        cairo_new_path(cr);
        // Starts 12 px out, clear of the cross's 10 px arms.
        cairo_move_to(cr, bx + 12.0 * ux, by + 12.0 * uy);
        cairo_line_to(cr, tx, ty);
        plot_set_rgb(cr, PLOT_WHITE);
        cairo_set_line_width(cr, 5.0);
        cairo_stroke_preserve(cr);
        plot_set_rgb(cr, OKABE_VERMILLION);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_move_to(cr, tx, ty);
        // (-uy, ux) is at right angles to the arrow, so the head's base lies 10 px behind the tip
        // and 5 px to each side. For azimuth 90 the corners are (tx - 10, ty - 5) and (tx - 10, ty
        // + 5).
        cairo_line_to(cr, tx - 10.0 * ux + 5.0 * uy, ty - 10.0 * uy - 5.0 * ux);
        cairo_line_to(cr, tx - 10.0 * ux - 5.0 * uy, ty - 10.0 * uy + 5.0 * ux);
        cairo_close_path(cr);
        cairo_fill(cr);
        std::snprintf(text, sizeof text, "%.16s radiant", m->radiant_code.c_str());
        // The -8 and +6 cancel marker_label's own offset, so the text starts 4 px beyond the tip
        // along the arrow.
        marker_label(cr, tx + 4.0 * ux - 8.0, ty + 4.0 * uy + 6.0, text);
    }

    // The colour scale.
    const double bar_x = MAP_WIDTH_PX - MARGIN_RIGHT + 24.0;
    const double bar_top = MARGIN_TOP + 20.0;
    const double bar_h = height - 40.0;
    // Bottom (low) to top (high), through the scale's stops.
    cairo_pattern_t *ramp = cairo_pattern_create_linear(0.0, bar_top + bar_h, 0.0, bar_top);
    // Stops at 0, 0.25, 0.5, 0.75 and 1 match the factor 4 in scale_colour; a table of another
    // length needs both changed, with the cap on k.
    for (int k = 0; k < 5; ++k) {
        cairo_pattern_add_color_stop_rgb(ramp, k / 4.0, SCALE[k].r, SCALE[k].g, SCALE[k].b);
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, bar_x, bar_top, BAR_WIDTH, bar_h);
    cairo_set_source(cr, ramp);
    cairo_fill(cr);
    cairo_pattern_destroy(ramp);
    plot_set_rgb(cr, PLOT_GRID);
    cairo_rectangle(cr, bar_x, bar_top, BAR_WIDTH, bar_h);
    cairo_stroke(cr);
    plot_set_rgb(cr, PLOT_TEXT);
    cairo_select_font_face(cr, PLOT_FONT, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11.0);
    for (int k = 0; k < SCALE_TICKS; ++k) {
        const double frac = static_cast<double>(k) / (SCALE_TICKS - 1);
        // Uses high - low, not span, so with equal cells all the labels show the one true value.
        std::snprintf(text, sizeof text, "%.1f", low + frac * (high - low));
        plot_show_text(cr, bar_x + BAR_WIDTH + 4.0, bar_top + bar_h * (1.0 - frac) + 4.0, 0.0,
                       text);
    }
    plot_show_text(cr, bar_x + 0.5 * BAR_WIDTH, bar_top - 8.0, 0.5, "meteors");
    // The scale's legend below the bar.
    cairo_set_font_size(cr, 9.0);
    plot_show_text(cr, bar_x + 0.5 * BAR_WIDTH, bar_top + bar_h + 16.0, 0.5, "linear to the");
    plot_show_text(cr, bar_x + 0.5 * BAR_WIDTH, bar_top + bar_h + 27.0, 0.5, "95th percentile;");
    plot_show_text(cr, bar_x + 0.5 * BAR_WIDTH, bar_top + bar_h + 38.0, 0.5, "above: top colour");

    // The title.
    plot_fit_font(cr, 1, 16.0, 9.0, MAP_WIDTH_PX - 24.0, m->title.c_str());
    plot_set_rgb(cr, PLOT_TEXT);
    plot_show_text(cr, 0.5 * MAP_WIDTH_PX, 28.0, 0.5, m->title.c_str());
}

// The picture's drawing, as plot_write_files hands it.
void draw_map_picture(const void *picture, cairo_t *cr) {
    draw_map(static_cast<const AimHeatMap *>(picture), cr);
}

} // namespace

bool write_aim_heat_map(const AimHeatMap *map, const char *svg_path, const char *png_path,
                        PlotFailure *failure) {
    return plot_write_files(MAP_WIDTH_PX, MAP_HEIGHT_PX, draw_map_picture, map, svg_path, png_path,
                            failure);
}
