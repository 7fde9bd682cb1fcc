/*
 * Lays out a campaign's nights and samples the sky along them on one time grid counted from MJD 0.
 * Planning comes first, because both samplers read a night's slice of the active stream list from
 * it. One sampler fills full steps for rows; the other collects compact steps that can count, over
 * the nights of several longitudes, which must be set after planning since planning resets them.
 * Each compact night is built in its own container with row numbers starting at 0, and joining
 * shifts them into one table. Within a step, the shared parts of the sky are set before any site
 * is added.
 */
#include "engine/night_table.h"

#include <cmath>
#include <cstring>

#include <erfam.h>

#include "engine/best_rows.h"
#include "sky/geodesy.h"
#include "sky/meteor_flux.h"
#include "sky/nights.h"
#include "sky/solar_longitude.h"

namespace {

constexpr double MINUTES_PER_DAY = 1440.0;
// A step within this fraction of a step of a night's start is on it.
constexpr double FIRST_STEP_TOLERANCE = 1e-9;

// The parts of an instant that every site shares, copied between a
// SkyInstant and a SharedSky, either way: one list of them for both.
template <typename From, typename To>
void copy_shared(const From *from, To *to) {
    // A field added to SharedSky must be listed here too, or it is lost in both directions. The
    // Earth's velocity is not among them, which is why a counting step stores its apex separately.
    to->mjd_utc = from->mjd_utc;
    to->tt1 = from->tt1;
    to->tt2 = from->tt2;
    to->era = from->era;
    std::memcpy(to->earth_helio_au, from->earth_helio_au, sizeof to->earth_helio_au);
    std::memcpy(to->moon_geo_au, from->moon_geo_au, sizeof to->moon_geo_au);
    std::memcpy(to->earth_bary_pv, from->earth_bary_pv, sizeof to->earth_bary_pv);
    to->cip_x = from->cip_x;
    to->cip_y = from->cip_y;
    to->cio_s = from->cio_s;
    std::memcpy(to->cio_bpn, from->cio_bpn, sizeof to->cio_bpn);
    std::memcpy(to->earth_turn, from->earth_turn, sizeof to->earth_turn);
    std::memcpy(to->polar_motion, from->polar_motion, sizeof to->polar_motion);
    to->sin_era = from->sin_era;
    to->cos_era = from->cos_era;
}

// The earliest start and latest end of a night over the longitudes served.
void night_span(double mjd_date, const double *lons, int lon_count, double *start, double *end) {
    // Starts of 60000.70 and 60000.74 with ends of 60001.20 and 60001.26 give 60000.70 to
    // 60001.26. The first longitude sets both values, so with none the outputs are left untouched.
    for (int i = 0; i < lon_count; ++i) {
        double s = 0.0;
        double e = 0.0;
        night_bounds(mjd_date, lons[i], &s, &e);
        *start = i == 0 ? s : std::fmin(*start, s);
        *end = i == 0 ? e : std::fmax(*end, e);
    }
}

} // namespace

double first_step_index(double start_mjd, int step_min) {
    // Rounds up to the next whole step. With 5 minute steps, a start of 60000.7503 lies
    // 17280216.09 steps from MJD 0, so the index is 17280217.
    return std::ceil(start_mjd * MINUTES_PER_DAY / step_min - FIRST_STEP_TOLERANCE);
}

void plan_nights(const Campaign *campaign, const SkyStream *streams, int stream_count,
                 StepKeep keep, NightTable *table) {
    table->keep = keep;
    table->night_count = campaign->night_count;
    table->first_mjd = campaign->first_mjd;
    table->step_min = campaign->step_min;
    // Everything from an earlier plan is dropped here and below, so a table can be planned again.
    table->nights.assign(static_cast<size_t>(campaign->night_count), NightPlan{});
    table->active.clear();
    table->profiles.assign(static_cast<size_t>(stream_count), ActivityProfile{});
    table->steps.clear();
    table->night_first.clear();
    table->rows.clear();
    // The plan serves just the aiming longitude. counting_longitudes replaces this entry, so it
    // has to be called after planning.
    table->lons[0] = campaign->aim.lon_deg;
    table->lon_count = 1;
    for (int s = 0; s < stream_count; ++s) {
        activity_profile(&streams[s], &table->profiles[static_cast<size_t>(s)]);
    }
    // One entry per stream, living across the whole loop, lets nearest_maximum_kept reuse what it
    // found on earlier nights.
    std::vector<StreamMaxima> maxima(static_cast<size_t>(stream_count), StreamMaxima{});
    for (int n = 0; n < campaign->night_count; ++n) {
        NightPlan *plan = &table->nights[static_cast<size_t>(n)];
        plan->date_mjd = campaign->first_mjd + n;
        night_date(plan->date_mjd, &plan->year, &plan->month, &plan->day);
        night_bounds(plan->date_mjd, campaign->aim.lon_deg, &plan->start, &plan->end);
        // The list's length before this night's streams are added; the growth gives active_count.
        // Going from 7 entries to 10 means first 7, count 3. An index is stored because the vector
        // may move as it grows.
        plan->first_active = static_cast<int>(table->active.size());
        for (int s = 0; s < stream_count; ++s) {
            // Both users of the active list test for the sporadic background before reading
            // max_mjd, so the NaN does not reach a radiant calculation.
            if (streams[s].sporadic) {
                table->active.push_back({s, std::nan("")}); // every night, no radiant
                continue;
            }
            if (!stream_active_on_night(&streams[s].record, plan->month, plan->day)) {
                continue;
            }
            // The radiant drifts from the maximum nearest the night.
            const double max_mjd = nearest_maximum_kept(
                &streams[s], 0.5 * (plan->start + plan->end), &maxima[static_cast<size_t>(s)]);
            table->active.push_back({s, max_mjd});
        }
        plan->active_count = static_cast<int>(table->active.size()) - plan->first_active;
    }
}

void camera_skies(const Campaign *campaign, const SkyInstant *sky, MoonSky *moon, SunSky *sun,
                  double *sky_loss) {
    // The phase does not depend on the station here, so it is worked out once before the loop.
    const double phase_deg = moon_phase_angle(sky) * ERFA_DR2D;
    for (int i = 0; i < campaign->station_count; ++i) {
        double az = 0.0;
        double alt = 0.0;
        // The Moon's and Sun's parts are held in locals because the loss needs both, even when the
        // caller passes null for either.
        MoonSky m;
        moon_observed(sky, i, &az, &alt);
        moon_sky(az, alt, phase_deg, campaign->extinction, &m);
        SunSky u;
        // Reuses az and alt, so the Moon's part must already have been taken from them.
        sun_geometric_place(sky, i, &az, &alt);
        sun_sky(az, alt, &u);
        if (moon != nullptr) {
            moon[i] = m;
        }
        if (sun != nullptr) {
            sun[i] = u;
        }
        if (sky_loss != nullptr) {
            sky_loss[i] = field_sky_loss(&campaign->sight_sky[i], &m, &u, campaign->extinction);
        }
    }
}

void apex_ecef(const SkyInstant *sky, double apex[3]) {
    double ra = 0.0;
    double dec = 0.0;
    // Only the direction is wanted, so the velocity's length drops out. The cast is there for a
    // parameter that is not const; ERFA reads the vector without changing it.
    eraC2s(const_cast<double *>(sky->earth_helio_vel), &ra, &dec);
    icrs_to_ecef(ra, dec, sky, apex);
}

int night_row_steps(const Campaign *campaign, const NightPlan *plan, SkyTrack *track,
                    NightStep *steps) {
    const int g = ground_site(campaign);
    const double step_days = campaign->step_min / MINUTES_PER_DAY;
    const double first = first_step_index(plan->start, campaign->step_min);
    const double sun_rate = max_sun_rate_deg_per_day(campaign->sites[g].lat_deg);
    double sun_up_until = plan->start;
    int count = 0;
    // The limit is on steps kept, not steps tried, so daytime steps use up no room in the buffer.
    for (int k = 0; count < MAX_NIGHT_STEPS; ++k) {
        // Multiplied out from a whole index instead of adding step after step, so rounding does
        // not build up. counting_night forms its instants in the same way, so equal indices give
        // equal instants.
        const double mjd = (first + k) * step_days;
        if (mjd >= plan->end) {
            break;
        }
        // Passes over the steps for which the last computed altitude already rules out a sunset.
        if (mjd < sun_up_until) {
            continue;
        }
        NightStep *step = &steps[count];
        // An instant without a sky is left out; count has not moved, so the next step reuses the
        // slot.
        if (!sky_track_shared(mjd, track, &step->sky)) {
            continue;
        }
        // The ground point alone decides whether this is a row, so a daytime step costs one site
        // instead of all of them.
        sky_track_site(&campaign->sites[g], campaign->pressure_hpa[g], g, track, &step->sky);
        const double ground_sun = sun_altitude_deg(&step->sky, g);
        // An altitude of exactly 0 still counts as up, but then sets no wait, so the next step is
        // computed.
        if (ground_sun >= 0.0) {
            // At 30 deg up and a rate of 300 deg per day, the Sun needs at least 0.1 day, or 144
            // minutes. With 5 minute steps the next 28 are passed over and the one at 145 minutes
            // is computed. The rate must be an upper bound, or rows after sunset would be missed.
            sun_up_until = mjd + ground_sun / sun_rate;
            continue;
        }
        // A row: the stations too, on the same shared parts; their Sun is
        // the geometric one that darkness is judged on.
        for (int i = 0; i < g; ++i) {
            sky_track_site(&campaign->sites[i], campaign->pressure_hpa[i], i, track, &step->sky);
            step->sun_alt_deg[i] = sun_geometric_altitude_deg(&step->sky, i);
        }
        // Set once all sites are filled and before the calls below, since the apex's turn to
        // Earth-fixed axes takes the last counted site as the ground point.
        step->sky.site_count = campaign->site_count;
        step->sun_alt_deg[g] = ground_sun;
        camera_skies(campaign, &step->sky, nullptr, nullptr, step->sky_loss);
        apex_ecef(&step->sky, step->apex);
        step->moon_alt_deg = moon_altitude_deg(&step->sky, g);
        step->moon_illum = moon_illuminated_fraction(&step->sky);
        ++count;
    }
    return count;
}

void stream_at_step(const SkyStream *stream, const ActivityProfile *profile, double max_mjd,
                    double solar_lon_deg, const SkyInstant *sky, double *ra_deg, double *dec_deg,
                    StreamStep *step) {
    stream_radiant_at(&stream->record, max_mjd, sky->mjd_utc, ra_deg, dec_deg);
    icrs_to_ecef(*ra_deg * ERFA_DD2R, *dec_deg * ERFA_DD2R, sky, step->radiant);
    step->zhr_known = stream->zhr_known;
    // A 0 here can mean an unknown ZHR or real inactivity; zhr_known tells the two apart.
    step->zhr = stream->zhr_known ? profile_zhr(profile, solar_lon_deg) : 0.0;
    step->flux = flux_per_km2_h(step->zhr, stream->r);
    step->r = stream->r;
    step->v_km_s = stream_speed_km_s(stream);
    step->sporadic = false;
}

void sporadic_at_step(const SkyStream *stream, StreamStep *step) {
    *step = StreamStep{};
    // The reset above leaves the radiant and flux at 0, so a caller must not take that flux as a
    // sign of no activity.
    step->zhr_known = true;
    step->zhr = stream->zhr;
    step->r = stream->r;
    step->v_km_s = stream->v_inf_km_s;
    step->sporadic = true;
}

void counting_longitudes(double lon_west_deg, double lon_east_deg, NightTable *table) {
    // Starts over, dropping the single longitude set by plan_nights. At most four entries follow,
    // which is what lons holds.
    table->lon_count = 0;
    table->lons[table->lon_count++] = reduced_longitude(lon_west_deg);
    table->lons[table->lon_count++] = reduced_longitude(lon_east_deg);
    // Finds the first antimeridian at or east of the west end. A range from 170 to 190 gives 180,
    // which lies inside; one from 190 to 200 gives 540, which does not.
    const double turn_east = std::ceil((lon_west_deg - 180.0) / 360.0) * 360.0 + 180.0;
    if (turn_east <= lon_east_deg) {
        table->lons[table->lon_count++] = 180.0;
        // The nearest value east of -180, so the two sides of the line stay distinct longitudes.
        // The earliest start or latest end may fall at the line and not at the range's ends.
        table->lons[table->lon_count++] = std::nextafter(-180.0, 0.0);
    }
}

void counting_night(const NightTable *table, const Campaign *base, const SkyStream *streams,
                    int only_stream, int n, CountingNight *out) {
    const NightPlan *plan = &table->nights[static_cast<size_t>(n)];
    // The streams counted on this night: a known ZHR, and the one asked for.
    std::vector<const ActiveStream *> counted;
    // A stream with an unknown ZHR is left out even when it is the one asked for by only_stream.
    for (int a = 0; a < plan->active_count; ++a) {
        const ActiveStream *stream = &table->active[static_cast<size_t>(plan->first_active + a)];
        if ((only_stream < 0 || stream->stream == only_stream) &&
            streams[stream->stream].zhr_known) {
            counted.push_back(stream);
        }
    }
    // Leaves out as it was given. An empty night is valid and joins as one with no steps.
    if (counted.empty()) {
        return;
    }
    double start = 0.0;
    double end = 0.0;
    night_span(plan->date_mjd, table->lons, table->lon_count, &start, &end);
    const double step_days = base->step_min / MINUTES_PER_DAY;
    const int g = ground_site(base);
    // Each call has its own track and otherwise only reads the table and campaign, which lets
    // nights be built in parallel with separate outputs.
    SkyTrack track;
    sky_track_init(&track);
    for (double j = first_step_index(start, base->step_min);; j += 1.0) {
        const double mjd = j * step_days;
        if (mjd >= end) {
            break;
        }
        SkyInstant sky;
        if (!sky_track_shared(mjd, &track, &sky)) {
            continue;
        }
        TableStep step = {};
        int dark_count = 0;
        for (int i = 0; i < base->station_count; ++i) {
            sky_track_site(&base->sites[i], base->pressure_hpa[i], i, &track, &sky);
            if (station_dark(sun_geometric_altitude_deg(&sky, i), base->sun_limit_deg)) {
                // Stations 0 and 2 dark give binary 101, which is 5. There is one bit per station,
                // so their number must fit in an unsigned.
                step.dark |= 1U << i;
                ++dark_count;
            }
        }
        // A pair needs two dark stations. Testing now spares the ground point, the Moon and the
        // streams for steps that cannot count.
        if (dark_count < 2) {
            continue;
        }
        copy_shared(&sky, &step.sky);
        // Comes before the Sun, camera and apex calls, which use this site; site_count then marks
        // it as the last one.
        sky_track_site(&base->sites[g], base->pressure_hpa[g], g, &track, &sky);
        sky.site_count = base->site_count;
        step.mjd = mjd;
        step.step_index = j;
        double ra = 0.0;
        double dec = 0.0;
        sun_icrs(&sky, g, &ra, &dec);
        icrs_to_ecef(ra, dec, &sky, step.sun_ecef);
        // Keeps the Moon's and Sun's parts for each camera and asks for no combined loss, hence
        // the null.
        camera_skies(base, &sky, step.moon, step.sun, nullptr);
        apex_ecef(&sky, step.apex);
        step.first_row = static_cast<int>(out->rows.size());
        const double lambda = solar_longitude_of_earth_deg(sky.earth_helio_au);
        for (const ActiveStream *stream : counted) {
            const int s = stream->stream;
            StreamStep row = {};
            if (streams[s].sporadic) {
                sporadic_at_step(&streams[s], &row);
            } else {
                double ra_deg = 0.0;
                double dec_deg = 0.0;
                stream_at_step(&streams[s], &table->profiles[static_cast<size_t>(s)],
                               stream->max_mjd, lambda, &sky, &ra_deg, &dec_deg, &row);
                // Written as a negation so that a NaN flux is dropped as well. The background
                // skips this test because its flux is still 0 at this point.
                if (!(row.flux > 0.0)) {
                    continue;
                }
            }
            // Neither of the two calls above sets the stream index, so it is filled in here.
            row.stream = s;
            out->rows.push_back(row);
        }
        step.row_count = static_cast<int>(out->rows.size()) - step.first_row;
        // A step whose streams were all dropped has added no rows, so leaving it out keeps the row
        // ranges of its neighbours intact.
        if (step.row_count > 0) {
            out->steps.push_back(step);
        }
    }
}

void restore_shared_sky(const SharedSky *shared, SkyInstant *sky) {
    copy_shared(shared, sky);
    // Marks the sky as having no sites, so that nothing left in the site arrays counts as worked
    // out.
    sky->site_count = 0;
}

void join_counting_nights(const CountingNight *nights, NightTable *table) {
    table->steps.clear();
    table->rows.clear();
    // One more entry than nights, starting at 0, so each night's end is the next one's start.
    // Nights of 3, 0 and 2 steps give 0, 3, 3, 5.
    table->night_first.assign(static_cast<size_t>(table->night_count) + 1, 0);
    for (int n = 0; n < table->night_count; ++n) {
        const CountingNight &night = nights[n];
        // Must be read before this night's rows are appended. With 40 rows already joined, a step
        // whose first_row is 6 moves to 46.
        const int row_offset = static_cast<int>(table->rows.size());
        // Taken by value, so the shift changes the copy and leaves the night's own steps as they
        // were.
        for (TableStep step : night.steps) {
            step.first_row += row_offset;
            table->steps.push_back(step);
        }
        table->rows.insert(table->rows.end(), night.rows.begin(), night.rows.end());
        table->night_first[static_cast<size_t>(n) + 1] = static_cast<int>(table->steps.size());
    }
}
