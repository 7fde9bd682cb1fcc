#ifndef TRELOX_SKY_CAMPAIGN_LOAD_H
#define TRELOX_SKY_CAMPAIGN_LOAD_H

// A campaign loaded from the file a program is given: a campaign file
// (TOML, a name ending in ".toml") or a classic setup file. The one loading
// that every program planning against the real sky shares: reading,
// checking, warning and assembling the Campaign.

#include <cstdio>

#include "campaign/campaign_build.h"
#include "campaign/campaign_file.h"
#include "core/run_setup.h"
#include "core/setup_file.h"

// The run-wide options as the command line left them.
struct GivenOptions {
    CampaignOptions options;      // each option: as given, else its default
    bool given[RUN_OPTION_COUNT]; // which the command line gave (RunOption)
};

// What a loaded campaign holds besides the Campaign.
struct LoadedCampaign {
    Campaign campaign;
    // The places as trelox reads them (aim_height, aim_lat, aim_lon,
    // station_count, station_lat, station_lon; single precision, rad), for
    // the comparison with trelox's flat model.
    RunSetup classic;
    SetupAsRead as_read; // a classic setup file as read; unset for a campaign file
    CampaignFile file;   // a campaign file as read, each value with its place; unset for a
                         // classic setup file
    bool campaign_file;  // read from a campaign file
};

// What --heights takes, for the messages.
constexpr const char *HEIGHTS_GIVE = "one height in km per station, separated by commas";

// Whether a file name is a campaign file's: it ends in ".toml" (any case).
bool is_campaign_file_name(const char *path);

// Loads a campaign.
//
// Given:
//   path          the campaign file or the classic setup file
//   heights_km    the stations' heights (--heights), km: for a classic setup
//                 file only; null when none
//   height_count  heights given, 0 for none (every station at 0)
//   given         the command line's options; a campaign file's [options]
//                 fill the ones it did not give
//   program       name that begins each line ("trelox-sky")
// Returned:
//   loaded        the campaign (when the function value is 0)
//   err           the warnings about the file, and the message of a refusal:
//                 "PROGRAM: FILE: line N: ..." (classic) or
//                 "PROGRAM: FILE:L:C: ..." (campaign file)
//   (function value) 0 loaded; 1 the file cannot be read or used (also a
//                 height of --heights out of range); 2 a command-line
//                 mistake: --heights with a campaign file, or not one height
//                 per station of the setup file
[[nodiscard]] int load_campaign(const char *path, const double *heights_km, int height_count,
                                const GivenOptions *given, const char *program, FILE *err,
                                LoadedCampaign *loaded);

// Loads a campaign from a file of a known form, whatever its name: a file
// written under a temporary name, read back before it is put in place.
//
// Given:
//   campaign_file  true: a campaign file; false: a classic setup file
//   the others     as load_campaign
// Returned:
//   as load_campaign
[[nodiscard]] int load_campaign_as(const char *path, bool campaign_file, const double *heights_km,
                                   int height_count, const GivenOptions *given, const char *program,
                                   FILE *err, LoadedCampaign *loaded);

#endif
