/*
 * Splits the count of expected meteors into a slow part done once and a fast part repeated for
 * each aiming point. build_aim_astronomy fills the table: build_night works out one night's steps
 * and stream rows into its own NightTable, the nights run in parallel, and a serial loop joins
 * them in order. aim_campaign then makes a campaign aimed at a trial point, and aim_expected walks
 * the table with it, dropping steps outside that point's nights and summing over rows and pairs.
 * Builder and reader share first_step_index and the same step arithmetic, so they agree on which
 * instants belong to a night.
 */
#include "engine/aim_astronomy.h"

#include <cmath>
#include <cstring>

#include <tbb/parallel_for.h>

#include "engine/aim_geometry.h"
#include "engine/best_rows.h"
#include "sky/activity.h"
#include "sky/convergence.h"
#include "sky/darkness.h"
#include "sky/meteor_flux.h"
#include "sky/nights.h"
#include "sky/sky_brightness.h"
#include "sky/solar_longitude.h"

namespace {

constexpr double MINUTES_PER_DAY = 1440.0;
// The night engine's tolerance on a night's first step (night_steps).
constexpr double FIRST_STEP_TOLERANCE = 1e-9;
// The ground point's Sun from its Earth-fixed direction: surely down more
// than this far below the horizon (refraction lifts it less than a degree),
// surely up this far above it (it lifts, never lowers, and the direction
// from the Earth's centre is within 0.003 deg of the ground point's), deg.
constexpr double SURELY_DOWN_DEG = -1.5;
constexpr double SURELY_UP_DEG = 0.05;

// The run's grid index of a night's first step: the first whole step at or
// after its start, as the engine takes it.
double first_step_index(double start, int step_min) {
    // The grid counts from MJD 0, not from the night's start, so different longitudes share the
    // same instants. With 10-minute steps a night starting at MJD 60000.5 gives 60000.5 * 1440 /
    // 10 = 8640072 exactly, and one starting at 60000.503 gives 8640072.432, taken up to 8640073.
    return std::ceil(start * MINUTES_PER_DAY / step_min - FIRST_STEP_TOLERANCE);
}

// The parts of an instant that every site shares, copied between a
// SkyInstant and an AimSharedSky, either way: one list of them for both.
template <typename From, typename To>
void copy_shared(const From *from, To *to) {
    // A shared field added to AimSharedSky must be added here too, or restore_shared would hand on
    // an instant with that field unset.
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

// An instant made of its kept shared parts, with no site yet.
void restore_shared(const AimSharedSky *shared, SkyInstant *sky) {
    copy_shared(shared, sky);
    // The count is zeroed because the kept parts hold no site; a site must be put in with
    // sky_instant_site before its altitude is asked for.
    sky->site_count = 0;
}

// One night's steps and rows.
struct NightTable {
    // While a night stands alone, first_row in its steps counts from the start of its own rows;
    // the join in build_aim_astronomy shifts it.
    std::vector<AimStep> steps;
    std::vector<AimStreamRow> rows;
    bool ok = true;
};

// The earliest start and latest end of a night over the longitudes served.
void night_span(double mjd_date, const double *lons, int lon_count, double *start, double *end) {
    // The first longitude sets both ends and the later ones only widen them, so lon_count must be
    // at least 1. Nights of 60000.4 to 60001.4 and 60000.6 to 60001.6 give 60000.4 to 60001.6.
    for (int i = 0; i < lon_count; ++i) {
        double s = 0.0;
        double e = 0.0;
        night_bounds(mjd_date, lons[i], &s, &e);
        *start = i == 0 ? s : std::fmin(*start, s);
        *end = i == 0 ? e : std::fmax(*end, e);
    }
}

// Works out night n into out, which must come in empty. It picks the night's streams first, then
// walks the grid over the widest span of the longitudes, and keeps a step only if two stations are
// dark and some stream has a positive flux. It writes to nothing but out, which lets the nights
// run side by side.
void build_night(const Campaign *base, const SkyStream *streams, int stream_count, int only_stream,
                 const ActivityProfile *profiles, const double *lons, int lon_count, int n,
                 NightTable *out) {
    const double mjd_date = base->first_mjd + n;
    int year = 0;
    int month = 0;
    int day = 0;
    night_date(mjd_date, &year, &month, &day);
    // The streams counted on this night and the maxima they drift from
    // (nearest the middle of the given point's night, as the engine's).
    double given_start = 0.0;
    double given_end = 0.0;
    // The bounds at the base campaign's own longitude serve only to choose each stream's maximum,
    // so that choice does not vary with the trial point.
    night_bounds(mjd_date, base->aim.lon_deg, &given_start, &given_end);
    std::vector<int> active;
    std::vector<double> max_mjd;
    for (int s = 0; s < stream_count; ++s) {
        // A negative only_stream lets every stream through to the other two tests.
        if ((only_stream >= 0 && s != only_stream) || !streams[s].zhr_known ||
            !stream_active_on_night(&streams[s].record, month, day)) {
            continue;
        }
        // active and max_mjd grow together: entry a of one belongs to entry a of the other.
        active.push_back(s);
        max_mjd.push_back(nearest_maximum_instant(&streams[s], 0.5 * (given_start + given_end)));
    }
    // With no stream to count, the night stays empty and its range in night_first has no length.
    if (active.empty()) {
        return;
    }
    double start = 0.0;
    double end = 0.0;
    night_span(mjd_date, lons, lon_count, &start, &end);
    const double step_days = base->step_min / MINUTES_PER_DAY;
    const int g = ground_site(base);
    SkyTrack track;
    sky_track_init(&track);
    for (double j = first_step_index(start, base->step_min);; j += 1.0) {
        // The instant is a product, not a running sum, so no rounding builds up and aim_expected
        // gets the same value from step_index.
        const double mjd = j * step_days;
        if (mjd >= end) {
            break;
        }
        SkyInstant sky;
        if (!sky_track_shared(mjd, &track, &sky)) {
            continue;
        }
        AimStep step = {};
        int dark_count = 0;
        for (int i = 0; i < base->station_count; ++i) {
            sky_track_site(&base->sites[i], base->pressure_hpa[i], i, &track, &sky);
            if (station_dark(sun_geometric_altitude_deg(&sky, i), base->sun_limit_deg)) {
                // Bit i stands for station i, so the station count must not exceed the bits of an
                // unsigned.
                step.dark |= 1U << i;
                ++dark_count;
            }
        }
        // A pair needs both its stations dark, so the Moon and the streams are not worked out for
        // a step with fewer than two.
        if (dark_count < 2) {
            continue;
        }
        copy_shared(&sky, &step.sky);
        sky_track_site(&base->sites[g], base->pressure_hpa[g], g, &track, &sky);
        sky.site_count = base->site_count;
        step.mjd = mjd;
        step.step_index = j;
        double ra = 0.0;
        double dec = 0.0;
        sun_icrs(&sky, g, &ra, &dec);
        // Kept in Earth-fixed axes, the Sun's direction can be set against any trial point's
        // ground_up without a new sky.
        icrs_to_ecef(ra, dec, &sky, step.sun_ecef);
        const double phase_deg = moon_phase_angle(&sky) * ERFA_DR2D;
        // Filled for every station, dark or not, because aim_expected works out the limits of all
        // stations in one go.
        for (int i = 0; i < base->station_count; ++i) {
            double moon_az = 0.0;
            double moon_alt = 0.0;
            moon_observed(&sky, i, &moon_az, &moon_alt);
            moon_sky(moon_az, moon_alt, phase_deg, base->extinction, &step.moon[i]);
        }
        step.first_row = static_cast<int>(out->rows.size());
        const double lambda = solar_longitude_of_earth_deg(sky.earth_helio_au);
        for (size_t a = 0; a < active.size(); ++a) {
            const int s = active[a];
            AimStreamRow row = {};
            row.stream = s;
            row.flux = flux_per_km2_h(profile_zhr(&profiles[s], lambda), streams[s].r);
            row.r = streams[s].r;
            // Within this loop a and b are stations and hide the outer a, which counts the active
            // streams and is used again below for max_mjd.
            for (int p = 0; p < pair_count(base->station_count); ++p) {
                int a = 0;
                int b = 0;
                pair_stations(base->station_count, p, &a, &b);
                // This test and the one in aim_expected must stay opposites: a Moon at exactly 0
                // deg counts as up in both, so the 0 stored here is replaced there and not used as
                // a flux.
                row.moonless_flux[p] =
                    step.moon[a].alt_deg < 0.0 && step.moon[b].alt_deg < 0.0
                        ? flux_to_magnitude(
                              row.flux, row.r,
                              pair_limiting_magnitude(base->camera[a].lm, base->camera[b].lm))
                        : 0.0;
            }
            // Written as a negated test so that a NaN flux is dropped along with zero and negative
            // ones.
            if (!(row.flux > 0.0)) {
                continue;
            }
            double ra_deg = 0.0;
            double dec_deg = 0.0;
            stream_radiant_at(&streams[s].record, max_mjd[a], mjd, &ra_deg, &dec_deg);
            icrs_to_ecef(ra_deg * ERFA_DD2R, dec_deg * ERFA_DD2R, &sky, row.radiant);
            out->rows.push_back(row);
        }
        step.row_count = static_cast<int>(out->rows.size()) - step.first_row;
        // A step without rows is left out, and since it added none to out->rows, the row numbers
        // of later steps are unaffected.
        if (step.row_count > 0) {
            out->steps.push_back(step);
        }
    }
}

// Whether the Sun is below the ground point's horizon at a step, as the
// engine's rows rule takes it (refracted, at the ground point).
bool ground_sun_down(const AimStep *step, const Campaign *campaign) {
    // Most cases are settled by one altitude from the stored direction. Only between the two
    // limits, at -0.4 deg for example, where refraction can decide the answer, is the sky restored
    // and the ground point's site worked out.
    const double approx = ground_altitude_deg(step->sun_ecef, campaign->ground_up);
    if (approx < SURELY_DOWN_DEG) {
        return true;
    }
    if (approx > SURELY_UP_DEG) {
        return false;
    }
    const int g = ground_site(campaign);
    SkyInstant sky;
    restore_shared(&step->sky, &sky);
    sky_instant_site(&campaign->sites[g], campaign->pressure_hpa[g], g, &sky);
    return sun_altitude_deg(&sky, g) < 0.0;
}

} // namespace

void aim_campaign(const Campaign *base, const AimPoint *point, Campaign *out) {
    // The longitude is reduced before use, so a search may pass points beyond 180 deg.
    const CampaignPlace aim = {point->lat_deg, reduced_longitude(point->lon_deg), point->height_km};
    *out = *base;
    aim_geometry(&aim, out);
}

bool build_aim_astronomy(const Campaign *base, const SkyStream *streams, int stream_count,
                         int only_stream, double lon_west_deg, double lon_east_deg,
                         AimAstronomy *table) {
    table->night_count = base->night_count;
    table->first_mjd = base->first_mjd;
    table->step_min = base->step_min;
    table->steps.clear();
    table->rows.clear();
    // One entry more than there are nights: entry 0 stays 0 and entry n + 1 is the end of night n,
    // so the last night needs no special case.
    table->night_first.assign(static_cast<size_t>(base->night_count) + 1, 0);
    // The longitudes whose nights bound the others': the range's ends as the
    // program reduces them, and both sides of the antimeridian within it.
    double lons[4];
    int lon_count = 0;
    lons[lon_count++] = reduced_longitude(lon_west_deg);
    lons[lon_count++] = reduced_longitude(lon_east_deg);
    // The first 180 deg meridian, counted in whole turns, at or east of the western end. For 170
    // to 190 deg it is 180, within the range, so both its sides are added; for -10 to 20 deg it is
    // also 180, beyond the eastern end, and nothing is added.
    const double turn_east = std::ceil((lon_west_deg - 180.0) / 360.0) * 360.0 + 180.0;
    if (turn_east <= lon_east_deg) {
        lons[lon_count++] = 180.0;
        lons[lon_count++] = std::nextafter(-180.0, 0.0);
    }
    // The profiles are made before the parallel part, which then only reads them.
    std::vector<ActivityProfile> profiles(static_cast<size_t>(stream_count));
    for (int s = 0; s < stream_count; ++s) {
        activity_profile(&streams[s], &profiles[static_cast<size_t>(s)]);
    }
    std::vector<NightTable> nights(static_cast<size_t>(base->night_count));
    // Each task writes only its own element of nights, whose size is already fixed, so no lock is
    // needed.
    tbb::parallel_for(0, base->night_count, [&](int n) {
        build_night(base, streams, stream_count, only_stream, profiles.data(), lons, lon_count, n,
                    &nights[static_cast<size_t>(n)]);
    });
    for (int n = 0; n < base->night_count; ++n) {
        const NightTable &night = nights[static_cast<size_t>(n)];
        const int row_offset = static_cast<int>(table->rows.size());
        // Each step is copied so that its first_row can be moved from the night's rows to the
        // joined ones: with 120 rows already in the table, a first_row of 5 becomes 125. The
        // offset must be read before this night's rows are appended.
        for (AimStep step : night.steps) {
            step.first_row += row_offset;
            table->steps.push_back(step);
        }
        table->rows.insert(table->rows.end(), night.rows.begin(), night.rows.end());
        table->night_first[static_cast<size_t>(n) + 1] = static_cast<int>(table->steps.size());
    }
    return true;
}

// Narrows the work in stages: steps within the point's night, then streams of positive weight,
// then pairs with both stations dark and a good enough geometry. The campaign must have the
// stations and cameras of the table's base, since the dark bits, Moon entries and moonless fluxes
// are stored by station and pair number.
double aim_expected(const AimAstronomy *table, const Campaign *campaign, double *per_pair,
                    double *per_night) {
    const int pairs = pair_count(campaign->station_count);
    int pair_a[MAX_PAIRS];
    int pair_b[MAX_PAIRS];
    double pair_sum[MAX_PAIRS];
    for (int p = 0; p < pairs; ++p) {
        pair_stations(campaign->station_count, p, &pair_a[p], &pair_b[p]);
        pair_sum[p] = 0.0;
    }
    const double step_days = table->step_min / MINUTES_PER_DAY;
    const double step_hours = table->step_min / 60.0;
    AngleBound min_angle;
    angle_bound(campaign->min_angle_deg, &min_angle);
    // Each station's line of sight, P - S, for every row.
    double lines[MAX_STATIONS][3];
    for (int i = 0; i < campaign->station_count; ++i) {
        // The casts are there because ERFA's C functions take plain double arrays even for inputs;
        // eraPmp only reads these two.
        eraPmp(const_cast<double *>(campaign->aim.ecef_km),
               const_cast<double *>(campaign->sites[i].ecef_km), lines[i]);
    }
    double total = 0.0;
    for (int n = 0; n < table->night_count; ++n) {
        double start = 0.0;
        double end = 0.0;
        night_bounds(table->first_mjd + n, campaign->aim.lon_deg, &start, &end);
        const double first = first_step_index(start, table->step_min);
        double night_sum = 0.0;
        for (int k = table->night_first[static_cast<size_t>(n)];
             k < table->night_first[static_cast<size_t>(n) + 1]; ++k) {
            const AimStep *step = &table->steps[static_cast<size_t>(k)];
            // Nights built for a range of longitudes can overlap, so the same instant may stand
            // under two nights; these bounds at the point's own longitude decide which one counts
            // it. The Sun's test comes last because it may have to rebuild a site.
            if (step->step_index < first || step->step_index * step_days >= end ||
                !ground_sun_down(step, campaign)) {
                continue;
            }
            // The limits under the Moon depend on the step and the station but not on the stream,
            // so they are worked out at most once a step, and only when a pair needs them.
            bool have_lm = false;
            double lm[MAX_STATIONS];
            for (int w = 0; w < step->row_count; ++w) {
                const AimStreamRow *row = &table->rows[static_cast<size_t>(step->first_row + w)];
                const double weight =
                    radiant_weight(ground_altitude_deg(row->radiant, campaign->ground_up));
                if (!(weight > 0.0)) {
                    continue;
                }
                // Each dark station's sight of the radiant, shared by its
                // pairs: its plane, and whether it lies near the radiant.
                StationSight sights[MAX_STATIONS];
                // Entries of stations that are not dark stay unset, so the pair loop must test the
                // dark bits before it reads near or sights.
                bool near[MAX_STATIONS];
                for (int i = 0; i < campaign->station_count; ++i) {
                    if ((step->dark & (1U << i)) != 0U) {
                        line_sight_planes(lines[i], row->radiant, &sights[i]);
                        near[i] = sight_near_radiant(&sights[i]);
                    }
                }
                // The flux at the last pair's limit, for the next pair of
                // the same limit (most pairs share theirs, the Moon down).
                double flux_lm = 0.0;
                double flux_lm_at = 0.0;
                // A separate flag, since 0.0 in flux_lm_at could be a real limit. The kept flux
                // starts afresh with each row because it depends on the row's flux and r. Pair
                // limits of 6.1, 6.1 and 5.8 in turn cost two conversions, not three.
                bool have_flux_lm = false;
                for (int p = 0; p < pairs; ++p) {
                    const int a = pair_a[p];
                    const int b = pair_b[p];
                    if ((step->dark & (1U << a)) == 0U || (step->dark & (1U << b)) == 0U) {
                        continue;
                    }
                    unsigned flags = ROW_DARK;
                    if (near[a] || near[b]) {
                        flags |= ROW_NEAR_RADIANT;
                    }
                    // The test on flags and weight comes first, so the angle between the planes is
                    // looked at only for pairs that pass it.
                    if (!row_qualifies(flags, weight, true) ||
                        !sight_planes_angle_at_least(&sights[a], &sights[b], &min_angle)) {
                        continue;
                    }
                    // Holds where the Moon is below the horizon at both stations; otherwise it is
                    // replaced below by the flux at the pair's limit under the Moon.
                    double pair_flux = row->moonless_flux[p];
                    if (step->moon[a].alt_deg >= 0.0 || step->moon[b].alt_deg >= 0.0) {
                        if (!have_lm) {
                            for (int i = 0; i < campaign->station_count; ++i) {
                                lm[i] = limiting_magnitude_under(&campaign->sight_sky[i],
                                                                 &step->moon[i]);
                            }
                            have_lm = true;
                        }
                        const double lm_pair = pair_limiting_magnitude(lm[a], lm[b]);
                        if (!have_flux_lm || lm_pair != flux_lm_at) {
                            flux_lm = flux_to_magnitude(row->flux, row->r, lm_pair);
                            flux_lm_at = lm_pair;
                            have_flux_lm = true;
                        }
                        pair_flux = flux_lm;
                    }
                    // step_hours turns an hourly flux into one step's share, 1/6 of an hour for
                    // 10-minute steps. The same e goes into the pair's and the night's sums, so
                    // both sets of totals add up to the returned value apart from rounding.
                    const double e = pair_expected_from_flux(pair_flux, campaign->common_km2[p],
                                                             weight, step_hours);
                    pair_sum[p] += e;
                    night_sum += e;
                }
            }
        }
        // Written for every night, so a night with no counted step gets 0.
        if (per_night != nullptr) {
            per_night[n] = night_sum;
        }
        total += night_sum;
    }
    if (per_pair != nullptr) {
        for (int p = 0; p < pairs; ++p) {
            per_pair[p] = pair_sum[p];
        }
    }
    return total;
}
