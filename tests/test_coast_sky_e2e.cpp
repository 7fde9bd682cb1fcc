// trelox-sky --plots draws the shipped coast on its station map, and runs on
// without it when it is missing or faulty.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;
const std::string SOURCE = TRELOX_SOURCE_DIR;
constexpr double KM_PER_DEG = 111.195; // a degree of a great circle on a 6371 km sphere
constexpr double DEG = 3.14159265358979323846 / 180.0;

// The least distance, km, from a place to the lines of the features of a
// kind (flat about the place: near enough for a few km).
double nearest_km(const nlohmann::json &map, const std::string &kind, double lon, double lat) {
    const double kx = KM_PER_DEG * std::cos(lat * DEG);
    double best = INFINITY;
    for (const auto &f : map.at("features")) {
        if (f.at("properties").at("kind") != kind) {
            continue;
        }
        for (const auto &line : f.at("geometry").at("coordinates")) {
            for (size_t k = 0; k + 1 < line.size(); ++k) {
                const double ax = (line[k][0].get<double>() - lon) * kx;
                const double ay = (line[k][1].get<double>() - lat) * KM_PER_DEG;
                const double bx = (line[k + 1][0].get<double>() - lon) * kx;
                const double by = (line[k + 1][1].get<double>() - lat) * KM_PER_DEG;
                const double dx = bx - ax;
                const double dy = by - ay;
                const double len2 = dx * dx + dy * dy;
                double t = len2 > 0.0 ? -(ax * dx + ay * dy) / len2 : 0.0;
                t = std::fmin(1.0, std::fmax(0.0, t));
                best = std::fmin(best, std::hypot(ax + t * dx, ay + t * dy));
            }
        }
    }
    return best;
}

int features_of(const nlohmann::json &map, const std::string &kind) {
    int n = 0;
    for (const auto &f : map.at("features")) {
        n += f.at("properties").at("kind") == kind ? 1 : 0;
    }
    return n;
}

bool has_plots() {
    return run_binary(SKY, make_temp_dir(), {"--help"}).console.find("(not in this build)") ==
           std::string::npos;
}

} // namespace

// The shipped example (Utrecht, Brussels, Essen): the map's coastline runs
// along the Dutch coast at Scheveningen (52 06 N, 4 16 E) and its borders
// through the point where Belgium, Germany and the Netherlands meet near
// Vaals (50 45 17 N, 6 01 15 E), each within the 1:50m data's few km; both
// come before the stations.
TEST(SkyCoast, TheStationMapHoldsTheDutchCoastAndTheTripointNearVaals) {
    if (!has_plots()) {
        GTEST_SKIP() << "a build without pictures";
    }
    const std::string dir = make_temp_dir();
    write_file(dir + "/example.toml", read_file(SOURCE + "/data/example.toml"));
    const RunResult r = run_binary(
        SKY, dir, {"-c", SOURCE + "/data/showers.tsv", "example.toml", "--plots", "plots"}, 60);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors.find("coast"), std::string::npos) << r.errors;
    const nlohmann::json map = nlohmann::json::parse(read_file(dir + "/plots/stations.geojson"));
    EXPECT_LT(nearest_km(map, "coastline", 4.0 + 16.0 / 60.0, 52.1), 3.0);
    EXPECT_LT(nearest_km(map, "border", 6.0 + 1.0 / 60.0 + 15.0 / 3600.0,
                         50.0 + 45.0 / 60.0 + 17.0 / 3600.0),
              3.0);
    // Far from the sea and from any border: Utrecht.
    EXPECT_GT(nearest_km(map, "coastline", 5.1633, 52.09), 30.0);
    EXPECT_GT(nearest_km(map, "border", 5.1633, 52.09), 30.0);
    EXPECT_EQ(map.at("features")[0].at("properties").at("kind"), "coastline");
    EXPECT_EQ(map.at("features")[1].at("properties").at("kind"), "border");
}

// Without a coast file beside the catalogue (or installed) or with a faulty
// one the run goes on, says so in one line, and the map has no coast.
TEST(SkyCoast, AMissingOrFaultyCoastFileLeavesTheMapWithoutIt) {
    if (!has_plots()) {
        GTEST_SKIP() << "a build without pictures";
    }
    const struct {
        const char *coast; // coastlines.txt beside the catalogue, null for none
        std::string note;
    } cases[] = {
        {nullptr, "trelox-sky: warning: no coastlines.txt beside the catalogue, the program nor "
                  "in " TRELOX_DATA_DIR ": the maps have no coasts or borders\n"},
        {"coast 2\n5 51\n", "trelox-sky: warning: coastlines.txt:2: the file ends inside a "
                            "line's vertices: the maps have no coasts or borders\n"},
    };
    for (const auto &c : cases) {
        if (c.coast == nullptr && file_exists(TRELOX_DATA_DIR "/coastlines.txt")) {
            continue; // found where it is installed
        }
        const std::string dir = make_temp_dir();
        // A copy of the program with no coast file beside it (the build
        // makes one beside the program it builds).
        const std::string copy = program_copy(SKY, dir);
        write_file(dir + "/example.toml", read_file(SOURCE + "/data/example.toml"));
        write_file(dir + "/showers.tsv", read_file(SOURCE + "/data/showers.tsv"));
        if (c.coast != nullptr) {
            write_file(dir + "/coastlines.txt", c.coast);
        }
        const RunResult r = run_binary(copy, dir, {"example.toml", "--plots", "plots"}, 60);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, c.note);
        const nlohmann::json map =
            nlohmann::json::parse(read_file(dir + "/plots/stations.geojson"));
        EXPECT_EQ(features_of(map, "coastline") + features_of(map, "border"), 0);
        EXPECT_EQ(features_of(map, "station"), 3);
    }
}
