// Fuzz target: the maps' coast file on arbitrary bytes, and the parts of
// what it accepts inside boxes of the maps (one across the antimeridian):
// every accepted line has at least two vertices within the file's ranges,
// and every part lies inside its box with at least two vertices.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_work_dir.h"
#include "outputs/plots/coastlines.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    enter_fuzz_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    write_fuzz_file("coastlines.txt", data, size);
    Coastlines coast;
    InputProblem problem;
    if (!read_coastlines("coastlines.txt", &coast, &problem)) {
        if (!coast.lines.empty() || !coast.lon_deg.empty() || problem.line < 0) {
            __builtin_trap();
        }
        return 0;
    }
    if (coast.lon_deg.size() != coast.lat_deg.size()) {
        __builtin_trap();
    }
    for (const CoastLine &line : coast.lines) {
        if (line.count < 2 || line.first + line.count > coast.lon_deg.size()) {
            __builtin_trap();
        }
    }
    for (size_t k = 0; k < coast.lon_deg.size(); ++k) {
        if (!(std::fabs(coast.lon_deg[k]) <= 180.0) || !(std::fabs(coast.lat_deg[k]) <= 90.0)) {
            __builtin_trap();
        }
    }
    const CoastBox boxes[] = {
        {3.0, 8.0, 49.5, 53.5}, {170.0, 200.0, -25.0, -10.0}, {-180.0, 180.0, -90.0, 90.0}};
    std::vector<CoastPiece> pieces;
    for (const CoastBox &box : boxes) {
        coast_pieces_in_box(&coast, &box, &pieces);
        for (const CoastPiece &p : pieces) {
            if (p.lon_deg.size() < 2 || p.lon_deg.size() != p.lat_deg.size()) {
                __builtin_trap();
            }
            for (size_t k = 0; k < p.lon_deg.size(); ++k) {
                const double slack = 1e-9;
                if (!(p.lon_deg[k] >= box.west_deg - slack &&
                      p.lon_deg[k] <= box.east_deg + slack &&
                      p.lat_deg[k] >= box.south_deg - slack &&
                      p.lat_deg[k] <= box.north_deg + slack)) {
                    __builtin_trap();
                }
            }
        }
    }
    return 0;
}
