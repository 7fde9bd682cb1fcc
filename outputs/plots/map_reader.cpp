/*
 * Gathers a campaign's stations, cameras and aiming point into one StationMap, adds the area each
 * pair of stations shares, and hands it to write_station_map. The stations come first because the
 * pair outlines are cut from the footprints stored with them. The map holds the coastlines and the
 * pair list by pointer, so both must outlive the write.
 */
#include "outputs/plots/map_reader.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "campaign/campaign_file.h"
#include "outputs/plots/station_map.h"
#include "sky/common_area.h"
#include "sky/footprint.h"

// The loops below fill the map's fixed arrays without a check at run time, so a raised limit has
// to fail here.
static_assert(MAX_STATIONS <= MAP_MAX_STATIONS, "the map holds every station");
static_assert(FOOTPRINT_RAYS <= MAP_FIELD_VERTICES, "the map holds every footprint vertex");
static_assert(CAMPAIGN_NAME_BYTES <= MAP_NAME_CHARS, "the map holds every station's name");

bool write_campaign_map(const char *dir, const Campaign *campaign, const StationSummary *summary,
                        const Coastlines *coast, PendingFiles *pending, std::string *path) {
    StationMap map;
    // Clears the station slots past station_count too. This needs StationMap to stay plain data: a
    // member with a constructor, such as a std::vector, would be overwritten.
    std::memset(&map, 0, sizeof map);
    map.station_count = campaign->station_count;
    for (int i = 0; i < campaign->station_count; ++i) {
        MapSite *site = &map.station[i];
        if (campaign->station_name[i][0] != '\0') {
            std::snprintf(site->name, sizeof site->name, "%s", campaign->station_name[i]);
        } else {
            // Counted from 1: an unnamed station at index 0 becomes "Station 1".
            std::snprintf(site->name, sizeof site->name, "Station %d", i + 1);
        }
        site->lat_deg = campaign->sites[i].lat_deg;
        site->lon_deg = campaign->sites[i].lon_deg;
        site->height_km = campaign->sites[i].height_km;
        site->azimuth_deg = summary[i].view.azimuth_deg;
        site->elevation_deg = summary[i].elevation_deg;
        const Camera *camera = &campaign->camera[i];
        site->field_count = footprint_edge(&campaign->sites[i], &campaign->aim, camera,
                                           site->field_lat_deg, site->field_lon_deg);
        site->field.rectangular = camera->rectangular;
        site->field.fov_deg = camera->fov_deg;
        site->field.width_deg = camera->fov_width_deg;
        site->field.height_deg = camera->fov_height_deg;
        site->field.rotation_deg = camera->rotation_deg;
    }
    std::snprintf(map.aim.name, sizeof map.aim.name, "%s", "Aiming point");
    map.aim.lat_deg = campaign->aim.lat_deg;
    map.aim.lon_deg = campaign->aim.lon_deg;
    map.aim.height_km = campaign->aim.height_km;
    map.coast = coast;
    // Each pair's common area: its outline from the footprints above, its
    // area the campaign's (the one the text and the CSV give).
    std::vector<MapPairArea> pairs;
    const int pair_total = pair_count(campaign->station_count);
    for (int p = 0; p < pair_total; ++p) {
        MapPairArea pair;
        pair_stations(campaign->station_count, p, &pair.a, &pair.b);
        // p picks both the two stations and their area, so common_km2 must be in the order of
        // pair_stations.
        pair.area_km2 = campaign->common_km2[p];
        const MapSite *a = &map.station[pair.a];
        const MapSite *b = &map.station[pair.b];
        std::vector<CommonPart> parts;
        if (!common_outline(&campaign->aim, a->field_lat_deg, a->field_lon_deg, a->field_count,
                            b->field_lat_deg, b->field_lon_deg, b->field_count, &parts)) {
            parts.clear(); // GEOS failed: the pair is left off the map
        }
        for (CommonPart &part : parts) {
            pair.part_lat_deg.push_back(std::move(part.lat_deg));
            pair.part_lon_deg.push_back(std::move(part.lon_deg));
        }
        // A failed pair is pushed too, without parts, so that pairs keeps the pair_total entries
        // counted below.
        pairs.push_back(std::move(pair));
    }
    // Taken after the last push_back, since growth may move the array.
    map.pairs = pairs.data();
    map.pair_count = pair_total;
    *path = folder_name(dir) + "/stations.geojson";
    // path is set before the write, so a caller can name the file that failed.
    return write_station_map(&map, pending_path(pending, *path).c_str());
}
