#include "sky/local_time.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <date/tz.h>
#include <erfa.h>
#include <erfam.h>

namespace {

constexpr double UNIX_EPOCH_MJD = 40587.0; // 1970-01-01 0h UTC
constexpr double SECONDS_PER_DAY = 86400.0;
constexpr double HALF_MINUTE_DAYS = 30.0 / 86400.0;
constexpr int MINUTES_PER_DAY = 24 * 60;
constexpr int SECONDS_PER_MINUTE = 60;
constexpr const char *UT_ABBREV = "UT";

// An instant as the library's system time (seconds since 1970 UTC, without
// leap seconds), to the nearest second.
date::sys_seconds sys_time_of(double mjd) {
    return date::sys_seconds(
        std::chrono::seconds(std::llround((mjd - UNIX_EPOCH_MJD) * SECONDS_PER_DAY)));
}

double mjd_of(date::sys_seconds t) {
    return UNIX_EPOCH_MJD + static_cast<double>(t.time_since_epoch().count()) / SECONDS_PER_DAY;
}

// The database's record at an instant as an offset and abbreviation.
void offset_of(const date::sys_info &info, ZoneOffset *offset) {
    const long long seconds = info.offset.count();
    // To the nearest minute, halves away from zero.
    offset->offset_min = static_cast<int>(
        seconds >= 0 ? (seconds + SECONDS_PER_MINUTE / 2) / SECONDS_PER_MINUTE
                     : -((-seconds + SECONDS_PER_MINUTE / 2) / SECONDS_PER_MINUTE));
    std::snprintf(offset->abbrev, sizeof offset->abbrev, "%s", info.abbrev.c_str());
}

void ut_offset(ZoneOffset *offset) {
    offset->offset_min = 0;
    std::snprintf(offset->abbrev, sizeof offset->abbrev, "%s", UT_ABBREV);
}

const date::time_zone *zone_of(const LocalZone *zone) {
    return static_cast<const date::time_zone *>(zone->zone);
}

// The local civil time: the UTC clock rounded to the minute, the offset added.
bool civil_time(double mjd, const ZoneOffset *offset, LocalTime *local) {
    int y = 0;
    int m = 0;
    int d = 0;
    int hmsf[4];
    // Rounded to the millisecond, not the second, as clock_time rounds.
    if (eraD2dtf("UTC", 3, ERFA_DJM0, mjd + HALF_MINUTE_DAYS, &y, &m, &d, hmsf) < 0) {
        return false;
    }
    int minutes = hmsf[0] * SECONDS_PER_MINUTE + hmsf[1] + offset->offset_min;
    int day_shift = 0;
    while (minutes < 0) {
        minutes += MINUTES_PER_DAY;
        --day_shift;
    }
    while (minutes >= MINUTES_PER_DAY) {
        minutes -= MINUTES_PER_DAY;
        ++day_shift;
    }
    if (day_shift != 0) {
        double djm0 = 0.0;
        double djm = 0.0;
        double fraction = 0.0;
        if (eraCal2jd(y, m, d, &djm0, &djm) < 0 ||
            eraJd2cal(djm0, djm + day_shift, &y, &m, &d, &fraction) < 0) {
            return false;
        }
    }
    local->year = y;
    local->month = m;
    local->day = d;
    local->hour = minutes / SECONDS_PER_MINUTE;
    local->minute = minutes % SECONDS_PER_MINUTE;
    local->offset = *offset;
    return true;
}

// A zone name as the suggestions compare it: lower case, blanks as underscores.
std::string loose_name(const std::string &name) {
    std::string out;
    for (const char c : name) {
        out += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The part of a zone name after its last '/'.
std::string last_part(const std::string &name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

bool time_zone_suggestion(const char *name, char *out, int size) {
    out[0] = '\0';
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    const std::string given = loose_name(name);
    const std::string given_last = last_part(given);
    try {
        const date::tzdb &db = date::get_tzdb();
        for (const date::time_zone &zone : db.zones) {
            if (loose_name(zone.name()) == given) {
                std::snprintf(out, static_cast<size_t>(size), "%s", zone.name().c_str());
                return true;
            }
        }
        for (const date::time_zone &zone : db.zones) {
            if (!given_last.empty() && last_part(loose_name(zone.name())) == given_last) {
                std::snprintf(out, static_cast<size_t>(size), "%s", zone.name().c_str());
                return true;
            }
        }
    } catch (const std::exception &) {
        // No database: nothing to suggest.
    }
    return false;
}

bool time_zone_known(const char *name) {
    LocalZone zone = {nullptr};
    return name != nullptr && name[0] != '\0' && find_time_zone(name, &zone);
}

bool find_time_zone(const char *name, LocalZone *zone) {
    zone->zone = nullptr;
    if (name == nullptr || name[0] == '\0') {
        return true;
    }
    try {
        zone->zone = date::locate_zone(name);
    } catch (const std::exception &) {
        // An unknown name, or a database that cannot be read.
        zone->zone = nullptr;
    }
    return zone->zone != nullptr;
}

void zone_offset(const LocalZone *zone, double mjd, ZoneOffset *offset) {
    if (zone->zone == nullptr) {
        ut_offset(offset);
        return;
    }
    offset_of(zone_of(zone)->get_info(sys_time_of(mjd)), offset);
}

bool local_time_at(const LocalZone *zone, double mjd, LocalTime *local) {
    ZoneOffset offset;
    zone_offset(zone, mjd, &offset);
    return civil_time(mjd, &offset, local);
}

void zone_spans(const LocalZone *zone, double start_mjd, double end_mjd, ZoneSpans *spans) {
    spans->count = 1;
    spans->start_mjd[0] = start_mjd;
    if (zone->zone == nullptr) {
        ut_offset(&spans->offset[0]);
        return;
    }
    const date::time_zone *tz = zone_of(zone);
    const date::sys_seconds end = sys_time_of(end_mjd);
    date::sys_info info = tz->get_info(sys_time_of(start_mjd));
    offset_of(info, &spans->offset[0]);
    while (info.end < end && spans->count < ZONE_MAX_SPANS) {
        const date::sys_seconds change = info.end;
        info = tz->get_info(change);
        ZoneOffset next;
        offset_of(info, &next);
        const ZoneOffset *last = &spans->offset[spans->count - 1];
        // A record that changes neither the offset nor the abbreviation
        // (a rule's new name for the same clock) starts no stretch.
        if (next.offset_min == last->offset_min && std::strcmp(next.abbrev, last->abbrev) == 0) {
            continue;
        }
        spans->start_mjd[spans->count] = mjd_of(change);
        spans->offset[spans->count] = next;
        ++spans->count;
    }
}

int zone_span_index(const ZoneSpans *spans, double mjd) {
    int k = 0;
    // An instant within a millisecond of a change is taken after it: the
    // instants of a night are minutes of MJD, a change a whole second.
    constexpr double TOLERANCE_DAYS = 1e-3 / SECONDS_PER_DAY;
    while (k + 1 < spans->count && mjd >= spans->start_mjd[k + 1] - TOLERANCE_DAYS) {
        ++k;
    }
    return k;
}

bool local_time_in(const ZoneSpans *spans, double mjd, LocalTime *local) {
    return civil_time(mjd, &spans->offset[zone_span_index(spans, mjd)], local);
}
