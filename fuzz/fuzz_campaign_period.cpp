#include "fuzz/fuzz_campaign_period.h"

#include "campaign/campaign_file.h"

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, by
// the civil-from-days count of H. Hinnant ("chrono-Compatible Low-Level
// Date Algorithms"); the month taken as written (1 to 12).
long long days_from_civil(long long y, long long m, long long d) {
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Years beyond which no period is run (and the count stays far from
// overflow).
constexpr int MAX_FUZZ_YEAR = 100000;

} // namespace

bool short_campaign(const char *name, int max_nights) {
    CampaignFile file;
    InputProblem problem = {};
    if (!read_campaign_file(name, &file, &problem)) {
        return true;
    }
    const FileDate &s = file.start;
    const FileDate &e = file.end;
    if (s.year < -MAX_FUZZ_YEAR || s.year > MAX_FUZZ_YEAR || e.year < -MAX_FUZZ_YEAR ||
        e.year > MAX_FUZZ_YEAR) {
        return false;
    }
    const long long nights =
        days_from_civil(e.year, e.month, e.day) - days_from_civil(s.year, s.month, s.day) + 1;
    return nights <= max_nights;
}
