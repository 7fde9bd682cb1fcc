#include "sky/darkness.h"

#include <cmath>

namespace {

// Which height above a limit a search follows.
enum class SearchKind {
    station_sun, // highest Sun altitude over the stations, less the Sun limit
    ground_moon, // the Moon's altitude at the aiming point's ground point
};

// The followed quantity at an instant: below zero while "inside" (dark or
// Moon down). An instant ERFA refuses counts as outside. Only the sites the
// quantity needs are computed: the stations for the Sun, the ground point
// for the Moon.
//
// For the Sun the stations are taken one at a time, the one highest at the
// last instant first (*lead); the first that stands at or above the limit
// decides "outside", and its height above the limit is returned: a lower
// bound of the highest station's, which is all the search needs (its side,
// and how far it is from the limit at least). Inside, every station is
// computed and the highest one's value returned.
double search_value(const Campaign *campaign, SearchKind kind, double mjd, SkyTrack *track,
                    int *lead) {
    SkyInstant sky;
    if (!sky_track_shared(mjd, track, &sky)) {
        return 1.0;
    }
    if (kind == SearchKind::ground_moon) {
        const int g = ground_site(campaign);
        sky_track_site(&campaign->sites[g], campaign->pressure_hpa[g], 0, track, &sky);
        sky.site_count = 1;
        return moon_altitude_deg(&sky, 0);
    }
    double highest = 0.0;
    int highest_at = *lead;
    for (int n = 0; n < campaign->station_count; ++n) {
        const int i = (*lead + n) % campaign->station_count;
        sky_track_site(&campaign->sites[i], campaign->pressure_hpa[i], i, track, &sky);
        const double value = sun_geometric_altitude_deg(&sky, i) - campaign->sun_limit_deg;
        if (value >= 0.0) {
            *lead = i;
            return value;
        }
        if (n == 0 || value > highest) {
            highest = value;
            highest_at = i;
        }
    }
    *lead = highest_at;
    return highest;
}

// The instant of a change of side between t0 (inside when v0 < 0) and t1.
double bisect(const Campaign *campaign, SearchKind kind, double t0, double v0, double t1,
              SkyTrack *track, int *lead) {
    const bool inside0 = v0 < 0.0;
    while (std::fabs(t1 - t0) > CROSSING_TOLERANCE_DAYS) {
        const double mid = 0.5 * (t0 + t1);
        if ((search_value(campaign, kind, mid, track, lead) < 0.0) == inside0) {
            t0 = mid;
        } else {
            t1 = mid;
        }
    }
    return 0.5 * (t0 + t1);
}

// The highest station's geometric Sun at an instant, deg (every station
// computed); +90 where ERFA refuses the instant.
double common_sun_deg(const Campaign *campaign, double mjd, SkyTrack *track) {
    SkyInstant sky;
    if (!sky_track_shared(mjd, track, &sky)) {
        return 90.0;
    }
    double highest = -90.0;
    for (int i = 0; i < campaign->station_count; ++i) {
        sky_track_site(&campaign->sites[i], campaign->pressure_hpa[i], i, track, &sky);
        highest = std::fmax(highest, sun_geometric_altitude_deg(&sky, i));
    }
    return highest;
}

// The lowest point of a smooth function near its lowest sample: golden-section
// search over the samples' neighbours, to CROSSING_TOLERANCE_DAYS.
template <typename F>
double golden_minimum(F f, double a, double b, double *lowest) {
    const double ratio = 0.5 * (std::sqrt(5.0) - 1.0);
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    double fc = f(c);
    double fd = f(d);
    while (b - a > CROSSING_TOLERANCE_DAYS) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = f(d);
        }
    }
    const double t = 0.5 * (a + b);
    *lowest = f(t);
    return t;
}

// The instant of the night's lowest common Sun (the highest station's
// geometric Sun at its lowest) and that altitude.
//
// Method: every LOWEST_SCAN_DAYS from the night's start, then a golden-section
// search between the lowest sample's neighbours.
double lowest_common_sun(const Campaign *campaign, double start, double end, SkyTrack *track,
                         double *lowest_deg) {
    constexpr double LOWEST_SCAN_DAYS = 20.0 / 1440.0;
    double best_t = start;
    double best = 90.0;
    for (double t = start; t <= end; t += LOWEST_SCAN_DAYS) {
        const double v = common_sun_deg(campaign, t, track);
        if (v < best) {
            best = v;
            best_t = t;
        }
    }
    const double a = std::fmax(start, best_t - LOWEST_SCAN_DAYS);
    const double b = std::fmin(end, best_t + LOWEST_SCAN_DAYS);
    return golden_minimum([&](double t) { return common_sun_deg(campaign, t, track); }, a, b,
                          lowest_deg);
}

// Spans within [start, end] where the followed value is below zero, up to max_spans.
//
// The value is looked at every SEARCH_STEP_DAYS from start. An altitude
// changes by at most MAX_ALTITUDE_RATE_DEG_PER_DAY, so the steps over which
// a value |v| cannot reach zero are passed without being computed: the
// steps looked at, and so the crossings found, are those of looking at
// every step.
int inside_spans(const Campaign *campaign, SearchKind kind, double start, double end,
                 SkyTrack *track, TimeSpan *spans, int max_spans) {
    // The fastest the followed altitude can change: the Sun's at the station
    // nearest the equator, or the Moon's anywhere.
    double rate = MAX_ALTITUDE_RATE_DEG_PER_DAY;
    if (kind == SearchKind::station_sun) {
        rate = 0.0;
        for (int i = 0; i < campaign->station_count; ++i) {
            rate = std::fmax(rate, max_sun_rate_deg_per_day(campaign->sites[i].lat_deg));
        }
    }
    const double max_change_per_step = rate * SEARCH_STEP_DAYS;
    int count = 0;
    int lead = 0;
    double t0 = start;
    double v0 = search_value(campaign, kind, t0, track, &lead);
    double open = v0 < 0.0 ? start : 0.0;
    bool inside = v0 < 0.0;
    while (t0 < end) {
        int same_side = static_cast<int>(std::ceil(std::fabs(v0) / max_change_per_step)) - 1;
        while (same_side > 0 && t0 + SEARCH_STEP_DAYS < end) {
            t0 += SEARCH_STEP_DAYS;
            --same_side;
        }
        const double t1 = t0 + SEARCH_STEP_DAYS < end ? t0 + SEARCH_STEP_DAYS : end;
        const double v1 = search_value(campaign, kind, t1, track, &lead);
        if ((v1 < 0.0) != inside) {
            const double t = bisect(campaign, kind, t0, v0, t1, track, &lead);
            if (inside) {
                if (count < max_spans) {
                    spans[count++] = TimeSpan{open, t};
                }
            } else {
                open = t;
            }
            inside = !inside;
        }
        t0 = t1;
        v0 = v1;
    }
    if (inside && count < max_spans) {
        spans[count++] = TimeSpan{open, end};
    }
    return count;
}

} // namespace

double max_sun_rate_deg_per_day(double lat_deg) {
    constexpr double ROTATION_DEG_PER_H = 16.0;  // the Earth's 15.04 deg/h, with a margin
    constexpr double OWN_MOTION_DEG_PER_H = 1.0; // the Sun's own, under 0.05 deg/h, with a margin
    constexpr double HOURS_PER_DAY = 24.0;
    const double rate =
        (ROTATION_DEG_PER_H * std::cos(lat_deg * ERFA_DD2R) + OWN_MOTION_DEG_PER_H) * HOURS_PER_DAY;
    return std::fmin(rate, MAX_ALTITUDE_RATE_DEG_PER_DAY);
}

void sun_altitudes(const SkyInstant *sky, int site_count, double *alt_deg) {
    for (int i = 0; i < site_count; ++i) {
        alt_deg[i] = sun_altitude_deg(sky, i);
    }
}

double sun_altitude_deg(const SkyInstant *sky, int site) {
    double ra = 0.0;
    double dec = 0.0;
    double az = 0.0;
    double alt = 0.0;
    sun_icrs(sky, site, &ra, &dec);
    observed_place(ra, dec, &sky->astrom[site], &az, &alt);
    return alt * ERFA_DR2D;
}

void sun_geometric_place(const SkyInstant *sky, int site, double *az_deg, double *alt_deg) {
    eraASTROM geometric = sky->astrom[site];
    geometric.refa = 0.0;
    geometric.refb = 0.0;
    double ra = 0.0;
    double dec = 0.0;
    double az = 0.0;
    double alt = 0.0;
    sun_icrs(sky, site, &ra, &dec);
    observed_place(ra, dec, &geometric, &az, &alt);
    *az_deg = az * ERFA_DR2D;
    *alt_deg = alt * ERFA_DR2D;
}

double sun_geometric_altitude_deg(const SkyInstant *sky, int site) {
    double az = 0.0;
    double alt = 0.0;
    sun_geometric_place(sky, site, &az, &alt);
    return alt;
}

void moon_observed(const SkyInstant *sky, int site, double *az_deg, double *alt_deg) {
    // The Moon moves with the Earth: it has no stellar aberration, and its
    // light passes the Sun's deflection too near to matter. Its geometric
    // topocentric direction is turned straight into CIRS (the instant's
    // bias-precession-nutation) and from there observed.
    double topo[3];
    eraPmp(const_cast<double *>(sky->moon_geo_au), const_cast<double *>(sky->observer_geo_au[site]),
           topo);
    double cirs[3];
    eraRxp(const_cast<double(*)[3]>(sky->astrom[site].bpn), topo, cirs);
    double ri = 0.0;
    double di = 0.0;
    eraC2s(cirs, &ri, &di);
    double az = 0.0;
    double zd = 0.0;
    double hob = 0.0;
    double dob = 0.0;
    double rob = 0.0;
    eraAtioq(eraAnp(ri), di, const_cast<eraASTROM *>(&sky->astrom[site]), &az, &zd, &hob, &dob,
             &rob);
    *az_deg = az * ERFA_DR2D;
    *alt_deg = 90.0 - zd * ERFA_DR2D;
}

double moon_altitude_deg(const SkyInstant *sky, int site) {
    double az = 0.0;
    double alt = 0.0;
    moon_observed(sky, site, &az, &alt);
    return alt;
}

bool dark_window(const Campaign *campaign, double night_start, double night_end, SkyTrack *track,
                 TimeSpan *window) {
    // A noon-to-noon night has at most a few dark spans; keep the longest.
    constexpr int MAX_DARK_SPANS = 8;
    TimeSpan spans[MAX_DARK_SPANS];
    const int n = inside_spans(campaign, SearchKind::station_sun, night_start, night_end, track,
                               spans, MAX_DARK_SPANS);
    if (n == 0) {
        // A window shorter than the search step falls between its points:
        // it holds the night's lowest common Sun, so look there.
        double lowest_deg = 0.0;
        const double t = lowest_common_sun(campaign, night_start, night_end, track, &lowest_deg);
        if (!(lowest_deg < campaign->sun_limit_deg)) {
            return false;
        }
        int lead = 0;
        const double v = lowest_deg - campaign->sun_limit_deg;
        const double before = std::fmax(night_start, t - SEARCH_STEP_DAYS);
        const double after = std::fmin(night_end, t + SEARCH_STEP_DAYS);
        window->start = bisect(campaign, SearchKind::station_sun, t, v, before, track, &lead);
        window->end = bisect(campaign, SearchKind::station_sun, t, v, after, track, &lead);
        return true;
    }
    int best = 0;
    for (int i = 1; i < n; ++i) {
        if (spans[i].end - spans[i].start > spans[best].end - spans[best].start) {
            best = i;
        }
    }
    *window = spans[best];
    return true;
}

bool dark_window(const Campaign *campaign, double night_start, double night_end, TimeSpan *window) {
    SkyTrack track;
    sky_track_init(&track);
    return dark_window(campaign, night_start, night_end, &track, window);
}

bool sun_down_window(const Campaign *campaign, double night_start, double night_end,
                     TimeSpan *window) {
    Campaign geometric = *campaign;
    geometric.sun_limit_deg = SUNSET_ALT_DEG;
    geometric.refraction = false;
    for (int i = 0; i < campaign->site_count; ++i) {
        geometric.pressure_hpa[i] = 0.0;
    }
    return dark_window(&geometric, night_start, night_end, window);
}

int moon_up_spans(const Campaign *campaign, const TimeSpan *window, SkyTrack *track,
                  TimeSpan *spans) {
    // The Moon is "inside" while below the horizon; its spans up are the gaps.
    TimeSpan down[MAX_MOON_SPANS + 1];
    const int n = inside_spans(campaign, SearchKind::ground_moon, window->start, window->end, track,
                               down, MAX_MOON_SPANS + 1);
    int count = 0;
    double t = window->start;
    for (int i = 0; i < n && count < MAX_MOON_SPANS; ++i) {
        if (down[i].start > t) {
            spans[count++] = TimeSpan{t, down[i].start};
        }
        t = down[i].end;
    }
    if (t < window->end && count < MAX_MOON_SPANS) {
        spans[count++] = TimeSpan{t, window->end};
    }
    return count;
}

int moon_up_spans(const Campaign *campaign, const TimeSpan *window, TimeSpan *spans) {
    SkyTrack track;
    sky_track_init(&track);
    return moon_up_spans(campaign, window, &track, spans);
}

void night_lowest_sun(const Campaign *campaign, double night_start, double night_end,
                      NightLowestSun *lowest) {
    SkyTrack track;
    sky_track_init(&track);
    double common = 0.0;
    const double t = lowest_common_sun(campaign, night_start, night_end, &track, &common);
    lowest->common_deg = common;
    // Each station's own lowest Sun lies near the common one's instant.
    constexpr double STATION_SEARCH_DAYS = 2.0 / 24.0;
    lowest->highest_station_deg = -90.0;
    for (int i = 0; i < campaign->station_count; ++i) {
        const auto station_sun = [&](double mjd) {
            SkyInstant sky;
            if (!sky_track_shared(mjd, &track, &sky)) {
                return 90.0;
            }
            sky_track_site(&campaign->sites[i], campaign->pressure_hpa[i], i, &track, &sky);
            return sun_geometric_altitude_deg(&sky, i);
        };
        double own = 0.0;
        golden_minimum(station_sun, std::fmax(night_start, t - STATION_SEARCH_DAYS),
                       std::fmin(night_end, t + STATION_SEARCH_DAYS), &own);
        lowest->highest_station_deg = std::fmax(lowest->highest_station_deg, own);
    }
    // The whole degree above the common lowest Sun: a limit there leaves a window.
    lowest->suggested_limit_deg = std::floor(common) + 1.0;
}
