#include "engine/step_evaluation.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

#include "sky/meteor_flux.h"
#include "sky/nights.h"

namespace {

constexpr double MINUTES_PER_DAY = 1440.0;
constexpr double MINUTES_PER_HOUR = 60.0;
// The ground point's Sun from its Earth-fixed direction: surely down more
// than this far below the horizon (refraction lifts it less than a degree),
// surely up this far above it (it lifts, never lowers, and the direction
// from the Earth's centre is within 0.003 deg of the ground point's), deg.
constexpr double SURELY_DOWN_DEG = -1.5;
constexpr double SURELY_UP_DEG = 0.05;

// The flux a pair records of a stream: down to the pair's limit under the
// step's sky. The last pair's, kept for the next pair of the same limit
// (most pairs share theirs with the Moon down).
struct PairFlux {
    bool known;
    double lm; // the limit it was worked out at
    double flux;
};

// The flux down to a pair's limit under a sky with the Moon up at one of
// its stations (or a table without moonless fluxes): its cameras' limits
// under the Moon, worked out once per step.
double flux_under_sky(const Campaign *campaign, const StreamStep *stream, int a, int b,
                      StepSky *sky, PairFlux *last) {
    if (!sky->lm_known) {
        for (int i = 0; i < campaign->station_count; ++i) {
            sky->lm[i] = limiting_magnitude_under(&campaign->sight_sky[i], &sky->moon[i]);
        }
        sky->lm_known = true;
    }
    const double lm_pair = pair_limiting_magnitude(sky->lm[a], sky->lm[b]);
    if (!last->known || lm_pair != last->lm) {
        last->flux = flux_to_magnitude(stream->flux, stream->r, lm_pair);
        last->lm = lm_pair;
        last->known = true;
    }
    return last->flux;
}

// The flux a pair records: a counting table's moonless flux where the Moon
// is down at both of its stations (the same value: the cameras' limits are
// then their own lm), else under the step's sky.
inline double pair_flux(const Campaign *campaign, const StreamStep *stream, int p, int a, int b,
                        StepSky *sky, PairFlux *last) {
    if (stream->moonless_known && sky->moon[a].alt_deg < 0.0 && sky->moon[b].alt_deg < 0.0) {
        return stream->moonless_flux[p];
    }
    return flux_under_sky(campaign, stream, a, b, sky, last);
}

// Every pair's row.
void fill_rows(const Campaign *campaign, const StepGeometry *geometry, const StreamStep *stream,
               StepSky *sky, StreamRow *row) {
    row->zhr = stream->zhr;
    // Geometric: the direction of date against the ground point's
    // ellipsoid normal, both in Earth-fixed axes.
    row->ground_alt_deg = ground_altitude_deg(stream->radiant, campaign->ground_up);
    const double weight = radiant_weight(row->ground_alt_deg);
    // Each station's sight of the radiant, shared by the pairs it is in.
    StationSight sights[MAX_STATIONS];
    for (int i = 0; i < campaign->station_count; ++i) {
        station_sight(campaign->aim.ecef_km, campaign->sites[i].ecef_km, stream->radiant,
                      &sights[i]);
    }
    PairFlux last = {};
    for (int p = 0; p < geometry->pairs; ++p) {
        const int a = geometry->pair_a[p];
        const int b = geometry->pair_b[p];
        row->angle_deg[p] = sight_planes_angle_deg(&sights[a], &sights[b]);
        row->sight_a_deg[p] = sights[a].sight_deg;
        row->sight_b_deg[p] = sights[b].sight_deg;
        const double lower = row->radiant_alt_deg[a] < row->radiant_alt_deg[b]
                                 ? row->radiant_alt_deg[a]
                                 : row->radiant_alt_deg[b];
        unsigned flags = 0U;
        if ((sky->dark & (1U << a)) != 0U && (sky->dark & (1U << b)) != 0U) {
            flags |= ROW_DARK;
        }
        if (lower < campaign->min_radiant_deg) {
            flags |= ROW_LOW_RADIANT;
        }
        if (near_radiant(row->sight_a_deg[p]) || near_radiant(row->sight_b_deg[p])) {
            flags |= ROW_NEAR_RADIANT;
        }
        if (sky->moon_up) {
            flags |= ROW_MOON_UP;
        }
        row->flags[p] = flags;
        row->has_rate[p] = stream->zhr_known && lower > 0.0;
        row->rate[p] = row->has_rate[p] ? row->zhr * std::sin(lower * ERFA_DD2R) : 0.0;
        row->expected[p] =
            row_counts(flags, weight, row->angle_deg[p], campaign->min_angle_deg)
                ? pair_expected_from_flux(pair_flux(campaign, stream, p, a, b, sky, &last),
                                          campaign->common_km2[p], weight, geometry->step_hours)
                : 0.0;
    }
}

// The pairs' expected meteors alone, stream by stream.
void add_sums(const Campaign *campaign, const StepGeometry *geometry, const StreamStep *streams,
              int stream_count, StepSky *sky, const StepSums *sums) {
    for (int w = 0; w < stream_count; ++w) {
        const StreamStep *stream = &streams[w];
        const double weight =
            radiant_weight(ground_altitude_deg(stream->radiant, campaign->ground_up));
        if (!(weight > 0.0)) {
            continue;
        }
        // Each dark station's sight of the radiant, shared by its pairs: its
        // plane, and whether it lies near the radiant.
        StationSight sights[MAX_STATIONS];
        bool near[MAX_STATIONS];
        for (int i = 0; i < campaign->station_count; ++i) {
            if ((sky->dark & (1U << i)) != 0U) {
                line_sight_planes(geometry->lines[i], stream->radiant, &sights[i]);
                near[i] = sight_near_radiant(&sights[i]);
            }
        }
        PairFlux last = {};
        for (int p = 0; p < geometry->pairs; ++p) {
            const int a = geometry->pair_a[p];
            const int b = geometry->pair_b[p];
            if ((sky->dark & (1U << a)) == 0U || (sky->dark & (1U << b)) == 0U) {
                continue;
            }
            const unsigned flags = near[a] || near[b] ? ROW_DARK | ROW_NEAR_RADIANT : ROW_DARK;
            if (!row_qualifies(flags, weight, true) ||
                !sight_planes_angle_at_least(&sights[a], &sights[b], &geometry->min_angle)) {
                continue;
            }
            const double e =
                pair_expected_from_flux(pair_flux(campaign, stream, p, a, b, sky, &last),
                                        campaign->common_km2[p], weight, geometry->step_hours);
            sums->per_pair[p] += e;
            *sums->total += e;
        }
    }
}

// Whether the Sun is below the ground point's horizon at a counting step,
// as the rows' rule takes it (refracted, at the ground point).
bool ground_sun_down(const TableStep *step, const Campaign *campaign) {
    const double approx = ground_altitude_deg(step->sun_ecef, campaign->ground_up);
    if (approx < SURELY_DOWN_DEG) {
        return true;
    }
    if (approx > SURELY_UP_DEG) {
        return false;
    }
    const int g = ground_site(campaign);
    SkyInstant sky;
    restore_shared_sky(&step->sky, &sky);
    sky_instant_site(&campaign->sites[g], campaign->pressure_hpa[g], g, &sky);
    return sun_altitude_deg(&sky, g) < 0.0;
}

} // namespace

void step_geometry(const Campaign *campaign, StepGeometry *geometry) {
    geometry->pairs = pair_count(campaign->station_count);
    for (int p = 0; p < geometry->pairs; ++p) {
        pair_stations(campaign->station_count, p, &geometry->pair_a[p], &geometry->pair_b[p]);
    }
    for (int i = 0; i < campaign->station_count; ++i) {
        eraPmp(const_cast<double *>(campaign->aim.ecef_km),
               const_cast<double *>(campaign->sites[i].ecef_km), geometry->lines[i]);
    }
    angle_bound(campaign->min_angle_deg, &geometry->min_angle);
    geometry->step_hours = campaign->step_min / MINUTES_PER_HOUR;
}

void row_step_sky(const Campaign *campaign, const NightStep *step, StepSky *sky) {
    sky->dark = 0U;
    for (int i = 0; i < campaign->station_count; ++i) {
        if (station_dark(step->sun_alt_deg[i], campaign->sun_limit_deg)) {
            sky->dark |= 1U << i;
        }
        sky->lm[i] = step->lm[i];
    }
    sky->moon_up = step->moon_alt_deg > 0.0;
    sky->moon = nullptr;
    sky->lm_known = true;
}

void evaluate_step(const Campaign *campaign, const StepGeometry *geometry,
                   const StreamStep *streams, int stream_count, StepFill fill, StepSky *sky,
                   StreamRow *rows, const StepSums *sums) {
    if (fill == FILL_ROWS) {
        for (int w = 0; w < stream_count; ++w) {
            fill_rows(campaign, geometry, &streams[w], sky, &rows[w]);
        }
    } else {
        add_sums(campaign, geometry, streams, stream_count, sky, sums);
    }
}

double table_expected(const NightTable *table, const Campaign *campaign, double *per_pair,
                      double *per_night) {
    StepGeometry geometry;
    step_geometry(campaign, &geometry);
    double pair_sum[MAX_PAIRS];
    for (int p = 0; p < geometry.pairs; ++p) {
        pair_sum[p] = 0.0;
    }
    const double step_days = table->step_min / MINUTES_PER_DAY;
    double total = 0.0;
    for (int n = 0; n < table->night_count; ++n) {
        double start = 0.0;
        double end = 0.0;
        night_bounds(table->first_mjd + n, campaign->aim.lon_deg, &start, &end);
        const double first = first_step_index(start, table->step_min);
        double night_sum = 0.0;
        const StepSums sums = {pair_sum, &night_sum};
        for (int k = table->night_first[static_cast<size_t>(n)];
             k < table->night_first[static_cast<size_t>(n) + 1]; ++k) {
            const TableStep *step = &table->steps[static_cast<size_t>(k)];
            if (step->step_index < first || step->step_index * step_days >= end ||
                !ground_sun_down(step, campaign)) {
                continue;
            }
            StepSky sky;
            sky.dark = step->dark;
            sky.moon_up = false; // the M flag does not change a count
            sky.moon = step->moon;
            sky.lm_known = false;
            evaluate_step(campaign, &geometry, &table->rows[static_cast<size_t>(step->first_row)],
                          step->row_count, FILL_SUMS, &sky, nullptr, &sums);
        }
        if (per_night != nullptr) {
            per_night[n] = night_sum;
        }
        total += night_sum;
    }
    if (per_pair != nullptr) {
        for (int p = 0; p < geometry.pairs; ++p) {
            per_pair[p] = pair_sum[p];
        }
    }
    return total;
}
