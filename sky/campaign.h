#ifndef TRELOX_SKY_CAMPAIGN_H
#define TRELOX_SKY_CAMPAIGN_H

// The campaign as the sky programs run it: the stations and the aiming
// point on the WGS84 ellipsoid, the cameras, the options in force and the
// nights of the period. A plain record: assembled once by the campaign's
// reader (campaign/campaign_build.h), aimed anew by the engine's aiming
// geometry (engine/aim_geometry.h); the physics, the night engine and every
// reader take it as given.

#include "sky/ephemeris.h"
#include "sky/geodesy.h"
#include "sky/sky_brightness.h"

// Station pairs of up to MAX_STATIONS stations.
constexpr int MAX_PAIRS = MAX_STATIONS * (MAX_STATIONS - 1) / 2;

// What the command line sets.
struct CampaignOptions {
    double sun_limit_deg;   // dark while the Sun's centre is below this, deg
    double min_radiant_deg; // radiant altitude below this is low (flag L), deg
    int step_min;           // minutes between rows, a divisor of 60
    bool refraction;        // refracted (true) or geometric altitudes
    // The expected-meteor model:
    double fov_deg;       // each camera's full field of view, circular, deg
    double star_lm;       // each camera's stellar limiting magnitude (Camera::star_lm)
    double frame_rate_hz; // each camera's frames per second, Hz
    int pixels;           // each camera's pixels across its field (Camera::pixels)
    double extinction;    // extinction, mag per airmass
    double min_angle_deg; // least convergence angle of a pair's row that counts, deg
    double efficiency;    // detection efficiency (Campaign::efficiency)
    double sporadic_hr;   // sporadic hourly rate at the apex's horizon; 0 leaves it out
};

// The model's defaults: a wide low-light video camera (an assumption).
constexpr double DEFAULT_FOV_DEG = 60.0;
constexpr double DEFAULT_STAR_LM = 6.0;
constexpr double DEFAULT_FRAME_RATE_HZ = 25.0;
constexpr int DEFAULT_PIXELS = 1280;
constexpr double DEFAULT_EXTINCTION = 0.25;
constexpr double DEFAULT_MIN_ANGLE_DEG = 15.0;
// The share of meteors two identical video cameras detect of those they
// could: Albin et al. 2017, Geosci. Instrum. Method. Data Syst. 6, 125.
constexpr double DEFAULT_EFFICIENCY = 0.55;
constexpr double DEFAULT_SPORADIC_HR = 10.0;

// Bytes kept of a station's name (UTF-8), its terminating zero included.
constexpr int STATION_NAME_BYTES = 64;
// Bytes kept of a time zone's name (IANA, such as "Europe/Amsterdam"), zero included.
constexpr int TIME_ZONE_BYTES = 64;

// A station's camera: its field of view, centred on the line of sight to the
// aiming point, how faint a star it records there, and its frames.
struct Camera {
    bool rectangular;      // a rectangular field; otherwise circular
    double fov_deg;        // circular: the field's full diameter, deg
    double fov_width_deg;  // rectangular: full width, deg (horizontal at rotation 0)
    double fov_height_deg; // rectangular: full height, deg
    double rotation_deg;   // rectangular: turned about the line of sight, deg
    // Stellar limiting magnitude: the faintest star the camera records at
    // its field centre under a dark moonless sky, pointed at the campaign's
    // own aiming point.
    double star_lm;
    double frame_rate_hz; // frames per second, Hz
    int pixels;           // pixels across the field's width (rectangular) or diameter (circular)
};

struct Campaign {
    SkySite aim;                        // the aiming point, at its height
    SkySite sites[MAX_SKY_SITES];       // the stations, then the aiming point's ground point
    double pressure_hpa[MAX_SKY_SITES]; // refraction pressure of each site (0: none)
    int station_count;                  // 2 to MAX_STATIONS
    int site_count;                     // station_count + 1
    double sun_limit_deg;               // dark while the Sun's centre is below this, deg
    double min_radiant_deg;             // radiant altitude below this is low (flag L), deg
    int step_min;                       // minutes between rows, a divisor of 60
    bool refraction;                    // refracted (true) or geometric altitudes
    double first_mjd;                   // 0h UT of the first evening's date, UTC MJD
    int night_count;                    // evenings of the period, at least 1
    Camera camera[MAX_STATIONS];        // each station's camera
    double extinction;                  // mag per airmass
    double min_angle_deg;               // least convergence angle that counts, deg
    double efficiency;                  // detection efficiency of two identical video cameras
    double sporadic_hr;                 // sporadic hourly rate at the apex's horizon (0: none)
    double sight_az_deg[MAX_STATIONS];  // each camera's field centre: azimuth from north, deg
    double sight_el_deg[MAX_STATIONS];  // and geometric elevation, deg
    SightSky sight_sky[MAX_STATIONS];   // each line of sight's part of the cameras' limits
    // The field centre's zenith distance at which each camera's star_lm
    // holds: as it points at the campaign's own aiming point, deg.
    double star_lm_zenith_deg[MAX_STATIONS];
    // Each camera's stellar limit at its field centre as it points now
    // (moved_star_lm), mag.
    double sight_star_lm[MAX_STATIONS];
    // Each camera's star_lm holds wherever it points: a classic setup file,
    // which carries no camera of its own (and so cannot carry a limit moved
    // with a new aiming point).
    bool limits_held;
    double common_km2[MAX_PAIRS]; // area both cameras of a pair see at the aiming height
    double ground_up[3];          // the ground point's ellipsoid normal, ECEF unit vector
    // Each station's name, UTF-8; "" for none (the outputs then number it).
    char station_name[MAX_STATIONS][STATION_NAME_BYTES];
    // The campaign's time zone, an IANA name; "" for UT alone.
    char time_zone[TIME_ZONE_BYTES];
};

// Index of the aiming point's ground point among the sites.
//
// Note: the ground point is the point on the ellipsoid below the aiming
// point (height 0). It is the last site, after the stations; the Moon of the
// rows, the M flag and the rows' Sun rule are taken there.
inline int ground_site(const Campaign *campaign) {
    return campaign->site_count - 1;
}

// Number of station pairs.
//
// Given:
//   station_count  stations
// Returned (function value):
//   station_count (station_count - 1) / 2
inline int pair_count(int station_count) {
    return station_count * (station_count - 1) / 2;
}

// The pair index's two stations.
//
// Given:
//   station_count  stations
//   pair           index, 0 to pair_count(station_count) - 1
// Returned:
//   a, b           station indices, a < b, in the order 1-2, 1-3, ..., 2-3, ...
void pair_stations(int station_count, int pair, int *a, int *b);

// A place on the WGS84 ellipsoid.
struct CampaignPlace {
    double lat_deg;   // geodetic latitude, deg, north positive
    double lon_deg;   // longitude, deg, east positive
    double height_km; // above the ellipsoid, km
};

#endif
