#ifndef TRELOX_SKY_CAMPAIGN_WRITER_H
#define TRELOX_SKY_CAMPAIGN_WRITER_H

// A classic setup file written out as a campaign file: the same campaign,
// to the last bit of every value, with comments that explain each key.

#include <string>

#include "campaign/campaign_load.h"
#include "core/run_setup.h"
#include "core/setup_file.h"

// The campaign file's text of a classic setup file.
//
// Given:
//   rs            the setup file as read and accepted (check_sky_setup)
//   as_read       its positions as written
//   heights_km    the stations' heights (--heights), km; null when none
//   height_count  heights given (0: every station at 0)
//   given         the command line's options: those it gave are written
//                 into [options], the others shown as comments with their
//                 defaults
//   setup_path    the setup file's name, for the heading
//   time_zone     the zone of --time-zone, written as time_zone; "" for none
// Returned (function value):
//   the text, LF line ends. The last evening is the day before the setup's
//   end date (the morning after the last night), or the start date when
//   they are equal; positions are written as "D M S H" where that gives
//   the setup's degrees exactly, as decimal degrees otherwise (the shortest
//   that read back as the same number); station heights in metres, the
//   shortest text of km * 1000 (which, divided by 1000, gives the same km
//   but for some heights of many digits, then one double apart)
std::string campaign_file_text(const RunSetup *rs, const SetupAsRead *as_read,
                               const double *heights_km, int height_count,
                               const GivenOptions *given, const char *setup_path,
                               const char *time_zone);

#endif
