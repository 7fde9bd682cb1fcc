#ifndef TRELOX_SKY_LOCAL_TIME_H
#define TRELOX_SKY_LOCAL_TIME_H

// Clock times in a time zone: the zone's offset from UTC and its
// abbreviation at an instant, and the local civil date and time. The zones
// and their daylight-saving rules are the system's zone database (IANA,
// /usr/share/zoneinfo), read through Howard Hinnant's date/tz library, which
// only local_time.cpp sees. Times are UTC MJD; UT is taken as UTC.
//
// A zone is looked up once per run (find_time_zone); a night's stretches of
// one offset are taken once per night (zone_spans), and each instant of the
// night is then placed from them without the database (local_time_in).

// Bytes kept of a zone's abbreviation ("CEST", "AEDT", "MST", "-03",
// "+0530"), the terminating NUL included.
constexpr int ZONE_ABBREV_BYTES = 8;
// Stretches of one offset kept for one night: a night holds at most one
// change in any zone of the database; room is left for more.
constexpr int ZONE_MAX_SPANS = 4;

// A zone of the database, as looked up; zone null: UT, no zone.
struct LocalZone {
    const void *zone; // the library's zone record, valid for the whole run
};

// The zone's offset at an instant.
struct ZoneOffset {
    int offset_min;                 // local clock time less UTC, minutes (east positive)
    char abbrev[ZONE_ABBREV_BYTES]; // the zone's abbreviation then; "UT" without a zone
};

// A local civil time, to the nearest minute.
struct LocalTime {
    int year, month, day; // the local calendar date
    int hour, minute;     // the local clock, 0-23 and 0-59
    ZoneOffset offset;    // the offset and abbreviation in force at the instant
};

// The stretches of one offset over a span of time (a night), in order.
struct ZoneSpans {
    int count;                         // 1 to ZONE_MAX_SPANS
    double start_mjd[ZONE_MAX_SPANS];  // where each begins, UTC MJD; the first at the span's start
    ZoneOffset offset[ZONE_MAX_SPANS]; // its offset and abbreviation
};

// Whether a zone name is in the database.
//
// Given:
//   name  an IANA zone name, such as "Europe/Amsterdam" (case matters)
// Returned (function value):
//   true when the system's zone database holds it; false for "" and for
//   any other name, also when the database cannot be read
bool time_zone_known(const char *name);

// A known zone that an unknown name most likely means.
//
// Given:
//   name  a name the database does not hold
//   size  bytes of out
// Returned:
//   out   the first zone of the database whose name is the given one but
//         for case and blanks for underscores ("europe/amsterdam", "America/
//         New York"), else the first whose last part is ("Amsterdam",
//         "sydney"); "" when none is
//   (function value) true when one is found
[[nodiscard]] bool time_zone_suggestion(const char *name, char *out, int size);

// Looks a zone up, once per run.
//
// Given:
//   name  an IANA zone name, or "" for UT
// Returned:
//   zone  the zone; zone->zone null for "" (and for an unknown name)
//   (function value) false for a name the database does not hold
[[nodiscard]] bool find_time_zone(const char *name, LocalZone *zone);

// The zone's offset at an instant.
//
// Given:
//   zone    the zone (find_time_zone)
//   mjd     the instant, UTC MJD
// Returned:
//   offset  its offset from UTC, rounded to the whole minute (every zone's
//           offset since the 1970s is one), and its abbreviation; 0 and
//           "UT" without a zone
void zone_offset(const LocalZone *zone, double mjd, ZoneOffset *offset);

// The local civil time of an instant.
//
// Given:
//   zone   the zone
//   mjd    the instant, UTC MJD
// Returned:
//   local  the date and clock time: the UTC time rounded to the minute (30 s
//          and more round up, as clock_time does) with the offset in force
//          at the instant added; the UTC date and time without a zone
//   (function value) false outside ERFA's range of dates (local unset)
[[nodiscard]] bool local_time_at(const LocalZone *zone, double mjd, LocalTime *local);

// The stretches of one offset over a span of time, once per night.
//
// Given:
//   zone       the zone
//   start_mjd  the span's start, UTC MJD
//   end_mjd    its end, UTC MJD
// Returned:
//   spans      the offset at start_mjd, then each change before end_mjd
//              with the offset from then on (at most ZONE_MAX_SPANS
//              stretches); one stretch of 0, "UT" without a zone
//
// Method: the database's record of the offset at the start gives where it
// ends; the record from there gives the next, and so on.
void zone_spans(const LocalZone *zone, double start_mjd, double end_mjd, ZoneSpans *spans);

// Which stretch an instant lies in.
//
// Given:
//   spans  a night's stretches (zone_spans)
//   mjd    an instant of the night, UTC MJD
// Returned (function value):
//   index of the last stretch that begins at or before it (0 before the first)
int zone_span_index(const ZoneSpans *spans, double mjd);

// The local civil time of an instant of a night, from its stretches.
//
// Given:
//   spans  the night's stretches
//   mjd    the instant, UTC MJD
// Returned:
//   local  as local_time_at, the offset of the instant's stretch
//   (function value) false outside ERFA's range of dates (local unset)
[[nodiscard]] bool local_time_in(const ZoneSpans *spans, double mjd, LocalTime *local);

#endif
