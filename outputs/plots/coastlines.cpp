#include "outputs/plots/coastlines.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/data_files.h"
#include "core/text_file.h"

namespace {

constexpr int COAST_LINE_LIMIT = 80;         // characters of a line read at once
constexpr long COAST_MAX_VERTICES = 1000000; // vertices of one polyline at most
constexpr double DEG_PER_TURN = 360.0;
constexpr double HALF_TURN_DEG = 180.0;
constexpr double QUARTER_TURN_DEG = 90.0;

bool refuse(InputProblem *problem, int line, const char *what) {
    problem->line = line;
    problem->column = 0;
    problem->on_command_line = false;
    std::snprintf(problem->what, sizeof problem->what, "%s", what);
    return false;
}

// The line without its line feed; false for a line longer than the limit.
bool whole_line(char *line) {
    const size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') {
        line[n - 1] = '\0';
        return true;
    }
    return n < static_cast<size_t>(COAST_LINE_LIMIT);
}

// "lon lat": two finite numbers and nothing after them.
bool parse_vertex(const char *line, double *lon, double *lat) {
    char *end = nullptr;
    *lon = std::strtod(line, &end);
    if (end == line) {
        return false;
    }
    const char *rest = end;
    *lat = std::strtod(rest, &end);
    if (end == rest) {
        return false;
    }
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    return *end == '\0' && std::isfinite(*lon) && std::isfinite(*lat);
}

// "coast N" or "border N", 2 <= N <= COAST_MAX_VERTICES.
bool parse_head(const char *line, bool *border, long *count) {
    const char *number;
    if (std::strncmp(line, "coast ", 6) == 0) {
        *border = false;
        number = line + 6;
    } else if (std::strncmp(line, "border ", 7) == 0) {
        *border = true;
        number = line + 7;
    } else {
        return false;
    }
    char *end = nullptr;
    errno = 0;
    *count = std::strtol(number, &end, 10);
    return end != number && *end == '\0' && errno == 0 && *count >= 2 &&
           *count <= COAST_MAX_VERTICES;
}

// A side from (x0, y0) to (x1, y1) clipped to the box (Liang-Barsky): false
// when none of it is inside or it only touches the box, otherwise the
// parameters t0 < t1 in [0, 1] of the part inside.
bool clip_side(double x0, double y0, double x1, double y1, const CoastBox *box, double *t0,
               double *t1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box->west_deg, box->east_deg - x0, y0 - box->south_deg,
                         box->north_deg - y0};
    double lo = 0.0;
    double hi = 1.0;
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) {
                return false; // parallel to this edge and outside it
            }
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0) {
            lo = std::fmax(lo, t);
        } else {
            hi = std::fmin(hi, t);
        }
    }
    if (lo >= hi) {
        return false; // outside, or touching the box at one point
    }
    *t0 = lo;
    *t1 = hi;
    return true;
}

// The parts of one polyline inside the box, its longitudes moved by shift.
void line_pieces(const Coastlines *coast, const CoastLine *line, double shift, const CoastBox *box,
                 std::vector<CoastPiece> *pieces) {
    CoastPiece piece = {line->border, shift, {}, {}};
    for (size_t k = line->first; k + 1 < line->first + line->count; ++k) {
        const double x0 = coast->lon_deg[k] + shift;
        const double y0 = coast->lat_deg[k];
        const double x1 = coast->lon_deg[k + 1] + shift;
        const double y1 = coast->lat_deg[k + 1];
        double t0 = 0.0;
        double t1 = 0.0;
        if (!clip_side(x0, y0, x1, y1, box, &t0, &t1)) {
            if (piece.lon_deg.size() >= 2) {
                pieces->push_back(piece);
            }
            piece.lon_deg.clear();
            piece.lat_deg.clear();
            continue;
        }
        if (piece.lon_deg.empty()) {
            // The first side, or one entering the box (a side that leaves
            // or misses it has ended the piece before): a piece begins here.
            if (piece.lon_deg.size() >= 2) {
                pieces->push_back(piece);
            }
            piece.lon_deg.assign(1, x0 + t0 * (x1 - x0));
            piece.lat_deg.assign(1, y0 + t0 * (y1 - y0));
        }
        if (t1 < 1.0) {
            piece.lon_deg.push_back(x0 + t1 * (x1 - x0));
            piece.lat_deg.push_back(y0 + t1 * (y1 - y0));
            pieces->push_back(piece); // leaving the box
            piece.lon_deg.clear();
            piece.lat_deg.clear();
        } else {
            piece.lon_deg.push_back(x1);
            piece.lat_deg.push_back(y1);
        }
    }
    if (piece.lon_deg.size() >= 2) {
        pieces->push_back(piece);
    }
}

} // namespace

bool read_coastlines(const char *path, Coastlines *coast, InputProblem *problem) {
    coast->lines.clear();
    coast->lon_deg.clear();
    coast->lat_deg.clear();
    FILE *file = open_text_for_reading(path);
    if (file == nullptr) {
        return refuse(problem, 0, std::strerror(errno));
    }
    char line[COAST_LINE_LIMIT + 1];
    int number = 0;
    long left = 0; // vertices still to come in the current polyline
    bool ok = true;
    while (ok && read_text_line(file, COAST_LINE_LIMIT, line)) {
        ++number;
        if (left == 0 && line[0] == '#') {
            // A comment, of any length.
            while (!whole_line(line) && read_text_line(file, COAST_LINE_LIMIT, line)) {
            }
            continue;
        }
        if (!whole_line(line)) {
            ok = refuse(problem, number, "line too long");
            break;
        }
        if (left == 0) {
            bool border = false;
            long count = 0;
            if (!parse_head(line, &border, &count)) {
                ok = refuse(problem, number,
                            "give \"coast N\" or \"border N\" with N from 2 to 1000000");
                break;
            }
            coast->lines.push_back({border, coast->lon_deg.size(), static_cast<size_t>(count),
                                    HALF_TURN_DEG, -HALF_TURN_DEG, QUARTER_TURN_DEG,
                                    -QUARTER_TURN_DEG});
            left = count;
            continue;
        }
        double lon = 0.0;
        double lat = 0.0;
        if (!parse_vertex(line, &lon, &lat) || std::fabs(lon) > HALF_TURN_DEG ||
            std::fabs(lat) > QUARTER_TURN_DEG) {
            ok = refuse(problem, number,
                        "give \"lon lat\" in degrees, lon -180 to 180, lat -90 to 90");
            break;
        }
        CoastLine *last = &coast->lines.back();
        last->west_deg = std::fmin(last->west_deg, lon);
        last->east_deg = std::fmax(last->east_deg, lon);
        last->south_deg = std::fmin(last->south_deg, lat);
        last->north_deg = std::fmax(last->north_deg, lat);
        coast->lon_deg.push_back(lon);
        coast->lat_deg.push_back(lat);
        --left;
    }
    if (ok && std::ferror(file)) {
        ok = refuse(problem, 0, std::strerror(errno));
    }
    std::fclose(file);
    if (ok && left > 0) {
        ok = refuse(problem, number, "the file ends inside a line's vertices");
    }
    if (!ok) {
        coast->lines.clear();
        coast->lon_deg.clear();
        coast->lat_deg.clear();
    }
    return ok;
}

std::string find_coastlines(const std::string &catalogue_path) {
    const size_t slash = catalogue_path.find_last_of('/');
    const std::string beside = slash == std::string::npos
                                   ? std::string(COASTLINES_NAME)
                                   : catalogue_path.substr(0, slash + 1) + COASTLINES_NAME;
    FILE *file = open_text_for_reading(beside.c_str());
    if (file != nullptr) {
        std::fclose(file);
        return beside;
    }
    // Else where every shipped data file is found: beside the program (a
    // build tree makes the coastlines there), then installed.
    return shipped_data_file(COASTLINES_NAME);
}

void load_map_coastlines(const char *program, const std::string &catalogue_path,
                         Coastlines *coast) {
    coast->lines.clear();
    coast->lon_deg.clear();
    coast->lat_deg.clear();
    const std::string path = find_coastlines(catalogue_path);
    if (path.empty()) {
        std::fprintf(stderr,
                     "%s: warning: no %s beside the catalogue, the program nor in %s: the maps "
                     "have no coasts or borders\n",
                     program, COASTLINES_NAME, TRELOX_DATA_DIR);
        return;
    }
    InputProblem problem;
    if (!read_coastlines(path.c_str(), coast, &problem)) {
        if (problem.line > 0) {
            std::fprintf(stderr, "%s: warning: %s:%d: %s: the maps have no coasts or borders\n",
                         program, path.c_str(), problem.line, problem.what);
        } else {
            std::fprintf(stderr, "%s: warning: %s: %s: the maps have no coasts or borders\n",
                         program, path.c_str(), problem.what);
        }
    }
}

void coast_pieces_in_box(const Coastlines *coast, const CoastBox *box,
                         std::vector<CoastPiece> *pieces) {
    pieces->clear();
    for (const CoastLine &line : coast->lines) {
        if (line.north_deg < box->south_deg || line.south_deg > box->north_deg) {
            continue;
        }
        // Every whole turn that brings the line's box over the map's.
        const double first = std::ceil((box->west_deg - line.east_deg) / DEG_PER_TURN);
        const double last = std::floor((box->east_deg - line.west_deg) / DEG_PER_TURN);
        for (double turn = first; turn <= last; turn += 1.0) {
            line_pieces(coast, &line, turn * DEG_PER_TURN, box, pieces);
        }
    }
}
