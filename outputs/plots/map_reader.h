#ifndef TRELOX_SKY_PLOTS_MAP_READER_H
#define TRELOX_SKY_PLOTS_MAP_READER_H

// The station map of a run (--plots DIR): DIR/stations.geojson, from the
// campaign's sites, each station's pointing and each camera's footprint at
// the aiming height.

#include <string>

#include "engine/engine.h"
#include "outputs/pending_files.h"
#include "outputs/plots/coastlines.h"

// Writes the station map.
//
// Given:
//   dir       directory of the file, existing
//   campaign  stations, their cameras and the aiming point
//   summary   each station's pointing (its refracted elevation is shown)
//   coast     the coastlines and borders under them, null for none
// Given and returned:
//   pending   the run's files: the map is written under a temporary name
//             recorded there
// Returned:
//   path      the map's file
//   (function value) true when it was written
[[nodiscard]] bool write_campaign_map(const char *dir, const Campaign *campaign,
                                      const StationSummary *summary, const Coastlines *coast,
                                      PendingFiles *pending, std::string *path);

#endif
