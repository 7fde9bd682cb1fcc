/*
 * Turns the stations and their aiming point into a GeoJSON FeatureCollection and writes it to a
 * file. The aiming point comes first, then a point and a sight line for each station, then the
 * field-of-view polygons when a field is given. Coordinates pass through one rounding helper, so a
 * site has identical numbers in each feature that uses it. The document is built and serialized in
 * memory before the file is opened.
 */
#include "sky/plots/station_map.h"

#include "core/text_file.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double METRES_PER_KM = 1000.0;
constexpr double COORD_STEPS_PER_DEG = 1e7;  // lon and lat written to 1e-7 deg (~1 cm)
constexpr double HEIGHT_STEPS_PER_M = 100.0; // heights written to 0.01 m
// A value rounded to whole steps; divided last, so the decimal prints short.
double quantize(double v, double steps_per_unit) {
    // With 1e7 steps, 12.34567891 becomes 123456789 steps and then 12.3456789.
    return std::round(v * steps_per_unit) / steps_per_unit;
}

nlohmann::json position(double lon_deg, double lat_deg, double height_m) {
    // GeoJSON order: longitude before latitude, then height in metres.
    return nlohmann::json::array({quantize(lon_deg, COORD_STEPS_PER_DEG),
                                  quantize(lat_deg, COORD_STEPS_PER_DEG),
                                  quantize(height_m, HEIGHT_STEPS_PER_M)});
}

nlohmann::json site_position(const MapSite *site) {
    return position(site->lon_deg, site->lat_deg, site->height_km * METRES_PER_KM);
}

nlohmann::json feature(const char *type, nlohmann::json coordinates, nlohmann::json properties) {
    return {{"type", "Feature"},
            {"geometry", {{"type", type}, {"coordinates", std::move(coordinates)}}},
            {"properties", std::move(properties)}};
}

} // namespace

bool write_station_map(const StationMap *map, const char *path) {
    nlohmann::json features = nlohmann::json::array();
    const int count = map->station_count < MAP_MAX_STATIONS ? map->station_count : MAP_MAX_STATIONS;
    const double aim_h_m = map->aim.height_km * METRES_PER_KM;
    // The null angles give this point the same property keys as the stations.
    features.push_back(feature("Point", site_position(&map->aim),
                               {{"kind", "aiming point"},
                                {"name", map->aim.name},
                                {"height_km", map->aim.height_km},
                                {"azimuth_deg", nullptr},
                                {"elevation_deg", nullptr}}));
    for (int i = 0; i < count; ++i) {
        const MapSite *st = &map->station[i];
        features.push_back(feature("Point", site_position(st),
                                   {{"kind", "station"},
                                    {"name", st->name},
                                    {"height_km", st->height_km},
                                    {"azimuth_deg", st->azimuth_deg},
                                    {"elevation_deg", st->elevation_deg}}));
        features.push_back(feature(
            "LineString", nlohmann::json::array({site_position(st), site_position(&map->aim)}),
            {{"kind", "line of sight"},
             {"name", st->name},
             {"aim_height_km", map->aim.height_km}}));
    }
    if (map->fov_deg > 0.0) {
        for (int i = 0; i < count; ++i) {
            const double *lat = map->station[i].field_lat_deg;
            const double *lon = map->station[i].field_lon_deg;
            const int n = map->station[i].field_count;
            // Fewer than three corners enclose no area; this also keeps the k % n below from
            // dividing by zero.
            if (n < 3) {
                continue;
            }
            nlohmann::json ring = nlohmann::json::array();
            // Runs one past the last corner because a GeoJSON ring must repeat its first position:
            // n = 4 gives corners 0, 1, 2, 3, 0.
            for (int k = 0; k <= n; ++k) {
                ring.push_back(position(lon[k % n], lat[k % n], aim_h_m));
            }
            // Polygon coordinates are a list of rings, hence the extra array around the single
            // outer ring.
            features.push_back(feature("Polygon", nlohmann::json::array({ring}),
                                       {{"kind", "field of view"},
                                        {"name", map->station[i].name},
                                        {"fov_deg", map->fov_deg},
                                        {"aim_height_km", map->aim.height_km}}));
        }
    }
    const nlohmann::json doc = {{"type", "FeatureCollection"}, {"features", features}};
    std::string text;
    try {
        // Serialized before fopen, so a failure here leaves an existing file at path untouched.
        text = doc.dump(1);
    } catch (const nlohmann::json::exception &) {
        return false; // a name that is not UTF-8
    }
    text += '\n';
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close stands first in the condition so that it runs even after a short write.
    return close_written_file(file) && ok;
}
