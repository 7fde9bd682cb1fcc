#ifndef TRELOX_CORE_RUN_SETUP_H
#define TRELOX_CORE_RUN_SETUP_H

#include <cstdint>

#include "core/station_limits.h"

// The working record of one planning run. Each field has one writer:
// the setup reader fills the dates, Julian Days, aiming point and stations;
// the station pointing fills station_az and station_el; the pointing table
// fills station_dec, station_ra_base and the night's hour window.
// Reals are single precision, angles in radians unless named otherwise.
struct RunSetup {
    int16_t start_year; // start date as written in the setup file
    int16_t start_month;
    int16_t start_day;
    int16_t end_year; // end date as written
    int16_t end_month;
    int16_t end_day;
    float jd_start;        // Julian Day of 0h UT of the start date
    float jd_end;          // Julian Day of 0h UT of the end date
    float gst_start;       // sidereal time at Greenwich, 0h UT of the start date, h
    float aim_height;      // height of the aiming point, km
    float aim_lat;         // aiming point latitude, rad, north positive
    float aim_lon;         // aiming point longitude, rad, east positive
    int16_t station_count; // stations in use, 1 to MAX_STATIONS
    // Per station, the first station_count elements in use:
    float station_lat[MAX_STATIONS];     // rad, north positive
    float station_lon[MAX_STATIONS];     // rad, east positive
    float station_az[MAX_STATIONS];      // aiming point azimuth, rad, south via west
    float station_el[MAX_STATIONS];      // aiming point elevation, rad
    float station_dec[MAX_STATIONS];     // declination of the pointing, deg
    float station_ra_base[MAX_STATIONS]; // RA of the pointing at 0h UT, h, unreduced
    // The night's hour window:
    float first_hour; // UT hour of the first row of a night
    float end_hour;   // rows stop before this UT hour: first_hour + 14
};

#endif
