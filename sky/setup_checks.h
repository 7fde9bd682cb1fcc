#ifndef TRELOX_SKY_SKY_SETUP_H
#define TRELOX_SKY_SKY_SETUP_H

// What the sky program refuses in a setup file that the classic program
// takes as written, and the positions in degrees.

#include <cstdio>

#include "core/run_setup.h"
#include "core/setup_file.h"

// Lowest and highest height the sky program takes, km.
constexpr double MIN_HEIGHT_KM = -1.0;
constexpr double MAX_HEIGHT_KM = 1000.0;

// Why an input file (the setup file or the catalogue) cannot be used.
struct InputProblem {
    int line;             // line of the file, from 1; 0 for the file as a whole
    bool on_command_line; // the command line's values are at fault, not the file's
    char what[200];       // what is wrong, without the file name
};

// An angle of the setup file in degrees.
//
// Given:
//   dms  degrees, minutes, seconds as parsed (minutes and seconds take the
//        sign of the degrees, as for the classic program)
// Returned (function value):
//   deg, double
double setup_degrees(const SetupDms *dms);

// A longitude in the usual range.
//
// Given:
//   lon_deg  longitude, deg, east positive, finite
// Returned (function value):
//   the same meridian in (-180, 180] deg (354.5 is -5.5)
double reduced_longitude(double lon_deg);

// Checks a setup file as read.
//
// Given:
//   status   outcome of read_setup
//   rs       the run record as read
//   as_read  the positions as parsed
// Returned:
//   problem  the first problem, when there is one
//   (function value) true when the setup can be used
//
// Method: the period in order and not too long; each date a day of the
// calendar (eraCal2jd); the aiming height from MIN_HEIGHT_KM to
// MAX_HEIGHT_KM; latitudes within +-90 deg and longitudes finite; no -0
// degrees with minutes or seconds (trelox reads its minus as lost and warns;
// here the user is asked which was meant); at least two stations.
bool check_sky_setup(SetupStatus status, const RunSetup *rs, const SetupAsRead *as_read,
                     InputProblem *problem);

// Years in which ERFA's models hold: its Sun, Earth and Moon series are fitted
// to 1900-2100, and leap seconds are known only up to the present.
constexpr int FIRST_SOUND_YEAR = 1900;
constexpr int LAST_SOUND_YEAR = 2100;

// Warns of a period outside the years ERFA's models hold.
//
// Given:
//   rs       the period's dates
//   program  name that begins the line ("trelox-sky")
// Returned:
//   out      one line when the start or the end year lies outside
//            FIRST_SOUND_YEAR to LAST_SOUND_YEAR (ERFA's "dubious year")
void warn_dubious_years(const RunSetup *rs, const char *program, FILE *out);

#endif
