#include "engine/step_evaluation.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

#include "engine/cells.h"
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
// The sporadic background's rate rises toward the apex of the Earth's way:
// HR(t) = HR (1 + APEX_SWING sin h_apex), from half HR with the apex at
// the nadir (evening) to one and a half with it at the zenith (dawn).
constexpr double APEX_SWING = 0.5;

double dot(const double *a, const double *b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Each camera's sky loss under the step's sky, worked out once a step.
void known_losses(const Campaign *campaign, StepSky *sky) {
    if (sky->loss_known) {
        return;
    }
    for (int i = 0; i < campaign->station_count; ++i) {
        sky->sky_loss[i] = field_sky_loss(&campaign->sight_sky[i], &sky->moon[i], &sky->sun[i],
                                          campaign->extinction);
    }
    sky->loss_known = true;
}

// The background's hourly rate at the step: HR(t).
double sporadic_rate(const Campaign *campaign, const StreamStep *stream, const StepSky *sky) {
    return stream->zhr * (1.0 + APEX_SWING * dot(campaign->ground_up, sky->apex));
}

// A pair's collecting area at the step, km^2 (the pair dark).
double pair_area(const AimCells *cells, int p, int a, int b, const StreamStep *stream,
                 const CellRules *rules, const StepSky *sky) {
    if (stream->sporadic) {
        const double loss = std::fmax(sky->sky_loss[a], sky->sky_loss[b]);
        return cells->sporadic_km2[p] * std::pow(stream->r, -loss);
    }
    const int first = cells->first[p];
    // data() + first: a pair without cells (no common area) has none to read.
    return pair_collecting_km2(cells->cells.data() + first, cells->first[p + 1] - first, rules,
                               sky->sky_loss[a], sky->sky_loss[b]);
}

// The flux of the stream at the step, brighter than +6.5, per km^2 per hour.
double step_flux(const Campaign *campaign, const StreamStep *stream, const StepSky *sky) {
    return stream->sporadic ? flux_per_km2_h(sporadic_rate(campaign, stream, sky), stream->r)
                            : stream->flux;
}

bool pair_dark(const StepSky *sky, int a, int b) {
    return (sky->dark & (1U << a)) != 0U && (sky->dark & (1U << b)) != 0U;
}

// Every pair's row.
void fill_rows(const Campaign *campaign, const AimCells *cells, const StepGeometry *geometry,
               const StreamStep *stream, StepSky *sky, StreamRow *row) {
    known_losses(campaign, sky);
    const double flux = step_flux(campaign, stream, sky);
    row->background = stream->sporadic;
    CellRules rules;
    if (stream->sporadic) {
        row->zhr = sporadic_rate(campaign, stream, sky);
        row->ground_alt_deg = 0.0;
        for (int i = 0; i < campaign->station_count; ++i) {
            row->radiant_alt_deg[i] = 0.0;
            row->limit_mag[i] = cells->aim[i].limit.static_mag - sky->sky_loss[i];
        }
    } else {
        row->zhr = stream->zhr;
        // Geometric: the direction of date against the ground point's
        // ellipsoid normal, both in Earth-fixed axes.
        row->ground_alt_deg = ground_altitude_deg(stream->radiant, campaign->ground_up);
        cell_rules(stream->radiant, stream->v_km_s, stream->r, campaign->min_angle_deg, true,
                   &rules);
        for (int i = 0; i < campaign->station_count; ++i) {
            const double c = dot(cells->aim[i].u, stream->radiant);
            row->limit_mag[i] = meteor_limit_from(&cells->aim[i].limit, sky->sky_loss[i],
                                                  stream->v_km_s, std::sqrt(1.0 - c * c));
        }
    }
    // Each station's sight of the radiant at the aiming point, shared by
    // the pairs it is in.
    StationSight sights[MAX_STATIONS];
    if (!stream->sporadic) {
        for (int i = 0; i < campaign->station_count; ++i) {
            station_sight(campaign->aim.ecef_km, campaign->sites[i].ecef_km, stream->radiant,
                          &sights[i]);
        }
    }
    for (int p = 0; p < geometry->pairs; ++p) {
        const int a = geometry->pair_a[p];
        const int b = geometry->pair_b[p];
        const bool dark = pair_dark(sky, a, b);
        unsigned flags = dark ? ROW_DARK : 0U;
        if (sky->moon_up) {
            flags |= ROW_MOON_UP;
        }
        if (stream->sporadic) {
            row->angle_deg[p] = 0.0;
            row->sight_a_deg[p] = 0.0;
            row->sight_b_deg[p] = 0.0;
            row->has_rate[p] = false;
            row->rate[p] = 0.0;
        } else {
            row->angle_deg[p] = sight_planes_angle_deg(&sights[a], &sights[b]);
            row->sight_a_deg[p] = sights[a].sight_deg;
            row->sight_b_deg[p] = sights[b].sight_deg;
            const double lower = row->radiant_alt_deg[a] < row->radiant_alt_deg[b]
                                     ? row->radiant_alt_deg[a]
                                     : row->radiant_alt_deg[b];
            if (lower < campaign->min_radiant_deg) {
                flags |= ROW_LOW_RADIANT;
            }
            if (near_radiant(row->sight_a_deg[p]) || near_radiant(row->sight_b_deg[p])) {
                flags |= ROW_NEAR_RADIANT;
            }
            row->has_rate[p] = stream->zhr_known && lower > 0.0;
            row->rate[p] = row->has_rate[p] ? row->zhr * std::sin(lower * ERFA_DD2R) : 0.0;
        }
        row->flags[p] = flags;
        row->effective_km2[p] = dark ? pair_area(cells, p, a, b, stream, &rules, sky) : 0.0;
        row->expected[p] =
            dark ? campaign->efficiency * flux * geometry->step_hours * row->effective_km2[p] : 0.0;
    }
}

// The pairs' expected meteors alone, stream by stream.
void add_sums(const Campaign *campaign, const AimCells *cells, const StepGeometry *geometry,
              const StreamStep *streams, int stream_count, StepSky *sky, const StepSums *sums) {
    known_losses(campaign, sky);
    for (int w = 0; w < stream_count; ++w) {
        const StreamStep *stream = &streams[w];
        CellRules rules;
        if (!stream->sporadic) {
            cell_rules(stream->radiant, stream->v_km_s, stream->r, campaign->min_angle_deg, true,
                       &rules);
        }
        const double flux = step_flux(campaign, stream, sky);
        for (int p = 0; p < geometry->pairs; ++p) {
            const int a = geometry->pair_a[p];
            const int b = geometry->pair_b[p];
            if (!pair_dark(sky, a, b)) {
                continue;
            }
            const double e = campaign->efficiency * flux * geometry->step_hours *
                             pair_area(cells, p, a, b, stream, &rules, sky);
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
    geometry->step_hours = campaign->step_min / MINUTES_PER_HOUR;
}

void row_step_sky(const Campaign *campaign, const NightStep *step, StepSky *sky) {
    sky->dark = 0U;
    for (int i = 0; i < campaign->station_count; ++i) {
        if (station_dark(step->sun_alt_deg[i], campaign->sun_limit_deg)) {
            sky->dark |= 1U << i;
        }
        sky->sky_loss[i] = step->sky_loss[i];
    }
    sky->moon_up = step->moon_alt_deg > 0.0;
    sky->moon = nullptr;
    sky->sun = nullptr;
    sky->apex = step->apex;
    sky->loss_known = true;
}

void evaluate_step(const Campaign *campaign, const AimCells *cells, const StepGeometry *geometry,
                   const StreamStep *streams, int stream_count, StepFill fill, StepSky *sky,
                   StreamRow *rows, const StepSums *sums) {
    if (fill == FILL_ROWS) {
        for (int w = 0; w < stream_count; ++w) {
            fill_rows(campaign, cells, geometry, &streams[w], sky, &rows[w]);
        }
    } else {
        add_sums(campaign, cells, geometry, streams, stream_count, sky, sums);
    }
}

double table_expected(const NightTable *table, const Campaign *campaign, const AimCells *cells,
                      double *per_pair, double *per_night) {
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
            sky.sun = step->sun;
            sky.apex = step->apex;
            sky.loss_known = false;
            evaluate_step(campaign, cells, &geometry,
                          &table->rows[static_cast<size_t>(step->first_row)], step->row_count,
                          FILL_SUMS, &sky, nullptr, &sums);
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
