#ifndef TRELOX_SKY_PLOTS_CAMPAIGN_SHEET_H
#define TRELOX_SKY_PLOTS_CAMPAIGN_SHEET_H

// The campaign sheet: a PDF file with one A4 page per station, for printing
// and taking to the camera: where to point (azimuth from north and
// elevation in large type, a compass rose with the direction), the camera's
// field and the partner stations, the nights with their dark windows and
// Moon, and the best hours of each stream for the pairs the station belongs
// to with their expected meteors.
//
// Times are hours UT counted from 0h UT of the night's date (the evening's
// calendar date): 27.0 is 03:00 UT the next morning. With a time zone each
// time carries the zone's offset and abbreviation then, and the sheet shows
// local clock times.

#include "outputs/plots/plot_failure.h"

constexpr int SHEET_MAX_STATIONS = 4;
constexpr int SHEET_MAX_NIGHTS = 62;    // two months of nights
constexpr int SHEET_MAX_BEST = 96;      // best-hour lines (stream, pair, night)
constexpr int SHEET_MAX_MOON_SPANS = 2; // Moon up within one dark window
constexpr int SHEET_NAME_CHARS = 48;    // names, terminating NUL included
constexpr int SHEET_ABBREV_CHARS = 8;   // a zone's abbreviation, terminating NUL included
constexpr int SHEET_ZONE_CHARS = 64;    // a zone's name, terminating NUL included

// A time's local clock: the zone's offset and abbreviation then.
struct SheetClock {
    double offset_h;                 // local clock time less UT, hours
    char abbrev[SHEET_ABBREV_CHARS]; // "CEST"
};

// A span of time, start_h <= end_h, hours UT from 0h UT of the night's date.
struct SheetSpan {
    double start_h;
    double end_h;
    SheetClock start_clock; // with a time zone: the clock at each end
    SheetClock end_clock;
};

// A station and where it points.
struct SheetStation {
    char name[SHEET_NAME_CHARS]; // UTF-8; "" for none (the page head says "Station n")
    double lat_deg;              // geodetic latitude, deg, north positive
    double lon_deg;              // longitude, deg, east positive
    double height_km;            // above the WGS84 ellipsoid, km
    double azimuth_deg;          // pointing, from north through east, deg
    double elevation_deg;        // pointing, above the horizon, deg
    double range_km;             // slant range to the aiming point, km
    // The camera's field: circular (fov_deg across) or rectangular
    // (fov_width_deg x fov_height_deg, turned rotation_deg about the line of sight).
    int rectangular;
    double fov_deg;
    double fov_width_deg;
    double fov_height_deg;
    double rotation_deg;
};

// One night of the campaign.
struct SheetNight {
    char night[SHEET_NAME_CHARS];            // the evening's date, "2026-08-12"
    int has_dark;                            // nonzero when there is a common dark window
    double suggested_sun_deg;                // without one: a --sun that gives one, deg
    SheetSpan dark;                          // the common dark window
    double moon_illum;                       // Moon's illuminated fraction 0..1
    int moon_count;                          // spans of Moon up within the dark window
    SheetSpan moon_up[SHEET_MAX_MOON_SPANS]; //
};

// The best hours of one stream for one pair on one night.
struct SheetBest {
    char stream[SHEET_NAME_CHARS]; // stream name
    int pair_a;                    // first station of the pair, index from 0
    int pair_b;                    // second station of the pair, index from 0
    char night[SHEET_NAME_CHARS];  // the evening's date
    SheetSpan hours;               // the best hours, UT
    double angle_deg;              // convergence angle in them, deg (unshown for the background)
    double expected;               // the pair's expected meteors in them
    int background;                // nonzero for the sporadic background (no radiant, no angle)
};

// Everything the sheet shows; filled by the caller. No pointers inside.
struct CampaignSheet {
    char title[2 * SHEET_NAME_CHARS]; // campaign name for the page heads
    char created[SHEET_NAME_CHARS];   // creation date of the file, ISO 8601 UTC; "" for none
    char time_zone[SHEET_ZONE_CHARS]; // the zone of the local clock times, IANA; "" for UT
    int station_count;                // 1 to SHEET_MAX_STATIONS: one page each
    SheetStation station[SHEET_MAX_STATIONS];
    double aim_lat_deg;   // aiming point, geodetic latitude, deg
    double aim_lon_deg;   // aiming point, longitude, deg
    double aim_height_km; // aiming point, above the ellipsoid, km
    int night_count;      // 0 to SHEET_MAX_NIGHTS
    int night_total;      // nights of the campaign; more than night_count when not all fit
    SheetNight nights[SHEET_MAX_NIGHTS];
    // The best hours by stream, the streams by their expected meteors over
    // the campaign (the most first, the sporadic background among them),
    // then by pair.
    int best_count; // 0 to SHEET_MAX_BEST; each page lists its station's pairs
    int best_total; // best-hour lines of the campaign; more than best_count when not all fit
    SheetBest best[SHEET_MAX_BEST];
};

// Writes the campaign sheet.
//
// Given:
//   sheet     the sheet's contents
//   pdf_path  file name
// Returned:
//   failure   when it failed (and failure not null): why (plot_check_status)
//   (function value) true when the file was drawn, written and closed;
//   false when it could not be created, drawn, written (a full disk) or
//   closed
//
// Method: one cairo PDF surface of A4 pages; lines that do not fit a page
// are counted in a closing "more" line. The file carries the given creation
// date, or none: two sheets of the same contents are the same bytes.
[[nodiscard]] bool write_campaign_sheet(const CampaignSheet *sheet, const char *pdf_path,
                                        PlotFailure *failure = nullptr);

#endif
