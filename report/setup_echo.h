#ifndef TRELOX_REPORT_SETUP_ECHO_H
#define TRELOX_REPORT_SETUP_ECHO_H

#include <cstdio>

#include "core/run_setup.h"
#include "core/setup_file.h"

// Writes the report's first section, the setup echo: the height of the
// aiming point and every position as parsed, rounded to whole numbers.
//
// Given:
//   report   report file open for writing
//   rs       aim_height, station_count
//   as_read  degrees, minutes and seconds of the aiming point and stations
void write_setup_echo(FILE *report, const RunSetup *rs, const SetupAsRead *as_read);

#endif
