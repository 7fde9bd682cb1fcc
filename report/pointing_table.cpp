#include "report/pointing_table.h"

#include "astro/constants.h"

#include <cmath>

#include "astro/horizon_to_equator.h"
#include "core/text_file.h"

namespace {

// Hours from which whole days come off through fmod: 2^24 h.
constexpr double EXACT_DAYS_OFF_LIMIT = 16777216.0;

} // namespace

void split_degrees(float value, float *whole, float *minutes) {
    const double s = value < 0.0F ? -1.0 : 1.0;
    *whole = to_single(std::floor(s * value) * s);
    *minutes = to_single((s * value - *whole * s) * MINUTES_PER_HOUR);
}

double hours_past_whole_days(double hours) {
    if (hours >= EXACT_DAYS_OFF_LIMIT) {
        return std::fmod(hours, HOURS_PER_DAY);
    }
    // The quotient is within one of the whole days; the product and the
    // difference are exact (a float hour is a multiple of 2^-19 here). The
    // quotient is positive and small: truncation is its floor.
    const double days = static_cast<double>(static_cast<long>(hours / HOURS_PER_DAY));
    double rest = hours - days * HOURS_PER_DAY;
    if (rest < 0.0) {
        rest += HOURS_PER_DAY;
    } else if (rest >= HOURS_PER_DAY) {
        rest -= HOURS_PER_DAY;
    }
    return rest;
}

void split_hours(float value, float *whole, float *minutes) {
    float x = value;
    // Whole days off in one exact step: below 2^27 h every subtraction of 24
    // is exact, so this is the float that repeated subtraction reaches.
    if (x >= HOURS_PER_DAY) {
        x = to_single(hours_past_whole_days(static_cast<double>(x)));
    }
    if (x < 0.0F) {
        // The rest in (-24, 0] is exact; adding the last 24 is the one rounding.
        const double rest = std::fmod(static_cast<double>(x), HOURS_PER_DAY);
        x = rest == 0.0 ? 0.0F : to_single(rest + HOURS_PER_DAY);
    }
    // x is in [0, 24] here unless it is NaN; above zero truncation is the
    // floor (a -0 keeps its sign through floor).
    *whole = x > 0.0F ? static_cast<float>(static_cast<int>(x))
                      : to_single(std::floor(static_cast<double>(x)));
    *minutes = to_single((static_cast<double>(x) - *whole) * MINUTES_PER_HOUR);
}

namespace {

// Brings a window hour into [0, 24) by one test each way.
float wrap_window_hour(float hour) {
    if (hour >= HOURS_PER_DAY) {
        hour = to_single(hour - HOURS_PER_DAY);
    }
    if (hour < 0.0F) {
        hour = to_single(hour + HOURS_PER_DAY);
    }
    return hour;
}

} // namespace

void night_window(float aim_lon, float jd_start, float jd_end, float *first_hour, float *end_hour,
                  int16_t *night_count) {
    int16_t nights = static_cast<int16_t>(
        static_cast<int>(static_cast<double>(jd_end) - jd_start + DAY_COUNT_GUARD));

    // Aiming point's east longitude in hours (a working value, not stored).
    const double lon_hours = static_cast<double>(aim_lon) * HOURS_PER_RAD_TIMES_PI / PI;
    float first = to_single(std::floor(NIGHT_START_LMT_H - lon_hours));
    float end = to_single(std::floor(NIGHT_END_LMT_H - lon_hours));
    first = wrap_window_hour(first);
    end = wrap_window_hour(end);

    if (end > first) {
        // The whole night lies within one UT date: one night more.
        nights = static_cast<int16_t>(nights + 1);
    } else {
        // The night runs past 0h UT into the next date.
        end = to_single(end + HOURS_PER_DAY);
    }
    if (nights == 0) {
        nights = 1;
    }
    *first_hour = first;
    *end_hour = end;
    *night_count = nights;
}

namespace {

// The row hour as the table shows it: after 23.9 h, less 24.
float shown_row_hour(float h) {
    return h > TABLE_WRAP_HOUR ? to_single(h - HOURS_PER_DAY) : h;
}

} // namespace

bool row_shows_julian_day(float h) {
    return !(std::fabs(shown_row_hour(h)) > ZERO_HOUR_BOUND);
}

void format_row_head(float h, double zero_row_jd, TextLine *head) {
    line_clear(head);
    if (!row_shows_julian_day(h)) {
        // "\n           %2.0f:00:00"
        line_append(head, "\n           ");
        line_append_fixed(head, shown_row_hour(h), 2, 0, false);
        line_append(head, ":00:00");
    } else {
        // "\n%9.1f   0:00:00"
        line_append(head, "\n");
        line_append_fixed(head, zero_row_jd, 9, 1, false);
        line_append(head, "   0:00:00");
    }
}

void pointing_row_cells(float h, int n, const float ra_base[], float ra_whole[],
                        float ra_minutes[]) {
    for (int j = 0; j < n; ++j) {
        // Right ascension advanced with the unreduced row hour.
        const float ra = to_single(ra_base[j] + static_cast<double>(h) * SIDEREAL_RATE);
        split_hours(ra, &ra_whole[j], &ra_minutes[j]);
    }
}

void format_pointing_row(const TextLine *head, int n, const float ra_whole[],
                         const float ra_minutes[], const TextLine dec_cell[], TextLine *row) {
    line_clear(row);
    line_append_line(row, head);
    for (int j = 0; j < n; ++j) {
        // "%5.0f %02.0f", then the declination cell "%4.0f %02.0f"
        line_append_fixed(row, ra_whole[j], 5, 0, false);
        line_append(row, " ");
        line_append_fixed(row, ra_minutes[j], 2, 0, true);
        line_append_line(row, &dec_cell[j]);
    }
}

void write_pointing_table(FILE *report, RunSetup *rs) {
    const int n = rs->station_count;
    const double day_gain_hours = HOURS_PER_DAY * (SIDEREAL_RATE - 1.0);

    // Fixed hour angle and declination of each station's pointing.
    float station_ha[MAX_STATIONS];
    TextLine dec_cell[MAX_STATIONS]; // "%4.0f %02.0f", the same in every row
    for (int i = 0; i < n; ++i) {
        float dec_rad = 0.0F;
        horizon_to_equator(rs->station_az[i], rs->station_el[i], rs->station_lat[i], &station_ha[i],
                           &dec_rad);
        rs->station_ra_base[i] = to_single(
            (-static_cast<double>(station_ha[i]) * HOURS_PER_RAD_TIMES_PI / PI + rs->gst_start) +
            static_cast<double>(rs->station_lon[i]) / RAD_PER_DEG / DEG_PER_HOUR);
        rs->station_dec[i] = to_single(static_cast<double>(dec_rad) / RAD_PER_DEG);
        float dec_whole = 0.0F;
        float dec_minutes = 0.0F;
        split_degrees(rs->station_dec[i], &dec_whole, &dec_minutes);
        line_clear(&dec_cell[i]);
        line_append_fixed(&dec_cell[i], dec_whole, 4, 0, false);
        line_append(&dec_cell[i], " ");
        line_append_fixed(&dec_cell[i], dec_minutes, 2, 0, true);
    }

    int16_t night_count = 0;
    night_window(rs->aim_lon, rs->jd_start, rs->jd_end, &rs->first_hour, &rs->end_hour,
                 &night_count);

    write_text(report, "Julian Day %10.1f corresponds to date %2i-%2i-%4i\n\n",
               static_cast<double>(rs->jd_start), rs->start_month, rs->start_day, rs->start_year);
    write_text(report, "    JD     time(UT)    ");
    for (int i = 0; i < n; ++i) {
        write_text(report, "RA%1i    DE%1i     ", i + 1, i + 1);
    }

    // The rows' hours and heads are the same every night, but for the
    // Julian Day that the 0h UT row shows. Fourteen rows; the count also
    // ends the loop where an absurd longitude leaves h + 1 == h.
    float row_hour[ROWS_PER_NIGHT];
    bool row_jd[ROWS_PER_NIGHT];
    TextLine row_head[ROWS_PER_NIGHT];
    int row_total = 0;
    for (float h = rs->first_hour; row_total < ROWS_PER_NIGHT && h < rs->end_hour;
         h = to_single(h + 1.0)) {
        row_hour[row_total] = h;
        row_jd[row_total] = row_shows_julian_day(h);
        format_row_head(h, 0.0, &row_head[row_total]);
        ++row_total;
    }

    // A night's text as the file holds it, out in one write: its opening
    // line and its rows.
    char night_text[(ROWS_PER_NIGHT + 1) * 2 * TEXT_LINE_MAX];
    TextLine row[ROWS_PER_NIGHT];
    float ra_whole[ROWS_PER_NIGHT][MAX_STATIONS];
    float ra_minutes[ROWS_PER_NIGHT][MAX_STATIONS];
    float jd = rs->jd_start;
    for (int night = 0; night < night_count; ++night) {
        // A night that starts after 0h UT shows that 0h on a line of its own.
        TextLine opening;
        line_clear(&opening);
        if (rs->first_hour < LATE_START_BOUND && rs->first_hour != 0.0F) {
            // "\n\n%9.1f   0:00:00\n"
            line_append(&opening, "\n\n");
            line_append_fixed(&opening, static_cast<double>(jd), 9, 1, false);
            line_append(&opening, "   0:00:00\n");
        } else {
            line_append(&opening, "\n");
        }
        size_t night_length = line_file_text(&opening, night_text);

        // The 0h UT inside an evening-to-morning night is the next date's.
        const double zero_row_jd = rs->first_hour == 0.0F ? jd : static_cast<double>(jd) + 1.0;

        // All hours and minutes first, then the text: the cells' arithmetic
        // does not wait on the text before it.
        for (int r = 0; r < row_total; ++r) {
            pointing_row_cells(row_hour[r], n, rs->station_ra_base, ra_whole[r], ra_minutes[r]);
        }
        for (int r = 0; r < row_total; ++r) {
            if (row_jd[r]) {
                format_row_head(row_hour[r], zero_row_jd, &row_head[r]);
            }
            format_pointing_row(&row_head[r], n, ra_whole[r], ra_minutes[r], dec_cell, &row[r]);
        }
        for (int r = 0; r < row_total; ++r) {
            night_length += line_file_text(&row[r], night_text + night_length);
        }
        std::fwrite(night_text, 1, night_length, report);

        // Next UT date: sidereal time at 0h UT gains 24 (r - 1) hours.
        jd = to_single(jd + 1.0);
        for (int j = 0; j < n; ++j) {
            rs->station_ra_base[j] = to_single(rs->station_ra_base[j] + day_gain_hours);
        }
    }

    // Back to 0h UT of the middle of the period, for the trail angles.
    for (int j = 0; j < n; ++j) {
        rs->station_ra_base[j] = to_single(rs->station_ra_base[j] -
                                           night_count * HALF_DAY_HOURS * (SIDEREAL_RATE - 1.0));
    }
}
