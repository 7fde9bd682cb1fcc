// Fuzz target: the stream catalogue on arbitrary bytes. The shared record
// reader with the classic activity and radiant rules, for the template's
// period; and, where trelox-sky is built, its catalogue reader with its
// checks (dates, numbers, the number of streams), the ZHR of the remarks,
// and its per-night activity, nearest maximum and moved radiant for each
// stream it takes. The sky reader reads a file: it is written into a
// private working directory.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "astro/julian_day.h"
#include "core/text_file.h"
#include "report/stream_catalogue.h"

#ifdef TRELOX_FUZZ_SKY_CATALOGUE
#include <vector>

#include "fuzz/fuzz_work_dir.h"
#include "sky/solar_longitude.h"
#include "sky/streams.h"
#endif

namespace {

void classic_catalogue(const uint8_t *data, size_t size) {
    FILE *catalogue = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (catalogue == nullptr) {
        return;
    }
    RunSetup rs = {};
    rs.start_year = 1996;
    rs.end_year = 1997;
    float gst;
    date_to_jd(1996, 12, 20, 0, 0, 0, &rs.jd_start, &gst);
    date_to_jd(1997, 1, 5, 0, 0, 0, &rs.jd_end, &gst);
    char line[81];
    // The two header lines: a file that ends first leaves the loop no record.
    (void)read_text_line(catalogue, 80, line);
    (void)read_text_line(catalogue, 80, line);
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
}

#ifdef TRELOX_FUZZ_SKY_CATALOGUE
constexpr double MJD_2026_START = 61041.0; // UTC MJD of 2026-01-01 0h UT
// Half a leap year, and the three days by which a 31st of a shorter month
// runs into the next.
constexpr double MAX_DAYS_TO_MAXIMUM = 183.0 + 3.0;

void sky_catalogue(const uint8_t *data, size_t size) {
    write_fuzz_file("trelox.dat", data, size);
    std::vector<SkyStream> streams;
    InputProblem problem = {};
    const bool ok = read_sky_catalogue("trelox.dat", &streams, &problem);
    // A refusal names a line past the header (or 0, the file) and says why.
    if (!ok && (problem.line < 0 || std::strlen(problem.what) == 0)) {
        __builtin_trap();
    }
    int previous_line = CATALOGUE_HEADER_LINES;
    for (const SkyStream &s : streams) {
        const StreamRecord *r = &s.record;
        // What the checks let through: lines in order, names of at most 18
        // characters, dates of the calendar's months, finite numbers.
        if (s.line <= previous_line || std::strlen(r->name) > STREAM_NAME_MAX ||
            r->first_month < 1 || r->first_month > 12 || r->max_day < 1 || r->max_day > 31 ||
            !std::isfinite(r->ra) || !std::isfinite(r->dec_drift) ||
            (s.zhr_known && !(std::isfinite(s.zhr) && s.zhr >= 0.0))) {
            __builtin_trap();
        }
        previous_line = s.line;
        // Five nights of the year, 73 days apart: the rules the night engine
        // applies.
        for (int k = 0; k < 5; ++k) {
            const double mjd = MJD_2026_START + 73.0 * k;
            stream_active_on_night(r, 1 + 73 * k / 31, 1 + 73 * k % 31);
            const double max_mjd = nearest_maximum_instant(&s, mjd);
            double ra = 0.0;
            double dec = 0.0;
            stream_radiant_at(r, max_mjd, mjd, &ra, &dec);
            // The nearest maximum lies within about half a year; the radiant
            // in range.
            if (!(std::isnan(max_mjd) || std::fabs(max_mjd - mjd) <= MAX_DAYS_TO_MAXIMUM) ||
                !(ra >= 0.0 && ra < 360.0) || !(dec >= -90.0 && dec <= 90.0)) {
                __builtin_trap();
            }
        }
    }
}
#endif

} // namespace

#ifdef TRELOX_FUZZ_SKY_CATALOGUE
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    enter_fuzz_work_dir();
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    classic_catalogue(data, size);
#ifdef TRELOX_FUZZ_SKY_CATALOGUE
    sky_catalogue(data, size);
#endif
    return 0;
}
