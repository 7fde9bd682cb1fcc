#include "outputs/output_size.h"

#include <cmath>
#include <cstring>

#include <erfam.h>

#include "engine/best_rows.h"
#include "engine/night_table.h"

namespace {

// A CSV line's fields besides the stream's name and the local time: the
// time, the night, the Sun, the Moon, the pair, the radiant and its
// angles, the flags, the rates, the limits and the areas with their commas
// and line end, as a year of a three-station campaign at 51.5 N writes
// them on average, bytes.
constexpr double CSV_LINE_BYTES = 141.0;
// The local time's column: ",2026-08-11T21:10+02:00".
constexpr double CSV_LOCAL_BYTES = 23.0;
// A stream's table in the text besides its rows: its head, each pair's
// best rows and the night's expected meteors, bytes (about six lines).
constexpr double TEXT_STREAM_HEAD_BYTES = 400.0;
// A night's head in the text (its dark window, Moon and pointing) and its
// line in the summary, bytes.
constexpr double TEXT_NIGHT_HEAD_BYTES = 900.0;
// A text row: two blanks and the clock HH:MM, then per station " %5.1f",
// per pair " %5.1f" and its flags' column, then the line end.
constexpr int TEXT_ROW_HEAD = 7;
constexpr int TEXT_ROW_PER_STATION = 6;
constexpr int TEXT_ROW_PER_PAIR = 7 + ROW_FLAG_LETTERS - 1;

// The Sun's centre rises and sets at this geometric altitude when seen
// through the standard atmosphere's 34' of refraction at the horizon, deg.
constexpr double REFRACTED_HORIZON_DEG = -34.0 / 60.0;
constexpr double MINUTES_PER_DAY = 1440.0;
constexpr double GB = 1e9;

// The Sun's declination, the Astronomical Almanac's low-precision formulae.
//
// Given:
//   mjd  the instant, UTC MJD (TT and UT taken alike)
// Returned (function value):
//   the apparent declination, rad
double sun_declination(double mjd) {
    const double n = mjd - (ERFA_DJ00 - ERFA_DJM0);
    const double mean_lon = 280.460 + 0.9856474 * n;
    const double anomaly = (357.528 + 0.9856003 * n) * ERFA_DD2R;
    const double ecl_lon =
        (mean_lon + 1.915 * std::sin(anomaly) + 0.020 * std::sin(2.0 * anomaly)) * ERFA_DD2R;
    const double obliquity = (23.439 - 0.0000004 * n) * ERFA_DD2R;
    return std::asin(std::sin(obliquity) * std::sin(ecl_lon));
}

// The share of a day the Sun spends below a horizon.
//
// Given:
//   lat_deg      the place's latitude, deg
//   dec          the Sun's declination, rad
//   horizon_deg  the horizon's geometric altitude, deg
// Returned (function value):
//   1 - (the semidiurnal arc above it) / 180 deg: 0 with the Sun up all
//   day, 1 with it down all day
double share_below(double lat_deg, double dec, double horizon_deg) {
    const double lat = lat_deg * ERFA_DD2R;
    const double cos_h0 = (std::sin(horizon_deg * ERFA_DD2R) - std::sin(lat) * std::sin(dec)) /
                          (std::cos(lat) * std::cos(dec));
    if (cos_h0 >= 1.0) {
        return 1.0;
    }
    if (cos_h0 <= -1.0) {
        return 0.0;
    }
    return 1.0 - std::acos(cos_h0) / ERFA_DPI;
}

} // namespace

double output_bytes_estimate(const Campaign *campaign, const SkyStream *streams, int stream_count) {
    NightTable table;
    plan_nights(campaign, streams, stream_count, KEEP_ROW_STEPS, &table);
    const int stations = campaign->station_count;
    const int pairs = pair_count(stations);
    const double local = campaign->time_zone[0] != '\0' ? CSV_LOCAL_BYTES : 0.0;
    const double text_row =
        TEXT_ROW_HEAD + TEXT_ROW_PER_STATION * stations + TEXT_ROW_PER_PAIR * pairs + 1;
    const double horizon = campaign->refraction ? REFRACTED_HORIZON_DEG : 0.0;
    const double lat = campaign->sites[ground_site(campaign)].lat_deg;
    const double steps_per_day = MINUTES_PER_DAY / campaign->step_min;
    double bytes = 0.0;
    for (const NightPlan &night : table.nights) {
        const double middle = 0.5 * (night.start + night.end);
        const double steps = steps_per_day * share_below(lat, sun_declination(middle), horizon);
        bytes += TEXT_NIGHT_HEAD_BYTES;
        for (int k = 0; k < night.active_count; ++k) {
            const SkyStream &s = streams[table.active[night.first_active + k].stream];
            const double csv_line =
                CSV_LINE_BYTES + static_cast<double>(std::strlen(s.record.name)) + local;
            bytes += TEXT_STREAM_HEAD_BYTES + steps * (text_row + pairs * csv_line);
        }
    }
    return bytes;
}

bool warn_large_output(double bytes, const Campaign *campaign, const char *program, FILE *out) {
    if (!(bytes > LARGE_OUTPUT_BYTES)) {
        return false;
    }
    std::fprintf(out,
                 "%s: warning: the outputs of %d nights at %d-minute steps will take about %.1f "
                 "GB; give a shorter period or a longer --step for less\n",
                 program, campaign->night_count, campaign->step_min, bytes / GB);
    return true;
}
