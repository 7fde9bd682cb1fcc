#ifndef TRELOX_REPORT_FLAT_MODEL_WARNINGS_H
#define TRELOX_REPORT_FLAT_MODEL_WARNINGS_H

// Where trelox's flat pointing model cannot be trusted: a station far from
// the point below the aiming point, or one that sees it low over the
// horizon. Each line reads "trelox: warning: ..." and ends in a line feed.

#include <cstdio>

#include "core/run_setup.h"

// Warns about stations the flat pointing model serves badly.
//
// Given:
//   rs       the setup as read (positions in rad, aiming height in km)
//   program  name that begins each line ("trelox")
// Returned:
//   out      per station at most one line: more than 300 km from the point
//            below the aiming point (great-circle distance on the program's
//            sphere), else below 10 degrees elevation (the flat model's)
void warn_flat_model(const RunSetup *rs, const char *program, FILE *out);

#endif
