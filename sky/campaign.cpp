#include "sky/campaign.h"

#include <cmath>

#include <erfam.h>

#include "sky/common_area.h"
#include "sky/footprint.h"
#include "sky/nights.h"
#include "sky/setup_checks.h"

void pair_stations(int station_count, int pair, int *a, int *b) {
    int p = 0;
    for (int i = 0; i < station_count; ++i) {
        for (int j = i + 1; j < station_count; ++j) {
            if (p == pair) {
                *a = i;
                *b = j;
                return;
            }
            ++p;
        }
    }
    *a = 0;
    *b = 1;
}

void campaign_from_places(const CampaignPlace *aim, const CampaignPlace *stations,
                          int station_count, const Camera *cameras, const CampaignOptions *options,
                          double first_mjd, int night_count, Campaign *campaign) {
    *campaign = Campaign{};
    campaign->station_count = station_count;
    campaign->site_count = station_count + 1;
    campaign->sun_limit_deg = options->sun_limit_deg;
    campaign->min_radiant_deg = options->min_radiant_deg;
    campaign->step_min = options->step_min;
    campaign->refraction = options->refraction;
    site_from_geodetic(aim->lat_deg, aim->lon_deg, aim->height_km, &campaign->aim);
    for (int i = 0; i < station_count; ++i) {
        site_from_geodetic(stations[i].lat_deg, stations[i].lon_deg, stations[i].height_km,
                           &campaign->sites[i]);
    }
    site_from_geodetic(aim->lat_deg, aim->lon_deg, 0.0, &campaign->sites[station_count]);
    for (int i = 0; i < campaign->site_count; ++i) {
        campaign->pressure_hpa[i] =
            site_pressure_hpa(campaign->sites[i].height_km, options->refraction);
    }
    campaign->first_mjd = first_mjd;
    campaign->night_count = night_count;
    for (int i = 0; i < station_count; ++i) {
        if (cameras != nullptr) {
            campaign->camera[i] = cameras[i];
        } else {
            campaign->camera[i] = Camera{};
            campaign->camera[i].fov_deg = options->fov_deg;
            campaign->camera[i].lm = options->lm;
        }
    }
    campaign->extinction = options->extinction;
    campaign->min_angle_deg = options->min_angle_deg;
    for (int i = 0; i < station_count; ++i) {
        StationView view;
        station_view(&campaign->aim, &campaign->sites[i], &view);
        campaign->sight_az_deg[i] = view.azimuth_deg;
        campaign->sight_el_deg[i] = view.elevation_deg;
    }
    const double lat = aim->lat_deg * ERFA_DD2R;
    const double lon = aim->lon_deg * ERFA_DD2R;
    campaign->ground_up[0] = std::cos(lat) * std::cos(lon);
    campaign->ground_up[1] = std::cos(lat) * std::sin(lon);
    campaign->ground_up[2] = std::sin(lat);
    // The pairs' common areas depend on the geometry alone: once per run,
    // each camera's footprint once for all its pairs (as common_area_km2
    // makes them).
    double edge_lat[MAX_STATIONS][FOOTPRINT_RAYS];
    double edge_lon[MAX_STATIONS][FOOTPRINT_RAYS];
    int count[MAX_STATIONS];
    for (int i = 0; i < station_count; ++i) {
        count[i] = footprint_edge(&campaign->sites[i], &campaign->aim, campaign->camera[i].fov_deg,
                                  edge_lat[i], edge_lon[i]);
    }
    for (int p = 0; p < pair_count(station_count); ++p) {
        int a = 0;
        int b = 0;
        pair_stations(station_count, p, &a, &b);
        campaign->common_km2[p] = outlines_common_area_km2(
            &campaign->aim, edge_lat[a], edge_lon[a], count[a], edge_lat[b], edge_lon[b], count[b]);
    }
}

void make_campaign(const RunSetup *rs, const SetupAsRead *as_read, const double *heights_km,
                   int height_count, const CampaignOptions *options, Campaign *campaign) {
    // Longitudes are reduced once, here: 354 30 0 is 5 30 0 west.
    const CampaignPlace aim = {setup_degrees(&as_read->aim_lat),
                               reduced_longitude(setup_degrees(&as_read->aim_lon)), rs->aim_height};
    CampaignPlace stations[MAX_STATIONS];
    for (int i = 0; i < rs->station_count; ++i) {
        stations[i] = {setup_degrees(&as_read->station_lat[i]),
                       reduced_longitude(setup_degrees(&as_read->station_lon[i])),
                       i < height_count ? heights_km[i] : 0.0};
    }
    double first_mjd = 0.0;
    int night_count = 0;
    campaign_nights(rs, &first_mjd, &night_count);
    campaign_from_places(&aim, stations, rs->station_count, nullptr, options, first_mjd,
                         night_count, campaign);
}

void warn_campaign(const Campaign *campaign, const char *program, FILE *out) {
    for (int i = 0; i < campaign->station_count; ++i) {
        StationView view;
        station_view(&campaign->aim, &campaign->sites[i], &view);
        if (view.elevation_deg < LOW_SIGHT_DEG) {
            const int line = setup_line_station_lat(i);
            std::fprintf(out,
                         "%s: warning: station %d (setup lines %d-%d) sees the aiming point %.1f "
                         "deg above its horizon, %.0f km away: meteors that low are far and faint; "
                         "aim nearer the station or move it closer\n",
                         program, i + 1, line, line + 1, view.elevation_deg, view.range_km);
        }
    }
}

bool check_campaign(const Campaign *campaign, InputProblem *problem) {
    problem->line = 0;
    problem->on_command_line = false;
    const SkySite *aim = &campaign->aim;
    for (int i = 0; i < campaign->station_count; ++i) {
        const SkySite *s = &campaign->sites[i];
        const int line = setup_line_station_lat(i);
        if (!(s->height_km >= MIN_STATION_HEIGHT_KM && s->height_km <= MAX_STATION_HEIGHT_KM)) {
            problem->on_command_line = true;
            std::snprintf(problem->what, sizeof problem->what,
                          "station %d at %g km is outside %g to %g km: heights are in km (650 m is "
                          "0.65)",
                          i + 1, s->height_km, MIN_STATION_HEIGHT_KM, MAX_STATION_HEIGHT_KM);
            return false;
        }
        if (s->height_km >= aim->height_km) {
            problem->line = SETUP_LINE_HEIGHT;
            std::snprintf(problem->what, sizeof problem->what,
                          "station %d at %g km stands at or above the aiming point's %g km: "
                          "heights are in km (650 m is 0.65)",
                          i + 1, s->height_km, aim->height_km);
            return false;
        }
        StationView view;
        station_view(aim, s, &view);
        if (!(view.elevation_deg > 0.0)) {
            std::snprintf(problem->what, sizeof problem->what,
                          "station %d (lines %d-%d) sees the aiming point %.1f deg below its "
                          "horizon, %.0f km away: a line deleted, added or shifted?",
                          i + 1, line, line + 1, -view.elevation_deg, view.range_km);
            return false;
        }
        for (int j = 0; j < i; ++j) {
            const double *a = campaign->sites[j].ecef_km;
            const double *b = s->ecef_km;
            const double km =
                std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                          (a[2] - b[2]) * (a[2] - b[2]));
            if (km < MIN_STATION_SPACING_KM) {
                const int other = setup_line_station_lat(j);
                std::snprintf(problem->what, sizeof problem->what,
                              "stations %d and %d (lines %d-%d and %d-%d) are %.0f m apart: "
                              "a pair needs two places; a station entered twice?",
                              j + 1, i + 1, other, other + 1, line, line + 1, km * 1000.0);
                return false;
            }
        }
    }
    return true;
}
