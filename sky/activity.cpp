#include "sky/activity.h"

#include <cmath>

#include "sky/solar_longitude.h"

namespace {

// The slope of one side from its half width or, without one, from the
// solar-longitude distance of the activity's end.
double side_slope(double half_width_deg, double end_distance_deg) {
    if (std::isfinite(half_width_deg)) {
        return std::log10(2.0) / half_width_deg;
    }
    if (end_distance_deg > 0.0) {
        return -std::log10(PROFILE_END_FRACTION) / end_distance_deg;
    }
    return INFINITY;
}

// One component's fall from its maximum, d deg of solar longitude away
// (reduced): 10^(-B |d|), B that of d's side; 1 at d = 0 (where a side
// without activity has B infinite).
double fall(double d, double b_before, double b_after) {
    if (d == 0.0) {
        return 1.0;
    }
    const double b = d < 0.0 ? b_before : b_after;
    return std::pow(10.0, -b * std::fabs(d));
}

} // namespace

void activity_profile(const SkyStream *stream, ActivityProfile *profile) {
    const StreamRecord *r = &stream->record;
    const double lambda_max = stream->lambda_max_deg;
    profile->zhr_max = stream->zhr;
    profile->lambda_max_deg = lambda_max;
    profile->base_share = 0.0;
    profile->base_lambda_deg = lambda_max;
    profile->base_b_before = 0.0;
    profile->base_b_after = 0.0;
    if (stream->forecast_profile) {
        profile->kind = PROFILE_FORECAST;
        profile->b_before = stream->b_before;
        profile->b_after = stream->b_after;
        if (stream->base_share > 0.0) {
            profile->base_share = stream->base_share;
            profile->base_lambda_deg = stream->base_lambda_deg;
            profile->base_b_before = stream->base_b_before;
            profile->base_b_after = stream->base_b_after;
        }
        return;
    }
    const bool widths =
        std::isfinite(stream->half_width_before_deg) || std::isfinite(stream->half_width_after_deg);
    profile->kind = widths ? PROFILE_HALF_WIDTHS : PROFILE_ACTIVITY_ENDS;
    // The dates' solar longitudes as the catalogue's reader kept them.
    const DateLongitude *kept = stream->date_lambda;
    double before = NAN;
    if (!std::isfinite(stream->half_width_before_deg)) {
        before = longitude_difference_deg(
            lambda_max,
            kept_date_longitude_deg(&kept[STREAM_FIRST_DAY], r->first_month, r->first_day));
    }
    double after = NAN;
    if (!std::isfinite(stream->half_width_after_deg)) {
        after = longitude_difference_deg(
            kept_date_longitude_deg(&kept[STREAM_LAST_DAY], r->last_month, r->last_day),
            lambda_max);
        if (after <= 0.0) {
            // The maximum within the last day: its end, 0h UT of the next.
            after = longitude_difference_deg(
                kept_date_longitude_deg(&kept[STREAM_DAY_AFTER], r->last_month, r->last_day + 1),
                lambda_max);
        }
    }
    profile->b_before = side_slope(stream->half_width_before_deg, before);
    profile->b_after = side_slope(stream->half_width_after_deg, after);
}

double profile_zhr(const ActivityProfile *profile, double lambda_sun_deg) {
    const double d = longitude_difference_deg(lambda_sun_deg, profile->lambda_max_deg);
    const double peak = fall(d, profile->b_before, profile->b_after);
    const double s = profile->base_share;
    if (s == 0.0) {
        return profile->zhr_max * peak;
    }
    const double base = fall(longitude_difference_deg(lambda_sun_deg, profile->base_lambda_deg),
                             profile->base_b_before, profile->base_b_after);
    return profile->zhr_max * ((1.0 - s) * peak + s * base);
}

double zhr_at(const SkyStream *stream, double mjd_utc) {
    ActivityProfile profile;
    activity_profile(stream, &profile);
    return profile_zhr(&profile, solar_longitude_deg(mjd_utc));
}
