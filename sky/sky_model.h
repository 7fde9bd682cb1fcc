#ifndef TRELOX_SKY_SKY_MODEL_H
#define TRELOX_SKY_SKY_MODEL_H

// The campaign as the sky program sees it: places on the WGS84 ellipsoid and
// the options in force. Filled once before the nights are computed.

#include "sky/ephemeris.h"
#include "sky/geodesy.h"

struct SkyModel {
    SkySite aim;                        // the aiming point, at its height
    SkySite sites[MAX_SKY_SITES];       // the stations, then the aiming point's ground point
    double pressure_hpa[MAX_SKY_SITES]; // refraction pressure of each site (0: none)
    int station_count;                  // 2 to MAX_STATIONS
    int site_count;                     // station_count + 1
    double sun_limit_deg;               // dark while the Sun's centre is below this, deg
    double min_radiant_deg;             // radiant altitude below this is low (flag L), deg
    int step_min;                       // minutes between rows, a divisor of 60
    bool refraction;                    // refracted (true) or geometric altitudes
};

// Index of the aiming point's ground point among the sites.
inline int ground_site(const SkyModel *model) {
    return model->site_count - 1;
}

#endif
