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
  tools/mutate.py --list          list the faults (and check their snippets)
  tools/mutate.py --only ID ...   the faults whose id starts with one of ID
                                  (sky-, plot-, warn-, skyapp-, cli-: trelox-sky's;
                                  aim-: trelox-aim's; web-: the web page's
                                  engine)
  tools/mutate.py --tests REGEX   run only the tests that ctest -R REGEX picks
                                  (the whole suite takes about 2 s; the
                                  rebuild after each edit dominates)
  tools/mutate.py --command CMD   run the shell command CMD in the copied tree
                                  instead of the build and ctest, for faults
                                  in files no build compiles (page-: the web
                                  page's, with web/page/assemble.sh and
                                  web/page/test.sh in CMD)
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
fault("lookahead-not-emptied", SF, ("        line.text[0] = '\\0';\n        FilePlace begun;", "        FilePlace begun;"),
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
fault("ra-cell-no-pad", PT, ("line_append_fixed(row, ra_minutes[j], 2, 0, true);", "line_append_fixed(row, ra_minutes[j], 2, 0, false);"),
      "right-ascension minutes not zero-padded")
fault("ra-shown-hour", PT, ("ra_base[j] + static_cast<double>(h) * SIDEREAL_RATE", "ra_base[j] + static_cast<double>(shown) * SIDEREAL_RATE"),
      "pointing table uses the shown hour")

# --- the report's cells written fast, as printf writes them (fmt-)
TH = "core/text_file.h"
fault("fmt-tie-away", TH, ("(static_cast<int>(fraction == 0.5) & (whole & 1))", "static_cast<int>(fraction == 0.5)"),
      "halves rounded away from zero")
fault("fmt-tie-odd", TH, ("(whole & 1))", "(~whole & 1))"), "halves rounded to odd")
fault("fmt-half-up", TH, ("static_cast<int>(fraction > 0.5)", "static_cast<int>(fraction >= 0.5)"),
      "every half rounded up")
fault("fmt-two-digit-limit", TH, ("TWO_DIGIT_LIMIT = 99.5;", "TWO_DIGIT_LIMIT = 100.5;"), "100 taken as two digits")
fault("fmt-two-digit-width-1", TH, ("fits && width >= 2 &&", "fits && width >= 1 &&"),
      "a one-character cell given its width even with two digits")
fault("fmt-two-digit-sign", TH, ("width >= 2 && !std::signbit(value) &&", "width >= 2 &&"),
      "negative two-digit cells lose their sign")
fault("fmt-two-digit-fill", TH, ("end[-2] = whole >= 10 ? pair[0] : fill;", "end[-2] = pair[0];"),
      "one-digit cells padded with a zero")
fault("fmt-fill-room", TH, ("fits = width <= FILL_RUN && line->length + FILL_RUN < TEXT_LINE_MAX;",
                            "fits = width <= FILL_RUN && line->length + FILL_RUN <= TEXT_LINE_MAX;"),
      "a cell's fill run let reach the line's last character")
fault("fmt-short-limit", TH, ("SHORT_WHOLE_LIMIT = 999.5;", "SHORT_WHOLE_LIMIT = 1000.5;"), "1000 taken as three digits")
fault("fmt-short-count", TF, ("static_cast<int>(whole >= 100);", "static_cast<int>(whole > 100);"),
      "100 counted as two digits")
fault("fmt-short-sign-place", TF, ("*(zero_pad ? out : end - length) = '-';", "*out = '-';"),
      "the sign of a blank-padded cell before its padding")
fault("fmt-short-hundreds", TF, ("2 * (whole % 100), 2);", "2 * (whole % 10), 2);"), "tens of a three-digit cell lost")
fault("fmt-part-run", TH, ("part->length <= SHORT_PART_RUN &&", "part->length <= SHORT_PART_RUN + 8 &&"),
      "a part longer than the fixed run copied as if it fitted")
fault("fmt-part-room", TH, ("SHORT_PART_RUN && line->length + SHORT_PART_RUN < TEXT_LINE_MAX", "SHORT_PART_RUN"),
      "a short part appended past the line's end")
fault("fmt-night-last-row", PT, ("        for (int r = 0; r < row_total; ++r) {\n            night_length +=",
                                 "        for (int r = 0; r + 1 < row_total; ++r) {\n            night_length +="),
      "a night's last row not written")
fault("fmt-night-opening-jd", PT, ("line_append_fixed(&opening, static_cast<double>(jd), 9, 1, false);",
                                   "line_append_fixed(&opening, static_cast<double>(jd), 9, 0, false);"),
      "the late night's 0h line without the Julian Day's decimal")
fault("fmt-cells-first-row", PT, ("format_pointing_row(&row_head[r], n, ra_whole[r], ra_minutes[r], dec_cell, &row[r]);",
                                  "format_pointing_row(&row_head[r], n, ra_whole[0], ra_minutes[r], dec_cell, &row[r]);"),
      "every row's hours those of the night's first row")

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
fault("normal-operands-reversed", TA, ("cross3(&first.radiant, &first.pointing, &n1);", "cross3(&first.pointing, &first.radiant, &n1);"),
      "vector product operands reversed: first plane's normal pointing x radiant")
fault("across-operands-reversed", TA, ("cross3(&n2, trail, &m2);", "cross3(trail, &n2, &m2);"),
      "vector product operands reversed: second plane's direction across the common line")
fault("ra-base-early-rounding", PT, ("(-static_cast<double>(station_ha[i]) * HOURS_PER_RAD_TIMES_PI / PI + rs->gst_start) +",
                                     "to_single(-static_cast<double>(station_ha[i]) * HOURS_PER_RAD_TIMES_PI / PI + rs->gst_start) +"),
      "right-ascension base: sidereal time less hour angle rounded to single before the longitude is added")


# --- trelox-sky: geometry on the ellipsoid (sky-)
GE = "sky/geodesy.cpp"
CV = "sky/convergence.cpp"
CVH = "sky/convergence.h"
EP = "sky/ephemeris.cpp"
DK = "sky/darkness.cpp"
DKH = "sky/darkness.h"
ST = "sky/streams.cpp"
EN = "engine/engine.cpp"
CA = "campaign/campaign_build.cpp"
CAH = "campaign/campaign_build.h"
AG = "engine/aim_geometry.cpp"
SE = "engine/step_evaluation.cpp"
TBL = "engine/night_table.cpp"
NI = "sky/nights.cpp"
BR = "engine/best_rows.cpp"
BRH = "engine/best_rows.h"
FP = "sky/footprint.cpp"
SS = "campaign/setup_checks.cpp"
LD = "campaign/campaign_load.cpp"
WR = "campaign/campaign_writer.cpp"
CFR = "campaign/campaign_file.cpp"
NN = "core/nearest_name.cpp"
SSH = "campaign/setup_checks.h"
TT = "outputs/time_text.cpp"
CR = "outputs/csv_report.cpp"
FW = "report/flat_model_warnings.cpp"
fault("sky-site-height-m", GE, ("height_km * M_PER_KM, x, y, z);", "height_km, x, y, z);"),
      "a site's height in km taken as metres")
fault("sky-azimuth-n-e", GE, ("std::atan2(e, n) * ERFA_DR2D", "std::atan2(n, e) * ERFA_DR2D"),
      "azimuth from east via north (atan2 operands swapped)")
fault("sky-elevation-rad", GE, ("std::atan2(u, horizontal) * ERFA_DR2D", "std::atan2(u, horizontal)"),
      "elevation in radians taken as degrees")
fault("sky-near-radiant-25", CVH, ("NEAR_RADIANT_DEG = 20.0;", "NEAR_RADIANT_DEG = 25.0;"), "flag R within 25 deg")
fault("sky-near-antiradiant-dropped", CV, (" || sight_deg > 180.0 - NEAR_RADIANT_DEG", ""),
      "flag R not given near the point opposite the radiant")
fault("sky-convergence-obtuse", CV, ("std::fabs(eraPdp(const_cast<double *>(a->normal), const_cast<double *>(b->normal))) / norms", "eraPdp(const_cast<double *>(a->normal), const_cast<double *>(b->normal)) / norms"),
      "angle between the plane normals not folded to 0-90")
fault("sky-sight-rad", CV, ("    return sep * ERFA_DR2D;", "    return sep;"),
      "a station's sight angle in radians")

# --- trelox-sky: ephemerides and transformations (sky-)
fault("sky-pressure-km-as-m", EP, ("std::exp(-height_km * M_PER_KM /", "std::exp(-height_km /"),
      "pressure scale height: km taken as metres")
fault("sky-refraction-always", EP, ("    if (!refraction) {\n        return 0.0;\n    }\n", ""),
      "pressure (refraction) also with --no-refraction")
fault("sky-site-lon-deg", EP, ("sky->era, site->lon_deg * ERFA_DD2R,", "sky->era, site->lon_deg,"),
      "a site's longitude in degrees taken as radians (ERFA_DD2R dropped)")
fault("sky-ecef-era-reversed", EP, ("rotate_z(sky->sin_era, sky->cos_era, rotation);", "rotate_z(-sky->sin_era, sky->cos_era, rotation);"),
      "Earth rotation angle reversed in icrs_to_ecef")
fault("sky-ecef-j2000", EP, ("    eraAtciq(ra, dec, 0.0, 0.0, 0.0, 0.0,\n             const_cast<eraASTROM *>(&sky->astrom[sky->site_count - 1]), &ri, &di);\n",
                             "    ri = ra;\n    di = dec;\n"),
      "radiant in ECEF from its J2000 place (no precession-nutation, eraAtciq skipped)")
fault("sky-moon-geocentric", EP, ("           topo);\n    eraC2s(topo, ra, dec);",
                                  "           topo);\n    eraCp(const_cast<double *>(sky->moon_geo_au), topo);\n    eraC2s(topo, ra, dec);"),
      "the Moon geocentric instead of topocentric")
fault("sky-sun-reversed", EP, ("eraSxp(-1.0, const_cast<double *>(sky->astrom[site].eh), toward_sun);",
                               "eraSxp(1.0, const_cast<double *>(sky->astrom[site].eh), toward_sun);"),
      "the Sun's direction taken away from the Sun")
fault("sky-illum-sign", EP, ("(1.0 + std::cos(moon_phase_angle(sky))) / 2.0", "(1.0 - std::cos(moon_phase_angle(sky))) / 2.0"),
      "illuminated fraction of the Moon reversed (full as new)")
fault("sky-refracted-geometric", EP, ("eraAtioq(ri, di, const_cast<eraASTROM *>(astrom), &az_obs",
                                      "eraAtioq(ri, di, &geometric, &az_obs"),
      "refracted altitude of a pointing is the geometric one")
fault("sky-grid-x-held", EP, ("sky->cip_x = a->x + u * (b->x - a->x);", "sky->cip_x = a->x;"),
      "CIP X of the daily grid not interpolated")

# --- trelox-sky: nights, darkness and the Moon (sky-)
fault("sky-night-lon-sign", NI, ("mjd_date + NOON_DAYS - lon_deg / DEG_PER_FULL_DAY", "mjd_date + NOON_DAYS + lon_deg / DEG_PER_FULL_DAY"),
      "the night from local mean noon with the longitude's sign reversed")
fault("sky-sun-lowest-station", DK, ("if (n == 0 || value > highest) {", "if (n == 0 || value < highest) {"),
      "dark window follows the lowest Sun of the stations")
fault("sky-bisect-tolerance", DKH, ("CROSSING_TOLERANCE_DAYS = 1.0 / 86400.0;", "CROSSING_TOLERANCE_DAYS = 120.0 / 86400.0;"),
      "crossings bisected to two minutes only")
fault("sky-rate-per-hour", DKH, ("MAX_ALTITUDE_RATE_DEG_PER_DAY = 18.0 * 24.0;", "MAX_ALTITUDE_RATE_DEG_PER_DAY = 18.0;"),
      "altitude rate 18 deg/h taken per day (steps skipped too eagerly)")
fault("sky-skip-one-more", DK, ("/ max_change_per_step)) - 1;", "/ max_change_per_step));"),
      "one search step more skipped than the altitude rate allows")
fault("sky-sun-alt-rad", DK, ("    *alt_deg = alt * ERFA_DR2D;\n}", "    *alt_deg = alt;\n}"),
      "Sun altitude in radians taken as degrees (ERFA_DR2D dropped)")

# --- trelox-sky: streams and rows (sky-)
fault("sky-newyear-and", ST, ("return date >= first || date <= last;", "return date >= first && date <= last;"),
      "a stream across the new year never active")
fault("sky-drift-sign", ST, ("std::isfinite(max_mjd) ? mjd_utc - max_mjd : 0.0;", "std::isfinite(max_mjd) ? max_mjd - mjd_utc : 0.0;"),
      "radiant drift backwards from the maximum")
fault("sky-lower-as-higher", SE, ("row->radiant_alt_deg[a] < row->radiant_alt_deg[b]\n", "row->radiant_alt_deg[a] > row->radiant_alt_deg[b]\n"),
      "the higher radiant altitude of the pair taken as the lower")
fault("sky-rate-deg-as-rad", SE, ("std::sin(lower * ERFA_DD2R)", "std::sin(lower)"),
      "rate from the sine of degrees taken as radians (ERFA_DD2R dropped)")
fault("sky-best-takes-r", "engine/best_rows.cpp", ("return (flags & ROW_DARK) != 0U && (flags & ROW_NEAR_RADIANT) == 0U &&", "return (flags & ROW_DARK) != 0U &&"),
      "rows flagged R count, and so may be best")
fault("sky-pointing-geometric", EN, ("const double alt = refracted_altitude(az, view.elevation_deg * ERFA_DD2R, astrom);",
                                     "const double alt = view.elevation_deg * ERFA_DD2R;"),
      "pointing's RA/Dec from the geometric elevation")
fault("sky-s-az-reversed", EN, ("std::fmod(u->view.azimuth_deg + 180.0, 360.0)", "std::fmod(540.0 - u->view.azimuth_deg, 360.0)"),
      "S-az counted from south through east")
fault("sky-summary-refraction-inverted", EN, ("if (have_sky && campaign->refraction)", "if (have_sky && !campaign->refraction)"),
      "stations' elevation refracted only with --no-refraction")

# --- trelox-sky: solar longitude, activity profiles, shower catalogue (sky-)
SL = "sky/solar_longitude.cpp"
SLH = "sky/solar_longitude.h"
AC = "sky/activity.cpp"
ACH = "sky/activity.h"
SC6 = "sky/shower_catalogue.cpp"
fault("sky-sun-not-negated", SL, ("eraSxp(-1.0, const_cast<double *>(earth_helio_au), sun);",
                                  "eraSxp(1.0, const_cast<double *>(earth_helio_au), sun);"),
      "solar longitude of the Earth's heliocentric direction (180 deg off)")
fault("sky-ecliptic-of-date", SL, ("eraEcm06(ERFA_DJ00, 0.0, rm);", "eraEcm06(ERFA_DJ00, 9577.0, rm);"),
      "solar longitude on the ecliptic and equinox of 2026, not J2000")
fault("sky-longitude-on-equator", SL, ("eraRxp(const_cast<double(*)[3]>(ecliptic.rm), sun, sun_ecl);", "eraCp(sun, sun_ecl);"),
      "solar longitude taken along the equator (a right ascension)")
fault("sky-tt-as-utc", SL, ("eraTaitt(tai1, tai2, &tt1, &tt2);", "tt2 = mjd_utc;"),
      "the Sun's position at UTC taken as TT (69 s early)")
fault("sky-maximum-loose", SLH, ("MAXIMUM_TOLERANCE_DAYS = 0.1 / 86400.0;", "MAXIMUM_TOLERANCE_DAYS = 0.5;"),
      "the instant of a maximum after one Newton step (minutes off)")
fault("sky-maximum-this-year", SL, ("            kept->mjd[k] = maximum_mjd(stream, year - 1 + k);",
                                    "            kept->mjd[k] = maximum_mjd(stream, year);"),
      "the nearest maximum only from the instant's own year")
fault("sky-date-longitude-noon", SL, ("    eraCal2jd(year, month, day, &djm0, &djm);\n    return solar_longitude_deg(djm);",
                                      "    eraCal2jd(year, month, day, &djm0, &djm);\n    return solar_longitude_deg(djm + 0.5);"),
      "solar longitude of a date at noon, not 0h UT")
fault("sky-half-width-ignored", AC, ("if (std::isfinite(half_width_deg)) {", "if (false) {"),
      "published half widths ignored (profile from the dates)")
fault("sky-profile-tenth", ACH, ("PROFILE_END_FRACTION = 1.0 / 50.0;", "PROFILE_END_FRACTION = 1.0 / 10.0;"),
      "the ZHR falls to a tenth at the activity's ends")
fault("sky-profile-sides-swapped", AC, ("d < 0.0 ? b_before : b_after", "d > 0.0 ? b_before : b_after"),
      "the slope before the maximum used after it")
fault("sky-forecast-ignored", AC, ("if (stream->forecast_profile) {", "if (false) {"),
      "the forecast table's profile ignored (half widths or the dates instead)")
fault("sky-forecast-base-dropped", AC, ("if (s == 0.0) {", "if (true) {"),
      "the forecast profile's broad base dropped")
fault("sky-forecast-base-sides-swapped", AC, ("profile->base_b_before, profile->base_b_after);",
                                              "profile->base_b_after, profile->base_b_before);"),
      "the base's slope before its maximum used after it")
fault("sky-profile-no-wrap", AC, ("const double d = longitude_difference_deg(lambda_sun_deg, profile->lambda_max_deg);",
                                  "const double d = lambda_sun_deg - profile->lambda_max_deg;"),
      "solar-longitude distance not reduced across 360 -> 0")
fault("sky-profile-last-day-0h", AC, ("if (after <= 0.0) {", "if (false) {"),
      "a maximum within the last day leaves no activity after it")
fault("sky-shower-base-share-1", SC6, ("base_share >= 1.0", "base_share > 1.0"), "base_share 1 accepted")
fault("sky-shower-slope-negative", SC6, ("if (*slope_values[k] < 0.0) {", "if (*slope_values[k] < -1.0) {"),
      "a negative profile slope accepted")
fault("sky-shower-base-without-peak", SC6, ("if (base_given != 0 && !peak) {", "if (false) {"),
      "a base without b_before and b_after accepted")
fault("sky-shower-r-4.5", SC6, ("stream->r > MAX_POPULATION_INDEX", "stream->r > 4.5"), "r up to 4.5 accepted")
fault("sky-shower-day-31", SC6, ("*day <= MONTH_DAYS[*month - 1]", "*day <= 31"), "2/30 accepted as a day")
fault("sky-shower-mark-dropped", SC6, ("*marked = *end == UNCONFIRMED_MARK;", "*marked = false;"),
      "a value marked '?' refused as not a number")
fault("sky-shower-line-off", SC6, ("int number = header_line;", "int number = header_line - 1;"),
      "shower lines numbered one short")
fault("sky-shower-activity-unchecked", SC6, ("if (longitude_difference_deg(stream->lambda_max_deg, first_deg) < 0.0 ||", "if (false &&"),
      "a maximum outside the activity accepted")
fault("sky-classic-maximum-2025", ST, ("CATALOGUE_DATES_YEAR, stream->record.max_month", "CATALOGUE_DATES_YEAR - 1, stream->record.max_month"),
      "a classic maximum's solar longitude from its date in 2025")
fault("skyapp-default-trelox-dat-first", "app/sky_options.cpp", ("{CATALOGUE_HERE, CLASSIC_CATALOGUE_HERE}", "{CLASSIC_CATALOGUE_HERE, CATALOGUE_HERE}"),
      "./trelox.dat read before ./showers.tsv")
fault("sky-check-order-dropped", SS, ("    if (status == SetupStatus::start_after_end) {", "    if (false) {"),
      "end before start not refused")
fault("sky-check-period-dropped", SS, ("    if (status == SetupStatus::period_too_long) {", "    if (false) {"),
      "too long a period not refused")
fault("sky-check-height-999", SSH, ("MAX_HEIGHT_KM = 1000.0;", "MAX_HEIGHT_KM = 999.0;"), "heights up to 999 km only")
fault("sky-check-one-station", SS, ("if (rs->station_count < 2) {", "if (rs->station_count < 1) {"),
      "a single station not refused")
fault("sky-degrees-zero-negative", SS, ("dms->degrees < 0.0F ? -1.0 : 1.0", "dms->degrees <= 0.0F ? -1.0 : 1.0"),
      "zero degrees count negative (0 30 0 read as -0.5)")
fault("sky-clock-no-rounding", TT, ("mjd + HALF_MINUTE_DAYS, &ymd[0]", "mjd, &ymd[0]"),
      "clock times truncated to the minute (+30 s dropped)")
fault("sky-csv-sun-max-as-min", CR, ("sun_max = step->sun_alt_deg[i] > sun_max ?", "sun_max = step->sun_alt_deg[i] < sun_max ?"),
      "CSV sun_alt_max holds the minimum")

# --- trelox-sky: command line (skyapp-, cli-)
SR = "app/sky_run.cpp"
SO = "app/sky_options.cpp"
fault("skyapp-step-30", "app/sky_options.h", ("int step = 60;", "int step = 30;"), "default step 30 min")
fault("skyapp-sun-12", "app/sky_options.h", ("double sun = -18.0;", "double sun = -12.0;"), "default Sun limit -12")
fault("skyapp-min-radiant-15", SR, ("double min_radiant = 10.0;", "double min_radiant = 15.0;"), "default low radiant 15")
fault("skyapp-refraction-off", "app/sky_options.h", ("bool refraction = true;", "bool refraction = false;"), "refraction off by default")
fault("skyapp-step-any", SS, ("STEP_DIVIDEND_MIN % static_cast<int>(value) == 0", "true"),
      "--step (and a campaign file's step) accepts non-divisors of 60")
fault("skyapp-heights-count", LD, ("height_count > 0 && height_count != rs.station_count", "height_count > 0 && height_count <= rs.station_count"),
      "a height for every station refused")
fault("skyapp-heights-m", CA, ("i < height_count ? heights_km[i] : 0.0}", "i < height_count ? heights_km[i] / 1000.0 : 0.0}"),
      "--heights in km taken as metres")
fault("skyapp-ground-at-height", AG, ("site_from_geodetic(aim->lat_deg, aim->lon_deg, 0.0, &campaign->sites[g]);",
                                      "site_from_geodetic(aim->lat_deg, aim->lon_deg, aim->height_km, &campaign->sites[g]);"),
      "the ground point at the aiming height")
fault("skyapp-night-more", NI, ("end_mjd > *first_mjd ? static_cast<int>(end_mjd - *first_mjd) : 1",
                                "static_cast<int>(end_mjd - *first_mjd) + 1"),
      "one night more than the days of the period")
fault("skyapp-plots-empty-accepted", SO, ("if (value->empty()) {", "if (false) {"),
      "an option without a value (an empty --plots directory) accepted")
fault("skyapp-no-warnings", LD, ("    warn_setup(&as_read, &rs, status, program, err);\n", ""),
      "trelox-sky gives no setup warnings")

fault("cli-suggest-none", SO, ("return nearest < 0 ? \"\" : names[static_cast<size_t>(nearest)];", "return \"\";"), "no known option suggested for an unknown one")
fault("cli-swap-two", NN, ("best = std::min(best, d[i - 2][j - 2] + 1);", "best = std::min(best, d[i - 2][j - 2] + 2);"),
      "a swapped pair of letters counted as two changes (--stpe not near --step)")
fault("cli-unknown-as-file", SO, ("if (!after_dashes && word.size() > 1 && word[0] == '-') {", "if (false) {"),
      "an unknown option taken for a setup file")
fault("cli-dash-point", SO, ("word[1] == '.' &&", "word[1] == ',' &&"), "a value -.5 called an unknown option")
fault("cli-flag-value-taken", SO, ('if (given != "true") {', "if (false) {"), "a flag's value (--no-refraction=1) accepted")
fault("cli-help-value-taken", SR, ("const CLI::Option *flags[] = {app.get_help_ptr(), app.get_version_ptr(), cl.count.refraction,",
                                   "const CLI::Option *flags[] = {cl.count.refraction,"),
      "--help=5 and --version=x taken")
fault("cli-repeat-taken", SO, ("if (opt->count() > 1) {", "if (false) {"), "an option given twice: the first taken")
fault("cli-fov-zero", SS, ("return value > 0.0 && value <= MAX_FOV_DEG;", "return value >= 0.0 && value <= MAX_FOV_DEG;"), "--fov 0 accepted")
fault("cli-altitude-below", SS, ("return value >= MIN_ALTITUDE_DEG && value <= MAX_ALTITUDE_DEG;", "return value <= MAX_ALTITUDE_DEG;"), "altitudes below -90 accepted")
fault("cli-heights-empty-item", SO, ('if (word.empty()) {\n            return command_line_mistake(program, "--heights: item',
                                     'if (false) {\n            return command_line_mistake(program, "--heights: item'),
      "an empty --heights item called a bad height")
fault("cli-heights-fewer", LD, ("height_count > 0 && height_count != rs.station_count",
                                "height_count > rs.station_count"),
      "fewer heights than stations taken (the rest at 0)")
fault("cli-catalogue-not-told", SO, ('    return shipped_data_file(SHIPPED_CATALOGUE);\n}', '    const std::string shipped = shipped_data_file(SHIPPED_CATALOGUE);\n    return shipped.empty() ? INSTALLED_CATALOGUE : shipped;\n}'),
      "no catalogue found: only the installed one named")
fault("cli-terminal-off", SR, ("if (isatty(STDERR_FILENO) == 1) {\n        tell_files_written(opt);",
                               "if (false) {\n        tell_files_written(opt);"),
      "no last line naming the files on a terminal")
fault("cli-terminal-always", SR, ("if (isatty(STDERR_FILENO) == 1) {\n        tell_files_written(opt);",
                                  "if (true) {\n        tell_files_written(opt);"),
      "the files named also when standard error is no terminal")

# --- trelox-sky: pictures (plot-)
CH = "outputs/plots/chart.cpp"
CRD = "outputs/plots/chart_reader.cpp"
SRD = "outputs/plots/sheet_reader.cpp"
MRD = "outputs/plots/map_reader.cpp"
CS = "outputs/plots/campaign_sheet.cpp"
SM = "outputs/plots/station_map.cpp"
fault("plot-axis-180", CH, ("ANGLE_AXIS_MAX_DEG = 90.0;", "ANGLE_AXIS_MAX_DEG = 180.0;"), "chart's angle axis to 180 deg")
fault("plot-axis-upside-down", CH, ("return frame->plot_bottom - deg / ANGLE_AXIS_MAX_DEG", "return frame->plot_top + deg / ANGLE_AXIS_MAX_DEG"),
      "chart's angle axis upside down")
fault("plot-gap-0.5", CH, ("GAP_FACTOR = 1.5;", "GAP_FACTOR = 0.5;"), "no step joined by a line")
fault("plot-markers-inverted", CH, ("std::fabs(clock_h - std::round(clock_h)) > WHOLE_HOUR_TOLERANCE_H", "std::fabs(clock_h - std::round(clock_h)) < WHOLE_HOUR_TOLERANCE_H"),
      "markers between the whole hours only")
fault("plot-markers-every-step", CH, ("std::fabs(clock_h - std::round(clock_h)) > WHOLE_HOUR_TOLERANCE_H", "false"),
      "markers at every step")
fault("plot-hollow-dropped", CH, ("            if (chart->flag_r[i][p]) {", "            if (false) {"),
      "markers of R steps not hollow")
fault("plot-bars-not-per-hour", CH, ("v > 0.0 ? v / chart->step_hours : 0.0;", "v > 0.0 ? v : 0.0;"),
      "chart's bars show meteors per step, not per hour")
fault("plot-bars-max-unrounded", CH, ("            return m * decade;", "            return most;"),
      "chart's bar scale not rounded up to 1, 2 or 5 times a power of ten")
fault("plot-bars-grey-inverted", CH, ("if (!chart->radiant_down[i] || !std::isfinite(v)) {", "if (chart->radiant_down[i] || !std::isfinite(v)) {"),
      "chart's lines grey where the radiant is up")
fault("plot-sunset-plus", DKH, ("SUNSET_ALT_DEG = -0.833;", "SUNSET_ALT_DEG = 0.833;"), "twilight from the Sun 0.833 deg up")
fault("plot-twilight-refracted", DK, ("        geometric.pressure_hpa[i] = 0.0;\n", ""),
      "twilight limit on the refracted Sun")
fault("plot-axis-margin-2", EN, ("VIEW_MARGIN_H = 1.0;", "VIEW_MARGIN_H = 2.0;"), "chart axis margins two hours")
fault("plot-axis-whole-hour", EN, ("std::floor(first + WHOLE_HOUR_TOLERANCE_H)", "std::floor(first)"),
      "a row on a whole hour taken as before it")
fault("plot-axis-ceil", EN, ("std::floor(first + WHOLE_HOUR_TOLERANCE_H) - VIEW_MARGIN_H", "std::ceil(first + WHOLE_HOUR_TOLERANCE_H) - VIEW_MARGIN_H"),
      "chart axis starts a whole hour late")
fault("plot-best-tolerance-50", BRH, ("BEST_SPAN_TOLERANCE_DEG = 5.0;", "BEST_SPAN_TOLERANCE_DEG = 50.0;"),
      "sheet's best span within 50 deg of the best")
fault("plot-best-span-unqualified", BR, ("while (l + 1 < step_count && qualifies[l + 1] != 0 &&", "while (l + 1 < step_count &&"),
      "sheet's best span runs on over rows that do not qualify")
fault("plot-best-last-night", SRD, ("if (best[p].expected[0] <= *kept_expected) {", "if (false) {"),
      "sheet's best hours of the last night, not the best night")
fault("plot-chart-night-farthest", CRD, ("distance < nearest[k]", "distance > nearest[k]"),
      "chart of the night farthest from the maximum")
fault("plot-map-geometric", MRD, ("site->elevation_deg = summary[i].elevation_deg;", "site->elevation_deg = summary[i].view.elevation_deg;"),
      "map's refracted elevation replaced by the geometric one")
fault("plot-rose-letters", CS, ('{"N", "E", "S", "W"}', '{"N", "W", "S", "E"}'), "compass letters E and W swapped")
fault("plot-rose-from-south", CS, ("const double a = azimuth_deg * M_PI / 180.0;", "const double a = (azimuth_deg + 180.0) * M_PI / 180.0;"),
      "compass arrow from south")
fault("plot-sheet-lat-letter", CS, ('lat < 0.0 ? "S" : "N"', 'lat > 0.0 ? "S" : "N"'), "sheet's N/S letters reversed")
fault("plot-sheet-lon-letter", CS, ('lon < 0.0 ? "W" : "E"', 'lon < 0.0 ? "E" : "W"'), "sheet's E/W letters reversed")
fault("plot-map-lat-lon", SM, ("return nlohmann::json::array({quantize(lon_deg, COORD_STEPS_PER_DEG),\n                                  quantize(lat_deg, COORD_STEPS_PER_DEG),",
                               "return nlohmann::json::array({quantize(lat_deg, COORD_STEPS_PER_DEG),\n                                  quantize(lon_deg, COORD_STEPS_PER_DEG),"),
      "map positions in latitude-longitude order")
fault("plot-fov-full-as-half", FP, ("const double half = 0.5 * fov_deg * ERFA_DPI / 180.0;", "const double half = fov_deg * ERFA_DPI / 180.0;"),
      "field of view's diameter taken as its radius")
fault("plot-map-bisection-1km", FP, ("BISECTION_TOL_M = 1e-3;", "BISECTION_TOL_M = 1e3;"),
      "field-of-view edge bisected to 1 km")
FPH = "sky/footprint.h"
fault("plot-fov-clip-2deg", FPH, ("FOOTPRINT_MIN_ELEVATION_DEG = 3.0;", "FOOTPRINT_MIN_ELEVATION_DEG = 2.0;"),
      "footprints clipped 2 deg over the horizon")
fault("plot-fov-clip-unheld", FP, ("lowest_az + std::fmax(-lowest_half, std::fmin(off, lowest_half))", "lowest_az + off"),
      "raised rays not held between the crossings: the clipped edge folds back")
fault("plot-fov-below-kept", FP, ("    if (c0 + r < low) {\n        return false; // the whole field lies below the lowest elevation\n    }\n", ""),
      "a field wholly under 3 deg gets a flat footprint")

# --- rectangular fields and cameras of their own (sky-rect-)
TR = "outputs/text_report.cpp"
MR = "outputs/plots/map_reader.cpp"
fault("sky-rect-vertical-mirror", FP, ("        f.right = cross(u, top);", "        f.right = cross(top, u);"),
      "a camera looking straight up sees its image mirrored")
fault("sky-rect-rotation-sense", FP, [("scale(f.top, -std::sin(rot)));", "scale(f.top, std::sin(rot)));"),
                                      ("scale(f.right, std::sin(rot)));", "scale(f.right, -std::sin(rot)));")],
      "a rectangle turned anticlockwise as the camera sees it")
fault("sky-rect-width-height-swapped", FP, ("f.half_w = std::tan(0.5 * camera->fov_width_deg", "f.half_w = std::tan(0.5 * camera->fov_height_deg"),
      "a rectangle's width taken from its height")
fault("sky-rect-level-earth-axis", FP, ("const V3 level = cross(u, hz.up);", "const V3 level = cross(u, V3{0.0, 0.0, 1.0});"),
      "a rectangle's width at rotation 0 across the Earth's axis, not along the station's horizon")
fault("sky-rect-vertical-never", FP, ("    if (dot(level, level) < 1e-12) {\n        const V3 top", "    if (dot(level, level) < 0.0) {\n        const V3 top"),
      "a line of sight straight up not taken apart: its image turned at random")
fault("sky-rect-corners-missed", FP, ("const double t = static_cast<double>(j) / RAYS_PER_SIDE;", "const double t = (j + 0.5) / RAYS_PER_SIDE;"),
      "a rectangle's rays between its corners, none at them")
fault("sky-rect-no-clip", FP, ("under[k] = dot(d[k], hz.up) < low;", "under[k] = false;"),
      "a rectangle not clipped at 3 deg")
fault("sky-rect-clip-unheld", FP, ("at_lowest(hz, az_under + std::fmax(lo, std::fmin(off[j], hi)));", "at_lowest(hz, az_under + off[j]);"),
      "a rectangle's raised rays not held between where its edge crosses 3 deg")
fault("sky-rect-clip-one-crossing", FP, ("edge_goes_under(f, hz, low, x[after], y[after], x[last], y[last]);", "edge_goes_under(f, hz, low, x[before], y[before], x[first], y[first]);"),
      "a clipped stretch held at where it goes under alone")
fault("sky-area-camera-a-twice", "sky/common_area.cpp", ("on_shell_km2(aim, set_common_m2(&set, i, j));", "on_shell_km2(aim, set_common_m2(&set, i, i));"),
      "a pair's common area from its first station's camera twice")
fault("plot-map-rect-as-circle", MR, ("site->field.rectangular = camera->rectangular;", "site->field.rectangular = false;"),
      "the map describes a rectangular field as a circle")
fault("sky-text-cameras-lm-ignored", TR, ("c->fov_deg != first->fov_deg || c->star_lm != first->star_lm", "c->fov_deg != first->fov_deg"),
      "cameras of other limiting magnitudes described as alike")
fault("sky-text-rotation-zero-written", TR, ("} else if (c->rotation_deg == 0.0) {", "} else if (false) {"),
      "an unturned rectangle written as turned 0 deg")
fault("sky-csv-circle-short-row", CR, ('std::fprintf(csv, "%.1f,%.1f,,,\\n", c->fov_deg, c->star_lm);', 'std::fprintf(csv, "%.1f,%.1f\\n", c->fov_deg, c->star_lm);'),
      "a circle's row short of the rectangle columns")

# --- trelox-sky: the expected-meteors model's parts (sky-)
MF = "sky/meteor_flux.cpp"
SB = "sky/sky_brightness.cpp"
CMA = "sky/common_area.cpp"
fault("sky-flux-r-power", MF, ("std::pow(r, -1.82)", "std::pow(r, 1.82)"), "flux: r^1.82 for r^-1.82")
fault("sky-flux-lm-reversed", MF, ("lm - ZHR_LIMITING_MAGNITUDE", "ZHR_LIMITING_MAGNITUDE - lm"),
      "flux to a limiting magnitude: r^(6.5 - lm)")
fault("sky-ks-airmass", SB, ("1.0 - 0.96 * s * s", "1.0 - 0.9 * s * s"), "airmass with 0.9 for 0.96")
fault("sky-ks-dark-no-x", SB, ("dimming(k * (x - 1.0)) * x", "dimming(k * (x - 1.0))"),
      "dark sky without the airmass factor")
fault("sky-ks-mie-40", SB, ("6.15 - separation_deg / 40.0", "6.15 - separation_deg / 4.0"),
      "aerosol scattering falling off 10 times too fast")
fault("sky-ks-alpha-signed", SB, ("std::fabs(phase_angle_deg)", "phase_angle_deg"), "phase angle's sign kept")
fault("sky-ks-extinction-swapped", SB, ("through_air(moon_zenith_deg, k) * (1.0 -", "through_air(zenith_deg, k) * (1.0 -"),
      "the Moon's light dimmed by the field's airmass")
fault("sky-ks-moon-down-at-1", SB, ("if (moon_alt_deg < 0.0)", "if (moon_alt_deg < -1.0)"),
      "a Moon down to 1 deg below the horizon still lights the sky")
fault("sky-ks-lm-2.5", SB, ("lm0 - 1.25 *", "lm0 - 2.5 *"), "limiting magnitude moved by 2.5 log B, not 1.25")
fault("sky-phase-sun-reversed", SB, ("moon_to_sun[i] = -earth_helio_au[i] - moon_geo_au[i];",
                                     "moon_to_sun[i] = earth_helio_au[i] - moon_geo_au[i];"),
      "phase angle with the Sun on the wrong side")
fault("sky-area-no-shell", CMA, ("return area_m2 / M2_PER_KM2 * shell;", "return area_m2 / M2_PER_KM2;"),
      "common area on the ellipsoid, not on the shell at the aiming height")
fault("sky-area-union", CMA, ("GEOSIntersection_r(h, a, b)", "GEOSUnion_r(h, a, b)"), "union of the footprints for their intersection")
fault("sky-area-height-km-as-m", CMA, ("aim->height_km * 1000.0", "aim->height_km"),
      "shell factor with the height in km taken as metres")
fault("sky-area-empty-b", CMA, ("if (count_a < 3 || count_b < 3)", "if (count_a < 3)"),
      "an empty second footprint not caught")
# --- the plain route of the common area (sky-area-plain-)
fault("sky-area-plain-no-toggle", CMA, ("            inside = !inside;\n        }\n        if (inside) {", "        }\n        if (inside) {"),
      "the inside status not toggled at a crossing")
fault("sky-area-plain-crossing-one-straddle", CMA, ("if ((o_p > 0.0) == (o_q > 0.0) || (o_r > 0.0) == (o_s > 0.0)) {", "if ((o_p > 0.0) == (o_q > 0.0) && (o_r > 0.0) == (o_s > 0.0)) {"),
      "a crossing where only one edge straddles the other's line")
fault("sky-area-plain-crossing-point-of-b", CMA, ("const double x = px + t * dxa;", "const double x = px + (1.0 - t) * dxa;"),
      "the crossing point measured from the edge's other end")
fault("sky-area-plain-unsorted", CMA, ("j >= 0 && c->t[j] > t; --j)", "j >= 0 && c->t[j] < t; --j)"),
      "an edge's crossings walked in reverse order")
fault("sky-area-plain-sense-ignored", CMA, ("a->sense * inside_sum(a, on_a, a_in_b)", "inside_sum(a, on_a, a_in_b)"),
      "the first ring's sum taken in its own sense, clockwise or not")
fault("sky-area-plain-sense-flipped", CMA, ("ring->sense = twice_area < 0.0 ? -1.0 : 1.0;", "ring->sense = twice_area > 0.0 ? -1.0 : 1.0;"),
      "counter-clockwise rings taken as clockwise")
fault("sky-area-plain-start-outside", CMA, ("const bool a_in_b = inside_ring(a->x[0], a->y[0], b);", "const bool a_in_b = false;"),
      "the first ring's walk always starts outside")
fault("sky-area-plain-ray-closing-edge", CMA, ("for (int k = 0, l = ring->count - 1; k < ring->count; l = k++)", "for (int k = 1, l = 0; k < ring->count; l = k++)"),
      "point-in-polygon test without the ring's closing edge")
fault("sky-area-plain-touch-kept", CMA, ("const double near_b = TOUCH_M * b->length[j];", "const double near_b = 0.0 * b->length[j];"),
      "a vertex of the first ring on the second's edge not left to GEOS")
fault("sky-area-plain-touch-kept-a", CMA, ("const double near_a = TOUCH_M * a->length[i];", "const double near_a = 0.0 * a->length[i];"),
      "a vertex of the second ring on the first's edge not left to GEOS")
fault("sky-area-plain-touch-1m", CMA, ("constexpr double TOUCH_M = 1e-6;", "constexpr double TOUCH_M = 1.0;"),
      "vertices within a metre of an edge left to GEOS")
fault("sky-area-plain-end-kept", CMA, ("if (t < END_FRACTION || t > 1.0 - END_FRACTION || u < END_FRACTION ||", "if (t < 0.0 || t > 1.0 || u < 0.0 ||"),
      "crossings at an edge's end not left to GEOS")
fault("sky-area-plain-one-crossing", CMA, ("constexpr int EDGE_CROSSINGS = 8;", "constexpr int EDGE_CROSSINGS = 1;"),
      "one crossing per edge at most before GEOS")
fault("sky-area-plain-box-short", CMA, ("return lo_x0 <= hi_x1 + TOUCH_M && lo_x1 <= hi_x0 + TOUCH_M", "return lo_x0 <= hi_x1 - 1e4 && lo_x1 <= hi_x0 + TOUCH_M"),
      "boxes 10 km apart counted as not meeting: crossings missed")
fault("sky-area-plain-self-cross-missed", CMA, ("std::fabs(o3) <= near_i || ((o0 > 0.0) != (o1 > 0.0) && (o2 > 0.0) != (o3 > 0.0))) {", "std::fabs(o3) <= near_i || false) {"),
      "a self-crossing ring taken as simple")
fault("sky-area-plain-repeats-kept", CMA, ("if (n == 0 || x[k] != ring->x[n - 1] || y[k] != ring->y[n - 1]) {", "if (true) {"),
      "a footprint's repeated vertices kept: its pairs all go to GEOS (slower, the same areas)")
fault("sky-area-plain-odd-kept", CMA, ("    if (total % 2 != 0) {\n", "    if (false) {\n"),
      "an odd number of crossings not left to GEOS (equivalent: not met in general position)")
fault("sky-area-plain-no-slack-check", CMA, ("if (!(area >= -AREA_SLACK * smaller && area <= smaller * (1.0 + AREA_SLACK))) {", "if (false) {"),
      "a sum outside [0, the smaller area] kept (equivalent: not met in general position)")
fault("plot-map-lon-unwrapped", SM, ("    return std::remainder(lon_deg, DEG_PER_TURN);", "    return lon_deg;"),
      "map longitudes not moved into [-180, 180]")
fault("plot-map-line-uncut", SM, ("    if (edge == 0.0) {\n        return geometry(\"LineString\",", "    if (true) {\n        return geometry(\"LineString\","),
      "line of sight across the antimeridian not cut")
fault("plot-map-line-cut-at-start", SM, ("    if (edge != 0.0 && a.lon_deg == edge) {", "    if (false) {"),
      "line of sight starting on the antimeridian cut there into an empty part")
fault("plot-map-cut-lat-start", SM, ("    return {lon_deg, p.lat_deg + f * (q.lat_deg - p.lat_deg),", "    return {lon_deg, p.lat_deg,"),
      "latitude at the antimeridian not interpolated")
fault("plot-map-cut-lat-half", SM, ("const double f = (lon_deg - p.lon_deg) / (q.lon_deg - p.lon_deg);", "const double f = 0.5;"),
      "cut at the antimeridian half way along the side")
fault("plot-map-field-one-turn", SM, ("for (double t = first_turn; t <= last_turn; t += 1.0) {", "for (double t = 0.0; t <= 0.0; t += 1.0) {"),
      "the part of a field past the antimeridian dropped")
fault("plot-map-field-unclipped", SM, ("        Ring part =\n            clip_ring(clip_ring(ring, shift - HALF_TURN_DEG, true), shift + HALF_TURN_DEG, false);", "        Ring part = ring;"),
      "a field across the antimeridian drawn whole on both sides")
fault("plot-map-pole-north", SM, ("const double dir = lat_sum >= 0.0 ? 1.0 : -1.0;", "const double dir = 1.0;"),
      "a field round the south pole closed through the north pole")
fault("plot-map-pole-reversed-afresh", SM, ("            std::reverse(ring.begin(), ring.end());\n", "            std::reverse(ring.begin(), ring.end());\n            ring[0].lon_deg = wrap_lon(ring[0].lon_deg);\n            for (size_t k = 1; k < ring.size(); ++k) {\n                ring[k].lon_deg = ring[k - 1].lon_deg + wrap_lon(ring[k].lon_deg - ring[k - 1].lon_deg);\n            }\n"),
      "a clockwise edge round a pole unwrapped afresh when reversed (a half-turn side taken eastward both ways)")
fault("plot-footprint-lon-near-zero", FP, ("    return ref + std::remainder(lon - ref, 360.0);", "    return lon;"),
      "footprint's orientation with longitudes not taken near the aiming point's")
fault("plot-footprint-lon-turn-by-turn", FP, [("const double ref_lon = std::remainder(aim->lon_deg, 360.0);", "const double ref_lon = aim->lon_deg;"),
                                             ("    return ref + std::remainder(lon - ref, 360.0);", "    while (lon - ref > 180.0) {\n        lon -= 360.0;\n    }\n    while (lon - ref < -180.0) {\n        lon += 360.0;\n    }\n    return lon;")],
      "footprint's longitudes moved into range a turn at a time (seconds for 1e10 deg)")

# --- warnings of both programs (warn-)
NT = "outputs/number_text.h"
# --- the night engine and its readers
fault("eng-sun-rate-low", DK, ("ROTATION_DEG_PER_H = 16.0;", "ROTATION_DEG_PER_H = 6.0;"),
      "the Sun's altitude rate bound too low: search steps that can cross the limit passed")
fault("eng-steps-skip-more", TBL, ("sun_up_until = mjd + ground_sun / sun_rate;", "sun_up_until = mjd + 4.0 * ground_sun / sun_rate;"),
      "night steps passed that the Sun's rate does not rule out")
fault("eng-lazy-outside-any", DK, ("        if (value >= 0.0) {\n            *lead = i;", "        if (value >= -5.0) {\n            *lead = i;"),
      "a station 5 deg below the limit decides 'not dark'")
fault("eng-lazy-highest-first", DK, ("if (n == 0 || value > highest) {", "if (n == 0) {"),
      "inside, the first station's value taken for the highest")
fault("eng-number-tie-margin", NT, ("TIE_MARGIN = 1e-3;", "TIE_MARGIN = 0.0;"),
      "ties rounded by the fast path (half away from zero, not to even)")
fault("eng-number-round-up", NT, ("(fraction > 0.5 ? 1U : 0U)", "(fraction > 0.25 ? 1U : 0U)"),
      "fast path rounds up from a quarter")
fault("eng-number-sign", NT, ("const bool minus = std::signbit(value);", "const bool minus = value < 0.0;"),
      "a negative value that rounds to zero loses its minus")
fault("eng-low-sight-5", CAH, ("LOW_SIGHT_DEG = 10.0;", "LOW_SIGHT_DEG = 5.0;"), "low line of sight warned below 5 deg")
fault("eng-sheet-dated", CS, ("    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, sheet->created);\n", ""),
      "the sheet dated by the clock")
fault("eng-csv-head-kept", CR, ("        e.p = line.text + head;\n", ""), "each pair's CSV line appended to the one before")
fault("eng-number-digits-long", NT, ("    int digits = decimals + 1;", "    int digits = decimals + 2;"),
      "the fast path's count of digits one too many")
fault("eng-csv-shared-alt", CR, ("        end_text(&e, number_text(&alt[a]));", "        end_text(&e, number_text(&alt[b]));"),
      "each pair's first radiant altitude taken from its second station")
fault("eng-text-out-cut", "outputs/text_report.cpp", ("if (NUMBER_LINE_MAX - 1 - out->line.length < n) {", "if (false) {"),
      "a best line longer than the line buffer cut")
fault("eng-apco-turn-rate-order", EP, ("EARTH_TURN_RAD_PER_S = 1.00273781191135448 * ERFA_D2PI / ERFA_DAYSEC;", "EARTH_TURN_RAD_PER_S = ERFA_D2PI / ERFA_DAYSEC * 1.00273781191135448;"),
      "a site's velocity from the Earth's rate rounded in another order than eraPvtob's")
fault("eng-apco-polar-y-sign", EP, ("astrom->ypl = (a != 0.0 || b != 0.0) ? -std::atan2(a, b) : 0.0;", "astrom->ypl = (a != 0.0 || b != 0.0) ? std::atan2(a, b) : 0.0;"),
      "the site's polar motion Y of the wrong sign")
fault("eng-apco-along-era", EP, ("astrom->along = eraAnpm(eral - sky->era);", "astrom->along = eraAnpm(eral);"),
      "the adjusted longitude without the Earth rotation angle taken off")
fault("eng-maxima-near-date-dropped", SL, ("return std::fabs(maximum - date) <= NEAR_DATE_DAYS &&\n           std::fabs", "return std::fabs"),
      "a year's maximum taken for the nearest however far it lies from its catalogue date")
fault("eng-maxima-sure-wide", SL, ("std::fabs(mjd_utc - maximum) <= SURE_NEAREST_DAYS;", "std::fabs(mjd_utc - maximum) <= 250.0;"),
      "a year's maximum taken for the nearest up to 250 days away")
fault("eng-sight-b-from-a", SE, ("row->sight_b_deg[p] = sights[b].sight_deg;", "row->sight_b_deg[p] = sights[a].sight_deg;"),
      "each pair's second sight angle taken from its first station")
fault("eng-sight-planes-norm", CV, ("const double norms = a->normal_norm * b->normal_norm;", "const double norms = a->normal_norm * a->normal_norm;"),
      "the planes' angle normalised by the first plane's normal twice")
fault("eng-csv-kept-any-value", CR, ("    if (!kept->kept || std::memcmp(&kept->value, &value, sizeof value) != 0) {", "    if (!kept->kept) {"),
      "a station's sight angle written as kept from its first pair whatever the value")
fault("eng-longitude-first-step", EN, ("active->max_mjd, step_longitude[static_cast<size_t>(k)],", "active->max_mjd, step_longitude[0],"),
      "every row's activity at the night's first step")

# --- what trelox-sky refuses, standard twilight, whole runs or none
PF = "outputs/pending_files.cpp"
fault("ref-geometric-sun", DK, ("    geometric.refa = 0.0;\n    geometric.refb = 0.0;\n", ""),
      "dark judged on the refracted Sun")
fault("ref-short-window-dropped", DK, ("        if (!(lowest_deg < campaign->sun_limit_deg)) {", "        if (true) {"),
      "a window shorter than the search step missed")
fault("ref-suggest-floor", DK, ("std::floor(common) + 1.0;", "std::floor(common);"),
      "the suggested --sun a degree too low to give a window")
fault("ref-station-lowest", DK, ("lowest->highest_station_deg = std::fmax(lowest->highest_station_deg, own);",
                                 "lowest->highest_station_deg = std::fmin(lowest->highest_station_deg, own);"),
      "no-window message from the lowest station's Sun")
fault("ref-below-horizon", CA, ("if (!(view.elevation_deg > 0.0)) {", "if (view.elevation_deg < -1.0) {"),
      "a sight up to 1 deg below the horizon taken")
fault("ref-height-90", CAH, ("MAX_STATION_HEIGHT_KM = 9.0;", "MAX_STATION_HEIGHT_KM = 900.0;"),
      "station heights up to 900 km taken")
fault("ref-at-aim-height", CA, ("if (s->height_km >= aim->height_km) {", "if (s->height_km > aim->height_km) {"),
      "a station at the aiming height taken")
fault("ref-spacing-1m", CAH, ("MIN_STATION_SPACING_KM = 0.1;", "MIN_STATION_SPACING_KM = -1.0;"),
      "one station twice taken")
fault("ref-minus-zero", SS, ("    if (!(dms->degrees == 0.0F && std::signbit(dms->degrees) &&", "    if (!(dms->degrees == 0.0F && false &&"),
      "-0 degrees with minutes taken")
fault("ref-lon-unreduced", GE, ("    const double r = std::remainder(lon_deg, 360.0);", "    const double r = lon_deg;"),
      "longitudes beyond 180 not reduced")
fault("ref-years-2200", SSH, ("LAST_SOUND_YEAR = 2100;", "LAST_SOUND_YEAR = 2200;"), "years to 2200 not warned of")
fault("ref-moon-aberration", DK, ("    eraRxp(const_cast<double(*)[3]>(sky->astrom[site].bpn), topo, cirs);",
                                  "    eraAb(topo, const_cast<double *>(sky->astrom[site].v), sky->astrom[site].em,\n          sky->astrom[site].bm1, cirs);\n    eraCp(cirs, topo);\n    eraRxp(const_cast<double(*)[3]>(sky->astrom[site].bpn), topo, cirs);"),
      "the Moon with stellar aberration")
fault("ref-discard-kept", PF, ("            std::remove(files->temp_paths[i].c_str());\n        }\n    }\n    files->final_paths.clear();\n    files->temp_paths.clear();\n    files->direct.clear();\n}",
                               "        }\n    }\n    files->final_paths.clear();\n    files->temp_paths.clear();\n    files->direct.clear();\n}"),
      "a failed run leaves its temporary files")
fault("ref-plots-dir-kept", SR, ("            ::rmdir(opt.plots.c_str());", "            (void)0;"),
      "a failed run leaves the plots folder it made")
fault("ref-direct-dropped", PF, ("const bool direct = ::lstat(final_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);",
                                 "const bool direct = false;"),
      "a link named as an output replaced by the file")

# --- the expected meteors in the engine and the text
TR = "outputs/text_report.cpp"
fault("exp-lm-higher", "sky/meteor_flux.h", ("    return std::fmin(lm_a, lm_b);", "    return std::fmax(lm_a, lm_b);"),
      "the pair's limiting magnitude from its better camera")
fault("exp-min-angle-any", "engine/best_rows.cpp", ("angle_deg >= min_angle_deg);", "angle_deg >= 0.0);"),
      "rows of any convergence angle count")
fault("exp-weight-rad", "sky/meteor_flux.cpp", ("std::sin(ground_alt_deg * ERFA_DD2R)", "std::sin(ground_alt_deg)"),
      "sin h of degrees taken as radians")
fault("exp-step-hour", SE, ("geometry->step_hours = campaign->step_min / MINUTES_PER_HOUR;", "geometry->step_hours = 1.0;"),
      "every row counted as an hour")
fault("exp-dark-dropped", "engine/best_rows.cpp", ("return (flags & ROW_DARK) != 0U && (flags & ROW_NEAR_RADIANT) == 0U &&", "return (flags & ROW_NEAR_RADIANT) == 0U &&"),
      "rows in twilight count")
fault("exp-summary-worst-first", TR, ("return nights[x].total > nights[y].total;", "return nights[x].total < nights[y].total;"),
      "the summary's worst nights first")
fault("exp-zhr-at-maximum", TBL, ("? profile_zhr(profile, solar_lon_deg)", "? stream->zhr + 0.0 * profile->zhr_max"),
      "the ZHR at maximum on every night")
fault("exp-moon-ignored", "sky/sky_brightness.cpp", ("    moon->alt_deg = moon_alt_deg;", "    moon->alt_deg = -90.0;"),
      "the cameras see no Moon")

fault("plot-bars-radiant-down-reversed", CRD, ("row->ground_alt_deg <= 0.0", "row->ground_alt_deg >= 0.0"),
      "the chart greys the rows where the radiant is up")

# --- local clock times (--time-zone)
LT = "sky/local_time.cpp"
fault("sky-tz-offset-sign", LT, ("    offset->offset_min = static_cast<int>(", "    offset->offset_min = -static_cast<int>("),
      "the zone's offset with its sign reversed")
fault("sky-tz-not-rounded", LT, ("mjd + HALF_MINUTE_DAYS, &y, &m, &d, hmsf)", "mjd, &y, &m, &d, hmsf)"),
      "local times cut to the minute, not rounded")
fault("sky-tz-no-day-carry", LT, ("    if (day_shift != 0) {", "    if (false) {"),
      "the local date not carried over midnight")
fault("sky-tz-night-one-offset", LT, ("while (info.end < end && spans->count < ZONE_MAX_SPANS) {", "while (false) {"),
      "a night's change of the clocks ignored")
fault("sky-tz-change-late", LT, ("mjd >= spans->start_mjd[k + 1] - TOLERANCE_DAYS", "mjd > spans->start_mjd[k + 1] + TOLERANCE_DAYS"),
      "an instant at a change taken on the clock before it")
fault("sky-tz-suggest-by-case", LT, ("if (loose_name(zone.name()) == given) {", "if (zone.name() == given) {"),
      "a zone name in another case not suggested")
fault("sky-tz-iso-west-plus", TT, ("offset < 0 ? '-' : '+', magnitude / 60", "'+', magnitude / 60"),
      "offsets west of Greenwich written with +")
fault("sky-tz-span-one-abbrev", TT, ("    if (sa == sb) {", "    if (true) {"),
      "a span across a change with one abbreviation")
fault("sky-tz-ut-undated", TR, ("} else if (t.year == night->year && t.month == night->month && t.day == night->day) {",
                                "} else if (true) {"),
      "the dark window's UT line without the next day's date")
fault("sky-tz-back-forward", TR, ("const char *how = to->offset_min > from->offset_min", "const char *how = to->offset_min < from->offset_min"),
      "clocks going back said to go forward")
fault("sky-tz-rows-no-change-line", TR, ("if (clock->local && report->step_span[k] != report->row_span) {", "if (false) {"),
      "no line in the rows where the clocks change")
fault("sky-tz-csv-evening-offset", CR, ("zone_spans(&report->zone, night->start, night->end, &spans);",
                                        "zone_spans(&report->zone, night->start, night->start, &spans);"),
      "the CSV's local times all night at the evening's offset")
fault("cli-tz-unknown-accepted", SR, ("!time_zone_known(opt->time_zone.c_str()))) {", "false)) {"),
      "an unknown time zone accepted")
fault("skyapp-tz-option-ignored", SR, ('std::snprintf(loaded.campaign.time_zone, sizeof loaded.campaign.time_zone, "%s",\n                      opt.time_zone.c_str());', "(void)0;"),
      "--time-zone checked but not used")
fault("plot-tz-axis-in-ut", CH, ("const double offset = chart->clock_count < 1 ? 0.0 : chart->clock[k].offset_h;", "const double offset = 0.0;"),
      "the chart's hours labelled in UT")
fault("plot-tz-axis-evening-clock", CH, ("    const int stretches =\n", "    const int stretches = 1 ||\n"),
      "the chart's axis on the evening's clock all night")
fault("plot-tz-axis-hour-twice", CH, ("if (last ? at > to + 1e-9 : at >= to - 1e-9) {", "if (last ? at > to + 1e-9 : at > to + 1e-9) {"),
      "the hour at a change labelled on both clocks")
fault("plot-tz-markers-ut", CH, ("const double clock_h = h + clock_offset_h(chart, h);", "const double clock_h = h;"),
      "the steps' markers on whole UT hours, not the clock's")
fault("plot-tz-reader-no-clock", CRD, ("    fill_axis_clock(charts, chart);\n", ""),
      "the charts' axis in UT with a time zone")
fault("plot-tz-sheet-start-ut", CS, ("plot_clock_label(span.start_h + (local ? span.start_clock.offset_h : 0.0), a);",
                                     "plot_clock_label(span.start_h, a);"),
      "the sheet's span starts in UT")
fault("plot-tz-sheet-end-clock", SRD, ("sheet_clock(reader, start), sheet_clock(reader, end)};", "sheet_clock(reader, start), sheet_clock(reader, start)};"),
      "a sheet span's end on its start's clock")

IW = "core/input_warnings.cpp"
fault("warn-far-400", FW, ("FAR_STATION_KM = 300.0;", "FAR_STATION_KM = 400.0;"), "far-station warning beyond 400 km")
fault("warn-low-5", FW, ("LOW_ELEVATION_DEG = 10.0;", "LOW_ELEVATION_DEG = 5.0;"), "low-elevation warning below 5 deg")
fault("warn-low-rad", FW, ("static_cast<double>(el) / RAD_PER_DEG;", "static_cast<double>(el);"),
      "elevation in radians compared with degrees")
fault("warn-distance-half", FW, ("2.0 * EARTH_RADIUS_KM * std::asin", "EARTH_RADIUS_KM * std::asin"), "station distance halved")
fault("warn-sixty-gt", IW, ("m >= SEXAGESIMAL_LIMIT || s >= SEXAGESIMAL_LIMIT", "m > SEXAGESIMAL_LIMIT || s > SEXAGESIMAL_LIMIT"),
      "60 minutes or seconds not warned")
fault("warn-minus-zero-plus", IW, ("words[0].text[0] == '-' &&", "words[0].text[0] == '+' &&"), "lost minus of -0 degrees not warned")
fault("warn-minus-zero-hint", IW, ("m != 0.0 ? \"-\" : \"\", m,", "\"\", m,"), "hint for -0 degrees lacks the minutes' minus")
fault("warn-own-minus-seconds", IW, ("(dms->minutes < 0.0F || dms->seconds < 0.0F)", "(dms->minutes < 0.0F)"),
      "a minus of the seconds of their own not warned")
fault("warn-pole-ge", IW, ("std::fabs(degrees) > MAX_LATITUDE_DEG", "std::fabs(degrees) >= MAX_LATITUDE_DEG"),
      "latitude 90 warned as beyond the pole")
fault("warn-octal-3", IW, ("} else if (length >= 2 && digits[0] == '0' &&", "} else if (length >= 3 && digits[0] == '0' &&"),
      "two-digit octal date values not warned")
fault("warn-values-one-short", IW, ("if (found < wanted) {", "if (found < wanted - 1) {"), "one missing value not warned")
fault("warn-far-line", FW, ("program, i + 1, line, line + 1, km);", "program, i + 1, line + 1, line + 2, km);"),
      "far-station warning names the next lines")
fault("warn-shown-30", IW, ("SHOWN_CHARACTERS = 40;", "SHOWN_CHARACTERS = 30;"), "skipped catalogue line shown to 30 characters")
fault("warn-status-dropped", IW, ("    if (status != SetupStatus::ok) {\n        return;\n    }\n", ""),
      "positions warned also in a setup that was refused")

fault("warn-octal-same-warned", IW, ("if (ends >= run && significant <= 1) {", "if (false) {"),
      "01 to 07 warned as octal, though they read as written")
fault("warn-octal-two-digits", IW, ("if (ends >= run && significant <= 1) {", "if (ends >= run && significant <= 2) {"),
      "010 not warned (read as 8)")
fault("warn-octal-value-decimal", IW, ("std::strtoll(octal, nullptr, 8), sign, significant", "std::strtoll(octal, nullptr, 10), sign, significant"),
      "the octal value told in decimal")
fault("warn-layout-line-named", IW, ("const int file_line = as_read->file_line[number - 1];", "const int file_line = number;"),
      "warnings name the layout's line, not the file's")
fault("warn-column-offset-dropped", IW, ("const int offset = column_offset(as_read, number);\n    const size_t length",
                                         "const int offset = 0;\n    const size_t length"),
      "the value column of a long line's rest counted from its cut")
fault("warn-cut-own-line", SF, ("if (begun.column == 1 || length == 0", "if (length == 0"),
      "a list ended by a short line of its own warned as cut")
fault("warn-cut-next-short", SF, ("std::strlen(next.text) > static_cast<size_t>(STATION_LINE_MIN)", "std::strlen(next.text) > 0"),
      "a cut list warned before a line that ends the list anyway")
fault("warn-cut-length", SF, ("begun.column - 1 + static_cast<int>(length) - 1;", "begun.column + static_cast<int>(length) - 1;"),
      "a cut line's length one too many")

# --- the campaign file (TOML) and its loading
fault("toml-no-nearest-key", CFR, ("if (near >= 0) {", "if (false) {"), "an unknown key without the nearest known one")
fault("toml-unknown-key-taken", CFR, ("        if (found) {\n            continue;\n        }", "        if (true) {\n            continue;\n        }"),
      "an unknown key taken silently")
fault("toml-place-column-1", CFR, ("static_cast<int>(region.begin.column)}", "1}"), "every value placed at column 1")
fault("toml-angle-south-north", CFR, ("sign = c == hemisphere[1] ? -1.0 : 1.0;", "sign = 1.0;"), "\"... S\" read as north")
fault("toml-angle-minutes-order", CFR, ("*deg = sign * (part[1] / 60.0 + part[0] + part[2] / 3600.0);", "*deg = sign * (part[2] / 3600.0 + part[1] / 60.0 + part[0]);"),
      "degrees, minutes, seconds summed in another order than the classic reader's (39 40 9 one bit off)")
fault("toml-station-cap", CFR, ("if (list.size() > static_cast<size_t>(MAX_STATIONS)) {", "if (list.size() > static_cast<size_t>(MAX_STATIONS + 1)) {"),
      "five stations not refused")
fault("toml-both-fields", CFR, ("if (s->fov_deg.given && rectangle) {", "if (false) {"), "a circular and a rectangular field both taken")
fault("toml-nights-end-excluded", CA, ("static_cast<int>(mjd[1] - mjd[0]) + 1, campaign);", "static_cast<int>(mjd[1] - mjd[0]), campaign);"),
      "the last evening left out")
fault("toml-height-km", CA, ("s->height_m.value / M_PER_KM};", "s->height_m.value};"), "height_m taken as km")
fault("toml-camera-own-fov-ignored", CA, ("camera->fov_deg = s->fov_deg.given ? s->fov_deg.value : options->fov_deg;", "camera->fov_deg = options->fov_deg;"),
      "a station's fov_deg ignored")
fault("toml-camera-own-lm-ignored", CA, ("camera->star_lm = s->star_lm.given ? s->star_lm.value : options->star_lm;", "camera->star_lm = options->star_lm;"),
      "a station's star_lm ignored")
fault("toml-any-zone", LT, ("return name != nullptr && name[0] != '\\0' && find_time_zone(name, &zone);", "return true;"), "an unknown time zone taken")
fault("toml-lon-range-open", CA, ("if (!(lon->value >= MIN_FILE_LON_DEG && lon->value <= MAX_FILE_LON_DEG)) {", "if (false) {"),
      "a longitude out of range taken")
fault("toml-no-names", CA, ("std::snprintf(campaign->station_name[i], STATION_NAME_BYTES, \"%s\", file->station[i].name);", ""),
      "the stations' names dropped")
fault("toml-file-over-command-line", LD, ("if (given->given[k] || !o->given) {", "if (!o->given) {"),
      "the file's option over the command line's")
fault("toml-option-range-unchecked", LD, ("if (option != RUN_REFRACTION && !option_in_range(option, o->value)) {", "if (false) {"),
      "an out-of-range option of the file taken")
fault("toml-heights-taken", LD, ("    if (height_count > 0) {\n        std::fprintf(err,\n                     \"%s: --heights is for a classic", "    if (false) {\n        std::fprintf(err,\n                     \"%s: --heights is for a classic"),
      "--heights with a campaign file silently ignored")
fault("toml-geometry-unchecked", LD, ("    if (!check_campaign(&loaded->campaign, &source, &problem)) {", "    if (false) {"),
      "a campaign file's geometry not checked")
fault("toml-period-unchecked", CA, ("    if (!check_period(mjd[0], mjd[1], problem)) {", "    if (false) {"), "an end before the start taken")
fault("write-end-date-as-is", WR, ("const double last = end > start ? end - 1.0 : start;", "const double last = end;"),
      "the converted end date the setup's (one night more)")
fault("write-dms-unchecked", WR, ("if (angle_from_text(text, hemisphere, &back) == AngleText::ok && back == deg) {", "if (true) {"),
      "degrees, minutes and seconds written where they are not the setup's angle")
fault("write-metres-km", WR, ("return shortest(km * 1000.0);", "return shortest(km);"), "heights written in km under height_m")
fault("write-given-not-active", WR, ('std::string(given->given[line.option] ? "" : "# ")', 'std::string("# ")'),
      "the options given left commented out")
fault("names-csv-unquoted", CR, ("            csv_field(&name, campaign->station_name[i]);", "            line_text(&name, campaign->station_name[i]);"),
      "a name with a comma not quoted in the stations CSV")
fault("names-csv-number", CR, ("if (campaign->station_name[i][0] != '\\0') {\n            csv_field", "if (false) {\n            csv_field"),
      "the stations CSV numbers named stations")
fault("names-text-pad", "outputs/text_report.cpp", ("const int pad = widest - text_chars(text);", "const int pad = 0;"),
      "the nights' pointing lines not padded to the longest name")
fault("names-map", "outputs/plots/map_reader.cpp", ('std::snprintf(site->name, sizeof site->name, "%s", campaign->station_name[i]);', 'std::snprintf(site->name, sizeof site->name, "Station %d", i + 1);'),
      "the map numbers named stations")
fault("names-sheet", "outputs/plots/sheet_reader.cpp", ("        copy_name(st->name, sizeof st->name, campaign->station_name[i]);\n", ""),
      "the sheet numbers named stations")
fault("names-chart-legend", "outputs/plots/chart.cpp", ("if (chart->station_name[s][0] != '\\0') {", "if (false) {"),
      "the chart's legend numbers named stations")
fault("names-chart-reader", "outputs/plots/chart_reader.cpp", ('std::snprintf(chart->station_name[i], CHART_NAME_CHARS, "%s", name);', ""),
      "the chart reader drops the names")


# --- the campaign file's bytes before toml++ reads them (safe-)
TT = "campaign/toml_text.cpp"
TTH = "campaign/toml_text.h"
fault("safe-max-bytes-less", TTH, ("CAMPAIGN_FILE_MAX_BYTES = 1048576;", "CAMPAIGN_FILE_MAX_BYTES = 1048575;"),
      "a campaign file of 1 MiB refused")
fault("safe-max-bytes-more", TTH, ("CAMPAIGN_FILE_MAX_BYTES = 1048576;", "CAMPAIGN_FILE_MAX_BYTES = 1048577;"),
      "a campaign file of 1 MiB and a byte read")
fault("safe-size-strict", TT, ("if (st.st_size > CAMPAIGN_FILE_MAX_BYTES) {", "if (st.st_size >= CAMPAIGN_FILE_MAX_BYTES) {"),
      "the largest campaign file refused")
fault("safe-not-regular", TT, ("if (!S_ISREG(st.st_mode)) {", "if (false) {"),
      "a device read as a campaign file")
fault("safe-directory", TT, ("if (S_ISDIR(st.st_mode)) {", "if (false) {"),
      "a directory called not a regular file")
fault("safe-nul", TT, ("const size_t nul = text.find('\\0');", "const size_t nul = std::string::npos;"),
      "NUL bytes handed to toml++")
fault("safe-backslash", TT, ("if (escaped >= 0x80U) {", "if (false) {"),
      "a backslash before a character beyond ASCII handed to toml++")
fault("safe-rewrite-dropped", TT, ("            s->rewrites.push_back(r);\n", ""),
      "a continued line's first character handed to toml++ as written")
fault("safe-escape-short", TT, ("code <= 0xFFFFUL ?", "code <= 0xFFFFFUL ?"),
      "a code point beyond 65535 written as a four-digit escape")
fault("safe-utf8-overlong", TT, ("if (c < least[bytes] || c > 0x10FFFFUL", "if (c > 0x10FFFFUL"),
      "an overlong UTF-8 form rewritten as its code point")
fault("safe-string-line-end", TT, ("if (c == '\\n' && !multi_line) {", "if (false) {"),
      "a one-line string goes on past its line's end")
fault("safe-comment-ends-value", TT, ("c == ']' || c == '}' || c == ',' ||\n           c == '#';", "c == ']' || c == '}' || c == ',';"),
      "a comment right after a value taken for part of it")
fault("safe-date-digit", TT, ("if (s->k + 1 < s->text->size() && ends_bare_value(byte_at(*s, 1))) {", "if (false) {"),
      "a date, a blank and one digit handed to toml++")
fault("safe-header-name", TT, ("if (!at_end(*s) && c != ']' && c != '\"' && c != '\\'' && !is_bare_key_byte(c)) {", "if (false) {"),
      "a table's header without a name handed to toml++")
fault("safe-array-brace", TT, ("        if (c == '}') {\n            return refuse_here(s, \"TOML syntax error: '}' where a value", "        if (false) {\n            return refuse_here(s, \"TOML syntax error: '}' where a value"),
      "an array's value beginning with } handed to toml++")
fault("safe-rest-at-fault", TT, ("if (rest.k == s.k) {", "if (false) {"),
      "a character beyond ASCII at the syntax error named as a syntax error")
fault("safe-rest-let-through", TT, ("if (!at_end(rest)) {", "if (false) {"),
      "beyond a syntax error, characters beyond ASCII handed to toml++")
fault("safe-closing-quotes", TT, ("pass(s, run < MOST_CLOSING_QUOTES ? run : MOST_CLOSING_QUOTES);", "pass(s, run);"),
      "a sixth quote taken as part of a multi-line string's end")


# --- trelox-aim: the shared astronomy, the search, its files (aim-)
AS = "aim/aim_search.cpp"
AR = "aim/aim_report.cpp"
AP = "app/aim_run.cpp"
fault("aim-sun-surely-down-0", SE, ("SURELY_DOWN_DEG = -1.5;", "SURELY_DOWN_DEG = 0.0;"),
      "the ground point's Sun taken as down from its direction alone up to the horizon")
fault("aim-sun-exact-geometric", SE, ("return sun_altitude_deg(&sky, g) < 0.0;", "return sun_geometric_altitude_deg(&sky, g) < 0.0;"),
      "the ground point's exact Sun without refraction")
fault("aim-night-next", SE, ("night_bounds(table->first_mjd + n, campaign->aim.lon_deg, &start, &end);", "night_bounds(table->first_mjd + n + 1, campaign->aim.lon_deg, &start, &end);"),
      "each night's steps taken from the next night's bounds")
fault("aim-table-three-dark", TBL, ("if (dark_count < 2) {", "if (dark_count < 3) {"),
      "steps kept only when three stations are dark")
fault("aim-region-higher", AS, ("station_elevation(&base->sites[i], point) >= min_elevation_deg)", "station_elevation(&base->sites[i], point) >= min_elevation_deg + 3.0)"),
      "the region 3 deg higher than asked")
fault("aim-region-lower", AS, ("station_elevation(&base->sites[i], point) >= min_elevation_deg)", "station_elevation(&base->sites[i], point) >= min_elevation_deg - 3.0)"),
      "the region 3 deg lower than asked")
fault("aim-given-not-candidate", AS, ("&result->coarse); });\n    result->best = result->given;\n", "&result->coarse); });\n    result->best = AimCandidate{};\n"),
      "the given point is no candidate")
fault("aim-refine-dropped", AS, ("refine(table, base, options, grid, starts[s], &paths[s]);", ""),
      "no refinement after the coarse grid")
fault("aim-refine-lat-kept", AS, ("        dlat *= 0.5;\n", ""), "the refinement's latitude step never halved")
fault("aim-alternatives-near", AS, ("bool distinct = apart(c, result->best);", "bool distinct = true;"),
      "alternatives next to the best")
fault("aim-dms-zero-minus-lost", AR, ("const bool signed_parts = negative && d == 0;", "const bool signed_parts = false;"),
      "an angle between 0 and -1 deg written without its minus")
fault("aim-dms-seconds-dropped", AR, ("    const long s = total % 60;\n", "    const long s = 0;\n"),
      "the setup file's seconds written as 0")
fault("aim-written-unrounded", AP, ("const AimPoint written = as_written(search->best.point, opt.vary_height);", "const AimPoint written = search->best.point;"),
      "the best point reported as searched, not as written")
fault("aim-height-unrounded", AP, ("out.height_km = static_cast<double>(static_cast<float>(h));", "out.height_km = p.height_km;"),
      "the best height reported and written as searched, not to 0.1 km")

# --- speed: decisions taken cheaply, as the exact route takes them
fault("speed-sight-args-swapped", CV, ("std::atan2(n, cs)", "std::atan2(cs, n)"),
      "the sight angle's atan2 arguments swapped")
fault("speed-sight-zero-case", CV, ("n != 0.0 || cs != 0.0 ?", "n != 0.0 ?"),
      "a line of sight against the radiant taken as 0 deg")
fault("speed-planes-margin-ignored", CV, ("        if (c < bound->cos - SIGHT_DECISION_MARGIN) {", "        if (c < bound->cos) {"),
      "the least angle decided by its cosine even at the bound")
fault("speed-planes-wrong-side", CV, ("        if (c > bound->cos + SIGHT_DECISION_MARGIN) {\n            return false;", "        if (c > bound->cos + SIGHT_DECISION_MARGIN) {\n            return true;"),
      "an angle under the bound taken as wide enough")
fault("speed-near-margin-ignored", CV, ("    if (gap > SIGHT_DECISION_MARGIN * scale) {", "    if (gap > 0.0) {"),
      "near-radiant decided by the scaled difference even at the bound")
fault("speed-near-opposite-lost", CV, ("const double cs = std::fabs(sight->along);", "const double cs = sight->along;"),
      "a sight opposite the radiant not near it")
fault("speed-moon-part-zenith", "sky/sky_brightness.cpp", ("    moon->through = through_air(90.0 - moon_alt_deg, k);", "    moon->through = through_air(moon_alt_deg, k);"),
      "the Moon's extinction at its altitude for its zenith distance")
fault("speed-moon-down-counted", "sky/sky_brightness.cpp", ("    if (moon->alt_deg < 0.0) {\n        return sight->lm0;", "    if (moon->alt_deg < -90.0) {\n        return sight->lm0;"),
      "a Moon below the horizon dims the cameras")
fault("speed-ray-over-side", FP, ("        } else if (known && mid >= over) {\n            is_below = false;", "        } else if (known && mid >= over) {\n            is_below = true;"),
      "a ray's steps past the crossing taken as under the aiming height")
fault("speed-ray-band-inside", FP, ("        if (known && mid <= under) {", "        if (known && mid <= under + 2.0 * CROSSING_BAND_M) {"),
      "a ray's steps just past the crossing taken as under it")
fault("speed-ray-under-unproved", FP, ("estimated_off(s, d, *under, h_m) < -margin &&", "estimated_off(s, d, *under, h_m) < margin &&"),
      "a crossing taken as proved with the band's lower end near the aiming height")
fault("speed-area-edges-narrow", "sky/common_area.cpp", ("lo_x - 2.0 * TOUCH_M - ring->widest", "lo_x - 2.0 * TOUCH_M"),
      "edges that start left of an x range left out of the search near it")
fault("speed-area-edges-unsorted", "sky/common_area.cpp", ("        std::sort(ring->by_lo_x, ring->by_lo_x + n,", "        if (false) std::sort(ring->by_lo_x, ring->by_lo_x + n,"),
      "the edges searched as if sorted by their boxes when they are not")
fault("speed-ray-fast-side", FP, ("            if (mid <= under) {\n                lo = mid;", "            if (mid <= over) {\n                lo = mid;"),
      "a ray's steps within the band taken as under the crossing")
fault("speed-height-bound-ignored", GE, ("    if (std::fabs(estimate - height_m) > HEIGHT_ESTIMATE_BOUND_M) {", "    if (true) {"),
      "the height estimate decides even within its bound")
fault("speed-height-bowring-dropped", GE, ("const double num = z + ep2 * b * sin_beta * sin_beta * sin_beta;", "const double num = z;"),
      "the height estimate without Bowring's correction")
fault("speed-height-decision-flipped", GE, ("        return estimate < height_m;", "        return estimate <= height_m + 1e-3;"),
      "the estimate's decision moved by a millimetre")

# --- speed: what a run works out once and keeps (spd-)
CRH = "outputs/csv_report.h"
SHC = "sky/shower_catalogue.cpp"
fault("spd-site-kept-any-site", EP, ("if (!track->site_kept[index] || !constants_of(c, site, pressure)) {", "if (!track->site_kept[index]) {"),
      "a slot's kept constants taken for whatever site comes")
fault("spd-site-kept-any-pressure", EP, ("const double given[4] = {site->lat_deg, site->lon_deg, site->height_km, pressure};",
                                         "const double given[4] = {site->lat_deg, site->lon_deg, site->height_km, c->pressure_hpa};"),
      "kept constants taken whatever the pressure")
fault("spd-site-rotate-sign", EP, ("const double a10 = -s * r[0][0] + c * r[1][0];", "const double a10 = s * r[0][0] + c * r[1][0];"),
      "the longitude's turn of the Earth's matrix with a sign lost")
fault("spd-utc-day-any-date", EP, ("if (!d->valid || d->year != year || d->month != month || d->day != day) {", "if (!d->valid) {"),
      "a kept UTC date taken for every instant of its slot")
fault("spd-utc-leap-scale-dropped", EP, ("    fd *= d->leap_scale;\n", ""),
      "the leap second's spread over its day not removed")
fault("spd-utc-ut1-dat-dropped", EP, ("    double dat = d->dat0;\n", "    double dat = 0.0;\n"),
      "UT1 from TAI without TAI - UTC")
fault("spd-lambda-kept-any-date", SL, ("if (kept->month >= 1 && kept->month <= 12 && kept->month == month && kept->day == day) {",
                                       "if (kept->month >= 1 && kept->month <= 12) {"),
      "a kept solar longitude taken for another date")
fault("spd-lambda-catalogue-end-as-last", SHC, ("stream->date_lambda[STREAM_DAY_AFTER] = date_longitude(r->last_month, r->last_day + 1, end_deg);",
                                                "stream->date_lambda[STREAM_LAST_DAY] = date_longitude(r->last_month, r->last_day, end_deg);"),
      "the activity's end kept as its last day's 0h")
fault("spd-lambda-classic-last-next", ST, ("date_solar_longitude_deg(CATALOGUE_DATES_YEAR, r->last_month, r->last_day));",
                                           "date_solar_longitude_deg(CATALOGUE_DATES_YEAR, r->last_month, r->last_day + 1));"),
      "the classic last day's longitude worked out for the day after")
fault("spd-csv-step-text-first", CR, ("&report->step_text[k], local,", "&report->step_text[0], local,"),
      "every step's lines with the night's first step's head")
fault("spd-csv-common-first-pair", CR, ("end_text(&e, number_text(&run->common_km2[p]));", "end_text(&e, number_text(&run->common_km2[0]));"),
      "every pair's line with the first pair's common area")
fault("spd-csv-flags-mask", CR, ("row->flags[p] & (CSV_FLAG_SETS - 1U)", "row->flags[p] & 7U"),
      "the M flag lost from the CSV's letters")
fault("spd-csv-short-piece-count", CR, ("        e->p += text.count;\n        return;", "        e->p += SHORT_PIECE;\n        return;"),
      "a short shared text written with the bytes after it")
fault("spd-csv-stream-unquoted", CR, ("csv_field(&report->stream_field, stream->record.name);", "line_text(&report->stream_field, stream->record.name);"),
      "the reader's stream field not quoted")
fault("spd-text-best-step-before", TR, ("std::memcpy(text, kept->clock[low].data(), sizeof kept->clock[low]);",
                                        "std::memcpy(text, kept->clock[low > 0 ? low - 1 : low].data(), sizeof kept->clock[low]);"),
      "a best row's time from the step before it")
fault("spd-text-best-span-dropped", TR, ("            return kept->span[low];", "            return 0;"),
      "a best row's stretch of the clock taken as the first")
fault("spd-text-flag-fill", TR, ("                text[f][n] = ' ';", "                text[f][n] = '_';"),
      "the flags' column filled with other than blanks")


# --- one night (--night), the catalogue beside the program, the size warning (night-)
DF = "core/data_files.cpp"
NI = "sky/nights.cpp"
OS = "outputs/output_size.cpp"
OH = "outputs/output_size.h"
fault("night-beside-dropped", DF, ("        if (readable(beside)) {", "        if (false) {"),
      "a build tree's program does not look beside itself")
fault("night-beside-slash-kept", DF, ("exe.substr(0, slash == 0 ? 1 : slash)", "exe.substr(0, slash + 1)"),
      "the program's directory keeps its trailing slash")
fault("night-one-night-dropped", SO, ("    if (count.one_night) {", "    if (false) {"),
      "--night leaves the file's period")
fault("night-date-length", SO, ("word.size() == 10 && word[4] == '-'", "word.size() >= 10 && word[4] == '-'"),
      "--night takes a date with more after it")
fault("night-date-digits", SO, ("        if (std::isdigit(static_cast<unsigned char>(word[k])) == 0) {\n            return false;\n        }\n", ""),
      "--night takes any character for a digit")
fault("night-year-unwarned", SO, ("    (void)warn_dubious_year_at(\"--night\", year, program, err);\n", ""),
      "a night outside ERFA's years is not warned of")
fault("night-now-minutes", SO, ("(hour * 3600.0 + minute * 60.0 + second)", "(hour * 3600.0 + minute * 6.0 + second)"),
      "TRELOX_NOW's minutes read as tenths")
fault("night-now-hour-24", SO, ("hour < 24 && minute < 60", "hour <= 24 && minute < 60"),
      "TRELOX_NOW takes hour 24")
fault("night-now-epoch", SO, ("constexpr double UNIX_EPOCH_MJD = 40587.0;", "constexpr double UNIX_EPOCH_MJD = 40586.0;"),
      "the clock's time a day early")
fault("night-tonight-sun-dropped", NI, ("        if (sun_altitude_deg(&sky, ground_site(campaign)) >= 0.0) {", "        if (true) {"),
      "tonight after midnight is always the next night")
fault("night-tonight-sun-ignored", NI, ("    if (now_mjd >= start + MIDNIGHT_DAYS) {", "    if (false) {"),
      "tonight is always the night that holds now")
fault("night-tonight-midnight-early", NI, ("constexpr double MIDNIGHT_DAYS = 0.5;", "constexpr double MIDNIGHT_DAYS = 0.25;"),
      "tonight's Sun looked at from local 18h")
fault("night-tonight-midnight-late", NI, ("constexpr double MIDNIGHT_DAYS = 0.5;", "constexpr double MIDNIGHT_DAYS = 0.75;"),
      "tonight's Sun looked at from local 06h")
fault("night-tonight-lon-sign", NI, ("night_bounds(date, lon, &start, &end);\n    if (now_mjd < start) {", "night_bounds(date, -lon, &start, &end);\n    if (now_mjd < start) {"),
      "tonight's bounds at the mirrored longitude")
fault("night-size-threshold", OH, ("LARGE_OUTPUT_BYTES = 1e9;", "LARGE_OUTPUT_BYTES = 1e10;"),
      "outputs warned of from 10 GB")
fault("night-size-pairs", OS, ("steps * (text_row + pairs * csv_line)", "steps * (text_row + csv_line)"),
      "one CSV line per row, not per pair")
fault("night-size-names", OS, ("CSV_LINE_BYTES + static_cast<double>(std::strlen(s.record.name)) + local;", "CSV_LINE_BYTES + local;"),
      "the CSV lines without the stream's name")
fault("night-size-local", OS, ("    const double local = campaign->time_zone[0] != '\\0' ? CSV_LOCAL_BYTES : 0.0;", "    const double local = 0.0;"),
      "the CSV lines without the local column")
fault("night-size-declination-sign", OS, ("    return std::asin(std::sin(obliquity) * std::sin(ecl_lon));", "    return -std::asin(std::sin(obliquity) * std::sin(ecl_lon));"),
      "the Sun's declination of the other hemisphere's season")
fault("night-size-day-share", OS, ("    return 1.0 - std::acos(cos_h0) / ERFA_DPI;", "    return std::acos(cos_h0) / ERFA_DPI;"),
      "rows while the Sun is up")
fault("night-size-refraction", OS, ("constexpr double REFRACTED_HORIZON_DEG = -34.0 / 60.0;", "constexpr double REFRACTED_HORIZON_DEG = 0.0;"),
      "the rows' horizon without refraction")
fault("night-size-latitude", OS, ("const double lat = campaign->sites[ground_site(campaign)].lat_deg;", "const double lat = 0.0;"),
      "every night as long as the equator's")
fault("night-size-gb", OS, ("constexpr double GB = 1e9;", "constexpr double GB = 1e6;"),
      "the size written in MB for GB")


def check_edits(root, faults):
    """Whether every edit applies to the pristine sources under root."""
    for ident, path, edits, _ in faults:
        text = open(os.path.join(root, path)).read()
        for old, new in edits:
            if text.count(old) != 1:
                print(f"fault {ident}: text found {text.count(old)} times in {path}: {old!r}")
                return False
            text = text.replace(old, new)
    return True


def run_command_faults(command, src, work, log, faults):
    """Each fault against a shell command run in the copied tree src: caught
    when the command fails. The unmutated tree must pass it."""
    cmd = ["sh", "-c", command]
    if run(cmd, src, log, timeout=1800) != 0:
        print("the unmutated tree fails the command:")
        print(open(log).read())
        return 2
    caught, survived = [], []
    for k, (ident, path, edits, what) in enumerate(faults, 1):
        file = os.path.join(src, path)
        original = open(file).read()
        text = original
        for old, new in edits:
            text = text.replace(old, new)
        try:
            with open(file, "w") as out:
                out.write(text)
            failed = run(cmd, src, log, timeout=1800) != 0
        finally:
            with open(file, "w") as out:
                out.write(original)
        (caught if failed else survived).append((ident, what))
        print(f"[{k:3}/{len(faults)}] {ident:30} {'caught' if failed else 'SURVIVED'}", flush=True)
    print(f"\n{len(faults)} faults: {len(caught)} caught, {len(survived)} survived")
    for ident, what in survived:
        print(f"  survived: {ident:30} {what}")
    return 0


def run(cmd, cwd, log, timeout=None):
    with open(log, "w") as out:
        try:
            return subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            return -1



# --- the one engine: its plan of the nights, counting table, aiming geometry
# and step evaluation (eng2-); the programs' shared first steps (app2-)
fault("eng2-plan-max-from-start", TBL, ("&streams[s], 0.5 * (plan->start + plan->end), &maxima", "&streams[s], plan->start, &maxima"),
      "a radiant drifts from the maximum nearest the night's start")
fault("eng2-plan-active-all", TBL, ("            if (!stream_active_on_night(&streams[s].record, plan->month, plan->day)) {\n                continue;\n            }\n", ""),
      "every stream active on every night")
fault("eng2-plan-active-count-short", TBL, ("plan->active_count = static_cast<int>(table->active.size()) - plan->first_active;", "plan->active_count = static_cast<int>(table->active.size()) - plan->first_active - (plan->first_active > 0 ? 1 : 0);"),
      "a night's last active stream left out after the first night")
fault("eng2-counting-only-stream-ignored", TBL, ("if ((only_stream < 0 || stream->stream == only_stream) &&", "if ((true || stream->stream == only_stream) &&"),
      "--stream counts every stream")
fault("eng2-counting-zhr-unknown-kept", TBL, ("            streams[stream->stream].zhr_known) {\n            counted.push_back(stream);", "            true) {\n            counted.push_back(stream);"),
      "streams without a ZHR kept in the counting table")
fault("eng2-join-rows-unshifted", TBL, ("            step.first_row += row_offset;\n", ""),
      "every night's steps point into the first night's rows")
fault("eng2-lons-antimeridian-strict", TBL, ("if (turn_east <= lon_east_deg) {", "if (turn_east < lon_east_deg - 1.0) {"),
      "a range reaching just across the antimeridian served without both of its sides")
fault("eng2-geometry-ground-pressure-aim", AG, ("site_pressure_hpa(campaign->sites[g].height_km, campaign->refraction);", "site_pressure_hpa(aim->height_km, campaign->refraction);"),
      "the ground point refracts as at the aiming height")
fault("eng2-geometry-up-lat-lon", AG, ("    up[2] = std::sin(lat);", "    up[2] = std::sin(lon);"),
      "the ground point's normal with its longitude for its latitude")
fault("eng2-row-sky-moon-any", SE, ("sky->moon_up = step->moon_alt_deg > 0.0;", "sky->moon_up = step->moon_alt_deg > -5.0;"),
      "flag M while the Moon is 5 deg below the horizon")
fault("eng2-sums-total-skipped", SE, ("        *sums->total += e;\n", ""),
      "the nights' totals without their meteors")
fault("eng2-chart-plan-nearest-later", CRD, ("if (charts->chart_night[k] < 0 || distance < nearest[k]) {", "if (charts->chart_night[k] < 0 || distance <= nearest[k] + 0.5) {"),
      "a later night charted over the one nearest the maximum")
fault("eng2-chart-plan-short-period", CRD, ("if (charts->all_nights || table->night_count <= CHART_ALL_NIGHTS_UP_TO) {", "if (charts->all_nights || table->night_count < CHART_ALL_NIGHTS_UP_TO) {"),
      "a period of seven nights charted only near the maxima")
fault("app2-given-not-given", SO, ("        given.given[k] = count.given[k];\n", ""),
      "the command line's options never beat the campaign file's")
fault("app2-same-file-other-inode", SO, ("sa.st_dev == sb.st_dev &&\n           sa.st_ino == sb.st_ino;", "sa.st_dev == sb.st_dev &&\n           sa.st_ino != sb.st_ino;"),
      "two names of one file taken as two files")
fault("app2-parse-help-mistake", "app/sky_options.h", ("        if (e.get_exit_code() == 0) {\n            app->exit(e);\n            return 0;\n        }\n", ""),
      "--help ends as a mistake")
fault("input-problem-column-dropped", CFR, ("    problem->column = at.column;\n", ""),
      "a campaign file's refusals without their column")

# --- the maps' coastlines and borders: converter, reader, parts in a box, drawing (coast-)
CL = "outputs/plots/coastlines.cpp"
CV = "tools/coast_convert.py"
AM = "outputs/plots/aim_map.cpp"
STM = "outputs/plots/station_map.cpp"
fault("coast-conv-delta", CV, ("            x += p[0]\n", "            x = p[0]\n"),
      "the converter takes deltas as positions")
fault("coast-conv-reversed-arc", CV, ("return [i if i >= 0 else ~i for", "return [i if i >= 0 else -i for"),
      "a reversed arc ~i read as arc -i")
fault("coast-conv-kind", CV, ('kind = "coast" if count == 1 else "border"', 'kind = "coast" if count <= 2 else "border"'),
      "arcs of two countries written as coast")
fault("coast-conv-antimeridian-kept", CV, ("return along_antimeridian or along_south", "return along_south"),
      "sides along the antimeridian kept as coast")
fault("coast-read-comment-long", CL, ("while (!whole_line(line) && read_text_line(", "while (false && read_text_line("),
      "a long comment's rest read as a line")
fault("coast-read-min-count", CL, ("*count >= 2 &&", "*count >= 1 &&"), "a line of one vertex accepted")
fault("coast-read-kind", CL, ("        *border = true;\n", "        *border = false;\n"), "borders read as coast")
fault("coast-read-trailing", CL, ("return *end == '\\0' && std::isfinite(*lon)", "return std::isfinite(*lon)"),
      "a vertex line with more than two numbers accepted")
fault("coast-read-lon-range", CL, ("std::fabs(lon) > HALF_TURN_DEG ||", "std::fabs(lon) > HALF_TURN_DEG + 1.0 ||"),
      "longitudes a degree past 180 accepted")
fault("coast-read-lat-range", CL, ("std::fabs(lat) > QUARTER_TURN_DEG)", "std::fabs(lat) > QUARTER_TURN_DEG + 1.0)"),
      "latitudes a degree past the pole accepted")
fault("coast-read-box-east", CL, ("last->east_deg = std::fmax(last->east_deg, lon);", "last->east_deg = std::fmin(last->east_deg, lon);"),
      "a line's box without its east end")
fault("coast-read-truncated", CL, ("if (ok && left > 0) {", "if (ok && left > 1) {"),
      "a file ending one vertex short accepted")
fault("coast-find-not-beside", CL, ("catalogue_path.substr(0, slash + 1) + COASTLINES_NAME", "std::string(COASTLINES_NAME)"),
      "the coast file looked for in the current directory, not beside the catalogue")
fault("coast-clip-enter", CL, ("lo = std::fmax(lo, t);", "lo = std::fmin(lo, t);"), "sides not cut where they enter the box")
fault("coast-clip-leave", CL, ("hi = std::fmin(hi, t);", "hi = std::fmax(hi, t);"), "sides not cut where they leave the box")
fault("coast-clip-parallel-outside", CL, ("            if (q[k] < 0.0) {\n                return false;", "            if (q[k] < -1e9) {\n                return false;"),
      "a side parallel to an edge and outside it kept")
fault("coast-clip-empty", CL, ("if (lo >= hi) {", "if (lo > hi + 1.0) {"), "sides that miss the box near a corner kept")
fault("coast-clip-touching", CL, ("if (lo >= hi) {", "if (lo > hi) {"), "a side that only touches the box kept as a piece of no length")
fault("coast-piece-reentry-joined", CL, ("            piece.lon_deg.clear();\n            piece.lat_deg.clear();\n            continue;", "            continue;"),
      "a line that leaves the box between two vertices and comes back joined across the outside")
fault("coast-piece-leave-open", CL, ("if (t1 < 1.0) {", "if (t1 < 0.0) {"), "a piece not ended where its line leaves the box")
fault("coast-turn-sign", CL, ("line_pieces(coast, &line, turn * DEG_PER_TURN, box, pieces);", "line_pieces(coast, &line, -turn * DEG_PER_TURN, box, pieces);"),
      "lines moved the wrong way round")
fault("coast-turn-last", CL, ("turn <= last; turn += 1.0", "turn < last; turn += 1.0"), "the last whole turn left out")
fault("coast-cull-lat-dropped", CL, ("        if (line.north_deg < box->south_deg || line.south_deg > box->north_deg) {\n            continue;\n        }\n", ""),
      "no culling by latitude (equivalent: clipping drops the same lines)")
fault("coast-aim-border-solid", AM, ("        if (border) {\n            cairo_set_dash(", "        if (!border) {\n            cairo_set_dash("),
      "coasts dashed, borders solid")
fault("coast-aim-box-unpadded", AM, ("const CoastBox box = {west, east, south, north};", "const CoastBox box = {m->lon_west_deg, east, south, north};"),
      "the heat map's coast box without its west margin")
fault("coast-aim-y", AM, ("cairo_line_to(cr, fx(f, piece.lon_deg[k]), fy(f, piece.lat_deg[k]));", "cairo_line_to(cr, fx(f, piece.lon_deg[k]), fy(f, piece.lat_deg[k - 1]));"),
      "the heat map's coast drawn with the previous vertex's latitude")
fault("coast-aim-not-given", "app/aim_run.cpp", ("    map.coast = &coast;\n", ""), "trelox-aim draws no coast")
fault("coast-sky-not-loaded", "app/sky_run.cpp", ("        load_map_coastlines(PROGRAM, input.catalogue_path, &coast);\n", ""),
      "trelox-sky reads no coast")
fault("coast-map-margin", STM, ("COAST_MARGIN = 0.2;", "COAST_MARGIN = 0.25;"), "the station map's coast box a quarter wider")
fault("coast-map-margin-min", STM, ("COAST_MARGIN_MIN_DEG = 0.5;", "COAST_MARGIN_MIN_DEG = 0.4;"), "the station map's least margin 0.4 deg")
fault("coast-map-fields-left-out", STM, ("            include(st->field_lon_deg[k], st->field_lat_deg[k]);\n", ""),
      "the station map's coast box without the fields")
fault("coast-map-wrapped", STM, ("piece.lon_deg[k] - piece.shift_deg", "std::remainder(piece.lon_deg[k], 360.0)"),
      "coast longitudes wrapped, not moved back by their turns")
fault("coast-map-kind-swapped", STM, ('{{"kind", border ? "border" : "coastline"}', '{{"kind", border ? "coastline" : "border"}'),
      "coastlines and borders named the other way")


# --- the meteor model (model-): the cells, the limits, the sky, the background
CE = "engine/cells.cpp"
ML = "sky/meteor_limits.cpp"
fault("model-cells-height-dropped", CE, ("        if (!(sin_h > 0.0)) {\n            continue;\n        }\n", ""),
      "cells below the radiant's horizon count")
fault("model-cells-near-one-station", CE, ("if (sa2 < rules->sin2_near || sb2 < rules->sin2_near) {", "if (sa2 < rules->sin2_near) {"),
      "a cell near the radiant from the second station counts")
fault("model-cells-angle-dropped", CE, ("        if (std::fabs(cell->cos_sights - ca * cb) > rules->cos_min_angle * sa * sb) {\n            continue;\n        }\n", ""),
      "cells of any convergence angle count")
fault("model-cells-higher-limit", CE, ("const bool a_lower = cell->static_ratio * loss_ratio * yb <= ya;", "const bool a_lower = cell->static_ratio * loss_ratio * yb > ya;"),
      "the pair's limit from its better station")
fault("model-cells-no-trailing", CE, ("- c_ln_r * std::log(y));", "- 0.0 * std::log(y));"),
      "no trailing loss in the cells")
fault("model-cells-no-height-weight", CE, ("const double w = rules->by_height ? sin_h : 1.0;", "const double w = 1.0;"),
      "shower cells not weighted by sin h")
fault("model-limit-range-squared", ML, ("    return 5.0 * std::log10(range_km / ABSOLUTE_RANGE_KM);", "    return 2.5 * std::log10(range_km / ABSOLUTE_RANGE_KM);"),
      "the range dims as R, not R^2")
fault("model-limit-trail-pixels", ML, ("    return IMAGE_PIXELS * field_deg * ERFA_DD2R / pixels;", "    return field_deg * ERFA_DD2R / pixels;"),
      "a star's image one pixel, not two")
fault("model-limit-moved-sign", ML, ("    return star_lm - k * (ks_airmass(zenith1_deg) - ks_airmass(zenith0_deg)) -", "    return star_lm + k * (ks_airmass(zenith1_deg) - ks_airmass(zenith0_deg)) -"),
      "a camera turned lower gains the extra air's magnitudes")
fault("model-twilight-cut-12", ML, ("    if (sun->alt_deg >= TWILIGHT_END_SUN_ALT_DEG) {", "    if (sun->alt_deg >= -12.0) {"),
      "no twilight from the Sun's -12 deg")
fault("model-sky-moon-dropped", ML, ("    return sky_loss_mag(sight->dark_nl, moon_nl_under(sight, moon), twilight);", "    return sky_loss_mag(sight->dark_nl, 0.0 * moon_nl_under(sight, moon), twilight);"),
      "the Moon costs the cameras nothing")
fault("model-geometry-limits-not-held", AG, ("        if (campaign->limits_held) {\n            campaign->star_lm_zenith_deg[i] = 90.0 - view.elevation_deg;\n        }\n", ""),
      "a classic setup's limits moved with the pointing")
fault("model-geometry-edge-whole", AG, ("                cell.area_km2 = 0.25 * inside; // its weight until the sum is known", "                cell.area_km2 = 1.0; // its weight until the sum is known"),
      "edge cells weigh as whole ones")
fault("model-geometry-lattice-even", AG, ("        weight[k] = sin_h;\n", "        weight[k] = 1.0;\n"),
      "the background's radiants spread evenly, not by sin h")
fault("model-eval-efficiency-dropped", SE, ("dark ? campaign->efficiency * flux * geometry->step_hours * row->effective_km2[p] : 0.0;", "dark ? flux * geometry->step_hours * row->effective_km2[p] : 0.0;"),
      "rows counted without the detection efficiency")
fault("model-eval-apex-swing-sign", SE, ("    return stream->zhr * (1.0 + APEX_SWING * dot(campaign->ground_up, sky->apex));", "    return stream->zhr * (1.0 - APEX_SWING * dot(campaign->ground_up, sky->apex));"),
      "the background strongest with the apex down")
fault("model-eval-sporadic-lower-loss", SE, ("        const double loss = std::fmax(sky->sky_loss[a], sky->sky_loss[b]);", "        const double loss = std::fmin(sky->sky_loss[a], sky->sky_loss[b]);"),
      "the background's pair loss the smaller of its two")
fault("model-eval-effective-when-light", SE, ("dark ? pair_area(cells, p, a, b, stream, &rules, sky) : 0.0;", "pair_area(cells, p, a, b, stream, &rules, sky);"),
      "a collecting area printed on rows that are not dark")
fault("model-csv-effective-dropped", CR, ("        end_fixed(&e, &line, row->effective_km2[p], 3);", "        end_fixed(&e, &line, 0.0, 3);"),
      "the CSV's effective_km2 always 0")
fault("model-aim-limits-unwritten", "app/aim_run.cpp", ("&report->best_point.point, opt.vary_height, best->sight_star_lm);", "&report->best_point.point, opt.vary_height, nullptr);"),
      "trelox-aim's campaign file keeps the cameras' limits at the old pointing")

fault("model-map-names-dropped", "outputs/plots/aim_map.cpp", ("        marker_label(cr, x, y, m->station_name[i].c_str());", "        marker_label(cr, x, y, \"\");"),
      "the heat map's stations unnamed")
fault("model-map-scale-to-largest", "outputs/plots/aim_map.cpp", ("constexpr double SCALE_QUANTILE = 0.95;", "constexpr double SCALE_QUANTILE = 1.0;"),
      "the heat map's colours scaled to its largest cell")

fault("model-map-arrow-mirrored", "outputs/plots/aim_map.cpp", ("        const double ux = std::sin(a);", "        const double ux = -std::sin(a);"),
      "the radiant's arrow mirrored east for west")

# --- names the outputs repeat, and why a picture failed (name-)
NT = "core/name_text.cpp"
PS = "outputs/plots/plot_style.cpp"
fault("name-c1-dropped", NT, ("(code >= 0x7F && code <= 0x9F)", "(code == 0x7F)"), "C1 controls let through")
fault("name-c1-short", NT, ("code <= 0x9F)", "code < 0x9F)"), "U+009F let through")
fault("name-c0-short", NT, ("if (code < 0x20 ||", "if (code < 0x1F ||"), "U+001F let through")
fault("name-c1-wide", NT, ("(code >= 0x7F && code <= 0x9F)", "(code >= 0x7F && code <= 0xA0)"), "U+00A0 refused")
fault("name-separator-2029", NT, ("code == 0x2028 || code == 0x2029", "code == 0x2028"), "U+2029 let through")
fault("name-bidi-alm", NT, ("    {0x061C, 0x061C}, // ARABIC LETTER MARK\n", ""), "U+061C let through")
fault("name-bidi-marks", NT, ("{0x200E, 0x200F}", "{0x200E, 0x200E}"), "U+200F let through")
fault("name-bidi-embed-short", NT, ("{0x202A, 0x202E}", "{0x202A, 0x202D}"), "U+202E let through")
fault("name-bidi-isolate-wide", NT, ("{0x2066, 0x2069}", "{0x2065, 0x206A}"), "U+2065, U+206A refused")
fault("name-bidi-last-range", NT, ("        if (code >= r.first && code <= r.last) {", "        if (code > r.first && code <= r.last) {"),
      "the first code point of each bidi range let through")
fault("name-nonchar-fdd0", NT, ("(code >= 0xFDD0 && code <= 0xFDEF) || ", ""), "U+FDD0-U+FDEF let through")
fault("name-nonchar-plane0", NT, ("(code & 0xFFFE) == 0xFFFE", "(code == 0xFFFE || code == 0xFFFF)"),
      "noncharacters of the planes above 0 let through")
fault("name-utf8-overlong", NT, ("    if (*code < least || *code > LAST_CODE_POINT ||", "    if (*code > LAST_CODE_POINT ||"),
      "overlong forms taken")
fault("name-utf8-c0-lead", NT, ("lead >= 0xC2 && lead <= 0xDF", "lead >= 0xC0 && lead <= 0xDF"), "leads C0, C1 taken")
fault("name-utf8-surrogate", NT, ("        (*code >= FIRST_SURROGATE && *code <= LAST_SURROGATE)) {", "        false) {"),
      "surrogates taken")
fault("name-utf8-beyond", NT, ("lead >= 0xF0 && lead <= 0xF4", "lead >= 0xF0 && lead <= 0xF7"), "leads F5-F7 taken")
fault("name-utf8-past-max", NT, ("*code > LAST_CODE_POINT ||", "*code > 0x13FFFF ||"), "code points past U+10FFFF taken")
fault("name-utf8-continuation", NT, ("        if ((text[k] & 0xC0) != 0x80) {", "        if ((text[k] & 0x80) != 0x80) {"),
      "a lead byte taken as a continuation")
fault("name-utf8-cut", NT, ("    if (left < bytes) {\n        return 0;\n    }\n", ""), "a sequence cut short read past the text")
fault("name-fit-split", NT, ("    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {", "    while (false) {"),
      "a long title cut inside a character")
fault("name-campaign-unchecked", "campaign/campaign_file.cpp", ("    if (!name_text_is_safe(text.data(), text.size(), fault)) {", "    if (false) {"),
      "a campaign file's names unchecked")
fault("name-tsv-unchecked", "sky/shower_catalogue.cpp", ("    if (!name_text_is_safe(name_, name_length, fault)) {", "    if (false) {"),
      "a shower catalogue's names unchecked")
fault("name-tsv-code-unchecked", "sky/shower_catalogue.cpp", ("    if (!name_text_is_safe(code, std::strlen(code), fault)) {", "    if (false) {"),
      "a shower catalogue's codes unchecked")
fault("name-classic-unchecked", "sky/streams.cpp", ("        if (!name_text_is_safe(r->name, std::strlen(r->name), fault)) {", "        if (false) {"),
      "a classic catalogue's names unchecked in trelox-sky")
fault("name-plot-write-as-drawing", PS, ("        if (status == CAIRO_STATUS_WRITE_ERROR) {", "        if (status == CAIRO_STATUS_NO_MEMORY) {"),
      "a full disk told in cairo's words")
fault("name-plot-drawing-as-write", PS, ("        if (status == CAIRO_STATUS_WRITE_ERROR) {", "        if (true) {"),
      "a drawing that failed told as a full disk")
fault("name-plot-close-unchecked", PS, ("    const bool closed = close_written_file(file);\n    return first_failure(status, closed ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR);\n}\n\ncairo_status_t write_png", "    (void)close_written_file(file);\n    return status;\n}\n\ncairo_status_t write_png"),
      "an SVG file's close unchecked")
fault("name-plot-svg-first-lost", PS, ("        status = first_failure(status, write_png(width_px, height_px, draw, picture, png_path));", "        status = write_png(width_px, height_px, draw, picture, png_path);"),
      "an SVG's failure lost when the PNG is written")
fault("name-plot-order", PS, ("    return first != CAIRO_STATUS_SUCCESS ? first : then;", "    return then != CAIRO_STATUS_SUCCESS ? then : first;"),
      "the later failure told, not the first")
fault("name-sheet-status", "outputs/plots/campaign_sheet.cpp", ("    if (!close_written_file(file) && status == CAIRO_STATUS_SUCCESS) {", "    if (false) {"),
      "the sheet's close unchecked")
fault("name-sky-why-dropped", "app/sky_run.cpp", ("        return fail(plot_failed, plot_why.c_str());", "        return fail(plot_failed, PLOT_FILE_FAILED);"),
      "trelox-sky tells every picture's failure as a full disk")
fault("name-aim-why-dropped", "app/aim_run.cpp", ("return why[k].empty() ? fail(paths[k]) : fail(paths[k], why[k].c_str());", "return fail(paths[k]);"),
      "trelox-aim tells the heat map's failure as a full disk")
fault("name-safe-nonchar-kept", NT, ("        if (n == 0 || forbidden_kind(code, &remedy) != nullptr) {", "        if (n == 0) {"),
      "a file name's noncharacter kept in a title")
fault("name-safe-bytes-dropped", NT, ("            safe += REPLACEMENT;\n", ""), "a file name's bad bytes dropped, not replaced")
fault("name-safe-sky-title", "app/sky_run.cpp", ("\"trelox-sky campaign: \" + text_made_safe(opt.setup);", "\"trelox-sky campaign: \" + opt.setup;"),
      "the sheet's title takes the file name's bytes as they are")
fault("name-safe-aim-json", "aim/aim_report.cpp", ("{{\"setup\", text_made_safe(r->setup)},", "{{\"setup\", r->setup},"),
      "trelox-aim's JSON takes the file name's bytes as they are")
# --- the pairs' common areas in the map and the text; the text's width (outp-)
CA = "sky/common_area.cpp"
MR = "outputs/plots/map_reader.cpp"
SMP = "outputs/plots/station_map.cpp"
TXT = "outputs/text_report.cpp"
fault("outp-geo-clockwise", CA, ("const unsigned from = twice_area > 0.0 ? k : n - 1 - k;", "const unsigned from = k;"),
      "a common area's ring left in GEOS's own sense")
fault("outp-geo-union", CA, ("GEOSIntersection_r(h, a.get(), b.get())", "GEOSUnion_r(h, a.get(), b.get())"),
      "the map's common area the union of the two fields")
fault("outp-geo-reverse-swapped", CA, ("x[from], y[from], part.lat_deg[k]", "y[from], x[from], part.lat_deg[k]"),
      "a common area's vertices taken back with east and north swapped")
fault("outp-geo-area-first-pair", MR, ("pair.area_km2 = campaign->common_km2[p];", "pair.area_km2 = campaign->common_km2[0];"),
      "every pair given the first pair's area")
fault("outp-geo-field-a-twice", MR, ("b->field_lat_deg, b->field_lon_deg, b->field_count, &parts)", "a->field_lat_deg, a->field_lon_deg, a->field_count, &parts)"),
      "a pair's outline the first station's field alone")
fault("outp-geo-last-station-left", SMP, ("if (pair->a < 0 || pair->b >= count || pair->a >= pair->b) {", "if (pair->a < 0 || pair->b >= count - 1 || pair->a >= pair->b) {"),
      "the pairs of the last station left off the map")
fault("outp-geo-pair-from-0", SMP, ("std::to_string(pair->a + 1) + \"-\"", "std::to_string(pair->a) + \"-\""),
      "a pair's first station counted from 0")
fault("outp-geo-names-swapped", SMP, ("nlohmann::json::array({map->station[pair->a].name,", "nlohmann::json::array({map->station[pair->b].name,"),
      "a pair's names the second station's twice")
fault("outp-geo-ground", SMP, ("nlohmann::json shape = common_area_geometry(pair, aim_h_m);", "nlohmann::json shape = common_area_geometry(pair, 0.0);"),
      "a common area drawn on the ground, not at the aiming height")
fault("outp-text-area-first-pair", TXT, ("const double area = campaign->common_km2[p];", "const double area = campaign->common_km2[0];"),
      "the text gives every pair the first pair's area")
fault("outp-text-area-tenths", TXT, ("std::fabs(area) >= WHOLE_KM2_FROM ? 0 : 1", "std::fabs(area) >= WHOLE_KM2_FROM ? 1 : 0"),
      "the text's areas to a tenth of a km^2")
fault("outp-text-wrap-off", TXT, ("if (out->column > 0 && out->column + n >= TEXT_LINE_MAX) {", "if (false) {"),
      "lines of counts never wrapped")
fault("outp-text-wrap-at-100", TXT, ("if (out->column > 0 && out->column + n >= TEXT_LINE_MAX) {", "if (out->column > 0 && out->column + n > TEXT_LINE_MAX) {"),
      "a line of counts may reach 100 characters")
fault("outp-text-column-kept", TXT, ("out->column = *c == '\\n' ? 0 : out->column + 1;", "out->column = out->column + 1;"),
      "the column not reset at a line end: lines wrapped early")
fault("outp-text-best-abbrev-dropped", TXT, ("} else if (span != clock->head_span) {", "} else if (false) {"),
      "a best row in another stretch than the table's without its abbreviation")
fault("outp-text-best-ut-dropped", TXT, ("piece_text(&piece, \" UT\");", "piece_text(&piece, \"\");"),
      "a best row's time without UT")
fault("outp-summary-one-line", TXT, ("if (p > 0 && p % per_line == 0) {", "if (false) {"),
      "the summary's pairs never split over lines")
fault("outp-summary-width-six", TXT, ("width = std::max(width, std::snprintf(count, sizeof count, \"%.2f\", s.expected[p]));", "(void)count;"),
      "the summary's columns six wide whatever the counts")
fault("outp-stations-name-kept", TXT, ("if (named && row + 2 + text_chars(name) >= TEXT_LINE_MAX) {", "if (false) {"),
      "a long name kept on its station's row")
fault("outp-camera-limit-kept", TXT, ("text_chars(line) + static_cast<int>(std::strlen(limit)) < TEXT_LINE_MAX;", "true;"),
      "a long name's camera line not broken before its limit")
# --- angles as typed, values as given, likely slips, empty option values (ang-)
ANG_CF = "campaign/campaign_file.cpp"
ANG_CB = "campaign/campaign_build.cpp"
ANG_CBH = "campaign/campaign_build.h"
ANG_SC = "campaign/setup_checks.cpp"
ANG_ST = "core/shortest_text.cpp"
ANG_OP = "app/sky_options.cpp"
ANG_OH = "app/sky_options.h"
fault("ang-minutes-le", ANG_CF, ("if (!(part[1] < SEXAGESIMAL_LIMIT)) {", "if (!(part[1] <= SEXAGESIMAL_LIMIT)) {"),
      "60 minutes of an angle text taken")
fault("ang-seconds-unchecked", ANG_CF, ("if (!(part[2] < SEXAGESIMAL_LIMIT)) {", "if (false) {"),
      "seconds of 60 or more taken")
fault("ang-60-as-form", ANG_CF, ("if (read == AngleText::minutes_60 || read == AngleText::seconds_60) {", "if (false) {"),
      "minutes of 60 refused as a text of no form")
fault("ang-seconds-named-minutes", ANG_CF, ('read == AngleText::minutes_60 ? "minutes" : "seconds"', '"minutes"'),
      "seconds of 60 called minutes")
fault("ang-degree-sign-dropped", ANG_CF, ('DEGREE_MARKS[] = {"\\u00B0", "\\u00BA"};', 'DEGREE_MARKS[] = {"\\u00BA"};'),
      "the degree sign not read")
fault("ang-ordinal-dropped", ANG_CF, ('DEGREE_MARKS[] = {"\\u00B0", "\\u00BA"};', 'DEGREE_MARKS[] = {"\\u00B0"};'),
      "the ordinal indicator not read for a degree sign")
fault("ang-prime-dropped", ANG_CF, ('MINUTE_MARKS[] = {"\\u2032", ', 'MINUTE_MARKS[] = {'),
      "the prime not read")
fault("ang-curled-apostrophe-dropped", ANG_CF, ('"\\u2019", "\'"};', '"\'"};'),
      "a curled apostrophe not read for minutes")
fault("ang-two-apostrophes-dropped", ANG_CF, ('"\\"", "\'\'"};', '"\\""};'),
      "two apostrophes not read for seconds")
fault("ang-double-prime-dropped", ANG_CF, ('SECOND_MARKS[] = {"\\u2033", ', 'SECOND_MARKS[] = {'),
      "the double prime not read")
fault("ang-marks-of-minutes-for-seconds", ANG_CF, ("mark = mark_at(text, pos, SECOND_MARKS);", "mark = mark_at(text, pos, MINUTE_MARKS);"),
      "seconds take the minutes' marks")
fault("ang-minus-with-letter", ANG_CF, ("if (minus || (c != hemisphere[0] && c != hemisphere[1])) {", "if (c != hemisphere[0] && c != hemisphere[1]) {"),
      "a minus before degrees with a letter taken")
fault("ang-rest-ignored", ANG_CF, ("    if (pos != text.size()) {\n        return AngleText::form;", "    if (false) {\n        return AngleText::form;"),
      "what follows the hemisphere letter ignored")
fault("ang-letter-sign-lost", ANG_CF, ("        sign = c == hemisphere[1] ? -1.0 : 1.0;\n        pos = after_blanks", "        sign = 1.0;\n        pos = after_blanks"),
      "S and W read as N and E")
fault("ang-shortest-six-digits", ANG_ST, ("std::to_chars(out.text, out.text + sizeof out.text - 1, value);", "std::to_chars(out.text, out.text + sizeof out.text - 1, value, std::chars_format::general, 6);"),
      "values given shown with six digits")
fault("ang-latitude-as-float", ANG_SC, ("which, shortest_text(lat_deg).text);", "which, shortest_text(static_cast<float>(lat_deg)).text);"),
      "a latitude beyond the pole shown in single precision")
fault("ang-classic-height-as-float", ANG_SC, ("check_aim_height(float_as_written(rs->aim_height), problem)", "check_aim_height(rs->aim_height, problem)"),
      "a classic aiming height shown with the float's digits")
fault("ang-height-m-as-float", ANG_CB, ('"%.60s at %s m is outside %g to %g m: height_m is in metres", words,\n                      shortest_text(source->height_m[i]).text', '"%.60s at %s m is outside %g to %g m: height_m is in metres", words,\n                      shortest_text(static_cast<float>(source->height_m[i])).text'),
      "a height out of range shown in single precision")
fault("ang-empty-unchecked", ANG_OH, ("if (const int status = check_empty_values(program, *app, argc, argv)) {", "if (const int status = 0 * check_empty_values(program, *app, argc, argv)) {"),
      "--plots= DIR read as --plots DIR")
fault("ang-empty-past-dashes", ANG_OP, ('        if (word == "--") {\n            return 0;', '        if (word == "--") {\n            continue;'),
      "words after -- looked at as options")
fault("ang-empty-short-names", ANG_OP, ("(!long_name && word.size() != 3)", "!long_name"),
      "-o= NAME read as -o with the value =")
fault("ang-empty-flags", ANG_OP, ("if (opt == nullptr || opt->get_option_text().empty()) {", "if (opt == nullptr) {"),
      "a flag with = said to lack a value")
fault("ang-height-slip-le1", ANG_CB, ("if (height_m > 0.0 && height_m < 1.0) {", "if (height_m > 0.0 && height_m <= 1.0) {"),
      "1 m warned as km")
fault("ang-height-slip-ge0", ANG_CB, ("if (height_m > 0.0 && height_m < 1.0) {", "if (height_m >= 0.0 && height_m < 1.0) {"),
      "0 m warned as km")
fault("ang-slip-factor-1", ANG_CBH, ("SIGN_SLIP_FACTOR = 1.5;", "SIGN_SLIP_FACTOR = 1.0;"),
      "a station a little farther than the others taken for a sign slip")
fault("ang-slip-factor-4", ANG_CBH, ("SIGN_SLIP_FACTOR = 1.5;", "SIGN_SLIP_FACTOR = 4.0;"),
      "a sign slip 3.5 times as far not warned")
fault("ang-slip-turned-half", ANG_CB, ("if (turned_km <= others_km) {", "if (turned_km <= 0.5 * others_km) {"),
      "a turned station must come within half the others' distance")
fault("ang-slip-latitude-only", ANG_CB, ("    for (int k = 0; k < 2; ++k) {\n        const bool latitude = k == 0;", "    for (int k = 0; k < 1; ++k) {\n        const bool latitude = k == 0;"),
      "a longitude's lost minus not warned")
fault("ang-slip-nearest-other", ANG_CB, ("std::max(others_km, aim_distance_km(", "std::min(others_km, aim_distance_km("),
      "the nearest other station taken for the farthest")
fault("ang-slip-not-turned", ANG_CB, ("const double turned = latitude ? -s->lat_deg : -s->lon_deg;", "const double turned = latitude ? -s->lat_deg : s->lon_deg;"),
      "the longitude not turned")
fault("ang-slip-keys-swapped", ANG_CB, (': (latitude ? "lat" : "lon");', ': (latitude ? "lon" : "lat");'),
      "the warning names lat for lon")
fault("ang-slip-classic-digits", ANG_CB, ('std::snprintf(value, sizeof value, "%.4f", turned);', 'std::snprintf(value, sizeof value, "%.2f", turned);'),
      "a setup file's value of the other sign to 1 km")
fault("ang-slip-place-of-lat", ANG_CB, ("(latitude ? source->position[i] : source->longitude[i]);", "source->position[i];"),
      "a longitude's slip placed at the latitude")
# --- trelox-aim's written files read back, its whole run in parallel, behaviours pinned (aimw-)
AWR = "aim/aim_report.cpp"
AWP = "app/aim_run.cpp"
AWS = "aim/aim_search.cpp"
fault("aimw-multiline-as-one-line", AWR, ("const bool multi_line = text.compare(at, 3, three) == 0;", "const bool multi_line = false;"),
      "a multi-line string's value taken as a one-line string's (its first two quotes)")
fault("aimw-bom-counted", AWR, ("size_t offset = text.compare(0, 3, BYTE_ORDER_MARK) == 0 ? 3 : 0;", "size_t offset = 0;"),
      "a byte order mark counted as the first line's first columns")
fault("aimw-columns-in-bytes", AWR, ("(static_cast<unsigned char>(text[offset]) & 0xC0U) == 0x80U);", "false);"),
      "columns counted in bytes, not characters")
fault("aimw-inline-star-lm-after-line", AWR, ("if (edits[last].insert && out[edits[last].at] == '{') {", "if (false) {"),
      "an inline station's star_lm put on a line of its own after it")
fault("aimw-text-cameras-moved", AWR, ("    const Campaign *c = r->given;", "    const Campaign *c = r->best;"),
      "the text's cameras with the limits moved to the best point")
fault("aimw-refusal-ignored", AWP, ("    if (status != 0) {\n        for (size_t at = 0;", "    if (false) {\n        for (size_t at = 0;"),
      "a written file the reader refuses put in place")
fault("aimw-refusal-temp-name", AWP, ("said.replace(at, read_path.size(), final_path);", "said.replace(at, read_path.size(), read_path);"),
      "the reader's refusal names the temporary file")
fault("aimw-readback-from-device", AWP, ("const bool regular = ::stat(written_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);",
                                        "const bool regular = ::stat(written_path.c_str(), &st) == 0;"),
      "an output that is no regular file read back from itself")
fault("aimw-readback-point-unchecked", AWP, ("    if (aim->lat_deg != point->lat_deg ||", "    if (false && aim->lat_deg != point->lat_deg ||"),
      "the file read back not checked for the reported point")
fault("aimw-count-not-read-back", AWP, ("        aim_campaign(&back->campaign, &report->best_point.point, best.get(), &best_cells);\n", ""),
      "the best point counted with the limits before they are rounded into the file")
fault("aimw-radiant-first-shower", AWP, ("        if (value[k] > most) {", "        if (value[k] > most && main == n) {"),
      "the map's radiant the first shower expected, not the most")
fault("aimw-radiant-least-night", AWP, ("static_cast<int>(std::max_element(nights.begin(), nights.end()) - nights.begin());",
                                       "static_cast<int>(std::min_element(nights.begin(), nights.end()) - nights.begin());"),
      "the map's radiant on the night of the fewest")
fault("aimw-region-one-station", AWS, ("        const int i = task / REGION_BEARINGS;", "        const int i = 0;"),
      "the region's box of the first station alone")
fault("aimw-region-bearing-half", AWS, ("        const double bearing = DEG_PER_TURN * b / REGION_BEARINGS;", "        const double bearing = 0.5 * DEG_PER_TURN * b / REGION_BEARINGS;"),
      "the region's edges along half the bearings")
fault("aimw-given-unevaluated", AWS, ("        [&] { result->given.expected = aim_point_expected(table, base, &result->given.point); },",
                                     "        [&] { result->given.expected = 0.0; },"),
      "the given point not evaluated when a region exists")
fault("aimw-evaluations-refined-uncounted", AWS, ("            c.order = order++;\n            ++result->evaluations;", "            c.order = order++;"),
      "the refinement's points not counted as evaluations")
fault("aimw-link-replaced", "outputs/pending_files.cpp", ("const bool direct = ::lstat(final_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);",
                                                          "const bool direct = ::lstat(final_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);"),
      "an output link replaced by a file of its own")
fault("aimw-rotation-dropped", "campaign/campaign_build.cpp", ("camera->rotation_deg = s->rotation_deg.given ? s->rotation_deg.value : 0.0;", "camera->rotation_deg = 0.0;"),
      "a campaign file's rotation_deg not read into its camera")
fault("aimw-map-squeeze-south", "outputs/plots/aim_map.cpp", ("const double squeeze = std::cos(0.5 * (south + north) * DEG);", "const double squeeze = std::cos(south * DEG);"),
      "the heat map's east-west scale the cosine of its south edge")
fault("aimw-grid-ring-lat-lon", AWR, ("{quantize(reduced_longitude(lon + dlon), COORD_STEPS_PER_DEG),\n                     quantize(lat + dlat, COORD_STEPS_PER_DEG)});",
                                     "{quantize(lat + dlat, COORD_STEPS_PER_DEG),\n                     quantize(reduced_longitude(lon + dlon), COORD_STEPS_PER_DEG)});"),
      "the grid's rings as latitude, longitude")


# --- trelox-aim's read-back file and --night together
fault("aimw-readback-own-nights", "app/aim_run.cpp", ("    back->campaign.night_count = base->night_count;\n", ""),
      "the file read back counts its own period, not the --night planned")

# --- the web page's engine: the texts of reals where Emscripten's C++
# library has none (web/engine/compat/charconv, checked against the native
# library by web_charconv_matches_native), trelox-aim without its pictures
WC = "web/engine/compat/charconv"
fault("web-shortest-rounded-only", WC, ("(digits == 17 || m == 0 ? 1 : 3)", "1"),
      "the shortest text tries only the correctly rounded digits (next to a power of two)")
fault("web-shortest-whole-zeros", WC, ("    if (exponent >= ndigits - 1) {\n", "    if (false) {\n"),
      "a whole number past 2^53 written with zeros, not its exact digits")
fault("web-shortest-tie-scientific", WC, ("    if (length > count) {\n", "    if (length >= count) {\n"),
      "the scientific form where the fixed one is as long")
fault("web-shortest-exponent-digit", WC, ('"e%c%02d"', '"e%c%d"'), "a one-digit exponent")
fault("web-shortest-17", WC, ("for (int digits = 1; digits <= 17; ++digits) {", "for (int digits = 1; digits <= 16; ++digits) {"),
      "at most 16 significant digits")
fault("web-shortest-small", WC, ("for (int k = 0; k < -exponent - 1; ++k) {", "for (int k = 0; k < -exponent; ++k) {"),
      "a zero too many after the point")
fault("web-fixed-general", WC, ('"%.*f", precision, value', '"%.*g", precision, value'), "%g for a fixed precision")
fault("web-read-plus", WC, ("first == last || *first == '+' ||", "first == last ||"), "a leading + read")
fault("web-read-hex", WC, ("    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {", "    if (false) {"),
      "a hexadecimal number read")
fault("web-read-range", WC, ("if (errno == ERANGE && (read_value == Real(0) || std::isinf(read_value))) {", "if (false) {"),
      "a number out of range read as 0 or infinite")
fault("web-read-range-value", WC, ("        return {result.ptr, errc::result_out_of_range};\n", "        value = read_value;\n        return {result.ptr, errc::result_out_of_range};\n"),
      "a number out of range overwrites the value")
fault("web-aim-no-map", "app/aim_run.cpp", ("#if TRELOX_HAVE_PLOTS\n    // The heat map, where", "#if 0\n    // The heat map, where"),
      "trelox-aim writes no heat map where it has its pictures")

# --- the web page: its campaign file, runs, views and maps (page-); run with
# --command (the browser tests), e.g.
#   --command 'web/page/assemble.sh /tmp/p && cp ENGINE/*.js /tmp/p && TRELOX_BIN_DIR=BIN web/page/test.sh /tmp/p'
WC = "web/page/campaign.js"
WA = "web/page/app.js"
WM = "web/page/map.js"
WV = "web/page/views.js"
WE = "web/page/engine-client.js"
fault("page-line-map-off", WC, ("return {text: out.join(\"\\n\") + \"\\n\", fields: fields};", "return {text: out.join(\"\\n\") + \"\\n\", fields: [null].concat(fields)};"),
      "a message's line finds the field of the line before")
fault("page-angle-quoted", WC, ("return /^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$/.test(t) ? t : JSON.stringify(t);", "return t;"),
      "an angle text written bare")
fault("page-string-escapes", WC, ("        return JSON.parse(v.replace(", "        return v.slice(1, -1) || JSON.parse(v.replace("),
      "a string's escapes kept as written")
fault("page-extra-dropped", WC, ("        rec.extra.station[rec.extra.station.length - 1].push(line);", "        void line;"),
      "a station's line with no field dropped")
fault("page-date-quoted", WC, ("if (DATE_KEYS[key] && !/^\\d{4}-\\d\\d-\\d\\d$/.test(t)) return JSON.stringify(t);", "if (DATE_KEYS[key]) return JSON.stringify(t);"),
      "dates written as strings")
fault("page-link-deflate", WC, ("return \"c=\" + toBase64Url(await pipe(bytes, new CompressionStream(\"deflate-raw\")));", "return \"c=\" + toBase64Url(await pipe(bytes, new CompressionStream(\"deflate\")));"),
      "a link compressed otherwise than it is read")
fault("page-take-aim-only", WA, ("      if (taken) {\n        state.record = taken;\n      } else {", "      if (false) {\n      } else {"),
      "taking over the best point takes its latitude and longitude alone")
fault("page-no-plots-retry", WA, ("      return {refusedPlots: true};", "      return null;"),
      "no plan where the engine has no pictures")
fault("page-refusal-general", WA, ("    if (input && input.offsetParent === null) input = null;", "    input = null;"),
      "every refusal shown above the form")
fault("page-summary-total", WV, ("var grand = nights.reduce(function (a, n) { return a + parseFloat(n.total); }, 0);", "var grand = nights.reduce(function (a, n) { return Math.max(a, parseFloat(n.total)); }, 0);"),
      "the campaign's total as its best night")
fault("page-rewind-dropped", WM, ("    if (!g || (g.type !== \"Polygon\" && g.type !== \"MultiPolygon\") || d3.geoArea(f) <= 2 * Math.PI) return f;", "    return f;"),
      "polygons drawn as the sphere but their area")
fault("page-drag-lon", WA, ("      o.lon = formatDeg(((lon + 540) % 360) - 180);", "      o.lon = formatDeg(lat);"),
      "a moved station's longitude taken from its latitude")
fault("page-cancel-kept", WE, ("      client.worker.terminate();\n", ""),
      "a cancelled run goes on in its worker")
fault("page-camera-switch", WA, ("        drop.forEach(function (f) { st[\"_\" + f[0]] = st[f[0]]; delete st[f[0]]; });", "        void drop;"),
      "the hidden camera's keys stay in the file")


# --- the maps' coastlines where the build makes them
fault("coast-not-beside-program", "outputs/plots/coastlines.cpp", ("    return shipped_data_file(COASTLINES_NAME);", "    return \"\";"),
      "the coast file not looked for beside the program nor installed")

def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--only", nargs="*", default=None)
    ap.add_argument("--tests", default=None, metavar="REGEX", help="ctest -R REGEX: only these tests")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--source", default=here, help="tree to mutate (default: this tree)")
    ap.add_argument("--command", default=None, metavar="CMD",
                    help="shell command run in the copied tree in place of the build and ctest")
    args = ap.parse_args()

    faults = [m for m in M if args.only is None or any(m[0].startswith(o) for o in args.only)]
    if args.list:
        for ident, path, _, what in faults:
            print(f"{ident:30} {path:34} {what}")
        print(f"{len(faults)} faults")
        return 0 if check_edits(args.source, faults) else 2

    work = tempfile.mkdtemp(prefix="trelox-mutate-")
    try:
        src = os.path.join(work, "src")
        build = os.path.join(work, "build")
        shutil.copytree(args.source, src, ignore=shutil.ignore_patterns(".git", "build*", "run", "trelox.out"))
        # Every edit must apply to the pristine sources.
        if not check_edits(src, faults):
            return 2
        log = os.path.join(work, "log")
        if args.command is not None:
            return run_command_faults(args.command, src, work, log, faults)
        if run(["cmake", "-S", src, "-B", build, "-DTRELOX_BENCH=OFF"], work, log) != 0 or \
           run(["cmake", "--build", build, f"-j{args.jobs}"], work, log) != 0:
            print(open(log).read())
            return 2
        ctest = ["ctest", "--test-dir", build, f"-j{args.jobs}", "--timeout", "120"]
        if args.tests is not None:
            ctest += ["-R", args.tests]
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
            print(f"[{k:3}/{len(faults)}] {ident:30} {verdict}", flush=True)

        total = len(caught) + len(survived)
        print(f"\n{len(faults)} faults seeded in {time.time() - start:.0f} s: "
              f"{len(caught)} caught, {len(survived)} survived"
              + (f", {len(broken)} did not build" if broken else "")
              + (f" ({100.0 * len(caught) / total:.0f}% caught)" if total else ""))
        for ident, what in survived:
            print(f"  survived: {ident:30} {what}")
        for ident, what in broken:
            print(f"  no build: {ident:30} {what}")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
