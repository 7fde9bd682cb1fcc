#ifndef TRELOX_CAMPAIGN_CAMPAIGN_BUILD_H
#define TRELOX_CAMPAIGN_CAMPAIGN_BUILD_H

// Assembling the campaign record from what the user wrote (a setup file
// and the command line, or a campaign file), and the checks and warnings of
// its geometry that name the place where a value was written.

#include <cstdio>

#include "campaign/campaign_file.h"
#include "campaign/setup_checks.h"
#include "core/input_problem.h"
#include "core/run_setup.h"
#include "core/setup_file.h"
#include "sky/campaign.h"

// The campaign from its places, options and nights: the one assembly that
// the program, the tests and the bench share.
//
// Given:
//   aim            the aiming point
//   stations       station_count stations, 2 to MAX_STATIONS
//   cameras        station_count cameras; null: every camera circular, of
//                  the options' fov_deg, star_lm, frame_rate_hz and pixels
//   options        the options
//   first_mjd      MJD of 0h UT of the first evening's date
//   night_count    evenings
// Returned:
//   campaign       sites with their ECEF positions and refraction pressures
//                  (site_pressure_hpa), the ground point as the last site,
//                  the cameras, the pairs' common areas, the options (the
//                  efficiency and the sporadic rate among them) and the
//                  nights; no names and no time zone
void campaign_from_places(const CampaignPlace *aim, const CampaignPlace *stations,
                          int station_count, const Camera *cameras, const CampaignOptions *options,
                          double first_mjd, int night_count, Campaign *campaign);

// The campaign from a setup file and the command line.
//
// Given:
//   rs            the run record as read (dates, aiming height, station count)
//   as_read       the positions as written (degrees, minutes, seconds)
//   heights_km    height of each station above the ellipsoid, km; stations
//                 past height_count stand at 0
//   height_count  heights given
//   options       the command line's options
// Returned:
//   campaign      as campaign_from_places, the nights from the setup's dates
//                 (campaign_nights)
void make_campaign(const RunSetup *rs, const SetupAsRead *as_read, const double *heights_km,
                   int height_count, const CampaignOptions *options, Campaign *campaign);

// Longitudes a campaign file takes, deg: east positive, and 0 to 360 east too.
constexpr double MIN_FILE_LON_DEG = -180.0;
constexpr double MAX_FILE_LON_DEG = 360.0;

// The campaign from a campaign file and the run-wide options.
//
// Given:
//   file      the campaign file as read (read_campaign_file)
//   options   the run-wide options: the command line's over the file's
//             [options] over the defaults
// Returned:
//   campaign  as campaign_from_places: the nights from the first evening
//             (start) to the last (end), both included; each camera from
//             the station's own keys, the run-wide fov, star_lm,
//             frame_rate and pixels where it has none; the stations' names; the time zone
//   problem   when refused: what is wrong, with the line and column of the
//             value
//   (function value) true when every value is in range: the dates days of
//             the calendar, end not before start, the period at most
//             MAX_PERIOD_DAYS; the aiming height (check_aim_height);
//             latitudes within +-90 deg, longitudes from -180 to 360 deg;
//             each camera's fields of view as fov, its star_lm, frame_rate
//             and pixels as those options (option_in_range), rotation_deg within +-360; the time
//             zone one of the system's zone database (date/tz); the geometry is left to
//             check_campaign
[[nodiscard]] bool campaign_from_file(const CampaignFile *file, const CampaignOptions *options,
                                      Campaign *campaign, InputProblem *problem);

// Where a campaign file wrote what check_campaign and warn_campaign name.
// A null source stands for a classic setup file: its fixed lines, and the
// heights of --heights.
struct CampaignSource {
    const char *path;                  // the campaign file
    TextPlace aim_height;              // height_km of [aim]
    TextPlace station[MAX_STATIONS];   // each [[station]] header
    TextPlace position[MAX_STATIONS];  // each station's lat
    TextPlace longitude[MAX_STATIONS]; // each station's lon
    TextPlace height[MAX_STATIONS];    // each station's height_m
    double height_m[MAX_STATIONS];     // each station's height_m as given, m
};

// The source of a campaign file's places.
//
// Given:
//   path  the file's name
//   file  the file as read
// Returned:
//   source  its places
void campaign_source(const char *path, const CampaignFile *file, CampaignSource *source);

// How the messages name a station: "station 2", with its name when it has
// one: "station 2 (Utrecht)".
//
// Given:
//   campaign  the stations' names
//   i         the station, from 0
// Returned:
//   text      the words, at most size bytes with the zero
void station_words(const Campaign *campaign, int i, char *text, int size);

// Heights a station may have above the ellipsoid, km: from the Dead Sea's
// shore to above the highest summits. Heights typed in metres fall outside.
constexpr double MIN_STATION_HEIGHT_KM = -0.5;
constexpr double MAX_STATION_HEIGHT_KM = 9.0;
// Two stations nearer each other than this are one place twice, km.
constexpr double MIN_STATION_SPACING_KM = 0.1;

// Refuses a campaign whose geometry cannot be right.
//
// Given:
//   campaign  the stations and the aiming point
//   source    where a campaign file wrote them; null for a classic setup file
// Returned:
//   problem   when refused: what is wrong and what to write instead. Classic:
//             its on_command_line set when a station's height (--heights) is
//             out of range, its line the aiming height's when a station
//             stands at or above it. Campaign file: the line and column of
//             the station's height_m, lat or [[station]] header
//   (function value) true when every station stands from
//             MIN_STATION_HEIGHT_KM to MAX_STATION_HEIGHT_KM and below the
//             aiming point, sees it above its horizon (geometric elevation
//             above 0), and lies at least MIN_STATION_SPACING_KM from every
//             other station
[[nodiscard]] bool check_campaign(const Campaign *campaign, const CampaignSource *source,
                                  InputProblem *problem);

// Lines of sight lower than this over a station's horizon are warned of:
// meteors there are far, faint and seen through the most air.
constexpr double LOW_SIGHT_DEG = 10.0;

// A station this many times as far from the aiming point's ground point as
// the farthest other station, that with the other sign of its latitude or
// longitude would lie no farther than that one, has likely lost a minus
// (Clanfield at 1.02 E instead of W, out in the Channel).
constexpr double SIGN_SLIP_FACTOR = 1.5;

// Warns of what the campaign's geometry makes doubtful.
//
// Given:
//   campaign  the stations and the aiming point
//   source    where a campaign file wrote them; null for a classic setup file
//   program   name that begins each line ("trelox-sky")
// Returned:
//   out       per station whose line of sight to the aiming point stands
//             below LOW_SIGHT_DEG of geometric elevation, one line
//             "PROGRAM: warning: station N (setup lines L-M) sees the aiming
//             point E deg above its horizon, D km away: ..." (a campaign
//             file: "PROGRAM: warning: FILE:L:C: station N (NAME) sees ...");
//             per station farther than SIGN_SLIP_FACTOR times the farthest
//             other station's geodesic distance from the aiming point's
//             ground point, whose latitude, else longitude, turned to the
//             other sign would bring it no farther than that station, one
//             line "... lies D km from the aiming point, the other stations
//             at most E km; with lon -V it would lie F km from it: a minus
//             lost?"; a campaign file only: per height_m above 0 and below
//             1, one line "... at 0.14 m: heights are in metres; 140 m is
//             140"
void warn_campaign(const Campaign *campaign, const CampaignSource *source, const char *program,
                   FILE *out);

#endif
