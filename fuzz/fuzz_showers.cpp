// Fuzz target: the shower catalogue (showers.tsv) on arbitrary bytes,
// through trelox-sky's reader of either catalogue format with its checks,
// then, for each stream it takes, the ZHR, the nearest maximum and the
// moved radiant on five nights of a year. The reader reads a file: it is
// written into a private working directory.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_work_dir.h"
#include "sky/activity.h"
#include "sky/shower_catalogue.h"
#include "sky/solar_longitude.h"
#include "sky/streams.h"

namespace {

constexpr double MJD_2026_START = 61041.0; // UTC MJD of 2026-01-01 0h UT
// Half a leap year, and the three days by which a 31st of a shorter month
// runs into the next.
constexpr double MAX_DAYS_TO_MAXIMUM = 183.0 + 3.0;

// Whether a number is NaN (not given) or above zero.
bool unset_or_positive(double x) {
    return std::isnan(x) || (std::isfinite(x) && x > 0.0);
}

// What the reader's checks let through (sky/shower_catalogue.h).
bool stream_as_promised(const SkyStream &s) {
    const StreamRecord *r = &s.record;
    return std::strlen(r->name) <= STREAM_NAME_MAX && std::strlen(s.code) <= STREAM_CODE_MAX &&
           r->first_month >= 1 && r->first_month <= 12 && r->max_day >= 1 && r->max_day <= 31 &&
           std::isfinite(r->ra) && std::isfinite(r->dec) && std::isfinite(r->ra_drift) &&
           std::isfinite(r->dec_drift) && s.lambda_max_deg >= 0.0 && s.lambda_max_deg < 360.0 &&
           (!s.zhr_known || (std::isfinite(s.zhr) && s.zhr >= 0.0)) &&
           (s.classic || (s.r >= MIN_POPULATION_INDEX && s.r <= MAX_POPULATION_INDEX)) &&
           unset_or_positive(s.v_inf_km_s) && unset_or_positive(s.half_width_before_deg) &&
           unset_or_positive(s.half_width_after_deg) && s.base_share >= 0.0 && s.base_share < 1.0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    enter_fuzz_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    write_fuzz_file("showers.tsv", data, size);
    std::vector<SkyStream> streams;
    InputProblem problem = {};
    const bool ok = read_shower_catalogue("showers.tsv", &streams, &problem);
    // A refusal names a line (or 0, the file) and says why.
    if (!ok && (problem.line < 0 || std::strlen(problem.what) == 0)) {
        __builtin_trap();
    }
    int previous_line = 0;
    for (const SkyStream &s : streams) {
        if (s.line <= previous_line || !stream_as_promised(s)) {
            __builtin_trap();
        }
        previous_line = s.line;
        // Five nights of the year, 73 days apart: what the night engine asks.
        for (int k = 0; k < 5; ++k) {
            const double mjd = MJD_2026_START + 73.0 * k;
            const double zhr = zhr_at(&s, mjd);
            const double max_mjd = nearest_maximum_instant(&s, mjd);
            double ra = 0.0;
            double dec = 0.0;
            stream_radiant_at(&s.record, max_mjd, mjd, &ra, &dec);
            // The ZHR is a rate; the nearest maximum lies within about half
            // a year; the radiant in range.
            if (!(std::isfinite(zhr) && zhr >= 0.0) ||
                !(std::isnan(max_mjd) || std::fabs(max_mjd - mjd) <= MAX_DAYS_TO_MAXIMUM) ||
                !(ra >= 0.0 && ra < 360.0) || !(dec >= -90.0 && dec <= 90.0)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
