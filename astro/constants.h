// Named constants of trelox, each with its meaning. Every value is used
// exactly as written here; none is taken from a library.
#ifndef TRELOX_ASTRO_CONSTANTS_H
#define TRELOX_ASTRO_CONSTANTS_H

// Angles.
constexpr double PI = 3.141592654;                   // half a turn, rad
constexpr double TWO_PI = 6.283185308;               // full turn, rad
constexpr double HALF_PI = 1.570796327;              // quarter turn, rad
constexpr double RAD_PER_DEG = 0.017453292522222223; // 3.141592654 / 180
constexpr double DEG_PER_HOUR = 15.0;                // degrees of RA per hour
constexpr double HOURS_PER_RAD_TIMES_PI = 12.0;      // rad * 12 / PI gives hours

// Zenith elevation, single precision: HALF_PI rounded toward zero to single
// (the nearest single, 1.5707963705, would lie above HALF_PI).
constexpr float ZENITH_EL_RAD = 0x1.921fb4p+0f; // 1.5707962513

// Earth.
constexpr double EARTH_RADIUS_KM = 6378.0;

// Time.
constexpr double SIDEREAL_RATE = 1.0027379093; // sidereal hours per hour of UT
constexpr double HOURS_PER_DAY = 24.0;
constexpr double MINUTES_PER_HOUR = 60.0; // also minutes per degree
constexpr double SECONDS_PER_HOUR = 3600.0;
// Minutes of a degree and seconds of a minute stay below this.
constexpr double SEXAGESIMAL_LIMIT = 60.0;

// Calendar (Julian Day of 0h UT, proleptic Gregorian calendar).
constexpr double JD_MONTH_SHIFT = 2.5;   // months below this count as 13, 14
constexpr double DAYS_PER_YEAR = 365.25; // mean calendar year
constexpr double DAYS_PER_MONTH = 30.6001;
constexpr double JD_DAY_COUNT_OFFSET = 1720994.5;

// Greenwich mean sidereal time at 0h UT.
constexpr double JD_GST_EPOCH = 2415020.0; // 1900 January 0, 12h UT
constexpr double DAYS_PER_CENTURY = 36525.0;
constexpr double GST_EPOCH_REV = 0.276919398; // sidereal time at epoch, revolutions
constexpr double GST_REV_PER_CENTURY = 100.0021359;
constexpr double GST_REV_PER_CENTURY2 = 1.075e-06;
constexpr double HOURS_PER_REV = 24.0;

// Night window of the pointing table: local mean times at the aiming point.
constexpr double NIGHT_START_LMT_H = 17.5; // evening end, 17:30
constexpr double NIGHT_END_LMT_H = 7.5;    // morning end, 07:30
constexpr double DAY_COUNT_GUARD = 0.1;    // added before truncating a day difference
constexpr double ZERO_HOUR_BOUND = 0.1;    // |shown hour| at most this: the 0h UT row
constexpr double LATE_START_BOUND = 10.1;  // first hour below this: night opens with 0h line
constexpr double TABLE_WRAP_HOUR = 23.9;   // pointing table: row hour above this shown less 24
constexpr double TRAIL_WRAP_HOUR = 23.9;   // trail table: row hour of this or more less 24
constexpr double HALF_DAY_HOURS = 12.0;    // mid-period correction of the RA base
constexpr int ROWS_PER_NIGHT = 14;         // hourly rows of every night

// Minus-sign rule of the trail-angle table: bounds on |cos| between the
// common trail line and a station's pointing.
constexpr double NEAR_RADIANT_COS_FIRST = 0.94; // first station of a pair (~19.9 deg)
constexpr double NEAR_RADIANT_COS_SECOND = 0.9; // second station of a pair (~25.8 deg)
constexpr double MARK_FACTOR = -1.0;            // multiplies a marked angle

// Rounds a double-precision working value to the single precision in which
// trelox stores every real; each call marks one such store.
constexpr float to_single(double x) {
    return static_cast<float>(x);
}

#endif
