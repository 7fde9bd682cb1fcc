/*
 * Opens the stream catalogue and fits its records to the observing period. stream_active_in_period
 * stores a stream's dates in its record as Julian Days. stream_radiant reads jd_max from there, so
 * it must run after it on the same record.
 */
#include "report/stream_catalogue.h"

#include "astro/constants.h"

#include "astro/julian_day.h"
#include "core/input_warnings.h"

namespace {

// Julian Day of 0h UT of a catalogue date, in the start year for July to
// December and the end year for January to June.
float catalogue_jd(const RunSetup *rs, int16_t month, int16_t day) {
    // For a run from 2023 into 2024, month 12 falls in 2023 and month 1 in 2024.
    const int16_t year = month > 6 ? rs->start_year : rs->end_year;
    float jd = 0.0F;
    float gst_unused = 0.0F;
    date_to_jd(year, month, day, 0.0F, 0.0F, 0.0F, &jd, &gst_unused);
    return jd;
}

} // namespace

FILE *open_stream_catalogue() {
    FILE *catalogue = open_catalogue(CATALOGUE_NAME);
    if (catalogue == nullptr) {
        warn_no_catalogue(CATALOGUE_NAME, TRELOX_DATA_DIR "/" CATALOGUE_NAME, "trelox", stderr);
        std::fputs("\n\nStream info in TRELOX.DAT has disappeared!", stdout);
    }
    return catalogue;
}

bool stream_active_in_period(const RunSetup *rs, StreamRecord *record) {
    record->jd_first = catalogue_jd(rs, record->first_month, record->first_day);
    record->jd_last = catalogue_jd(rs, record->last_month, record->last_day);
    record->jd_max = catalogue_jd(rs, record->max_month, record->max_day);

    // The strict signs leave out a stream that starts exactly at jd_end or ends exactly at
    // jd_start.
    const bool begins_inside = rs->jd_start < record->jd_first && record->jd_first < rs->jd_end;
    const bool ends_inside = rs->jd_start < record->jd_last && record->jd_last < rs->jd_end;
    const bool covers = record->jd_first <= rs->jd_start && record->jd_last >= rs->jd_end;
    return begins_inside || ends_inside || covers;
}

void stream_radiant(const RunSetup *rs, StreamRecord *record) {
    const double mid = (static_cast<double>(rs->jd_start) + rs->jd_end) / 2.0;
    const double days = mid - record->jd_max;
    // Days before the maximum count as negative. The shift is made in place, so a second call
    // would add it again.
    record->ra = to_single(record->ra + record->ra_drift * days);
    record->dec = to_single(record->dec + record->dec_drift * days);
}
