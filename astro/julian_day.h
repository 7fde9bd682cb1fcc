#ifndef TRELOX_ASTRO_JULIAN_DAY_H
#define TRELOX_ASTRO_JULIAN_DAY_H

#include <cstdint>

// Julian Day of 0h UT of a Gregorian calendar date, and Greenwich mean
// sidereal time at a time of day of that date.
//
// Given:
//   year     int16   full year (no calendar switch: proleptic Gregorian)
//   month    int16   month, 1 = January; values out of 1..12 roll over
//   day      int16   day of month; 0 is the last day of the month before
//   hours    float   time of day, hours UT
//   minutes  float   time of day, minutes
//   seconds  float   time of day, seconds
// Returned:
//   jd       float   Julian Day of 0h UT of the date (whole + 0.5)
//   gst      float   Greenwich mean sidereal time at the time of day, hours;
//                    not reduced, so it may exceed 24
//
// Method: the classical 365.25 / 30.6001 day count with the Gregorian
// century term in 16-bit arithmetic; sidereal time from the revolutions
// since 1900 January 0, 12h UT, fraction taken with floor.
void date_to_jd(int16_t year, int16_t month, int16_t day, float hours, float minutes, float seconds,
                float *jd, float *gst);

#endif
