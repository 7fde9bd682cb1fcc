// Clock times in a zone against the published daylight-saving rules, worked
// out by hand for 2026:
//   EU (Directive 2000/84/EC): summer time from the last Sunday of March to
//     the last Sunday of October, both at 01:00 UT: 29 March and 25 October;
//   Australia/Sydney (NSW Daylight Saving Act): from the first Sunday of
//     October at 02:00 AEST to the first Sunday of April at 03:00 AEDT, both
//     16:00 UT of the Saturday: 3 October and 4 April;
//   United States (Energy Policy Act 2005): the second Sunday of March at
//     02:00 local standard time to the first Sunday of November at 02:00
//     daylight time: Denver (MST, UT-7) 8 March 09:00 UT, 1 November 08:00
//     UT; Arizona (America/Phoenix) keeps MST all year;
//   Chile (Decree 1489 of 2018 as amended): winter time from the first
//     Saturday of April at 24:00 (-03, so 03:00 UT of Sunday 5 April);
//   India: IST, UT+5:30, no daylight saving.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <erfa.h>

#include "outputs/time_text.h"
#include "sky/local_time.h"

namespace {

// UTC MJD of a calendar date and clock time (eraCal2jd).
double utc_mjd(int y, int m, int d, int hour, int minute, double second = 0.0) {
    double djm0 = 0.0;
    double djm = 0.0;
    eraCal2jd(y, m, d, &djm0, &djm);
    return djm + (hour + (minute + second / 60.0) / 60.0) / 24.0;
}

LocalZone zone_named(const char *name) {
    LocalZone zone = {nullptr};
    EXPECT_TRUE(find_time_zone(name, &zone)) << name;
    return zone;
}

} // namespace

TEST(LocalTime, OffsetsAndAbbreviationsFollowThePublishedRules) {
    const struct {
        const char *zone;
        int y, m, d, hour, minute; // UTC
        int offset_min;
        const char *abbrev;
    } cases[] = {
        {"Europe/Amsterdam", 2026, 3, 29, 0, 59, 60, "CET"},
        {"Europe/Amsterdam", 2026, 3, 29, 1, 0, 120, "CEST"},
        {"Europe/Amsterdam", 2026, 10, 25, 0, 59, 120, "CEST"},
        {"Europe/Amsterdam", 2026, 10, 25, 1, 0, 60, "CET"},
        {"Europe/London", 2026, 3, 29, 0, 59, 0, "GMT"},
        {"Europe/London", 2026, 3, 29, 1, 0, 60, "BST"},
        {"Australia/Sydney", 2026, 4, 4, 15, 59, 660, "AEDT"},
        {"Australia/Sydney", 2026, 4, 4, 16, 0, 600, "AEST"},
        {"Australia/Sydney", 2026, 10, 3, 15, 59, 600, "AEST"},
        {"Australia/Sydney", 2026, 10, 3, 16, 0, 660, "AEDT"},
        {"America/Denver", 2026, 3, 8, 8, 59, -420, "MST"},
        {"America/Denver", 2026, 3, 8, 9, 0, -360, "MDT"},
        {"America/Denver", 2026, 11, 1, 7, 59, -360, "MDT"},
        {"America/Denver", 2026, 11, 1, 8, 0, -420, "MST"},
        {"America/Phoenix", 2026, 3, 8, 9, 0, -420, "MST"},
        {"America/Phoenix", 2026, 7, 1, 4, 0, -420, "MST"},
        {"America/Santiago", 2026, 4, 5, 2, 59, -180, "-03"},
        {"America/Santiago", 2026, 4, 5, 3, 0, -240, "-04"},
        {"Asia/Kolkata", 2026, 8, 12, 20, 0, 330, "IST"},
    };
    for (const auto &c : cases) {
        const LocalZone zone = zone_named(c.zone);
        ZoneOffset offset;
        zone_offset(&zone, utc_mjd(c.y, c.m, c.d, c.hour, c.minute), &offset);
        EXPECT_EQ(offset.offset_min, c.offset_min) << c.zone << " " << c.m << "/" << c.d;
        EXPECT_STREQ(offset.abbrev, c.abbrev) << c.zone << " " << c.m << "/" << c.d;
    }
    // Without a zone: UT.
    const LocalZone ut = {nullptr};
    ZoneOffset offset;
    zone_offset(&ut, utc_mjd(2026, 8, 12, 20, 0), &offset);
    EXPECT_EQ(offset.offset_min, 0);
    EXPECT_STREQ(offset.abbrev, "UT");
}

TEST(LocalTime, CivilDateAndTimeCarryOverMidnightAndTheYear) {
    // UTC time plus the offset by hand; the UTC time rounded to the minute
    // first (30 s up), and the offset that of the instant itself.
    const struct {
        const char *zone;
        int y, m, d, hour, minute;
        double second;
        const char *local;
    } cases[] = {
        {"Europe/Amsterdam", 2026, 10, 24, 22, 30, 0.0, "2026-10-25T00:30+02:00"},
        {"Europe/Amsterdam", 2026, 10, 25, 1, 0, 0.0, "2026-10-25T02:00+01:00"},
        {"America/Phoenix", 2027, 1, 3, 2, 2, 0.0, "2027-01-02T19:02-07:00"},
        {"Asia/Kolkata", 2026, 8, 12, 20, 15, 0.0, "2026-08-13T01:45+05:30"},
        {"Australia/Sydney", 2026, 12, 31, 13, 59, 30.0, "2027-01-01T01:00+11:00"},
        {"America/Santiago", 2026, 4, 5, 2, 59, 29.9, "2026-04-04T23:59-03:00"},
        {"", 2026, 8, 12, 23, 59, 30.0, "2026-08-13T00:00+00:00"},
    };
    for (const auto &c : cases) {
        LocalZone zone = {nullptr};
        ASSERT_TRUE(find_time_zone(c.zone, &zone));
        const double mjd = utc_mjd(c.y, c.m, c.d, c.hour, c.minute, c.second);
        LocalTime t;
        ASSERT_TRUE(local_time_at(&zone, mjd, &t)) << c.zone;
        char text[32];
        local_iso_time(&t, text, sizeof text);
        EXPECT_STREQ(text, c.local) << c.zone;
        // The same from the stretches of the day around it.
        ZoneSpans spans;
        zone_spans(&zone, mjd - 0.5, mjd + 0.5, &spans);
        LocalTime from_spans;
        ASSERT_TRUE(local_time_in(&spans, mjd, &from_spans));
        local_iso_time(&from_spans, text, sizeof text);
        EXPECT_STREQ(text, c.local) << c.zone << " from the night's stretches";
        char clock[8];
        local_clock_text(&t, clock, sizeof clock);
        EXPECT_EQ(std::string(clock), std::string(c.local).substr(11, 5)) << c.zone;
    }
}

TEST(LocalTime, ANightHoldsItsChangeOfTheClocks) {
    // Noon to noon (local mean time at 5.5 E and 151.2 E) around each change.
    const struct {
        const char *zone;
        double start, end;
        int count;
        double change; // UTC MJD of the change
        int before_min, after_min;
    } cases[] = {
        {"Europe/Amsterdam", utc_mjd(2026, 10, 24, 11, 38), utc_mjd(2026, 10, 25, 11, 38), 2,
         utc_mjd(2026, 10, 25, 1, 0), 120, 60},
        {"Europe/Amsterdam", utc_mjd(2026, 3, 28, 11, 38), utc_mjd(2026, 3, 29, 11, 38), 2,
         utc_mjd(2026, 3, 29, 1, 0), 60, 120},
        {"Australia/Sydney", utc_mjd(2026, 10, 3, 1, 55), utc_mjd(2026, 10, 4, 1, 55), 2,
         utc_mjd(2026, 10, 3, 16, 0), 600, 660},
        {"America/Phoenix", utc_mjd(2026, 3, 7, 19, 30), utc_mjd(2026, 3, 8, 19, 30), 1, 0.0, -420,
         -420},
    };
    for (const auto &c : cases) {
        const LocalZone zone = zone_named(c.zone);
        ZoneSpans spans;
        zone_spans(&zone, c.start, c.end, &spans);
        ASSERT_EQ(spans.count, c.count) << c.zone;
        EXPECT_EQ(spans.start_mjd[0], c.start);
        EXPECT_EQ(spans.offset[0].offset_min, c.before_min) << c.zone;
        EXPECT_EQ(spans.offset[c.count - 1].offset_min, c.after_min) << c.zone;
        if (c.count == 2) {
            EXPECT_NEAR(spans.start_mjd[1], c.change, 0.5 / 86400.0) << c.zone;
            EXPECT_EQ(zone_span_index(&spans, c.change - 60.0 / 86400.0), 0) << c.zone;
            EXPECT_EQ(zone_span_index(&spans, c.change), 1) << c.zone;
        }
    }
}

TEST(LocalTime, ZoneNamesKnownAndSuggested) {
    const struct {
        const char *name;
        bool known;
        const char *suggestion; // "" for none
    } cases[] = {
        {"Europe/Amsterdam", true, ""},
        {"America/Phoenix", true, ""},
        {"UTC", true, ""},
        {"", false, ""},
        {"europe/amsterdam", false, "Europe/Amsterdam"},
        {"America/New York", false, "America/New_York"},
        // The whole name first: the city alone is also that of another zone.
        {"america/buenos_aires", false, "America/Buenos_Aires"},
        {"sydney", false, "Australia/Sydney"},
        {"Mars/Olympus", false, ""},
        {"../../etc/passwd", false, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(time_zone_known(c.name), c.known) << c.name;
        if (c.known) {
            continue;
        }
        char near[64];
        EXPECT_EQ(time_zone_suggestion(c.name, near, sizeof near), c.suggestion[0] != '\0')
            << c.name;
        EXPECT_STREQ(near, c.suggestion) << c.name;
    }
}
