#ifndef TRELOX_SKY_PLOTS_COASTLINES_H
#define TRELOX_SKY_PLOTS_COASTLINES_H

// The coastlines and borders under the maps' contents: the shipped file
// coastlines.txt (Natural Earth's countries at 1:50m, public domain, made
// by tools/coast_convert.py), its reader, where a run finds it, and the
// parts of its lines that fall in a map's box.
//
// The file: lines starting with '#' are comments; each polyline is a line
// "coast N" or "border N" followed by N >= 2 lines "lon lat" (degrees,
// longitude east positive in [-180, 180], latitude north positive).

#include <string>
#include <vector>

#include "core/input_problem.h"

constexpr const char *COASTLINES_NAME = "coastlines.txt";

// One polyline of the file, with the box round its vertices.
struct CoastLine {
    bool border;      // a border between countries; otherwise a coastline
    size_t first;     // its first vertex in Coastlines::lon_deg, lat_deg
    size_t count;     // its vertices, at least 2
    double west_deg;  // the box round its vertices: least longitude, deg
    double east_deg;  // greatest longitude, deg
    double south_deg; // least latitude, deg
    double north_deg; // greatest latitude, deg
};

// Every polyline of the file, their vertices one after another.
struct Coastlines {
    std::vector<CoastLine> lines;
    std::vector<double> lon_deg; // east positive, in [-180, 180]
    std::vector<double> lat_deg; // north positive
};

// A map's box in longitude and latitude. Its longitudes are continuous:
// west_deg < east_deg, either past +-180 for a box across the antimeridian,
// no more than a turn apart.
struct CoastBox {
    double west_deg, east_deg;   // deg, east positive
    double south_deg, north_deg; // deg, north positive
};

// A part of one polyline inside a box, in the box's longitudes.
struct CoastPiece {
    bool border;                 // a border; otherwise a coastline
    double shift_deg;            // the whole turns added to the file's longitudes, deg
    std::vector<double> lon_deg; // the box's longitudes: the file's plus whole turns
    std::vector<double> lat_deg;
};

// Reads a coast file.
//
// Given:
//   path     file name
// Returned:
//   coast    its polylines (emptied first)
//   problem  when it cannot be read: the line at fault (0 for the file) and why
//   (function value) true when read whole
[[nodiscard]] bool read_coastlines(const char *path, Coastlines *coast, InputProblem *problem);

// Where a run finds the coast file: beside the stream catalogue it reads,
// else where the shipped data files are (shipped_data_file: beside the
// program, then installed).
//
// Given:
//   catalogue_path  the catalogue the run reads
// Returned (function value):
//   the first that exists, "" for none
std::string find_coastlines(const std::string &catalogue_path);

// Finds and reads the coast file for a run's maps. A missing or unreadable
// file does not stop the run: the maps are drawn without it, and one line
// on standard error says so.
//
// Given:
//   program         the program's name for the note
//   catalogue_path  the catalogue the run reads (find_coastlines)
// Returned:
//   coast           the polylines, empty when there are none to draw
void load_map_coastlines(const char *program, const std::string &catalogue_path, Coastlines *coast);

// The parts of the polylines inside a box.
//
// Given:
//   coast   the polylines
//   box     the map's box
// Returned:
//   pieces  each part inside the box (emptied first), longitudes moved by
//           the whole turns that bring the polyline into the box
//
// Method: a polyline whose own box misses the box (at every whole turn
// that could bring it in) is skipped; each side of the others is clipped to
// the box (Liang and Barsky's parametric clipping), and the sides that stay
// joined make one piece.
void coast_pieces_in_box(const Coastlines *coast, const CoastBox *box,
                         std::vector<CoastPiece> *pieces);

#endif
