#ifndef TRELOX_SKY_AIM_REPORT_H
#define TRELOX_SKY_AIM_REPORT_H

// The files of an aiming-point search: the text for people, the JSON for
// scripts, the grid's cells as GeoJSON for a GIS, and the setup file with
// its aiming point replaced. Every number is rounded where it is written,
// and nothing depends on the time or the threads of the run.

#include <cstdio>
#include <string>
#include <vector>

#include "aim/aim_search.h"
#include "campaign/campaign_file.h"
#include "core/setup_file.h"
#include "engine/engine.h"

// Everything the files show; filled by the caller.
struct AimReport {
    std::string setup;                      // the setup file as named
    std::string catalogue;                  // the catalogue as named
    std::string stream;                     // the one stream's code, "" for every active stream
    const Campaign *given;                  // the campaign as read
    const Campaign *best;                   // the campaign aimed at the best point
    AimCandidate given_point;               // the file's own point and its value
    AimCandidate best_point;                // the best point as written (whole arcseconds)
    StationSummary stations[MAX_STATIONS];  // each station's pointing at the best point
    double pair_expected[MAX_PAIRS];        // the best point's count per pair
    std::vector<double> night_expected;     // and per night
    std::vector<AimCandidate> alternatives; // distinct runners-up, best first
    const AimSearchResult *search;          // the grid and every point evaluated
    AimSearchOptions options;               // the region and the heights
};

// The gain of the best point over the given one.
//
// Given:
//   report  the two values
// Returned (function value):
//   best less given (never negative: the given point is a candidate)
double aim_gain(const AimReport *report);

// Writes the text (LF line ends): the search, the best point with each
// station's pointing, the gain, the alternatives, the count per pair and
// per night.
//
// Given:
//   report  the search's outcome
// Returned:
//   text    the lines written
void write_aim_text(FILE *text, const AimReport *report);

// Writes the JSON: "given" and "best" (lat, lon, height_km, expected; best
// also gain, stations with name, azimuth from north, azimuth_south,
// elevation through the atmosphere, elevation_geometric and range_km; pairs
// and nights), "alternatives" and "search".
//
// Given:
//   report  the search's outcome
//   path    file name
// Returned (function value):
//   false when it could not be written in full
[[nodiscard]] bool write_aim_json(const AimReport *report, const char *path);

// Writes the coarse grid as GeoJSON (RFC 7946): one Polygon per cell in the
// region (its edges half a step from its centre), properties expected (the
// best over the heights), height_km (where that was), lat and lon of the
// centre; the given and the best point as Points.
//
// Given:
//   report  the search's outcome
//   path    file name
// Returned (function value):
//   false when it could not be written in full
[[nodiscard]] bool write_aim_grid(const AimReport *report, const char *path);

// An angle as a setup file's degrees, minutes and seconds, to the whole
// second, in the form the reader takes back exactly.
//
// Given:
//   deg  angle, deg
// Returned:
//   dms  whole degrees, minutes and seconds that take the sign of the
//        degrees; an angle between 0 and -1 deg as 0 -M -S (the reader's
//        minus on 0 degrees is lost)
void setup_dms(double deg, SetupDms *dms);

// The setup file with its aiming point replaced.
//
// Given:
//   input    the setup file's bytes as read
//   as_read  where its layout lines stand (read_setup)
//   point    the aiming point to write (its latitude and longitude to
//            whole seconds: setup_dms)
//   height   true to write its height too
// Returned (function value):
//   the same bytes but the values of the aiming point's latitude and
//   longitude lines (and the height's), in their columns: the value from
//   the 30th character, degrees in three places, minutes and seconds in
//   two; what followed the numbers on the line is kept
std::string aim_setup_text(const std::string &input, const SetupAsRead *as_read,
                           const AimPoint *point, bool height);

// A campaign file aimed at another point.
//
// Given:
//   input   the campaign file's bytes
//   file    the same file as read (read_campaign_file): where its [aim]
//           values stand
//   point   the new aiming point; lat and lon in whole arcseconds
//   height  the height replaced too
//   star_lm each station's camera's stellar limit at the new pointing
//           (Campaign::sight_star_lm), or null to keep them
// Returned (function value):
//   the file with only [aim]'s lat and lon (and height_km) values replaced,
//   each where it stood (a multi-line string whole; columns counted in
//   characters, after a byte order mark): lat and lon as strings of
//   degrees, minutes and seconds with their hemisphere ("50 19 6 N",
//   "7 30 30 E"), the height to 0.1 km; each station's star_lm (to 1e-4)
//   where it stood, or a line of its own after its [[station]] header (the
//   first key within the braces of an inline table); comments and every other byte
//   kept. trelox-sky takes those limits as holding where the cameras now
//   point: it counts there what the search counted.
std::string aim_campaign_text(const std::string &input, const CampaignFile *file,
                              const AimPoint *point, bool height, const double *star_lm);

#endif
