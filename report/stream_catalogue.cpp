#include "report/stream_catalogue.h"

#include "app/text_file.h"
#include "astro/julian_day.h"

namespace {

constexpr int CATALOGUE_LINE_LIMIT = 80; // characters taken in one read
constexpr int HEADER_LINES = 2;
constexpr int RECORD_VALUES = 11;

// Julian Day of 0h UT of a catalogue date, in the start year for July to
// December and the end year for January to June.
float catalogue_jd(const RunSetup *rs, int16_t month, int16_t day) {
    const int16_t year = month > 6 ? rs->start_year : rs->end_year;
    float jd = 0.0F;
    float gst_unused = 0.0F;
    date_to_jd(year, month, day, 0.0F, 0.0F, 0.0F, &jd, &gst_unused);
    return jd;
}

} // namespace

FILE *open_stream_catalogue() {
    FILE *catalogue = open_text_for_reading("trelox.dat");
    if (catalogue == nullptr) {
        std::fputs("\n\nStream info in TRELOX.DAT has disappeared!", stdout);
        return nullptr;
    }
    char line[CATALOGUE_LINE_LIMIT + 1];
    for (int i = 0; i < HEADER_LINES; ++i) {
        if (!read_text_line(catalogue, CATALOGUE_LINE_LIMIT, line)) {
            break;
        }
    }
    return catalogue;
}

bool parse_stream_line(const char *line, StreamRecord *record) {
    *record = StreamRecord{};
    // Integers in automatic base, wrapped into their 16-bit fields.
    long month_day[6];
    const int got =
        std::sscanf(line, "%18s %li/%li %li/%li %li/%li%f%f%f%f", record->name, &month_day[0],
                    &month_day[1], &month_day[2], &month_day[3], &month_day[4], &month_day[5],
                    &record->ra, &record->dec, &record->ra_drift, &record->dec_drift);
    if (got != RECORD_VALUES) {
        return false;
    }
    record->first_month = static_cast<int16_t>(month_day[0]);
    record->first_day = static_cast<int16_t>(month_day[1]);
    record->last_month = static_cast<int16_t>(month_day[2]);
    record->last_day = static_cast<int16_t>(month_day[3]);
    record->max_month = static_cast<int16_t>(month_day[4]);
    record->max_day = static_cast<int16_t>(month_day[5]);
    return true;
}

bool read_stream_record(FILE *catalogue, StreamRecord *record) {
    char line[CATALOGUE_LINE_LIMIT + 1];
    while (read_text_line(catalogue, CATALOGUE_LINE_LIMIT, line)) {
        if (parse_stream_line(line, record)) {
            return true;
        }
    }
    return false;
}

bool stream_is_active(const RunSetup *rs, StreamRecord *record) {
    record->jd_first = catalogue_jd(rs, record->first_month, record->first_day);
    record->jd_last = catalogue_jd(rs, record->last_month, record->last_day);
    record->jd_max = catalogue_jd(rs, record->max_month, record->max_day);

    const bool begins_inside = rs->jd_start < record->jd_first && record->jd_first < rs->jd_end;
    const bool ends_inside = rs->jd_start < record->jd_last && record->jd_last < rs->jd_end;
    const bool covers = record->jd_first <= rs->jd_start && record->jd_last >= rs->jd_end;
    return begins_inside || ends_inside || covers;
}

void stream_radiant(const RunSetup *rs, StreamRecord *record) {
    const double mid = (static_cast<double>(rs->jd_start) + rs->jd_end) / 2.0;
    const double days = mid - record->jd_max;
    record->ra = to_single(record->ra + record->ra_drift * days);
    record->dec = to_single(record->dec + record->dec_drift * days);
}
