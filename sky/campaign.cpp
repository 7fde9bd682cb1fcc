#include "sky/campaign.h"

#include <cmath>
#include <cstring>

#include "sky/convergence.h"
#include "sky/sky_output.h"

namespace {

constexpr double MJD_ZERO = 2400000.5;
constexpr double MINUTES_PER_DAY = 1440.0;

// The instant's Sun and Moon.
bool fill_step(const SkyModel *model, double mjd, SkyTrack *track, NightStep *step) {
    if (!sky_track_instant(mjd, model->sites, model->pressure_hpa, model->site_count, track,
                           &step->sky)) {
        return false;
    }
    sun_altitudes(&step->sky, model->site_count, step->sun_alt_deg);
    step->moon_alt_deg = moon_altitude_deg(&step->sky, ground_site(model));
    step->moon_illum = moon_illuminated_fraction(&step->sky);
    return true;
}

// The night's dark window, Moon and the pointing at mid-dark.
void summarise_night(const SkyModel *model, double mjd_date, SkyTrack *track, NightSummary *night) {
    int y = 0;
    int m = 0;
    int d = 0;
    double fraction = 0.0;
    eraJd2cal(MJD_ZERO, mjd_date, &y, &m, &d, &fraction);
    night->year = y;
    night->month = m;
    night->day = d;
    night_bounds(mjd_date, model->aim.lon_deg, &night->start, &night->end);
    night->has_dark = dark_window(model, night->start, night->end, track, &night->dark);
    night->moon_spans = 0;
    const double mid = night->has_dark ? 0.5 * (night->dark.start + night->dark.end)
                                       : 0.5 * (night->start + night->end);
    NightStep at_mid;
    if (!fill_step(model, mid, track, &at_mid)) {
        night->has_dark = false;
        night->moon_illum = 0.0;
        night->moon_alt_deg = 0.0;
        return;
    }
    night->moon_illum = at_mid.moon_illum;
    night->moon_alt_deg = at_mid.moon_alt_deg;
    if (!night->has_dark) {
        return;
    }
    night->moon_spans = moon_up_spans(model, &night->dark, track, night->moon_up);
    for (int i = 0; i < model->station_count; ++i) {
        const eraASTROM *astrom = &at_mid.sky.astrom[i];
        double az = 0.0;
        double alt = 0.0;
        // The pointing's direction through the atmosphere: its geometric
        // direction toward the aiming point, refracted as the site's sky.
        StationView view;
        station_view(&model->aim, &model->sites[i], &view);
        az = view.azimuth_deg * ERFA_DD2R;
        alt = refracted_altitude(az, view.elevation_deg * ERFA_DD2R, astrom);
        double ra = 0.0;
        double dec = 0.0;
        pointing_icrs(az, alt, astrom, &ra, &dec);
        night->pointing_ra_deg[i] = ra * ERFA_DR2D;
        night->pointing_dec_deg[i] = dec * ERFA_DR2D;
        double moon_ra = 0.0;
        double moon_dec = 0.0;
        moon_icrs(&at_mid.sky, i, &moon_ra, &moon_dec);
        night->moon_distance_deg[i] = eraSeps(ra, dec, moon_ra, moon_dec) * ERFA_DR2D;
    }
}

// One stream's row at one step.
void compute_row(const SkyModel *model, const NightStep *step, const SkyStream *stream,
                 StreamRow *row) {
    row->mjd = step->sky.mjd_utc;
    double ra_deg = 0.0;
    double dec_deg = 0.0;
    stream_radiant_at(&stream->record, row->mjd, &ra_deg, &dec_deg);
    const double ra = ra_deg * ERFA_DD2R;
    const double dec = dec_deg * ERFA_DD2R;
    for (int i = 0; i < model->station_count; ++i) {
        double az = 0.0;
        double alt = 0.0;
        observed_place(ra, dec, &step->sky.astrom[i], &az, &alt);
        row->radiant_alt_deg[i] = alt * ERFA_DR2D;
    }
    double radiant[3];
    icrs_to_ecef(ra, dec, &step->sky, radiant);
    const bool moon_up = step->moon_alt_deg > 0.0;
    const int pairs = model->station_count * (model->station_count - 1) / 2;
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(model->station_count, p, &a, &b);
        convergence_angle(model->aim.ecef_km, model->sites[a].ecef_km, model->sites[b].ecef_km,
                          radiant, &row->angle_deg[p], &row->sight_a_deg[p], &row->sight_b_deg[p]);
        const double lower = row->radiant_alt_deg[a] < row->radiant_alt_deg[b]
                                 ? row->radiant_alt_deg[a]
                                 : row->radiant_alt_deg[b];
        char *f = row->flags[p];
        int n = 0;
        if (step->sun_alt_deg[a] < model->sun_limit_deg &&
            step->sun_alt_deg[b] < model->sun_limit_deg) {
            f[n++] = 'D';
        }
        if (lower < model->min_radiant_deg) {
            f[n++] = 'L';
        }
        if (near_radiant(row->sight_a_deg[p]) || near_radiant(row->sight_b_deg[p])) {
            f[n++] = 'R';
        }
        if (moon_up) {
            f[n++] = 'M';
        }
        f[n] = '\0';
        row->has_rate[p] = stream->zhr_known && lower > 0.0;
        row->rate[p] = row->has_rate[p] ? stream->zhr * std::sin(lower * ERFA_DD2R) : 0.0;
    }
}

// Keeps a row among a pair's best when it qualifies.
void note_best(const StreamRow *row, int pair, PairBest *best) {
    const char *f = row->flags[pair];
    if (std::strchr(f, 'D') == nullptr || std::strchr(f, 'L') != nullptr ||
        std::strchr(f, 'R') != nullptr) {
        return;
    }
    const double angle = row->angle_deg[pair];
    int k = best->count < BEST_ROWS ? best->count : BEST_ROWS - 1;
    if (best->count == BEST_ROWS && angle <= best->angle_deg[k]) {
        return;
    }
    // Insert in descending order of angle.
    while (k > 0 && best->angle_deg[k - 1] < angle) {
        best->angle_deg[k] = best->angle_deg[k - 1];
        best->mjd[k] = best->mjd[k - 1];
        --k;
    }
    best->angle_deg[k] = angle;
    best->mjd[k] = row->mjd;
    if (best->count < BEST_ROWS) {
        ++best->count;
    }
}

// The steps of a night at which the Sun is below the aiming point's horizon.
int night_steps(const SkyModel *model, const NightSummary *night, SkyTrack *track,
                NightStep *steps) {
    const double step_days = model->step_min / MINUTES_PER_DAY;
    const double first = std::ceil(night->start * MINUTES_PER_DAY / model->step_min - 1e-9);
    int count = 0;
    for (int k = 0; count < MAX_NIGHT_STEPS; ++k) {
        const double mjd = (first + k) * step_days;
        if (mjd >= night->end) {
            break;
        }
        if (fill_step(model, mjd, track, &steps[count]) &&
            steps[count].sun_alt_deg[ground_site(model)] < 0.0) {
            ++count;
        }
    }
    return count;
}

} // namespace

void pair_stations(int station_count, int pair, int *a, int *b) {
    int p = 0;
    for (int i = 0; i < station_count; ++i) {
        for (int j = i + 1; j < station_count; ++j) {
            if (p == pair) {
                *a = i;
                *b = j;
                return;
            }
            ++p;
        }
    }
    *a = 0;
    *b = 1;
}

void station_summaries(const SkyModel *model, const double *classic_az_south_deg,
                       const double *classic_el_deg, double mjd, StationSummary *summary) {
    SkyInstant sky;
    const bool have_sky =
        sky_instant(mjd, model->sites, model->pressure_hpa, model->site_count, &sky);
    for (int i = 0; i < model->station_count; ++i) {
        StationSummary *u = &summary[i];
        station_view(&model->aim, &model->sites[i], &u->view);
        u->elevation_deg = u->view.elevation_deg;
        if (have_sky && model->refraction) {
            u->elevation_deg =
                refracted_altitude(u->view.azimuth_deg * ERFA_DD2R,
                                   u->view.elevation_deg * ERFA_DD2R, &sky.astrom[i]) *
                ERFA_DR2D;
        }
        u->azimuth_south_deg = std::fmod(u->view.azimuth_deg + 180.0, 360.0);
        u->classic_azimuth_deg = classic_az_south_deg[i];
        u->classic_elevation_deg = classic_el_deg[i];
    }
}

bool write_campaign(const SkyModel *model, const SkyStream *streams, int stream_count,
                    double first_mjd, int night_count, NightStep *steps, SkyOutputs *out) {
    const int pairs = model->station_count * (model->station_count - 1) / 2;
    SkyTrack track;
    sky_track_init(&track);
    for (int n = 0; n < night_count; ++n) {
        NightSummary night;
        summarise_night(model, first_mjd + n, &track, &night);
        write_text_night(out->text, model, &night);
        const int step_count = night_steps(model, &night, &track, steps);
        CampaignHooks *hooks = out->hooks;
        if (hooks != nullptr && hooks->night != nullptr &&
            !hooks->night(hooks->context, model, &night, steps, step_count, n)) {
            return false;
        }
        for (int s = 0; s < stream_count; ++s) {
            const SkyStream *stream = &streams[s];
            if (!stream_active_on(&stream->record, night.month, night.day)) {
                continue;
            }
            write_text_stream_head(out->text, model, stream);
            if (hooks != nullptr && hooks->stream_begin != nullptr) {
                hooks->stream_begin(hooks->context, stream, s);
            }
            PairBest best[MAX_PAIRS] = {};
            for (int k = 0; k < step_count; ++k) {
                StreamRow row;
                compute_row(model, &steps[k], stream, &row);
                write_text_stream_row(out->text, model, &row);
                write_csv_rows(out->csv, model, &night, &steps[k], stream, &row);
                if (hooks != nullptr && hooks->stream_row != nullptr) {
                    hooks->stream_row(hooks->context, &steps[k], &row);
                }
                for (int p = 0; p < pairs; ++p) {
                    note_best(&row, p, &best[p]);
                }
            }
            write_text_stream_best(out->text, model, best);
            if (hooks != nullptr && hooks->stream_end != nullptr &&
                !hooks->stream_end(hooks->context)) {
                return false;
            }
        }
        if (std::ferror(out->text) != 0 || std::ferror(out->csv) != 0) {
            return false;
        }
    }
    return true;
}
