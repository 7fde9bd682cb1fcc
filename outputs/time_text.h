#ifndef TRELOX_SKY_TIME_TEXT_H
#define TRELOX_SKY_TIME_TEXT_H

// Instants as the readers write them. Times are UTC MJD; UT is taken as UTC.

#include "sky/local_time.h"

// UTC MJD as ISO 8601 text.
//
// Given:
//   mjd   UTC MJD
//   size  bytes of text, at least 21
// Returned:
//   text  "YYYY-MM-DDTHH:MM:SSZ" (to the nearest second), or "?" outside ERFA's range
void iso_time(double mjd, char *text, int size);

// UTC MJD as a clock time.
//
// Given:
//   mjd   UTC MJD
//   size  bytes of text, at least 6
// Returned:
//   text  "HH:MM", to the nearest minute (30 s and more round up), or "?"
//         outside ERFA's range
void clock_time(double mjd, char *text, int size);

// A local civil time as a clock time.
//
// Given:
//   local  the local time (local_time_in, local_time_at)
//   size   bytes of text, at least 6
// Returned:
//   text   "HH:MM"
void local_clock_text(const LocalTime *local, char *text, int size);

// A local civil time as ISO 8601 with its offset.
//
// Given:
//   local  the local time
//   size   bytes of text, at least 23
// Returned:
//   text   "YYYY-MM-DDTHH:MM+HH:MM" (the offset "-HH:MM" west of Greenwich,
//          "+00:00" on it)
void local_iso_time(const LocalTime *local, char *text, int size);

// How a night's times are written: in UT, or in the local clock time of a
// zone, each instant at the offset then in force.
struct NightClock {
    bool local;      // local clock times; UT otherwise (spans and head_span unused)
    ZoneSpans spans; // the night's stretches of one offset (zone_spans)
    int head_span;   // the stretch of the night's first step: the rows tables' clock
};

// A night's clock, once per night.
//
// Given:
//   zone        the zone (find_time_zone); null zone: UT
//   start, end  the night, UTC MJD (night_bounds)
//   first_mjd   the night's first step (the rows tables' clock), UTC MJD
// Returned:
//   clock       local with the zone's stretches over the night, or UT
void make_night_clock(const LocalZone *zone, double start, double end, double first_mjd,
                      NightClock *clock);

// An instant of a night as its clock shows it.
//
// Given:
//   clock  the night's clock
//   mjd    an instant of the night, UTC MJD
//   size   bytes of text, at least 6
// Returned:
//   text   "HH:MM" in UT (clock_time) or local time (local_clock_text), "?"
//          outside ERFA's range
//   (function value) its stretch of one offset (0 in UT)
int night_clock_text(const NightClock *clock, double mjd, char *text, int size);

// A span of a night in local clock time.
//
// Given:
//   clock  the night's clock, local
//   a, b   the span's ends, UTC MJD
//   sep    between the two times (" to ", "-")
//   size   bytes of text
// Returned:
//   text   "23:45 to 03:44 CEST"; where the ends lie in different stretches
//          of one offset, each with its abbreviation: "19:52 CEST to 05:58 CET"
void local_span_text(const NightClock *clock, double a, double b, const char *sep, char *text,
                     int size);

#endif
