#ifndef TRELOX_OUTPUTS_OUTPUT_SIZE_H
#define TRELOX_OUTPUTS_OUTPUT_SIZE_H

// How large a run's outputs grow, estimated from the plan of its nights
// before anything is computed or written, and the warning of a run whose
// outputs would fill a disk.

#include <cstdio>

#include "sky/campaign.h"
#include "sky/streams.h"

// Outputs larger than this are warned of before the run writes them, bytes.
constexpr double LARGE_OUTPUT_BYTES = 1e9;

// The bytes of PREFIX.csv and PREFIX.txt together, estimated.
//
// Given:
//   campaign      stations, step, refraction, time zone, the aiming point
//                 and the nights
//   streams       stream_count streams, as given to the night engine
// Returned (function value):
//   the estimate, bytes
//
// Method: the nights' plan (plan_nights) gives each night's active streams.
// A stream has a row at every step with the Sun below the aiming point's
// ground point's horizon, the rows' rule: their number comes from the
// Sun's declination at the night's middle (the Astronomical Almanac's
// low-precision formulae, within 0.01 deg over 1950-2050) and the ground
// point's latitude, with the horizon lowered by the standard 34' of
// refraction when it is on. Each row is one CSV line per pair (a typical
// line's numbers, the stream's name and the local time) and one line of
// the text; each stream's table and each night add their heads.
double output_bytes_estimate(const Campaign *campaign, const SkyStream *streams, int stream_count);

// Warns of a run whose outputs exceed LARGE_OUTPUT_BYTES.
//
// Given:
//   bytes     the estimate (output_bytes_estimate)
//   campaign  its nights and step, named in the line
//   program   name that begins the line
// Returned:
//   out       "PROGRAM: warning: ..." with the size in GB, when bytes
//             exceeds LARGE_OUTPUT_BYTES; nothing otherwise
//   (function value) true when the line was written
bool warn_large_output(double bytes, const Campaign *campaign, const char *program, FILE *out);

#endif
