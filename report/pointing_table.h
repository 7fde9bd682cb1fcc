#ifndef TRELOX_REPORT_POINTING_TABLE_H
#define TRELOX_REPORT_POINTING_TABLE_H

#include <cstdint>
#include <cstdio>

#include "core/run_setup.h"
#include "core/text_file.h"

// Writes the pointing table: for every night of the period and every UT
// hour of the night window, the right ascension and declination at which
// each station's fixed pointing looks.
//
// Given:
//   report  report file open for writing
//   rs      start date, jd_start, jd_end, gst_start, aim_lon, stations with
//           station_lat, station_lon, station_az, station_el
// Returned:
//   rs      station_dec (deg), station_ra_base (hours, at 0h UT of the
//           middle of the period), first_hour, end_hour
void write_pointing_table(FILE *report, RunSetup *rs);

// The night's hour window and the number of night blocks.
//
// Given:
//   aim_lon     float  aiming point longitude, rad, east positive
//   jd_start    float  Julian Day of 0h UT of the start date
//   jd_end      float  Julian Day of 0h UT of the end date
// Returned:
//   first_hour  float  UT hour of the first row, whole, in [0, 24)
//   end_hour    float  rows stop before this UT hour: first_hour + 14
//   night_count int16  night blocks of the table, at least 1
//
// Method: UT hours of local mean 17:30 and 07:30 at the aiming point,
// floored; a night within one UT date adds one night to the day count.
void night_window(float aim_lon, float jd_start, float jd_end, float *first_hour, float *end_hour,
                  int16_t *night_count);

// Whether a row of the pointing table is the 0h UT row, which shows the
// Julian Day.
//
// Given:
//   h  float  row hour, UT, unreduced (24, 25 ... after midnight)
// Returned (function value):
//   true for the 0h UT row
bool row_shows_julian_day(float h);

// Head of one row of the pointing table: its line end and UT time.
//
// Given:
//   h            float   row hour, UT, unreduced (24, 25 ... after midnight)
//   zero_row_jd  double  Julian Day shown if this is the 0h UT row
// Returned:
//   head         the head's text, beginning with its line end
void format_row_head(float h, double zero_row_jd, TextLine *head);

// Hours and minutes of right ascension of one row of the pointing table.
//
// Given:
//   h           float     row hour, UT, unreduced (24, 25 ... after midnight)
//   n           int       stations
//   ra_base     float[n]  each station's RA at 0h UT of the night, hours
// Returned:
//   ra_whole    float[n]  whole hours of each station's RA (split_hours)
//   ra_minutes  float[n]  minutes of each station's RA (split_hours)
void pointing_row_cells(float h, int n, const float ra_base[], float ra_whole[],
                        float ra_minutes[]);

// Text of one row of the pointing table.
//
// Given:
//   head        the row's head (format_row_head)
//   n           int          stations
//   ra_whole    float[n]     whole hours of each station's RA
//   ra_minutes  float[n]     minutes of each station's RA
//   dec_cell    TextLine[n]  each station's declination cell text
// Returned:
//   row         the row's text, beginning with its line end
void format_pointing_row(const TextLine *head, int n, const float ra_whole[],
                         const float ra_minutes[], const TextLine dec_cell[], TextLine *row);

// Whole degrees and minutes of an angle, without carry.
//
// Given:
//   value    float  degrees, either sign
// Returned:
//   whole    float  whole degrees toward zero, with the sign of value (-0 for
//                   values between -1 and 0)
//   minutes  float  minutes of the absolute value, in [0, 60)
void split_degrees(float value, float *whole, float *minutes);

// Hours past the last whole day, as fmod(hours, 24) gives them.
//
// Given:
//   hours   double  hours, a float's value, at least 24
// Returned (function value):
//   double  the exact rest of hours after whole days, in [0, 24)
//
// Method: whole days from the rounded quotient, one correction step; fmod
// itself from 2^24 h on.
double hours_past_whole_days(double hours);

// Whole hours and minutes of a time, reduced into [0, 24), without carry.
//
// Given:
//   value    float  hours, any size and sign
// Returned:
//   whole    float  whole hours, floored
//   minutes  float  minutes of the reduced value
//
// Method: whole days taken off exactly (as repeated subtraction of 24 would
// when it ends), then 24 added once to a negative rest, rounded to single;
// a rest that rounds to 24.0 stays 24.0.
void split_hours(float value, float *whole, float *minutes);

#endif
