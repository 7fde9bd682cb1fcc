#include "engine/aim_geometry.h"

#include <cmath>

#include <erfam.h>

#include "sky/common_area.h"
#include "sky/footprint.h"

void aim_geometry(const CampaignPlace *aim, Campaign *campaign) {
    const int g = ground_site(campaign);
    site_from_geodetic(aim->lat_deg, aim->lon_deg, aim->height_km, &campaign->aim);
    site_from_geodetic(aim->lat_deg, aim->lon_deg, 0.0, &campaign->sites[g]);
    campaign->pressure_hpa[g] =
        site_pressure_hpa(campaign->sites[g].height_km, campaign->refraction);
    for (int i = 0; i < campaign->station_count; ++i) {
        StationView view;
        station_view(&campaign->aim, &campaign->sites[i], &view);
        campaign->sight_az_deg[i] = view.azimuth_deg;
        campaign->sight_el_deg[i] = view.elevation_deg;
        sight_sky(campaign->camera[i].star_lm, view.azimuth_deg, view.elevation_deg,
                  campaign->extinction, &campaign->sight_sky[i]);
    }
    const double lat = aim->lat_deg * ERFA_DD2R;
    const double lon = aim->lon_deg * ERFA_DD2R;
    campaign->ground_up[0] = std::cos(lat) * std::cos(lon);
    campaign->ground_up[1] = std::cos(lat) * std::sin(lon);
    campaign->ground_up[2] = std::sin(lat);
    // The pairs' common areas depend on the geometry alone: each camera's
    // footprint once for all its pairs (as common_area_km2 makes them).
    double edge_lat[MAX_STATIONS][FOOTPRINT_RAYS];
    double edge_lon[MAX_STATIONS][FOOTPRINT_RAYS];
    int count[MAX_STATIONS];
    for (int i = 0; i < campaign->station_count; ++i) {
        count[i] = footprint_edge(&campaign->sites[i], &campaign->aim, &campaign->camera[i],
                                  edge_lat[i], edge_lon[i]);
    }
    pairs_common_area_km2(&campaign->aim, edge_lat, edge_lon, count, campaign->station_count,
                          campaign->common_km2);
}
