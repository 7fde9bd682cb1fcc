#ifndef TRELOX_SKY_TIME_TEXT_H
#define TRELOX_SKY_TIME_TEXT_H

// Instants as the readers write them. Times are UTC MJD; UT is taken as UTC.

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

#endif
