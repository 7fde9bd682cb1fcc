/*
 * Decides which rows of a pair count, keeps the best few in a small sorted array by insertion, and
 * widens a best step into its span of neighbouring steps.
 */
#include "engine/best_rows.h"

void row_flag_letters(unsigned flags, char letters[ROW_FLAG_LETTERS]) {
    int n = 0;
    if ((flags & ROW_DARK) != 0U) {
        letters[n++] = 'D';
    }
    if ((flags & ROW_LOW_RADIANT) != 0U) {
        letters[n++] = 'L';
    }
    if ((flags & ROW_NEAR_RADIANT) != 0U) {
        letters[n++] = 'R';
    }
    if ((flags & ROW_MOON_UP) != 0U) {
        letters[n++] = 'M';
    }
    letters[n] = '\0';
}

bool row_counts(unsigned flags, double weight, double angle_deg, double min_angle_deg) {
    return row_qualifies(flags, weight, angle_deg >= min_angle_deg);
}

bool row_qualifies(unsigned flags, double weight, bool wide_enough) {
    return (flags & ROW_DARK) != 0U && (flags & ROW_NEAR_RADIANT) == 0U && weight > 0.0 &&
           wide_enough;
}

void note_best_row(double expected, double mjd, double angle_deg, PairBest *best) {
    // Negated so that a NaN is passed over too.
    if (!(expected > 0.0)) {
        return;
    }
    // The next free slot, or the last one when full, whose row is then the one to beat.
    int k = best->count < BEST_ROWS ? best->count : BEST_ROWS - 1;
    if (best->count == BEST_ROWS && expected <= best->expected[k]) {
        return;
    }
    // With 5, 3, 2 kept, a new 4 moves the 3 down over the 2 and leaves 5, 4, 3.
    while (k > 0 && best->expected[k - 1] < expected) {
        best->expected[k] = best->expected[k - 1];
        best->angle_deg[k] = best->angle_deg[k - 1];
        best->mjd[k] = best->mjd[k - 1];
        --k;
    }
    best->expected[k] = expected;
    best->angle_deg[k] = angle_deg;
    best->mjd[k] = mjd;
    if (best->count < BEST_ROWS) {
        ++best->count;
    }
}

void best_span(const double *angle_deg, const unsigned char *qualifies, int step_count, int top,
               int *first, int *last) {
    // Measured from the top step, not from the neighbour, so a slow drift cannot stretch the span:
    // a top of 80 stops both walks below 75.
    const double floor_deg = angle_deg[top] - BEST_SPAN_TOLERANCE_DEG;
    int f = top;
    int l = top;
    while (f > 0 && qualifies[f - 1] != 0 && angle_deg[f - 1] >= floor_deg) {
        --f;
    }
    while (l + 1 < step_count && qualifies[l + 1] != 0 && angle_deg[l + 1] >= floor_deg) {
        ++l;
    }
    *first = f;
    *last = l;
}
