/*
 * Finds the angle between the trail planes of two stations and tabulates it by hour and station
 * pair for the streams active in the period. The section prepares row heads and pointing vectors,
 * then reads the catalogue to its end. For an active stream it moves the radiant to mid-period and
 * hands it to trail_angle with both stations' pointings. The activity test must precede that move,
 * because it sets the jd_max the move needs.
 */
#include "report/trail_angles.h"

#include "astro/constants.h"

#include <cmath>

#include "core/text_file.h"
#include "report/stream_catalogue.h"

void trail_angle(TrailPlane first, TrailPlane second, Vec3 *trail, float *angle) {
    Vec3 n1;
    Vec3 n2;
    cross3(&first.radiant, &first.pointing, &n1);
    cross3(&second.radiant, &second.pointing, &n2);
    cross3(&n1, &n2, trail);

    const float length = to_single(std::sqrt(dot3(trail, trail)));
    // The cross product vanishes when the planes coincide. Dividing by this length would give NaN,
    // so the zero vector is left in trail.
    if (length == 0.0F) {
        *angle = 0.0F;
        return;
    }
    trail->x = to_single(static_cast<double>(trail->x) / length);
    trail->y = to_single(static_cast<double>(trail->y) / length);
    trail->z = to_single(static_cast<double>(trail->z) / length);
    // Reversing the line leaves the angle below unchanged, since m1 and m2 both change sign and
    // their product does not.
    if (dot3(&first.radiant, trail) < dot3(&first.pointing, trail)) {
        trail->x = -trail->x;
        trail->y = -trail->y;
        trail->z = -trail->z;
    }

    Vec3 m1;
    Vec3 m2;
    cross3(&n1, trail, &m1);
    cross3(&n2, trail, &m2);
    float c = to_single(dot3(&m1, &m2) / std::sqrt(dot3(&m1, &m1) * dot3(&m2, &m2)));
    // Rounding can carry the cosine just past 1, for example to 1.0000001, and acos would return
    // NaN there.
    if (c > 1.0F) {
        c = 1.0F;
    } else if (c < -1.0F) {
        c = -1.0F;
    }
    *angle = to_single(std::acos(static_cast<double>(c)));
    // Planes have no direction, so an angle of 120 degrees becomes 60.
    if (*angle > HALF_PI) {
        *angle = to_single(PI - *angle);
    }
}

namespace {

// Unit vector of station i's pointing at shown hour p of the middle of the period.
void station_vector(const RunSetup *rs, int i, float shown_hour, Vec3 *pointing) {
    const float ra_rad = to_single((rs->station_ra_base[i] + shown_hour * SIDEREAL_RATE) *
                                   RAD_PER_DEG * DEG_PER_HOUR);
    const float dec_rad = to_single(rs->station_dec[i] * RAD_PER_DEG);
    sph_to_vec(ra_rad, dec_rad, pointing);
}

} // namespace

void write_trail_angle_section(FILE *report, FILE *catalogue, const RunSetup *rs) {
    const int n = rs->station_count;

    write_text(report, "\n\n\nAngles between average trails of active major streams:");
    write_text(report, "\n\nStream              time(UT)");
    // Column order must match the pair loops of the rows: with three stations 1-2, 1-3, 2-3.
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            write_text(report, "%6i-%1i", i + 1, j + 1);
        }
    }

    // The row heads and the stations' pointing vectors are the same for
    // every stream: worked out once, before the catalogue is read.
    TextLine row_head[ROWS_PER_NIGHT];
    Vec3 pointing[ROWS_PER_NIGHT][MAX_STATIONS];
    int row_total = 0;
    // Fourteen rows; the count also ends the loop where an absurd
    // longitude leaves h + 1 == h.
    float h = rs->first_hour;
    for (; row_total < ROWS_PER_NIGHT && h < rs->end_hour; ++row_total) {
        // The wrapped hour serves both the printed time and the pointing, while h itself runs on
        // so that the loop passes midnight.
        const float p = h >= TRAIL_WRAP_HOUR ? to_single(h - HOURS_PER_DAY) : h;
        // "\n%22.0f:00:00"
        line_clear(&row_head[row_total]);
        line_append(&row_head[row_total], "\n");
        line_append_fixed(&row_head[row_total], p, 22, 0, false);
        line_append(&row_head[row_total], ":00:00");
        for (int i = 0; i < n; ++i) {
            station_vector(rs, i, p, &pointing[row_total][i]);
        }
        h = to_single(h + 1.0);
    }

    StreamRecord record;
    while (read_stream_record(catalogue, &record)) {
        if (!stream_active_in_period(rs, &record)) {
            continue;
        }
        stream_radiant(rs, &record);
        Vec3 radiant;
        sph_to_vec(to_single(record.ra * RAD_PER_DEG), to_single(record.dec * RAD_PER_DEG),
                   &radiant);

        write_text(report, "\n\n%-18s ", record.name);
        for (int r = 0; r < row_total; ++r) {
            TextLine row;
            line_clear(&row);
            line_append_chars(&row, row_head[r].text, static_cast<size_t>(row_head[r].length));
            for (int i = 0; i < n - 1; ++i) {
                for (int j = i + 1; j < n; ++j) {
                    const TrailPlane first = {radiant, pointing[r][i]};
                    const TrailPlane second = {radiant, pointing[r][j]};
                    Vec3 trail;
                    float angle = 0.0F;
                    trail_angle(first, second, &trail, &angle);
                    // Both planes share the radiant, so the common line runs along it and these
                    // products measure how near a pointing is to the radiant or its opposite. The
                    // angle is never negative, which leaves its sign free for the mark.
                    if (std::fabs(dot3(&trail, &first.pointing)) > NEAR_RADIANT_COS_FIRST ||
                        std::fabs(dot3(&trail, &second.pointing)) > NEAR_RADIANT_COS_SECOND) {
                        angle = to_single(angle * MARK_FACTOR);
                    }
                    // "%8.0f", in degrees
                    line_append_fixed(&row, static_cast<double>(angle) / RAD_PER_DEG, 8, 0, false);
                }
            }
            write_line(report, &row);
        }
    }

    write_text(report, "\n\n\nA minus sign indicates that the angle varies strongly across the");
    write_text(report, "\nfield of either station (close to radiant).");
}
