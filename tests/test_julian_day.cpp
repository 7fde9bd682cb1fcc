#include <gtest/gtest.h>

#include "astro/julian_day.h"

namespace {

struct JdCase {
    int16_t year, month, day;
    float hours, minutes, seconds;
    double jd;
    double gst; // < 0: not checked
};

TEST(DateToJd, PrintedJulianDaysAndSiderealTimes) {
    const JdCase cases[] = {
        {1996, 10, 29, 0, 0, 0, 2450385.5, 2.506812},
        {1996, 10, 29, 18, 30, 0, 2450385.5, 21.05746},
        {1996, 10, 29, 23, 59, 59, 2450385.5, 26.57224}, // not reduced by 24
        {2000, 1, 1, 0, 0, 0, 2451544.5, 6.664498},
        {1996, 12, 31, 0, 0, 0, 2450448.5, -1},
        {1997, 1, 1, 0, 0, 0, 2450449.5, -1},
        {2000, 2, 28, 0, 0, 0, 2451602.5, -1},
        {2000, 2, 29, 0, 0, 0, 2451603.5, -1},
        {2000, 3, 1, 0, 0, 0, 2451604.5, -1},
        {1900, 2, 28, 0, 0, 0, 2415078.5, -1},
        {1900, 2, 29, 0, 0, 0, 2415079.5, -1}, // same as 1 March 1900
        {1900, 3, 1, 0, 0, 0, 2415079.5, -1},
        {1582, 10, 4, 0, 0, 0, 2299149.5, -1}, // no calendar switch
        {1582, 10, 15, 0, 0, 0, 2299160.5, -1},
        {1, 1, 1, 0, 0, 0, 1721425.5, -1},
        {0, 1, 1, 0, 0, 0, 1721059.5, -1},
        {1996, 10, 0, 0, 0, 0, 2450356.5, -1}, // day 0: 30 September
        {1996, 13, 1, 0, 0, 0, 2450449.5, -1}, // month 13: January 1997
        // Before 1900 the revolutions since the epoch are negative; their
        // fraction is taken with the floor, so 0h gives a time in [0, 24).
        {1899, 12, 31, 0, 0, 0, 2415019.5, 6.6132107},
        {1850, 1, 1, 0, 0, 0, 2396758.5, 6.6861510},
        {1850, 1, 1, 18, 30, 0, 2396758.5, 25.2368031},
        {1600, 3, 1, 6, 0, 0, 2305507.5, 16.6158047},
        // Nineteen centuries before the epoch the squared term adds 0.0093 h.
        {1, 1, 1, 0, 0, 0, 1721425.5, 6.6839862},
    };
    for (const JdCase &c : cases) {
        float jd = -1.0F;
        float gst = -1.0F;
        date_to_jd(c.year, c.month, c.day, c.hours, c.minutes, c.seconds, &jd, &gst);
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " "
                                        << c.hours << ":" << c.minutes << ":" << c.seconds);
        EXPECT_EQ(static_cast<double>(jd), c.jd);
        if (c.gst >= 0) {
            // Printed to seven significant digits.
            EXPECT_NEAR(gst, c.gst, c.gst < 10 ? 5e-7 : 5e-6);
        }
    }
}

} // namespace
