#ifndef TRELOX_SKY_PLOTS_NIGHT_LABELS_H
#define TRELOX_SKY_PLOTS_NIGHT_LABELS_H

// A night's times and name as the pictures show them.

#include <cstdio>

#include "engine/engine.h"

// Hours UT from 0h UT of the night's date.
//
// Given:
//   night  the night
//   mjd    UTC MJD
// Returned (function value):
//   hours, e.g. 20.5 for 20:30 UT of the evening, 27.0 for 03:00 UT next morning
inline double night_hours(const NightSummary *night, double mjd) {
    return (mjd - night->date_mjd) * 24.0;
}

// The night's name, its evening's date.
//
// Given:
//   night  the night
//   size   bytes of out, at least 11
// Returned:
//   out    "YYYY-MM-DD"
inline void night_name(const NightSummary *night, char *out, size_t size) {
    std::snprintf(out, size, "%04d-%02d-%02d", night->year, night->month, night->day);
}

#endif
