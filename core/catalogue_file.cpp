/*
 * Reads the stream catalogue one line at a time through a FILE handle whose position is the only
 * state between calls. Opening moves it past the header, and each later read advances it to the
 * next line that parses in full.
 */
#include "core/catalogue_file.h"

#include "core/text_file.h"

namespace {

// One name, six date numbers and four floats; sscanf returns this count only when every conversion
// succeeded.
constexpr int RECORD_VALUES = 11;

} // namespace

FILE *open_catalogue(const char *path) {
    FILE *catalogue = open_text_for_reading(path);
    if (catalogue == nullptr) {
        return nullptr;
    }
    char line[CATALOGUE_LINE_LIMIT + 1];
    for (int i = 0; i < CATALOGUE_HEADER_LINES; ++i) {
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
    // A leading 0 selects octal: 010 reads as 8, while 08 stops after the 0, so the slash fails to
    // match and the line is refused.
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
