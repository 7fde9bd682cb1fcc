#include "astro/julian_day.h"

#include <cmath>

#include "astro/constants.h"

void date_to_jd(int16_t year, int16_t month, int16_t day, float hours, float minutes, float seconds,
                float *jd, float *gst) {
    // January and February count as months 13 and 14 of the year before.
    int16_t y = year;
    int16_t m = month;
    if (m < JD_MONTH_SHIFT) {
        y = static_cast<int16_t>(y - 1);
        m = static_cast<int16_t>(m + 12);
    }

    // Gregorian century term, applied to every date.
    const int16_t a = static_cast<int16_t>(y / 100);
    const int16_t b = static_cast<int16_t>(2 - a + a / 4);

    int32_t n = day + b;
    n += static_cast<int32_t>(std::floor(DAYS_PER_YEAR * y));
    n += static_cast<int32_t>(std::floor(DAYS_PER_MONTH * (m + 1)));
    *jd = to_single(n + JD_DAY_COUNT_OFFSET);

    // Sidereal time from the stored single-precision Julian Day.
    const double t = (static_cast<double>(*jd) - JD_GST_EPOCH) / DAYS_PER_CENTURY;
    const double s = GST_EPOCH_REV + GST_REV_PER_CENTURY * t + GST_REV_PER_CENTURY2 * (t * t);
    const double f = s - std::floor(s);
    const double u = static_cast<double>(hours) + static_cast<double>(minutes) / MINUTES_PER_HOUR +
                     static_cast<double>(seconds) / SECONDS_PER_HOUR;
    *gst = to_single(HOURS_PER_REV * f + SIDEREAL_RATE * u);
}
