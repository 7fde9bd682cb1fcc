// Fuzz target: the stream catalogue reader and the activity and radiant
// rules, on arbitrary bytes, for the template's period.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "astro/julian_day.h"
#include "core/text_file.h"
#include "report/stream_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *catalogue = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (catalogue == nullptr) {
        return 0;
    }
    RunSetup rs = {};
    rs.start_year = 1996;
    rs.end_year = 1997;
    float gst;
    date_to_jd(1996, 12, 20, 0, 0, 0, &rs.jd_start, &gst);
    date_to_jd(1997, 1, 5, 0, 0, 0, &rs.jd_end, &gst);
    char line[81];
    read_text_line(catalogue, 80, line);
    read_text_line(catalogue, 80, line);
    StreamRecord record;
    while (read_stream_record(catalogue, &record)) {
        if (std::strlen(record.name) > STREAM_NAME_MAX) {
            __builtin_trap();
        }
        if (stream_active_in_period(&rs, &record)) {
            stream_radiant(&rs, &record);
        }
    }
    std::fclose(catalogue);
    return 0;
}
