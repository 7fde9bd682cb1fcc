#!/usr/bin/env python3
"""Seeds one fault at a time into trelox's sources and runs the test suite.

Copies the work tree to a temporary directory, configures one build there,
and for each fault below: edits one source file (a comparison turned strict
or non-strict, a bound moved, a sign rule dropped, a rounding point removed,
a constant digit changed, an off-by-one), rebuilds incrementally, runs ctest,
records whether a test failed (caught) or not (survived), and restores the
file. Prints the tally and the survivors at the end and removes the
temporary directory. A fault whose source does not compile is counted apart.

Not part of CI: the score is for reading, not for gating.

  tools/mutate.py                 all faults
  tools/mutate.py --list          list the faults
  tools/mutate.py --only ID ...   the faults whose id starts with one of ID
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

# id, file, [(old, new), ...], what. Each old text must occur exactly once in
# its file (the edits of one fault are applied in order).
M = []


def fault(ident, path, edits, what):
    if isinstance(edits, tuple):
        edits = [edits]
    M.append((ident, path, edits, what))


SF = "core/setup_file.cpp"
SH = "core/setup_file.h"
TF = "core/text_file.cpp"
CF = "core/catalogue_file.h"
JD = "astro/julian_day.cpp"
SP = "astro/station_pointing.cpp"
HE = "astro/horizon_to_equator.cpp"
VC = "astro/vec3.cpp"
CO = "astro/constants.h"
PT = "report/pointing_table.cpp"
SC = "report/stream_catalogue.cpp"
TA = "report/trail_angles.cpp"

# --- setup file
fault("setup-limit-78", SH, ("SETUP_LINE_LIMIT = 79;", "SETUP_LINE_LIMIT = 78;"), "setup line limit 78")
fault("setup-limit-80", SH, ("SETUP_LINE_LIMIT = 79;", "SETUP_LINE_LIMIT = 80;"), "setup line limit 80")
fault("date-label-11", SH, ("DATE_LABEL = 12;", "DATE_LABEL = 11;"), "dates parsed from character 12")
fault("date-label-13", SH, ("DATE_LABEL = 12;", "DATE_LABEL = 13;"), "dates parsed from character 14")
fault("value-label-28", SH, ("VALUE_LABEL = 29;", "VALUE_LABEL = 28;"), "values parsed from character 29")
fault("value-label-30", SH, ("VALUE_LABEL = 29;", "VALUE_LABEL = 30;"), "values parsed from character 31")
fault("lookahead-28", SF, ("STATION_LINE_MIN = 29;", "STATION_LINE_MIN = 28;"), "look-ahead bound 28")
fault("lookahead-30", SF, ("STATION_LINE_MIN = 29;", "STATION_LINE_MIN = 30;"), "look-ahead bound 30")
fault("lookahead-strict", SF, ("<= static_cast<size_t>(STATION_LINE_MIN)", "< static_cast<size_t>(STATION_LINE_MIN)"),
      "look-ahead comparison non-strict")
fault("values-of-ge", SF, ("> static_cast<size_t>(label) ?", ">= static_cast<size_t>(label) ?"),
      "a line as long as its label has values (equivalent: nothing to read)")
fault("dms-sign-le", SF, ("degrees < 0.0F ? -1.0", "degrees <= 0.0F ? -1.0"), "zero degrees count negative")
fault("dms-sign-minutes", SF, ("((s * minutes) / MINUTES_PER_HOUR", "((minutes) / MINUTES_PER_HOUR"),
      "minutes lose the sign of the degrees")
fault("dms-sign-seconds", SF, ("(s * seconds) / SECONDS_PER_HOUR", "(seconds) / SECONDS_PER_HOUR"),
      "seconds lose the sign of the degrees")
fault("dms-seconds-60", SF, ("(s * seconds) / SECONDS_PER_HOUR", "(s * seconds) / MINUTES_PER_HOUR"),
      "seconds divided by 60")
fault("date-order-ge", SF, ("rs->jd_start > rs->jd_end", "rs->jd_start >= rs->jd_end"), "equal dates refused")
fault("period-ge", SF, ("rs->jd_start > MAX_PERIOD_DAYS", "rs->jd_start >= MAX_PERIOD_DAYS"),
      "period limit comparison non-strict")
fault("period-32767", SH, ("MAX_PERIOD_DAYS = 32766;", "MAX_PERIOD_DAYS = 32767;"), "period limit 32767")
fault("period-32765", SH, ("MAX_PERIOD_DAYS = 32766;", "MAX_PERIOD_DAYS = 32765;"), "period limit 32765")
fault("stations-3", SF, ("n == MAX_STATIONS)", "n == MAX_STATIONS - 1)"), "at most three stations")
fault("lookahead-not-emptied", SF, ("        line.text[0] = '\\0';\n        read_text_line", "        read_text_line"),
      "look-ahead buffer not emptied")
fault("gst-of-end", SF, [("&rs->jd_end, &gst_end);", "&rs->jd_end, &rs->gst_start);"),
                         ("&rs->jd_start,\n               &rs->gst_start);", "&rs->jd_start,\n               &gst_end);")],
      "sidereal time of the end date kept")

# --- text files
fault("read-limit-le", TF, ("while (n < limit)", "while (n <= limit)"), "line reader takes one more character")
fault("cr-kept", TF, ("        if (c == '\\r') {\n            continue;\n        }\n", ""), "carriage return kept")
fault("cr-counts", TF, ("        if (c == '\\r') {\n            continue;", "        if (c == '\\r') {\n            --limit;\n            continue;"),
      "carriage return counts toward the limit")
fault("first-byte-lost", TF, ("    ungetc(c, file);\n", ""), "first byte of a file lost")
fault("crlf-lf-only", TF, ("        *out++ = '\\r';\n", ""), "LF line ends written")
fault("zero-pad-off", TF, [("zero_pad && std::isfinite(value));", "false && std::isfinite(value));"),
                          ("double whole, int width, bool zero_pad) {\n", "double whole, int width, bool zero_pad) {\n    zero_pad = false;\n")],
      "no zero padding")
fault("pad-ge", TF, ("width > length ? width - length : 0;\n    const int sign", "width >= length ? width - length : 0;\n    const int sign"),
      "pad test non-strict (equivalent)")
fault("zero-pad-sign", TF, ("digits[0] == '-' ? 1 : 0", "digits[0] == '+' ? 1 : 0"), "zero padding ignores the sign (the report pads only minutes, never negative)")

# --- Julian Day and sidereal time
fault("month-shift-le", JD, ("m < JD_MONTH_SHIFT", "m <= JD_MONTH_SHIFT"), "month shift non-strict (equivalent: whole months)")
fault("month-shift-3.5", CO, ("JD_MONTH_SHIFT = 2.5;", "JD_MONTH_SHIFT = 3.5;"), "March counted as month 15")
fault("century-101", JD, ("y / 100)", "y / 101)"), "century divisor 101")
fault("century-a5", JD, ("2 - a + a / 4", "2 - a + a / 5"), "leap century divisor 5")
fault("century-3", JD, ("2 - a + a / 4", "3 - a + a / 4"), "century constant 3")
fault("days-year", CO, ("DAYS_PER_YEAR = 365.25;", "DAYS_PER_YEAR = 365.24;"), "365.24 days a year")
fault("days-month", CO, ("DAYS_PER_MONTH = 30.6001;", "DAYS_PER_MONTH = 30.5001;"), "30.5001 days a month")
fault("jd-offset", CO, ("JD_DAY_COUNT_OFFSET = 1720994.5;", "JD_DAY_COUNT_OFFSET = 1720995.5;"), "day count offset +1")
fault("gst-epoch", CO, ("JD_GST_EPOCH = 2415020.0;", "JD_GST_EPOCH = 2415021.0;"), "sidereal epoch a day late")
fault("gst-rev0", CO, ("GST_EPOCH_REV = 0.276919398;", "GST_EPOCH_REV = 0.276929398;"), "sidereal time at epoch, digit changed")
fault("gst-rate", CO, ("GST_REV_PER_CENTURY = 100.0021359;", "GST_REV_PER_CENTURY = 100.0021369;"),
      "revolutions per century, digit changed")
fault("gst-t2", CO, ("GST_REV_PER_CENTURY2 = 1.075e-06;", "GST_REV_PER_CENTURY2 = 1.975e-06;"),
      "quadratic sidereal term, digit changed")
fault("gst-t2-dropped", JD, (" + GST_REV_PER_CENTURY2 * (t * t)", ""), "quadratic sidereal term dropped")
fault("gst-trunc", JD, ("s - std::floor(s)", "s - std::trunc(s)"), "fraction of revolutions truncated")
fault("sidereal-rate-truncated", CO, ("SIDEREAL_RATE = 1.0027379093;", "SIDEREAL_RATE = 1.0027379;"),
      "sidereal rate truncated to 1.0027379")
fault("sidereal-rate-digit", CO, ("SIDEREAL_RATE = 1.0027379093;", "SIDEREAL_RATE = 1.0027378093;"),
      "sidereal rate, digit changed")
fault("gst-seconds", JD, ("static_cast<double>(seconds) / SECONDS_PER_HOUR", "static_cast<double>(seconds) / MINUTES_PER_HOUR"),
      "seconds of the time of day divided by 60")

# --- station pointing
fault("dlon-ge", SP, ("dlon > PI)", "dlon >= PI)"), "eastward wrap non-strict (equivalent)")
fault("dlon-east-dropped", SP, ("    if (dlon > PI) {\n        dlon = to_single(dlon - TWO_PI);\n    }\n", ""),
      "no wrap of a difference above pi")
fault("dlon-west-dropped", SP, ("    if (dlon < -PI) {\n        dlon = to_single(dlon + TWO_PI);\n    }\n", ""),
      "no wrap of a difference below -pi")
fault("dlon-west-pi", SP, ("dlon = to_single(dlon + TWO_PI);", "dlon = to_single(dlon + PI);"), "westward wrap by pi")
fault("below-or", SP, ("x == 0.0F && y == 0.0F", "x == 0.0F || y == 0.0F"), "on one axis counts as straight below")
fault("az-wrap-ge", SP, ("if (a > TWO_PI)", "if (a >= TWO_PI)"), "azimuth wrap non-strict (equivalent)")
fault("az-one-rounding", SP, ("a = to_single(TWO_PI - a);\n    a = to_single(a - HALF_PI);", "a = to_single(TWO_PI - a - HALF_PI);"),
      "azimuth rounding point removed")
fault("x-cos-station", SP, ("std::cos(static_cast<double>(aim_lat))", "std::cos(static_cast<double>(stn_lat))"),
      "parallel of the station")
fault("earth-radius", CO, ("EARTH_RADIUS_KM = 6378.0;", "EARTH_RADIUS_KM = 6377.0;"), "radius of the Earth 6377")
fault("zenith-nearest", CO, ("ZENITH_EL_RAD = 0x1.921fb4p+0f;", "ZENITH_EL_RAD = 0x1.921fb6p+0f;"),
      "zenith rounded to nearest")

# --- horizon to equator
fault("asin-unclamped", HE, ("std::asin(clamp_unit(*declination))", "std::asin(static_cast<double>(*declination))"),
      "arc sine argument unclamped (equivalent: a rounded unit component stays in [-1, 1])")
fault("acos-unclamped", HE, ("std::acos(clamp_unit(*hour_angle))", "std::acos(static_cast<double>(*hour_angle))"),
      "arc cosine argument unclamped")
fault("clamp-low-dropped", HE, ("    if (value < -1.0F) {\n        return -1.0;\n    }\n", ""), "no clamp at -1")
fault("clamp-high-dropped", HE, ("    if (value > 1.0F) {\n        return 1.0;\n    }\n", ""), "no clamp at +1")
fault("dec-double", HE, [("    *declination = to_single(sin_h * sin_phi - cos_a * cos_h * cos_phi);\n", ""),
                         ("std::asin(clamp_unit(*declination))", "std::asin(sin_h * sin_phi - cos_a * cos_h * cos_phi)")],
      "sine of the declination not rounded")
fault("ha-double", HE, [("*hour_angle = to_single((sin_h * cos_phi + cos_a * cos_h * sin_phi) / cos_dec);\n", ""),
                        ("std::acos(clamp_unit(*hour_angle))",
                         "std::acos(std::fmin(1.0, std::fmax(-1.0, (sin_h * cos_phi + cos_a * cos_h * sin_phi) / cos_dec)))")],
      "cosine of the hour angle not rounded")
fault("sin-ha-le", HE, ("sin_ha < 0.0F", "sin_ha <= 0.0F"), "zero hour-angle sine counts east")
fault("ha-pi", HE, ("to_single(TWO_PI - *hour_angle)", "to_single(PI - *hour_angle)"), "east hour angle from pi")
fault("dec-sign", HE, ("sin_h * sin_phi - cos_a", "sin_h * sin_phi + cos_a"), "declination formula sign")

# --- vectors
fault("cross-z", VC, ("a->x) * b->y - static_cast<double>(a->y) * b->x", "a->y) * b->x - static_cast<double>(a->x) * b->y"),
      "cross z reversed")
fault("sph-y", VC, ("v->y = to_single(std::sin(", "v->y = to_single(std::cos("), "sph_to_vec y from cosine")

# --- pointing table
fault("split-deg-le", PT, ("value < 0.0F ? -1.0", "value <= 0.0F ? -1.0"), "zero degrees count negative (equivalent)")
fault("split-deg-minutes-sign", PT, ("(s * value - *whole * s)", "(value - *whole)"), "declination minutes signed")
fault("split-hours-gt", PT, ("if (x >= HOURS_PER_DAY)", "if (x > HOURS_PER_DAY)"), "24 h not reduced")
fault("split-hours-le", PT, ("if (x < 0.0F) {\n        // The rest", "if (x <= 0.0F) {\n        // The rest"),
      "zero hours reduced (equivalent)")
fault("split-hours-24", PT, ("rest == 0.0 ? 0.0F : ", ""), "whole negative days give 24")
fault("split-hours-trunc", PT, (": to_single(std::floor(static_cast<double>(x)));", ": to_single(std::trunc(static_cast<double>(x)));"),
      "whole hours truncated (equivalent: never negative)")
fault("window-wrap-gt", PT, ("if (hour >= HOURS_PER_DAY)", "if (hour > HOURS_PER_DAY)"), "window hour 24 kept")
fault("window-wrap-le", PT, ("if (hour < 0.0F)", "if (hour <= 0.0F)"), "window hour 0 becomes 24")
fault("guard-0", CO, ("DAY_COUNT_GUARD = 0.1;", "DAY_COUNT_GUARD = 0.0;"), "no guard on the day count (equivalent)")
fault("window-ge", PT, ("if (end > first)", "if (end >= first)"), "night within one date non-strict (equivalent)")
fault("one-night-dropped", PT, ("    if (nights == 0) {\n        nights = 1;\n    }\n", ""), "no night for a one-day period")
fault("night-start-17.51", CO, ("NIGHT_START_LMT_H = 17.5;", "NIGHT_START_LMT_H = 17.51;"), "evening end moved 0.01 h")
fault("night-end-7.49", CO, ("NIGHT_END_LMT_H = 7.5;", "NIGHT_END_LMT_H = 7.49;"), "morning end moved 0.01 h")
fault("late-start-9.9", CO, ("LATE_START_BOUND = 10.1;", "LATE_START_BOUND = 9.9;"), "first hour 10 without 0h line")
fault("late-start-11.1", CO, ("LATE_START_BOUND = 10.1;", "LATE_START_BOUND = 11.1;"), "first hour 11 with 0h line")
fault("late-start-10.09", CO, ("LATE_START_BOUND = 10.1;", "LATE_START_BOUND = 10.09;"), "late start bound moved 0.01 (equivalent)")
fault("first-zero-opening", PT, ("rs->first_hour < LATE_START_BOUND && rs->first_hour != 0.0F", "rs->first_hour < LATE_START_BOUND"),
      "first hour 0 gets a 0h line")
fault("zero-row-jd", PT, ("rs->first_hour == 0.0F ? jd : static_cast<double>(jd) + 1.0", "static_cast<double>(jd) + 1.0"),
      "0h row always the next date")
fault("table-wrap-24", CO, ("TABLE_WRAP_HOUR = 23.9;", "TABLE_WRAP_HOUR = 24.0;"), "row hour 24 shown as 24")
fault("table-wrap-ge", PT, ("h > TABLE_WRAP_HOUR", "h >= TABLE_WRAP_HOUR"), "table wrap non-strict (equivalent)")
fault("zero-row-1.1", CO, ("ZERO_HOUR_BOUND = 0.1;", "ZERO_HOUR_BOUND = 1.1;"), "hour 1 shown as 0h row")
fault("rows-le", PT, ("row_total < ROWS_PER_NIGHT && h < rs->end_hour;\n", "row_total <= ROWS_PER_NIGHT && h < rs->end_hour;\n"),
      "pointing table row cap 15")
fault("rows-13", CO, ("ROWS_PER_NIGHT = 14;", "ROWS_PER_NIGHT = 13;"), "13 rows a night")
fault("jd-step-2", PT, ("jd = to_single(jd + 1.0);", "jd = to_single(jd + 2.0);"), "Julian Day steps by 2")
fault("day-gain-23", PT, ("HOURS_PER_DAY * (SIDEREAL_RATE - 1.0)", "23.0 * (SIDEREAL_RATE - 1.0)"), "day gain of 23 hours")
fault("day-gain-double", PT, [("    float jd = rs->jd_start;\n", "    float jd = rs->jd_start;\n    double ra_running[MAX_STATIONS];\n    for (int j = 0; j < n; ++j) {\n        ra_running[j] = rs->station_ra_base[j];\n    }\n"),
                              ("rs->station_ra_base[j] = to_single(rs->station_ra_base[j] + day_gain_hours);",
                               "ra_running[j] += day_gain_hours;\n            rs->station_ra_base[j] = to_single(ra_running[j]);")],
      "right-ascension base carried in double from night to night")
fault("mid-off-by-one", PT, ("night_count * HALF_DAY_HOURS", "(night_count - 1) * HALF_DAY_HOURS"), "mid-period correction one night short")
fault("mid-half-day", CO, ("HALF_DAY_HOURS = 12.0;", "HALF_DAY_HOURS = 12.1;"), "mid-period half day 12.1 h")
fault("ra-gst-sign", PT, ("* HOURS_PER_RAD_TIMES_PI / PI + rs->gst_start)", "* HOURS_PER_RAD_TIMES_PI / PI - rs->gst_start)"),
      "sidereal time subtracted")
fault("dec-cell-no-pad", PT, ("line_append_fixed(&dec_cell[i], dec_minutes, 2, 0, true);", "line_append_fixed(&dec_cell[i], dec_minutes, 2, 0, false);"),
      "declination minutes not zero-padded")
fault("ra-cell-no-pad", PT, ("line_append_fixed(row, ra_minutes, 2, 0, true);", "line_append_fixed(row, ra_minutes, 2, 0, false);"),
      "right-ascension minutes not zero-padded")
fault("ra-shown-hour", PT, ("ra_base[j] + static_cast<double>(h) * SIDEREAL_RATE", "ra_base[j] + static_cast<double>(shown) * SIDEREAL_RATE"),
      "pointing table uses the shown hour")

# --- stream catalogue
fault("cat-limit-79", CF, ("CATALOGUE_LINE_LIMIT = 80;", "CATALOGUE_LINE_LIMIT = 79;"), "catalogue line limit 79")
fault("cat-limit-81", CF, ("CATALOGUE_LINE_LIMIT = 80;", "CATALOGUE_LINE_LIMIT = 81;"), "catalogue line limit 81")
fault("header-1", CF, ("CATALOGUE_HEADER_LINES = 2;", "CATALOGUE_HEADER_LINES = 1;"), "one header line")
fault("header-3", CF, ("CATALOGUE_HEADER_LINES = 2;", "CATALOGUE_HEADER_LINES = 3;"), "three header lines")
fault("year-ge-6", SC, ("month > 6 ?", "month >= 6 ?"), "June in the start year")
fault("year-gt-7", SC, ("month > 6 ?", "month > 7 ?"), "July in the end year")
fault("begins-lo-le", SC, ("rs->jd_start < record->jd_first &&", "rs->jd_start <= record->jd_first &&"), "begins-inside lower non-strict")
fault("begins-hi-le", SC, ("record->jd_first < rs->jd_end;", "record->jd_first <= rs->jd_end;"), "begins-inside upper non-strict")
fault("ends-lo-le", SC, ("rs->jd_start < record->jd_last &&", "rs->jd_start <= record->jd_last &&"), "ends-inside lower non-strict")
fault("ends-hi-le", SC, ("record->jd_last < rs->jd_end;", "record->jd_last <= rs->jd_end;"), "ends-inside upper non-strict")
fault("covers-lo-lt", SC, ("record->jd_first <= rs->jd_start", "record->jd_first < rs->jd_start"), "covers lower strict")
fault("covers-hi-gt", SC, ("record->jd_last >= rs->jd_end", "record->jd_last > rs->jd_end"), "covers upper strict")
fault("mid-start", SC, ("(static_cast<double>(rs->jd_start) + rs->jd_end) / 2.0", "static_cast<double>(rs->jd_start)"),
      "radiant at the start, not the middle")
fault("drift-sign", SC, ("const double days = mid - record->jd_max;", "const double days = record->jd_max - mid;"), "drift backwards")

# --- trail angles
fault("bound1-0.95", CO, ("NEAR_RADIANT_COS_FIRST = 0.94;", "NEAR_RADIANT_COS_FIRST = 0.95;"), "first-station bound 0.95")
fault("bound1-0.93", CO, ("NEAR_RADIANT_COS_FIRST = 0.94;", "NEAR_RADIANT_COS_FIRST = 0.93;"), "first-station bound 0.93")
fault("bound2-0.91", CO, ("NEAR_RADIANT_COS_SECOND = 0.9;", "NEAR_RADIANT_COS_SECOND = 0.91;"), "second-station bound 0.91")
fault("bound2-0.89", CO, ("NEAR_RADIANT_COS_SECOND = 0.9;", "NEAR_RADIANT_COS_SECOND = 0.89;"), "second-station bound 0.89")
fault("bounds-swapped", TA, [("> NEAR_RADIANT_COS_FIRST ||", "> NEAR_RADIANT_COS_SECOND ||"),
                             ("> NEAR_RADIANT_COS_SECOND) {", "> NEAR_RADIANT_COS_FIRST) {")],
      "bounds swapped between the stations")
fault("bound-one-common", TA, ("> NEAR_RADIANT_COS_SECOND) {", "> NEAR_RADIANT_COS_FIRST) {"), "one common bound 0.94")
fault("sign-second-dropped", TA, (" ||\n                        std::fabs(dot3(&trail, &second.pointing)) > NEAR_RADIANT_COS_SECOND", ""),
      "second station's sign rule dropped")
fault("sign-and", TA, ("> NEAR_RADIANT_COS_FIRST ||", "> NEAR_RADIANT_COS_FIRST &&"), "both stations needed for the sign")
fault("bound1-ge", TA, ("> NEAR_RADIANT_COS_FIRST ||", ">= NEAR_RADIANT_COS_FIRST ||"), "first bound non-strict (equivalent)")
fault("sign-radiant", TA, ("std::fabs(dot3(&trail, &first.pointing))", "std::fabs(dot3(&first.radiant, &first.pointing))"),
      "first station compared with the radiant, not the common line")
fault("zero-angle-unset", TA, ("    if (length == 0.0F) {\n        *angle = 0.0F;", "    if (length == 0.0F) {"),
      "vanishing line leaves the angle unset")
fault("length-le", TA, ("if (length == 0.0F)", "if (length <= 0.0F)"), "vanishing test non-strict (equivalent)")
fault("turn-gt", TA, ("dot3(&first.radiant, trail) < dot3(&first.pointing, trail)", "dot3(&first.radiant, trail) > dot3(&first.pointing, trail)"),
      "common line turned away from the radiant")
fault("c-clamp-dropped", TA, ("    if (c > 1.0F) {\n        c = 1.0F;\n    } else if (c < -1.0F) {\n        c = -1.0F;\n    }\n", ""),
      "cosine of the angle unclamped (equivalent: rounds to at most 1 in size)")
fault("acute-ge", TA, ("if (*angle > HALF_PI)", "if (*angle >= HALF_PI)"), "acute fold non-strict (equivalent)")
fault("acute-half-pi", TA, ("to_single(PI - *angle)", "to_single(HALF_PI - *angle)"), "obtuse angle folded by pi/2")
fault("trail-wrap-gt", CO, ("TRAIL_WRAP_HOUR = 23.9;", "TRAIL_WRAP_HOUR = 24.9;"), "trail hour 24 shown as 24")
fault("trail-rate-dropped", TA, ("(rs->station_ra_base[i] + shown_hour * SIDEREAL_RATE)", "(rs->station_ra_base[i] + shown_hour)"),
      "trail right ascension without the sidereal rate")
fault("trail-rows-le", TA, ("for (; row_total < ROWS_PER_NIGHT && h", "for (; row_total <= ROWS_PER_NIGHT && h"),
      "trail row cap 15")
fault("trail-unreduced-hour", TA, ("station_vector(rs, i, p, &pointing[row_total][i]);", "station_vector(rs, i, h, &pointing[row_total][i]);"),
      "trail pointing from the unreduced row hour")
fault("trail-wrap-strict", TA, ("h >= TRAIL_WRAP_HOUR", "h > TRAIL_WRAP_HOUR"), "trail wrap strict (equivalent)")
fault("nights-plus-2", PT, ("nights = static_cast<int16_t>(nights + 1);", "nights = static_cast<int16_t>(nights + 2);"),
      "two nights more for a night within one date")
fault("mark-zero", CO, ("MARK_FACTOR = -1.0;", "MARK_FACTOR = 1.0;"), "marked angle keeps its sign")


def run(cmd, cwd, log, timeout=None):
    with open(log, "w") as out:
        try:
            return subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            return -1


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--only", nargs="*", default=None)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--source", default=here, help="tree to mutate (default: this tree)")
    args = ap.parse_args()

    faults = [m for m in M if args.only is None or any(m[0].startswith(o) for o in args.only)]
    if args.list:
        for ident, path, _, what in faults:
            print(f"{ident:26} {path:30} {what}")
        print(f"{len(faults)} faults")
        return 0

    work = tempfile.mkdtemp(prefix="trelox-mutate-")
    try:
        src = os.path.join(work, "src")
        build = os.path.join(work, "build")
        shutil.copytree(args.source, src, ignore=shutil.ignore_patterns(".git", "build*", "run", "trelox.out"))
        # Every edit must apply to the pristine sources.
        for ident, path, edits, _ in faults:
            text = open(os.path.join(src, path)).read()
            for old, new in edits:
                if text.count(old) != 1:
                    print(f"fault {ident}: text found {text.count(old)} times in {path}: {old!r}")
                    return 2
                text = text.replace(old, new)
        log = os.path.join(work, "log")
        if run(["cmake", "-S", src, "-B", build, "-DTRELOX_BENCH=OFF"], work, log) != 0 or \
           run(["cmake", "--build", build, f"-j{args.jobs}"], work, log) != 0:
            print(open(log).read())
            return 2
        ctest = ["ctest", "--test-dir", build, f"-j{args.jobs}", "--timeout", "120"]
        if run(ctest, work, log) != 0:
            print("the unmutated tree fails its tests:")
            print(open(log).read())
            return 2

        caught, survived, broken = [], [], []
        start = time.time()
        for k, (ident, path, edits, what) in enumerate(faults, 1):
            file = os.path.join(src, path)
            original = open(file).read()
            text = original
            for old, new in edits:
                text = text.replace(old, new)
            try:
                with open(file, "w") as out:
                    out.write(text)
                if run(["cmake", "--build", build, f"-j{args.jobs}"], work, log) != 0:
                    broken.append((ident, what))
                    verdict = "does not build"
                elif run(ctest, work, log, timeout=900) != 0:
                    caught.append((ident, what))
                    verdict = "caught"
                else:
                    survived.append((ident, what))
                    verdict = "SURVIVED"
            finally:
                with open(file, "w") as out:
                    out.write(original)
            print(f"[{k:3}/{len(faults)}] {ident:26} {verdict}", flush=True)

        total = len(caught) + len(survived)
        print(f"\n{len(faults)} faults seeded in {time.time() - start:.0f} s: "
              f"{len(caught)} caught, {len(survived)} survived"
              + (f", {len(broken)} did not build" if broken else "")
              + (f" ({100.0 * len(caught) / total:.0f}% caught)" if total else ""))
        for ident, what in survived:
            print(f"  survived: {ident:26} {what}")
        for ident, what in broken:
            print(f"  no build: {ident:26} {what}")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
