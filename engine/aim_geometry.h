#ifndef TRELOX_ENGINE_AIM_GEOMETRY_H
#define TRELOX_ENGINE_AIM_GEOMETRY_H

// The aiming geometry: what a campaign's aiming point decides, made anew
// for each point the stations may aim at. The stations, their cameras, the
// options and the nights stay as they are; the night table's astronomy does
// not depend on the point at all. Cheap beside a night's astronomy: the
// footprints and their common areas are most of it.

#include "sky/campaign.h"

// Aims a campaign's stations at a point.
//
// Given:
//   aim       the aiming point (geodetic latitude, deg; longitude, deg,
//             east positive, as the campaign keeps it; height, km)
// Given and returned:
//   campaign  given: its stations (sites 0 to station_count - 1 with their
//             pressures), site_count, cameras, extinction and refraction;
//             returned: the aiming point, its ground point as the last site
//             with its refraction pressure (site_pressure_hpa), each
//             camera's line of sight (azimuth from north, geometric
//             elevation) and the sky along it (sight_sky), the ground
//             point's ellipsoid normal, and each pair's common area at the
//             aiming height
//
// Method: the sites from their geodetic coordinates (site_from_geodetic);
// each camera's footprint once for all its pairs (footprint_edge), the
// pairs' common areas from them (pairs_common_area_km2).
void aim_geometry(const CampaignPlace *aim, Campaign *campaign);

#endif
