#ifndef TRELOX_SKY_NIGHTS_H
#define TRELOX_SKY_NIGHTS_H

// The nights of a campaign: which evenings, and when each night begins and
// ends. Times are UTC MJD.

#include "core/run_setup.h"
#include "sky/campaign.h"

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

// The night under way or the next to come: the night a run planning
// "tonight" plans.
//
// Given:
//   campaign  the aiming point's longitude (the nights' bounds) and its
//             ground point with its pressure (the last of the sites)
//   now_mjd   the instant of the run, UTC MJD
// Returned:
//   mjd_date  MJD of 0h UT of that night's evening date
//   (function value) false when ERFA refuses the instant (mjd_date unset)
//
// Method: the night that holds now (night_bounds: local mean noon to
// noon); once past its middle (local mean midnight) with the Sun up again
// at the ground point (refracted altitude 0 or more, the rows' rule), that
// night is over and the next one is taken. So in the small hours of a dark
// morning it is the night under way, after sunrise the coming evening's.
[[nodiscard]] bool tonight(const Campaign *campaign, double now_mjd, double *mjd_date);

// The calendar date of a night.
//
// Given:
//   mjd_date  MJD of 0h UT of the evening's date
// Returned:
//   year, month, day  the date
void night_date(double mjd_date, int *year, int *month, int *day);

#endif
