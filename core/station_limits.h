#ifndef TRELOX_CORE_STATION_LIMITS_H
#define TRELOX_CORE_STATION_LIMITS_H

// How many stations a campaign has: both programs plan for two to four
// cameras aimed at one point.
constexpr int MAX_STATIONS = 4;

#endif
