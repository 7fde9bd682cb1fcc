#ifndef TRELOX_REPORT_STREAM_CATALOGUE_H
#define TRELOX_REPORT_STREAM_CATALOGUE_H

#include <cstdio>

#include "core/catalogue_file.h"
#include "core/run_setup.h"

// The stream catalogue's file name, in the current directory.
#define CATALOGUE_NAME "trelox.dat"

// Opens the stream catalogue "trelox.dat" of the current directory and
// skips its two header lines.
//
// Returned (function value):
//   the open catalogue, or nullptr after writing where it was looked for to
//   standard error and the fatal-stop message to standard output
FILE *open_stream_catalogue();

// Whether a stream is active during the observing period (the period rule:
// trelox-sky decides night by night instead, stream_active_on_night).
//
// Given:
//   rs      start_year, end_year, jd_start, jd_end
//   record  dates of the stream
// Returned:
//   record  jd_first, jd_last, jd_max (months above 6 in the start year,
//           the others in the end year), set on every call
//   (function value) true when the activity begins inside the period, ends
//           inside it, or covers all of it
bool stream_active_in_period(const RunSetup *rs, StreamRecord *record);

// Moves the radiant to the middle of the period.
//
// Given:
//   rs      jd_start, jd_end
//   record  ra, dec, drifts, jd_max (from stream_active_in_period)
// Returned:
//   record  ra, dec at 0h or 12h UT of the middle of the period, deg
void stream_radiant(const RunSetup *rs, StreamRecord *record);

#endif
