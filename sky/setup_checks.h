#ifndef TRELOX_SKY_SKY_SETUP_H
#define TRELOX_SKY_SKY_SETUP_H

// What the sky program refuses in a setup file that the classic program
// takes as written, and the positions in degrees.

#include "core/run_setup.h"
#include "core/setup_file.h"

// Lowest and highest height the sky program takes, km.
constexpr double MIN_HEIGHT_KM = -1.0;
constexpr double MAX_HEIGHT_KM = 1000.0;

// Why an input file (the setup file or the catalogue) cannot be used.
struct InputProblem {
    int line;       // line of the file, from 1; 0 for the file as a whole
    char what[160]; // what is wrong, without the file name
};

// An angle of the setup file in degrees.
//
// Given:
//   dms  degrees, minutes, seconds as parsed (minutes and seconds take the
//        sign of the degrees, as for the classic program)
// Returned (function value):
//   deg, double
double setup_degrees(const SetupDms *dms);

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
// MAX_HEIGHT_KM; latitudes within +-90 deg and longitudes finite; at least
// two stations.
bool check_sky_setup(SetupStatus status, const RunSetup *rs, const SetupAsRead *as_read,
                     InputProblem *problem);

#endif
