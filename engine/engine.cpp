/*
 * Walks a planned campaign night by night and turns each stream's state at each step into rows for
 * the station pairs, which it passes to callbacks. For a night it first builds the summary, then
 * fills the caller's step buffer, then derives per-step data that the streams share; only after
 * that does the optional view widen around the first and last step. One sky track serves the whole
 * run, and the step buffer is overwritten each night. A sky that cannot be worked out leaves a gap
 * and the run goes on, while a callback returning false ends it. Station pointings are worked out
 * separately, for a single instant.
 */
#include "engine/engine.h"

#include <cmath>
#include <vector>

#include "engine/aim_geometry.h"
#include "sky/nights.h"
#include "sky/solar_longitude.h"

namespace {

constexpr double HOURS_PER_DAY = 24.0;
// Whole hours of a night's view before its first row and after its last.
constexpr double VIEW_MARGIN_H = 1.0;
// Hours within this of a whole hour count as on it.
constexpr double WHOLE_HOUR_TOLERANCE_H = 1e-6;

// The instant's Sun and Moon.
bool fill_step(const Campaign *campaign, double mjd, SkyTrack *track, NightStep *step) {
    // On failure the rest of the step is left unset, so a caller must not read it after a false
    // return.
    if (!sky_track_instant(mjd, campaign->sites, campaign->pressure_hpa, campaign->site_count,
                           track, &step->sky)) {
        return false;
    }
    // Indices below ground_site are the stations and ground_site itself is the ground point. The
    // two use different Sun altitudes, so the ground point stays out of this loop.
    for (int i = 0; i < ground_site(campaign); ++i) {
        step->sun_alt_deg[i] = sun_geometric_altitude_deg(&step->sky, i);
    }
    step->sun_alt_deg[ground_site(campaign)] = sun_altitude_deg(&step->sky, ground_site(campaign));
    step->moon_alt_deg = moon_altitude_deg(&step->sky, ground_site(campaign));
    step->moon_illum = moon_illuminated_fraction(&step->sky);
    camera_skies(campaign, &step->sky, nullptr, nullptr, step->sky_loss);
    return true;
}

// The night's dark window, Moon and the pointing at mid-dark.
void summarise_night(const Campaign *campaign, const NightPlan *plan, SkyTrack *track,
                     NightSummary *night) {
    night->year = plan->year;
    night->month = plan->month;
    night->day = plan->day;
    night->date_mjd = plan->date_mjd;
    night->start = plan->start;
    night->end = plan->end;
    // The flag set here steers the rest: it picks the midpoint, and chooses between the lowest Sun
    // and the Moon spans with the pointings.
    night->has_dark = dark_window(campaign, night->start, night->end, track, &night->dark);
    // Cleared before the early returns below, so that a night without a window or a view reads as
    // having no spans. The pointing and Moon distance arrays are filled only when a dark window
    // exists.
    night->moon_spans = 0;
    night->has_sun_down = false;
    night->view_moon_spans = 0;
    // A window from 60000.9 to 60001.1 gives 60001.0. Without a window the middle of the night
    // stands in, so the Moon's values still have an instant.
    const double mid = night->has_dark ? 0.5 * (night->dark.start + night->dark.end)
                                       : 0.5 * (night->start + night->end);
    NightStep at_mid;
    // Without a sky at the midpoint there is no Moon or pointing to give, so the night is passed
    // on as having no dark window, even if one was found.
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
        // Each station has its own azimuth and elevation toward the shared aiming point, hence its
        // own sky position. ERFA works in radians, so degrees are converted on the way in and out.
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
        // Taken for this station's site, because the Moon is near enough for its direction to
        // shift between sites. The separation is then measured from this station's own pointing.
        moon_icrs(&at_mid.sky, i, &moon_ra, &moon_dec);
        night->moon_distance_deg[i] = eraSeps(ra, dec, moon_ra, moon_dec) * ERFA_DR2D;
    }
}

// The night's view: the hours after sunset, the rows widened to whole hours
// and the Moon's spans within them.
void fill_view(const Campaign *campaign, const NightStep *steps, int step_count, SkyTrack *track,
               NightSummary *night) {
    // Hours run on past 24 after midnight UT: with a date of 60000, a night from 60000.75 to
    // 60001.25 becomes 18 to 30.
    const double night_start_h = (night->start - night->date_mjd) * HOURS_PER_DAY;
    const double night_end_h = (night->end - night->date_mjd) * HOURS_PER_DAY;
    night->view_start_h = night_start_h;
    night->view_end_h = night_end_h;
    // With no rows the view keeps the night's own bounds set above.
    if (step_count > 0) {
        // Rows from 20.5 h to 27.25 h round out to 20 and 28, and the margin makes the view 19 to
        // 29. The night's bounds then clip it, so the view never reaches outside the night.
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
    // Back from hours to MJD, since the Moon's spans are searched between instants. This must
    // follow the widening, or the spans would cover the whole night instead of the view.
    const TimeSpan view = {night->date_mjd + night->view_start_h / HOURS_PER_DAY,
                           night->date_mjd + night->view_end_h / HOURS_PER_DAY};
    night->view_moon_spans = moon_up_spans(campaign, &view, track, night->view_moon_up);
}

} // namespace

void station_summaries(const Campaign *campaign, const double *classic_az_south_deg,
                       const double *classic_el_deg, double mjd, StationSummary *summary) {
    // Needed for refraction alone. If it fails, the summaries are still filled and the elevation
    // stays geometric.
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
        // Turns the zero point from north to south: 270 becomes 450 and wraps to 90, which is west
        // in the classic convention.
        u->azimuth_south_deg = std::fmod(u->view.azimuth_deg + 180.0, 360.0);
        u->classic_azimuth_deg = classic_az_south_deg[i];
        u->classic_elevation_deg = classic_el_deg[i];
    }
}

bool run_nights(const Campaign *campaign, const SkyStream *streams, int stream_count,
                NightReader *readers, int reader_count, NightStep *steps) {
    // One reader asking for the view is enough to have it filled, and all readers are then handed
    // the same filled summary.
    bool wants_view = false;
    for (int r = 0; r < reader_count; ++r) {
        wants_view = wants_view || readers[r].wants_view;
    }
    NightTable table;
    plan_nights(campaign, streams, stream_count, KEEP_ROW_STEPS, &table);
    for (int r = 0; r < reader_count; ++r) {
        if (readers[r].plan != nullptr) {
            readers[r].plan(readers[r].context, &table);
        }
    }
    // The solar longitude matters only for a stream's activity profile, which stream_at_step
    // consults where the ZHR is known. If no stream has one, the longitudes stay 0 and do not
    // affect a result.
    bool any_zhr = false;
    for (int s = 0; s < stream_count; ++s) {
        any_zhr = any_zhr || streams[s].zhr_known;
    }
    StepGeometry geometry;
    step_geometry(campaign, &geometry);
    // The cells the pairs' counts are summed over: the campaign's own
    // aiming geometry, made once for the run.
    AimCells cells;
    {
        // aim_geometry takes a campaign it can write to, so it gets a copy. The copy ends with
        // this block and only the cells are kept.
        Campaign aimed = *campaign;
        const CampaignPlace aim = {campaign->aim.lat_deg, campaign->aim.lon_deg,
                                   campaign->aim.height_km};
        aim_geometry(&aim, &aimed, &cells);
    }
    // Each step's solar longitude, for the activity of every stream, and
    // its sky as the evaluation reads it.
    std::vector<double> step_longitude(static_cast<size_t>(MAX_NIGHT_STEPS), 0.0);
    // Sized once for the longest night. night_row_steps returns at most MAX_NIGHT_STEPS, so an
    // index below step_count fits; older entries beyond it are left from earlier nights and must
    // not be read.
    std::vector<StepSky> step_sky(static_cast<size_t>(MAX_NIGHT_STEPS));
    SkyTrack track;
    sky_track_init(&track);
    for (int n = 0; n < campaign->night_count; ++n) {
        const NightPlan *plan = &table.nights[static_cast<size_t>(n)];
        NightSummary night;
        summarise_night(campaign, plan, &track, &night);
        // Overwrites the previous night's steps in the caller's buffer, so a reader that needs
        // them later must copy them during its calls.
        const int step_count = night_row_steps(campaign, plan, &track, steps);
        for (int k = 0; k < step_count; ++k) {
            if (any_zhr) {
                step_longitude[static_cast<size_t>(k)] =
                    solar_longitude_of_earth_deg(steps[k].sky.earth_helio_au);
            }
            // Worked out once per step here, then reused by each stream active on the night.
            row_step_sky(campaign, &steps[k], &step_sky[static_cast<size_t>(k)]);
        }
        if (wants_view) {
            fill_view(campaign, steps, step_count, &track, &night);
        }
        for (int r = 0; r < reader_count; ++r) {
            const NightReader *reader = &readers[r];
            // Stopping here also skips the readers after this one, and no reader's finish is
            // called.
            if (reader->night != nullptr &&
                !reader->night(reader->context, &night, steps, step_count, n)) {
                return false;
            }
        }
        for (int a = 0; a < plan->active_count; ++a) {
            // The night's streams are a slice of one shared list: first_active 5 with active_count
            // 3 means entries 5, 6 and 7.
            const ActiveStream *active = &table.active[static_cast<size_t>(plan->first_active + a)];
            const SkyStream *stream = &streams[active->stream];
            for (int r = 0; r < reader_count; ++r) {
                if (readers[r].stream_begin != nullptr) {
                    readers[r].stream_begin(readers[r].context, stream, active->stream);
                }
            }
            // Zeroed for each stream on each night, so that best rows never carry over from
            // another one.
            PairBest best[MAX_PAIRS] = {};
            for (int k = 0; k < step_count; ++k) {
                const NightStep *step = &steps[k];
                StreamStep at;
                StreamRow row;
                row.mjd = step->sky.mjd_utc;
                // The background has no radiant of its own, so this branch works out no station
                // altitudes for the row.
                if (stream->sporadic) {
                    sporadic_at_step(stream, &at);
                } else {
                    double ra_deg = 0.0;
                    double dec_deg = 0.0;
                    // Gives the radiant twice: Earth-fixed in the step state for the evaluation,
                    // and as J2000 angles for the station altitudes below.
                    stream_at_step(stream, &table.profiles[static_cast<size_t>(active->stream)],
                                   active->max_mjd, step_longitude[static_cast<size_t>(k)],
                                   &step->sky, &ra_deg, &dec_deg, &at);
                    const double ra = ra_deg * ERFA_DD2R;
                    const double dec = dec_deg * ERFA_DD2R;
                    // Each station sees the radiant at a slightly different height, so the
                    // altitude is taken with that station's own astrometry. The azimuth is not
                    // kept.
                    for (int i = 0; i < campaign->station_count; ++i) {
                        double az = 0.0;
                        double alt = 0.0;
                        observed_place(ra, dec, &step->sky.astrom[i], &az, &alt);
                        row.radiant_alt_deg[i] = alt * ERFA_DR2D;
                    }
                }
                evaluate_step(campaign, &cells, &geometry, &at, 1, FILL_ROWS,
                              &step_sky[static_cast<size_t>(k)], &row, nullptr);
                // A row is passed on for each step, with no test of what its pairs expect, so
                // readers do their own filtering.
                for (int r = 0; r < reader_count; ++r) {
                    if (readers[r].stream_row != nullptr) {
                        readers[r].stream_row(readers[r].context, step, &row);
                    }
                }
                for (int p = 0; p < geometry.pairs; ++p) {
                    note_best_row(row.expected[p], row.mjd, row.angle_deg[p], &best[p]);
                }
            }
            // Also reached when the night had no steps: readers then get a begin, no rows, and an
            // end with best still all zero.
            for (int r = 0; r < reader_count; ++r) {
                if (readers[r].stream_end != nullptr &&
                    !readers[r].stream_end(readers[r].context, best)) {
                    return false;
                }
            }
        }
    }
    // Runs after the last night, even for a campaign of no nights. The first reader to return
    // false keeps the later ones from finishing.
    for (int r = 0; r < reader_count; ++r) {
        if (readers[r].finish != nullptr && !readers[r].finish(readers[r].context)) {
            return false;
        }
    }
    return true;
}
