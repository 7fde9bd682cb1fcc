#ifndef TRELOX_SKY_BEST_ROWS_H
#define TRELOX_SKY_BEST_ROWS_H

// Which rows of a pair count for triangulation, and which of them are the
// best (the most expected meteors): the one rule that the text's best lines,
// the sheet's best hours and the charts share.

// Flags of a pair's row, as a bit set.
constexpr unsigned ROW_DARK = 1U;         // D: the Sun below the limit at both stations
constexpr unsigned ROW_LOW_RADIANT = 2U;  // L: the lower radiant altitude below the low limit
constexpr unsigned ROW_NEAR_RADIANT = 4U; // R: a line of sight near the radiant or its opposite
constexpr unsigned ROW_MOON_UP = 8U;      // M: the Moon above the ground point's horizon
constexpr int ROW_FLAG_LETTERS = 5;       // "DLRM" and the terminating NUL

// Best rows kept per pair.
constexpr int BEST_ROWS = 3;
// The best hours of a pair: the qualifying rows next to the best one whose
// angle lies within this of the best.
constexpr double BEST_SPAN_TOLERANCE_DEG = 5.0;

// Whether a station is dark: the Sun's geometric centre below the limit.
//
// Given:
//   sun_alt_deg    the Sun's geometric altitude at the station, deg
//   sun_limit_deg  the run's limit (--sun), deg
// Returned (function value):
//   true when sun_alt_deg < sun_limit_deg
inline bool station_dark(double sun_alt_deg, double sun_limit_deg) {
    return sun_alt_deg < sun_limit_deg;
}

// Whether a pair's row counts toward its expected meteors.
//
// Given:
//   flags          the row's flags (ROW_DARK and ROW_NEAR_RADIANT are read)
//   weight         sin of the radiant's geometric altitude at the ground
//                  point, 0 where it is down (radiant_weight)
//   angle_deg      the pair's convergence angle, deg
//   min_angle_deg  the least angle that counts (--min-angle), deg
// Returned (function value):
//   true when dark at both stations, neither line of sight near the
//   radiant, the radiant up at the ground point and the angle at least
//   min_angle_deg
bool row_counts(unsigned flags, double weight, double angle_deg, double min_angle_deg);

// Whether a pair's row counts, its angle already weighed.
//
// Given:
//   flags        as for row_counts
//   weight       as for row_counts
//   wide_enough  whether the convergence angle is at least --min-angle
// Returned (function value):
//   row_counts's answer for an angle that is wide enough or not
bool row_qualifies(unsigned flags, double weight, bool wide_enough);

// The flags as the text and the CSV write them.
//
// Given:
//   flags    the row's flags
// Returned:
//   letters  those of D, L, R, M that are set, in that order, NUL-terminated
void row_flag_letters(unsigned flags, char letters[ROW_FLAG_LETTERS]);

// The best rows of a pair: those that count, by expected meteors.
struct PairBest {
    int count;                   // rows kept, 0 to BEST_ROWS
    double mjd[BEST_ROWS];       // their instants, UTC MJD
    double expected[BEST_ROWS];  // their expected meteors, in descending order
    double angle_deg[BEST_ROWS]; // their convergence angles, deg
};

// Keeps a pair's row among its best when it counts.
//
// Given:
//   expected   the row's expected well-triangulated meteors (0 where it
//              does not count: not dark, radiant down, R, angle too small)
//   mjd        its instant, UTC MJD
//   angle_deg  its convergence angle, deg
// Given and returned:
//   best       the best rows so far (count 0 to start)
//
// Method: rows expecting nothing are passed; the rest are kept in
// descending order of expected meteors, an equal value after the rows kept
// before it.
void note_best_row(double expected, double mjd, double angle_deg, PairBest *best);

// The span of best hours around the best row of a night.
//
// Given:
//   angle_deg   the pair's angle at each step of the night, deg
//   qualifies   whether each step's row counts (it expects meteors)
//   step_count  steps
//   top         the best step (a qualifying step of the highest angle)
// Returned:
//   first, last the consecutive qualifying steps around top whose angle is
//               at least the best less BEST_SPAN_TOLERANCE_DEG
void best_span(const double *angle_deg, const unsigned char *qualifies, int step_count, int top,
               int *first, int *last);

#endif
