// Fuzz target: the station map on records of arbitrary geometry, the
// footprint's fields replaced by arbitrary edges. The input is read as
// little-endian 32-bit integers, each a value in 1e-5 deg (or km): one for
// the number of stations and the field's size, then per station its
// latitude, longitude, height and field vertices, then the aiming point.
// What is written must parse, with every longitude in [-180, 180] and no
// side of a line or ring longer than half a turn of longitude (but the one
// that closes a field along a pole); inputs with a latitude beyond 90 deg
// are only written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_work_dir.h"
#include "outputs/plots/station_map.h"

namespace {

constexpr double UNITS_PER_DEG = 1e5;

// The next value of the input, 0 past its end.
struct Reader {
    const uint8_t *data;
    size_t size;
    size_t at = 0;

    int32_t next_int() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k, ++at) {
            v |= static_cast<uint32_t>(at < size ? data[at] : 0) << (8 * k);
        }
        int32_t s;
        std::memcpy(&s, &v, sizeof s);
        return s;
    }
    double next() {
        return next_int() / UNITS_PER_DEG;
    }
};

bool sane = true; // every latitude of the record within +-90

double latitude(Reader *r) {
    const double lat = r->next();
    sane = sane && std::fabs(lat) <= 90.0;
    return lat;
}

// Checks the positions of a line or ring: longitudes in range, sides of at
// most half a turn unless they run along a pole.
void check_positions(const nlohmann::json &line) {
    for (size_t k = 0; k < line.size(); ++k) {
        const double lon = line[k].at(0).get<double>();
        if (!(std::fabs(lon) <= 180.0)) {
            __builtin_trap();
        }
        if (k + 1 < line.size()) {
            const double next_lon = line[k + 1].at(0).get<double>();
            const double lat = line[k].at(1).get<double>();
            const bool along_pole =
                std::fabs(lat) == 90.0 && line[k + 1].at(1).get<double>() == lat;
            if (!along_pole && std::fabs(next_lon - lon) > 180.0) {
                __builtin_trap();
            }
        }
    }
}

void check_map(const std::string &text) {
    const nlohmann::json doc = nlohmann::json::parse(text);
    for (const auto &f : doc.at("features")) {
        const auto &g = f.at("geometry");
        const std::string type = g.at("type");
        const auto &c = g.at("coordinates");
        if (type == "Point") {
            check_positions(nlohmann::json::array({c}));
        } else if (type == "LineString") {
            check_positions(c);
        } else if (type == "MultiLineString" || type == "Polygon") {
            for (const auto &line : c) {
                check_positions(line);
                if (type == "Polygon" && line.front() != line.back()) {
                    __builtin_trap();
                }
            }
        } else if (type == "MultiPolygon") {
            for (const auto &polygon : c) {
                for (const auto &ring : polygon) {
                    check_positions(ring);
                    if (ring.front() != ring.back()) {
                        __builtin_trap();
                    }
                }
            }
        } else {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    enter_fuzz_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Reader r = {data, size};
    const uint32_t head = static_cast<uint32_t>(r.next_int());
    StationMap map;
    std::memset(&map, 0, sizeof map);
    map.station_count = 1 + static_cast<int>(head % MAP_MAX_STATIONS);
    const int vertices = static_cast<int>((head >> 8) % (MAP_FIELD_VERTICES + 1));
    sane = true;
    for (int i = 0; i < map.station_count; ++i) {
        MapSite *st = &map.station[i];
        std::snprintf(st->name, sizeof st->name, "Station %d", i + 1);
        st->lat_deg = latitude(&r);
        st->lon_deg = r.next();
        st->height_km = r.next();
        st->field_count = vertices;
        st->field.fov_deg = 1.0;
        for (int k = 0; k < vertices; ++k) {
            st->field_lat_deg[k] = latitude(&r);
            st->field_lon_deg[k] = r.next();
        }
    }
    std::snprintf(map.aim.name, sizeof map.aim.name, "Aiming point");
    map.aim.lat_deg = latitude(&r);
    map.aim.lon_deg = r.next();
    map.aim.height_km = r.next();
    if (!write_station_map(&map, "stations.geojson")) {
        __builtin_trap(); // names are UTF-8, the directory writable
    }
    if (sane) {
        FILE *file = std::fopen("stations.geojson", "rb");
        std::string text;
        char buffer[65536];
        for (size_t n; file != nullptr && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text.append(buffer, n);
        }
        if (file != nullptr) {
            std::fclose(file);
        }
        check_map(text);
    }
    return 0;
}
