#ifndef TRELOX_SKY_SOLAR_LONGITUDE_H
#define TRELOX_SKY_SOLAR_LONGITUDE_H

// The Sun's longitude, the clock of meteor showers: the IMO Meteor Shower
// Calendar (2026) gives each shower's maximum as the solar longitude
// lambda_max at which the Earth meets the densest part of the stream, which
// repeats every year to about a day where the calendar date does not.
//
// The solar longitude here is the Sun's geometric geocentric ecliptic
// longitude referred to the mean ecliptic and equinox of J2000.0: no
// aberration, no nutation, no light time. Times are UTC Modified Julian
// Dates (JD - 2400000.5); angles are degrees.
//
// Note: the Sun's apparent longitude of date, the one of almanacs' equinoxes
// and solstices, differs from it by the precession since J2000 (about
// 50.29" a year, 0.366 deg in 2026), the nutation in longitude (up to 17")
// and the aberration (-20.5").

#include "sky/streams.h"

// Mean rate of the solar longitude, deg per day (360 deg in a tropical year
// of 365.2422 days); the true rate runs from 0.953 (July) to 1.019 (January).
constexpr double SOLAR_LONGITUDE_RATE_DEG_PER_DAY = 360.0 / 365.2422;

// Tolerance of the instant of a maximum, days (a tenth of a second).
constexpr double MAXIMUM_TOLERANCE_DAYS = 0.1 / 86400.0;

// The difference of two longitudes.
//
// Given:
//   a_deg, b_deg  longitudes, deg (any range)
// Returned (function value):
//   a - b reduced into (-180, +180], deg: positive when a lies ahead of b
//   (east of it, the way the Sun moves)
double longitude_difference_deg(double a_deg, double b_deg);

// The solar longitude seen from a given Earth position.
//
// Given:
//   earth_helio_au  the Earth's heliocentric position, BCRS (ICRS axes), au
// Returned (function value):
//   the Sun's geometric geocentric ecliptic longitude, mean ecliptic and
//   equinox J2000, deg, in [0, 360)
//
// Method: the Sun's geocentric direction is minus the Earth's heliocentric
// position; it is rotated from ICRS axes to the ecliptic with ERFA's
// eraEcm06 at J2000.0 (TT JD 2451545.0: the frame bias and the IAU 2006
// obliquity of J2000), then its longitude taken with eraC2s.
double solar_longitude_of_earth_deg(const double earth_helio_au[3]);

// The solar longitude at an instant.
//
// Given:
//   mjd_utc  instant, UTC MJD
// Returned (function value):
//   the Sun's geometric geocentric ecliptic longitude, mean ecliptic and
//   equinox J2000, deg, in [0, 360)
//
// Method: TT from UTC through eraUtctai and eraTaitt (TT - UTC = 69.184 s,
// today's value, where ERFA refuses the date); the Earth's heliocentric
// position from eraEpv00 at TT; then solar_longitude_of_earth_deg.
double solar_longitude_deg(double mjd_utc);

// The solar longitude at 0h UT of a date.
//
// Given:
//   year, month, day  Gregorian date; a day past the month's end runs on
//                     into the next month (2/30 is 3/2)
// Returned (function value):
//   the solar longitude at 0h UTC of the date, deg, in [0, 360); NaN when
//   the month is not 1 to 12 or the year lies before -4799
double date_solar_longitude_deg(int year, int month, int day);

// The solar longitude at 0h UT of an activity date, from what a stream keeps.
//
// Given:
//   kept        a kept value (DateLongitude), or none
//   month, day  the date in CATALOGUE_DATES_YEAR
// Returned (function value):
//   date_solar_longitude_deg(CATALOGUE_DATES_YEAR, month, day): the kept
//   value where it is of this date (month 1 to 12), else worked out
double kept_date_longitude_deg(const DateLongitude *kept, int month, int day);

// A date's solar longitude to keep (kept_date_longitude_deg).
//
// Given:
//   month, day  the date in CATALOGUE_DATES_YEAR
//   lambda_deg  date_solar_longitude_deg(CATALOGUE_DATES_YEAR, month, day)
// Returned (function value):
//   the value with its date
DateLongitude date_longitude(int month, int day, double lambda_deg);

// The instant of a stream's maximum in a year.
//
// Given:
//   stream  lambda_max_deg (J2000, deg) and record.max_month, max_day (the
//           catalogue's date of the maximum)
//   year    the year of that date
// Returned (function value):
//   UTC MJD of the instant at which the solar longitude equals
//   lambda_max_deg, the one nearest 0h UT of the catalogue's maximum date in
//   that year (within half a year of it); NaN when lambda_max_deg is not a
//   number or the date is not one
//
// Method: Newton's iteration from 0h UT of the date with the mean rate
// SOLAR_LONGITUDE_RATE_DEG_PER_DAY, until a step is below
// MAXIMUM_TOLERANCE_DAYS (the true rate differs from the mean by at most
// 3.4 %, so each step gains a factor 30).
double maximum_mjd(const SkyStream *stream, int year);

// The instant of a stream's maximum nearest an instant.
//
// Given:
//   stream   as for maximum_mjd
//   mjd_utc  instant, UTC MJD
// Returned (function value):
//   UTC MJD of the maximum (maximum_mjd) of the instant's UTC year, the year
//   before or the year after, whichever lies nearest the instant (the earlier
//   on a tie): for the Comae Berenicids (maximum about 23 December) in
//   January, the previous December's; NaN as maximum_mjd
double nearest_maximum_instant(const SkyStream *stream, double mjd_utc);

// A stream's maxima kept for the year a run is in: each is a search of the
// Sun's longitude (several eraEpv00), worth doing once a year, not once a
// night.
struct StreamMaxima {
    int year;      // the year the three maxima are around; 0 for none yet
    double mjd[3]; // maximum_mjd of year - 1, year and year + 1
    bool known[3]; // which of them are worked out (each when first needed)
};

// The same as nearest_maximum_instant, from maxima kept between calls.
//
// Given:
//   stream   as for maximum_mjd
//   mjd_utc  instant, UTC MJD
// Given and returned:
//   kept     the stream's maxima, worked out anew when the instant's year
//            is not theirs (year 0 to start)
// Returned (function value):
//   as nearest_maximum_instant
//
// Method: the year's own maximum first. Where it lies within
// SURE_NEAREST_DAYS of the instant and the neighbours' cannot be nearer
// (sure_nearest_maximum), they are not worked out.
double nearest_maximum_kept(const SkyStream *stream, double mjd_utc, StreamMaxima *kept);

#endif
