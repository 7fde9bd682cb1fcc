/*
 * Turns instants given as MJD in UTC, or local times already broken into fields, into short texts
 * in buffers the caller owns. ERFA splits a UTC instant into date and time, while the zone
 * functions supply local fields and the stretches of constant offset within a night. A night's
 * clock must be set up by make_night_clock before the night or span texts are asked for, since
 * both read its stretches.
 */
#include "outputs/time_text.h"

#include <cstdio>

#include <erfa.h>
#include <erfam.h>

namespace {

constexpr double HALF_MINUTE_DAYS = 30.0 / 86400.0;
constexpr int ISO_CHARS = 21;        // "YYYY-MM-DDTHH:MM:SSZ" and its NUL
constexpr int CLOCK_CHARS = 6;       // "HH:MM" and its NUL
constexpr int NIGHT_CLOCK_BYTES = 8; // "HH:MM" and its NUL, with room

// A whole number 0 to 10^width - 1 in width digits, zero-padded.
void put_digits(int value, int width, char *out) {
    // Filled from the last digit back, so 7 in width 2 gives "07"; no NUL is written, and digits
    // beyond the width are dropped.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

void iso_time(double mjd, char *text, int size) {
    int y = 0;
    int m = 0;
    int d = 0;
    int hmsf[4];
    // Only a negative status is a failure; ERFA's positive one, a dubious year, still gives a
    // usable date. Rounding to whole seconds carries into the date where needed.
    if (eraD2dtf("UTC", 0, ERFA_DJM0, mjd, &y, &m, &d, hmsf) < 0) {
        std::snprintf(text, static_cast<size_t>(size), "?");
        return;
    }
    // The digit writer handles neither a sign nor a fifth digit and does not check the buffer, so
    // these cases go to snprintf, which cuts the text to size.
    if (y < 0 || y > 9999 || size < ISO_CHARS) {
        std::snprintf(text, static_cast<size_t>(size), "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d,
                      hmsf[0], hmsf[1], hmsf[2]);
        return;
    }
    // "YYYY-MM-DDTHH:MM:SSZ", as the format above writes it.
    put_digits(y, 4, text);
    text[4] = '-';
    put_digits(m, 2, text + 5);
    text[7] = '-';
    put_digits(d, 2, text + 8);
    text[10] = 'T';
    put_digits(hmsf[0], 2, text + 11);
    text[13] = ':';
    put_digits(hmsf[1], 2, text + 14);
    text[16] = ':';
    put_digits(hmsf[2], 2, text + 17);
    text[19] = 'Z';
    text[20] = '\0';
}

void clock_time(double mjd, char *text, int size) {
    int ymd[3];
    int hmsf[4];
    // Rounded to the millisecond, not the second: a time 29.9 s past the
    // minute stays in it (rounding to the second first would carry it over).
    if (eraD2dtf("UTC", 3, ERFA_DJM0, mjd + HALF_MINUTE_DAYS, &ymd[0], &ymd[1], &ymd[2], hmsf) <
        0) {
        std::snprintf(text, static_cast<size_t>(size), "?");
        return;
    }
    // The half minute added above makes cutting off the seconds round to the nearest minute:
    // 21:44:30 becomes 21:45:00 and reads "21:45".
    if (size < CLOCK_CHARS) {
        std::snprintf(text, static_cast<size_t>(size), "%02d:%02d", hmsf[0], hmsf[1]);
        return;
    }
    put_digits(hmsf[0], 2, text);
    text[2] = ':';
    put_digits(hmsf[1], 2, text + 3);
    text[5] = '\0';
}

void local_clock_text(const LocalTime *local, char *text, int size) {
    if (size < CLOCK_CHARS) {
        std::snprintf(text, static_cast<size_t>(size), "%02d:%02d", local->hour, local->minute);
        return;
    }
    put_digits(local->hour, 2, text);
    text[2] = ':';
    put_digits(local->minute, 2, text + 3);
    text[5] = '\0';
}

void local_iso_time(const LocalTime *local, char *text, int size) {
    const int offset = local->offset.offset_min;
    // The sign is split off first so that it appears once: -210 minutes gives "-03:30".
    const int magnitude = offset < 0 ? -offset : offset;
    std::snprintf(text, static_cast<size_t>(size), "%04d-%02d-%02dT%02d:%02d%c%02d:%02d",
                  local->year, local->month, local->day, local->hour, local->minute,
                  offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

void make_night_clock(const LocalZone *zone, double start, double end, double first_mjd,
                      NightClock *clock) {
    clock->local = zone->zone != nullptr;
    clock->head_span = 0;
    zone_spans(zone, start, end, &clock->spans);
    // Needs the stretches filled in by the call above.
    clock->head_span = zone_span_index(&clock->spans, first_mjd);
}

int night_clock_text(const NightClock *clock, double mjd, char *text, int size) {
    if (!clock->local) {
        clock_time(mjd, text, size);
        return 0;
    }
    LocalTime t;
    // A failed conversion writes "?", but a stretch index is still returned.
    if (local_time_in(&clock->spans, mjd, &t)) {
        local_clock_text(&t, text, size);
    } else {
        std::snprintf(text, static_cast<size_t>(size), "?");
    }
    return zone_span_index(&clock->spans, mjd);
}

void local_span_text(const NightClock *clock, double a, double b, const char *sep, char *text,
                     int size) {
    char ta[NIGHT_CLOCK_BYTES];
    char tb[NIGHT_CLOCK_BYTES];
    const int sa = night_clock_text(clock, a, ta, NIGHT_CLOCK_BYTES);
    const int sb = night_clock_text(clock, b, tb, NIGHT_CLOCK_BYTES);
    const char *za = clock->spans.offset[sa].abbrev;
    const char *zb = clock->spans.offset[sb].abbrev;
    // Ends in one stretch share a single abbreviation, as in "23:45 to 03:44 CEST"; otherwise each
    // end carries its own.
    if (sa == sb) {
        std::snprintf(text, static_cast<size_t>(size), "%s%s%s %s", ta, sep, tb, zb);
    } else {
        std::snprintf(text, static_cast<size_t>(size), "%s %s%s%s %s", ta, za, sep, tb, zb);
    }
}
