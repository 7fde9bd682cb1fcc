#ifndef TRELOX_SKY_SHOWER_CATALOGUE_H
#define TRELOX_SKY_SHOWER_CATALOGUE_H

// The shower catalogue of trelox-sky (data/showers.tsv) and the classic one
// (trelox.dat), read into the same streams.
//
// The shower catalogue is tab-separated text: any number of comment lines
// starting with '#', then a header line naming the columns, then one shower
// a line. Its columns, found by their names in the header (in any order;
// columns of other names are ignored):
//
//   name                   1 to 18 characters, no blanks
//   code                   the IMO shower code (up to 7 characters)
//   first, last, max       first and last day of activity and the date of
//                          the maximum, month/day ("01/03" or "1/3"), the
//                          dates of CATALOGUE_DATES_YEAR
//   lambda                 solar longitude of the maximum, J2000, deg, 0-360
//   ra_deg, dec_deg        radiant at the maximum, J2000, deg
//   ra_drift_deg_per_day, dec_drift_deg_per_day   the radiant's daily drift
//   zhr                    zenithal hourly rate at the maximum, >= 0
//   v_inf_km_s             speed before the atmosphere, km/s, > 0
//   r                      population index, 1.5 to 4
//   half_width_before_deg, half_width_after_deg   solar-longitude distance
//                          from the maximum at which the ZHR has fallen to
//                          half, deg, > 0; blank where none is published
//                          (these two columns may be left out)
//   b_before, b_after      the activity profile of the NASA Meteoroid
//                          Environment Office's forecast table
//                          (sky/activity.h): the slopes before and after
//                          the maximum, per degree of solar longitude, >= 0;
//                          both or neither (blank: no such profile)
//   base_share             the profile's broad base: its share of the
//                          maximum's ZHR, 0 to below 1;
//   base_b_before, base_b_after   its slopes, per degree, >= 0;
//   base_lambda            the solar longitude of its maximum, J2000, deg,
//                          0-360; the four all or none, and only with
//                          b_before and b_after (blank: no base)
//                          (these six columns may be left out)
//   note                   free text (may be left out)
//
// A number may end in '?', the source's mark of a value it does not
// confirm: the number is taken and the mark kept (SkyStream::unconfirmed).
// Blank lines and '#' lines among the showers are skipped.

#include <vector>

#include "core/input_problem.h"
#include "sky/streams.h"

// Characters of a shower catalogue's line, its line feed included.
constexpr int SHOWER_LINE_LIMIT = 1024;

// The range of a population index that can be right.
constexpr double MIN_POPULATION_INDEX = 1.5;
constexpr double MAX_POPULATION_INDEX = 4.0;

// Reads the streams of either catalogue format and refuses what cannot be
// right.
//
// Given:
//   path     the catalogue file: a shower catalogue (recognised by its
//            header line, the first line after the '#' comment lines and
//            blank lines: tab-separated, one of its columns "name") or a
//            classic trelox.dat
// Returned:
//   streams  its streams in catalogue order, each with its line number,
//            every field filled (SkyStream)
//   problem  when refused: the file's line (from 1, comment lines counted;
//            0 for the file) and what is wrong
//   (function value) false when refused: the file cannot be read; or, in a
//            shower catalogue, the header lacks a column or names one
//            twice, a line is longer than SHOWER_LINE_LIMIT, a value is
//            missing or not a number, a name or code is not safe to print and
//            draw (name_text_is_safe) or does not fit, a date is
//            not a day of CATALOGUE_DATES_YEAR, r lies outside 1.5 to 4, the
//            ZHR is negative, the speed or a half width is not positive,
//            a profile slope is negative, base_share lies outside 0 to
//            below 1, one of b_before and b_after is given without the
//            other, a base lacks one of its four values or comes without
//            b_before and b_after, base_lambda lies outside 0 to 360,
//            lambda lies outside 0 to 360 or outside the activity (from 0h
//            UT of the first day to the end of the last), or it holds more
//            than MAX_SKY_STREAMS streams; in a classic one, as
//            read_sky_catalogue refuses
//
// Method: a classic catalogue through read_sky_catalogue (with the values
// it lacks assumed, see SkyStream). A shower catalogue's line fills the
// stream's record as a classic line would (name, dates, radiant and drifts
// in single precision, jd_* zero), zhr with zhr_known set, and the other
// fields from their columns (forecast_profile set where b_before and
// b_after are given; base_share 0 without a base); lambda and base_lambda
// 360 are kept as 0.
[[nodiscard]] bool read_shower_catalogue(const char *path, std::vector<SkyStream> *streams,
                                         InputProblem *problem);

#endif
