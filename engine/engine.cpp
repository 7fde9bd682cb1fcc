#include "engine/engine.h"

#include <cmath>
#include <vector>

#include "sky/activity.h"
#include "sky/convergence.h"
#include "sky/meteor_flux.h"
#include "sky/nights.h"
#include "sky/sky_brightness.h"
#include "sky/solar_longitude.h"

namespace {

constexpr double MINUTES_PER_DAY = 1440.0;
constexpr double HOURS_PER_DAY = 24.0;
// Whole hours of a night's view before its first row and after its last.
constexpr double VIEW_MARGIN_H = 1.0;
// Hours within this of a whole hour count as on it.
constexpr double WHOLE_HOUR_TOLERANCE_H = 1e-6;

// Each camera's limiting magnitude under the step's sky: the dark sky at
// its field centre and the Moon, as that station sees it.
void camera_limits(const Campaign *campaign, NightStep *step) {
    const double phase_deg = moon_phase_angle(&step->sky) * ERFA_DR2D;
    for (int i = 0; i < campaign->station_count; ++i) {
        double moon_az = 0.0;
        double moon_alt = 0.0;
        moon_observed(&step->sky, i, &moon_az, &moon_alt);
        MoonSky moon;
        moon_sky(moon_az, moon_alt, phase_deg, campaign->extinction, &moon);
        step->lm[i] = limiting_magnitude_under(&campaign->sight_sky[i], &moon);
    }
}

// The instant's Sun and Moon.
bool fill_step(const Campaign *campaign, double mjd, SkyTrack *track, NightStep *step) {
    if (!sky_track_instant(mjd, campaign->sites, campaign->pressure_hpa, campaign->site_count,
                           track, &step->sky)) {
        return false;
    }
    for (int i = 0; i < ground_site(campaign); ++i) {
        step->sun_alt_deg[i] = sun_geometric_altitude_deg(&step->sky, i);
    }
    step->sun_alt_deg[ground_site(campaign)] = sun_altitude_deg(&step->sky, ground_site(campaign));
    step->moon_alt_deg = moon_altitude_deg(&step->sky, ground_site(campaign));
    step->moon_illum = moon_illuminated_fraction(&step->sky);
    camera_limits(campaign, step);
    return true;
}

// The night's dark window, Moon and the pointing at mid-dark.
void summarise_night(const Campaign *campaign, double mjd_date, SkyTrack *track,
                     NightSummary *night) {
    night_date(mjd_date, &night->year, &night->month, &night->day);
    night->date_mjd = mjd_date;
    night_bounds(mjd_date, campaign->aim.lon_deg, &night->start, &night->end);
    night->has_dark = dark_window(campaign, night->start, night->end, track, &night->dark);
    night->moon_spans = 0;
    night->has_sun_down = false;
    night->view_moon_spans = 0;
    const double mid = night->has_dark ? 0.5 * (night->dark.start + night->dark.end)
                                       : 0.5 * (night->start + night->end);
    NightStep at_mid;
    if (!fill_step(campaign, mid, track, &at_mid)) {
        night->has_dark = false;
        night->moon_illum = 0.0;
        night->moon_alt_deg = 0.0;
        return;
    }
    night->moon_illum = at_mid.moon_illum;
    night->moon_alt_deg = at_mid.moon_alt_deg;
    if (!night->has_dark) {
        night_lowest_sun(campaign, night->start, night->end, &night->lowest_sun);
        return;
    }
    night->moon_spans = moon_up_spans(campaign, &night->dark, track, night->moon_up);
    for (int i = 0; i < campaign->station_count; ++i) {
        const eraASTROM *astrom = &at_mid.sky.astrom[i];
        // The pointing's direction through the atmosphere: its geometric
        // direction toward the aiming point, refracted as the site's sky.
        StationView view;
        station_view(&campaign->aim, &campaign->sites[i], &view);
        const double az = view.azimuth_deg * ERFA_DD2R;
        const double alt = refracted_altitude(az, view.elevation_deg * ERFA_DD2R, astrom);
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

// The night's view: the hours after sunset, the rows widened to whole hours
// and the Moon's spans within them.
void fill_view(const Campaign *campaign, const NightStep *steps, int step_count, SkyTrack *track,
               NightSummary *night) {
    const double night_start_h = (night->start - night->date_mjd) * HOURS_PER_DAY;
    const double night_end_h = (night->end - night->date_mjd) * HOURS_PER_DAY;
    night->view_start_h = night_start_h;
    night->view_end_h = night_end_h;
    if (step_count > 0) {
        const double first = (steps[0].sky.mjd_utc - night->date_mjd) * HOURS_PER_DAY;
        const double last = (steps[step_count - 1].sky.mjd_utc - night->date_mjd) * HOURS_PER_DAY;
        // A row on a whole hour is on it, whatever the last bit of its
        // hours from the date says (20:00 UT can come out as 19.9999999).
        night->view_start_h =
            std::fmax(night_start_h, std::floor(first + WHOLE_HOUR_TOLERANCE_H) - VIEW_MARGIN_H);
        night->view_end_h =
            std::fmin(night_end_h, std::ceil(last - WHOLE_HOUR_TOLERANCE_H) + VIEW_MARGIN_H);
    }
    night->has_sun_down = sun_down_window(campaign, night->start, night->end, &night->sun_down);
    const TimeSpan view = {night->date_mjd + night->view_start_h / HOURS_PER_DAY,
                           night->date_mjd + night->view_end_h / HOURS_PER_DAY};
    night->view_moon_spans = moon_up_spans(campaign, &view, track, night->view_moon_up);
}

// One stream's row at one step.
//
// solar_longitude_deg is the step's (solar_longitude_of_earth_deg), worked
// out once for every stream; it is not used for a stream without a ZHR.
void compute_row(const Campaign *campaign, const NightStep *step, const SkyStream *stream,
                 const ActivityProfile *profile, double max_mjd, double solar_longitude_deg,
                 StreamRow *row) {
    row->mjd = step->sky.mjd_utc;
    double ra_deg = 0.0;
    double dec_deg = 0.0;
    stream_radiant_at(&stream->record, max_mjd, row->mjd, &ra_deg, &dec_deg);
    const double ra = ra_deg * ERFA_DD2R;
    const double dec = dec_deg * ERFA_DD2R;
    for (int i = 0; i < campaign->station_count; ++i) {
        double az = 0.0;
        double alt = 0.0;
        observed_place(ra, dec, &step->sky.astrom[i], &az, &alt);
        row->radiant_alt_deg[i] = alt * ERFA_DR2D;
    }
    double radiant[3];
    icrs_to_ecef(ra, dec, &step->sky, radiant);
    // The expected meteors: the stream's flux now, weighted by the radiant's
    // geometric altitude at the ground point (refraction has no part in it).
    row->zhr = stream->zhr_known ? profile_zhr(profile, solar_longitude_deg) : 0.0;
    // Geometric: the direction of date against the ground point's
    // ellipsoid normal, both in Earth-fixed axes.
    row->ground_alt_deg = ground_altitude_deg(radiant, campaign->ground_up);
    const double flux = flux_per_km2_h(row->zhr, stream->r);
    const double step_hours = campaign->step_min / 60.0;
    const double weight = radiant_weight(row->ground_alt_deg);
    const bool moon_up = step->moon_alt_deg > 0.0;
    // Each station's sight of the radiant, shared by the pairs it is in.
    StationSight sights[MAX_STATIONS];
    for (int i = 0; i < campaign->station_count; ++i) {
        station_sight(campaign->aim.ecef_km, campaign->sites[i].ecef_km, radiant, &sights[i]);
    }
    const int pairs = pair_count(campaign->station_count);
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(campaign->station_count, p, &a, &b);
        row->angle_deg[p] = sight_planes_angle_deg(&sights[a], &sights[b]);
        row->sight_a_deg[p] = sights[a].sight_deg;
        row->sight_b_deg[p] = sights[b].sight_deg;
        const double lower = row->radiant_alt_deg[a] < row->radiant_alt_deg[b]
                                 ? row->radiant_alt_deg[a]
                                 : row->radiant_alt_deg[b];
        unsigned flags = 0U;
        if (station_dark(step->sun_alt_deg[a], campaign->sun_limit_deg) &&
            station_dark(step->sun_alt_deg[b], campaign->sun_limit_deg)) {
            flags |= ROW_DARK;
        }
        if (lower < campaign->min_radiant_deg) {
            flags |= ROW_LOW_RADIANT;
        }
        if (near_radiant(row->sight_a_deg[p]) || near_radiant(row->sight_b_deg[p])) {
            flags |= ROW_NEAR_RADIANT;
        }
        if (moon_up) {
            flags |= ROW_MOON_UP;
        }
        row->flags[p] = flags;
        row->has_rate[p] = stream->zhr_known && lower > 0.0;
        row->rate[p] = row->has_rate[p] ? row->zhr * std::sin(lower * ERFA_DD2R) : 0.0;
        const bool counts = row_counts(flags, weight, row->angle_deg[p], campaign->min_angle_deg);
        row->expected[p] = counts
                               ? pair_expected_meteors(flux, stream->r, step->lm[a], step->lm[b],
                                                       campaign->common_km2[p], weight, step_hours)
                               : 0.0;
    }
}

// The steps of a night at which the Sun is below the aiming point's ground
// point's horizon.
//
// The ground point's Sun is looked at first, alone. While it stands v deg
// above the horizon it cannot set within v / max_sun_rate_deg_per_day days,
// so the steps before then are passed without computing them: the steps
// kept are those of computing every step.
int night_steps(const Campaign *campaign, const NightSummary *night, SkyTrack *track,
                NightStep *steps) {
    const int g = ground_site(campaign);
    const double step_days = campaign->step_min / MINUTES_PER_DAY;
    const double first = std::ceil(night->start * MINUTES_PER_DAY / campaign->step_min - 1e-9);
    const double sun_rate = max_sun_rate_deg_per_day(campaign->sites[g].lat_deg);
    double sun_up_until = night->start;
    int count = 0;
    for (int k = 0; count < MAX_NIGHT_STEPS; ++k) {
        const double mjd = (first + k) * step_days;
        if (mjd >= night->end) {
            break;
        }
        if (mjd < sun_up_until) {
            continue;
        }
        NightStep *step = &steps[count];
        if (!sky_track_shared(mjd, track, &step->sky)) {
            continue;
        }
        sky_track_site(&campaign->sites[g], campaign->pressure_hpa[g], g, track, &step->sky);
        const double ground_sun = sun_altitude_deg(&step->sky, g);
        if (ground_sun >= 0.0) {
            sun_up_until = mjd + ground_sun / sun_rate;
            continue;
        }
        // A row: the stations too, on the same shared parts; their Sun is
        // the geometric one that darkness is judged on.
        for (int i = 0; i < g; ++i) {
            sky_track_site(&campaign->sites[i], campaign->pressure_hpa[i], i, track, &step->sky);
            step->sun_alt_deg[i] = sun_geometric_altitude_deg(&step->sky, i);
        }
        step->sky.site_count = campaign->site_count;
        step->sun_alt_deg[g] = ground_sun;
        camera_limits(campaign, step);
        step->moon_alt_deg = moon_altitude_deg(&step->sky, g);
        step->moon_illum = moon_illuminated_fraction(&step->sky);
        ++count;
    }
    return count;
}

} // namespace

void station_summaries(const Campaign *campaign, const double *classic_az_south_deg,
                       const double *classic_el_deg, double mjd, StationSummary *summary) {
    SkyInstant sky;
    const bool have_sky =
        sky_instant(mjd, campaign->sites, campaign->pressure_hpa, campaign->site_count, &sky);
    for (int i = 0; i < campaign->station_count; ++i) {
        StationSummary *u = &summary[i];
        station_view(&campaign->aim, &campaign->sites[i], &u->view);
        u->elevation_deg = u->view.elevation_deg;
        if (have_sky && campaign->refraction) {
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

bool run_nights(const Campaign *campaign, const SkyStream *streams, int stream_count,
                NightReader *readers, int reader_count, NightStep *steps) {
    const int pairs = pair_count(campaign->station_count);
    bool wants_view = false;
    for (int r = 0; r < reader_count; ++r) {
        wants_view = wants_view || readers[r].wants_view;
    }
    // Each stream's activity profile, once per run.
    std::vector<ActivityProfile> profiles(static_cast<size_t>(stream_count));
    std::vector<StreamMaxima> maxima(static_cast<size_t>(stream_count), StreamMaxima{});
    bool any_zhr = false;
    for (int s = 0; s < stream_count; ++s) {
        activity_profile(&streams[s], &profiles[static_cast<size_t>(s)]);
        any_zhr = any_zhr || streams[s].zhr_known;
    }
    // Each step's solar longitude, for the activity of every stream.
    std::vector<double> step_longitude(static_cast<size_t>(MAX_NIGHT_STEPS), 0.0);
    SkyTrack track;
    sky_track_init(&track);
    for (int n = 0; n < campaign->night_count; ++n) {
        NightSummary night;
        summarise_night(campaign, campaign->first_mjd + n, &track, &night);
        const int step_count = night_steps(campaign, &night, &track, steps);
        for (int k = 0; any_zhr && k < step_count; ++k) {
            step_longitude[static_cast<size_t>(k)] =
                solar_longitude_of_earth_deg(steps[k].sky.earth_helio_au);
        }
        if (wants_view) {
            fill_view(campaign, steps, step_count, &track, &night);
        }
        for (int r = 0; r < reader_count; ++r) {
            const NightReader *reader = &readers[r];
            if (reader->night != nullptr &&
                !reader->night(reader->context, &night, steps, step_count, n)) {
                return false;
            }
        }
        for (int s = 0; s < stream_count; ++s) {
            const SkyStream *stream = &streams[s];
            if (!stream_active_on_night(&stream->record, night.month, night.day)) {
                continue;
            }
            for (int r = 0; r < reader_count; ++r) {
                if (readers[r].stream_begin != nullptr) {
                    readers[r].stream_begin(readers[r].context, stream, s);
                }
            }
            // The radiant drifts from the maximum nearest the night.
            const double max_mjd = nearest_maximum_kept(stream, 0.5 * (night.start + night.end),
                                                        &maxima[static_cast<size_t>(s)]);
            PairBest best[MAX_PAIRS] = {};
            for (int k = 0; k < step_count; ++k) {
                StreamRow row;
                compute_row(campaign, &steps[k], stream, &profiles[static_cast<size_t>(s)], max_mjd,
                            step_longitude[static_cast<size_t>(k)], &row);
                for (int r = 0; r < reader_count; ++r) {
                    if (readers[r].stream_row != nullptr) {
                        readers[r].stream_row(readers[r].context, &steps[k], &row);
                    }
                }
                for (int p = 0; p < pairs; ++p) {
                    note_best_row(row.expected[p], row.mjd, row.angle_deg[p], &best[p]);
                }
            }
            for (int r = 0; r < reader_count; ++r) {
                if (readers[r].stream_end != nullptr &&
                    !readers[r].stream_end(readers[r].context, best)) {
                    return false;
                }
            }
        }
    }
    for (int r = 0; r < reader_count; ++r) {
        if (readers[r].finish != nullptr && !readers[r].finish(readers[r].context)) {
            return false;
        }
    }
    return true;
}
