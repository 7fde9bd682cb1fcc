#ifndef TRELOX_REPORT_STATION_LINES_H
#define TRELOX_REPORT_STATION_LINES_H

#include <cstdio>

#include "core/run_setup.h"

// Points every station at the aiming point and writes the report's station
// pointing section: each station's azimuth and elevation lines, in degrees,
// right after its pointing is computed.
//
// Given:
//   report  report file open for writing
//   rs      aim_lat, aim_lon, aim_height, station_count, station_lat, station_lon
// Returned:
//   rs      station_az, station_el (rad)
void write_station_pointing(FILE *report, RunSetup *rs);

#endif
