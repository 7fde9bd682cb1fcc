#ifndef TRELOX_SKY_NIGHTS_H
#define TRELOX_SKY_NIGHTS_H

// The nights of a campaign: which evenings, and when each night begins and
// ends. Times are UTC MJD.

#include "core/run_setup.h"

// The evenings of a period.
//
// Given:
//   rs  the run record's start and end dates (checked: days of the calendar)
// Returned:
//   first_mjd    MJD of 0h UT of the start date
//   night_count  end - start: the evenings from the start date to the day
//                before the end date, whose morning closes the last night;
//                1 when the dates are equal
//
// Note: trelox counts its nights from the local times of its fixed night;
// trelox-sky's nights are whole noon-to-noon days dated by their evening.
void campaign_nights(const RunSetup *rs, double *first_mjd, int *night_count);

// The night of a date: local mean noon to local mean noon.
//
// Given:
//   mjd_date  MJD of 0h UT of the evening's date
//   lon_deg   longitude of the aiming point, deg, east positive
// Returned:
//   start, end  UTC MJD of local mean noon of the date and of the next date
//
// Note: local mean noon at longitude L is 12h UT less L / 15 hours, so a
// night east of Greenwich starts before 12h UT of its date (Sydney's near
// 02h UT) and one west of it after.
void night_bounds(double mjd_date, double lon_deg, double *start, double *end);

// The calendar date of a night.
//
// Given:
//   mjd_date  MJD of 0h UT of the evening's date
// Returned:
//   year, month, day  the date
void night_date(double mjd_date, int *year, int *month, int *day);

#endif
