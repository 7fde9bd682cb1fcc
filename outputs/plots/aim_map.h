#ifndef TRELOX_SKY_PLOTS_AIM_MAP_H
#define TRELOX_SKY_PLOTS_AIM_MAP_H

// The heat map of an aiming-point search: the expected meteors of each
// cell of the coarse grid in colour (a perceptually even scale that stays
// readable for colour-blind readers, from the lowest cell to the 95th
// percentile of the cells, the cells above it in the top colour, so that
// the few best cells do not flatten the rest), the stations by name, the
// given and the best point marked, the main radiant's direction from the
// best point, a colour scale with its legend and a title. Longitude runs to the right,
// latitude up, a degree of longitude drawn cos(latitude) as wide as one of
// latitude at the map's middle. Coastlines (solid) and borders (dashed), when
// given, lie over the cells and under the markers, dark on a white edge so
// that they read on every colour and in grey print.

#include <string>
#include <vector>

#include "outputs/plots/coastlines.h"
#include "outputs/plots/plot_failure.h"

constexpr int AIM_MAP_MAX_STATIONS = 4;

// Everything the map shows; filled by the caller.
struct AimHeatMap {
    std::string title; // UTF-8
    int rows, cols;    // the grid
    double lat_south_deg, lat_step_deg;
    double lon_west_deg, lon_step_deg; // continuous across the antimeridian
    std::vector<double> value;         // rows x cols, row from the south; NaN outside the region
    int station_count;
    double station_lat_deg[AIM_MAP_MAX_STATIONS];
    double station_lon_deg[AIM_MAP_MAX_STATIONS];   // near the grid's longitudes
    std::string station_name[AIM_MAP_MAX_STATIONS]; // UTF-8, each station's label
    double given_lat_deg, given_lon_deg;
    double best_lat_deg, best_lon_deg;
    // The main radiant's direction from the best point at mid-dark of its
    // best night, drawn as an arrow labelled with the stream's code.
    bool has_radiant;
    double radiant_az_deg; // from north via east, deg
    std::string radiant_code;
    const Coastlines *coast = nullptr; // the coastlines and borders drawn; null for none
};

// Writes the map as SVG and as PNG (800 x 640 px).
//
// Given:
//   map       what to draw
//   svg_path  the SVG file, or null
//   png_path  the PNG file, or null
// Returned:
//   failure   when one failed (and failure not null): why (plot_check_status)
//   (function value) false when a file could not be drawn or written in full
[[nodiscard]] bool write_aim_heat_map(const AimHeatMap *map, const char *svg_path,
                                      const char *png_path, PlotFailure *failure = nullptr);

#endif
