#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "astro/constants.h"
#include "astro/horizon_to_equator.h"
#include "astro/julian_day.h"
#include "core/setup_file.h"
#include "report/pointing_table.h"
#include "report/stream_catalogue.h"
#include "report/trail_angles.h"

namespace {

float deg(double d) {
    return to_single(d * RAD_PER_DEG);
}

float jd_of(int16_t y, int16_t m, int16_t d) {
    float jd;
    float gst;
    date_to_jd(y, m, d, 0, 0, 0, &jd, &gst);
    return jd;
}

struct WindowCase {
    const char *what;
    float aim_lon;
    float first, end;
    int nights; // for the period 1996-10-29 to 1996-11-03, five days
};

TEST(NightWindow, FromTheAimingLongitude) {
    const WindowCase cases[] = {
        {"template 3 34 7 E", dms_to_rad(3, 34, 7), 17, 31, 5},
        {"151 E", deg(151), 7, 21, 6},
        {"105 W", deg(-105), 0, 14, 6},
        {"100 E", deg(100), 10, 24, 5},
        // At 7.5 deg + 15 deg k the longitude in hours is not rounded to single:
        // 7.5 deg gives 0.5000000138 h, so the night starts at 16, not 17.
        {"7.5 E", deg(7.5), 16, 30, 5},
        {"37.5 E", deg(37.5), 15, 29, 5},
        {"7.5 W", deg(-7.5), 18, 32, 5},
        {"172.5 E", deg(172.5), 5, 19, 6},
    };
    const float jd_start = jd_of(1996, 10, 29);
    const float jd_end = jd_of(1996, 11, 3);
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.what);
        float first;
        float end;
        int16_t nights;
        night_window(c.aim_lon, jd_start, jd_end, &first, &end, &nights);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(nights, c.nights);
    }
}

TEST(NightWindow, EveryFirstHourOfTheDay) {
    const float jd = jd_of(1996, 10, 29);
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        double lon_hours = 17 - k; // local 17:30 falls in UT hour k
        if (lon_hours > 12) {
            lon_hours -= 24;
        }
        float first;
        float end;
        int16_t nights;
        night_window(deg(lon_hours * 15 - 1), jd, to_single(jd + 3.0), &first, &end, &nights);
        EXPECT_EQ(first, k);
        EXPECT_EQ(end, k + 14);
        EXPECT_EQ(nights, k <= 9 ? 4 : 3);
        // A one-day period is one night either way.
        night_window(deg(lon_hours * 15 - 1), jd, jd, &first, &end, &nights);
        EXPECT_EQ(nights, 1);
    }
}

// The whole and minutes of a split, printed as the pointing table prints them.
std::string split_text(void (*split)(float, float *, float *), float value, const char *format) {
    float whole;
    float minutes;
    split(value, &whole, &minutes);
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<double>(whole),
                  static_cast<double>(minutes));
    return text;
}

std::string split_deg_text(float value) {
    return split_text(split_degrees, value, "%4.0f %02.0f");
}

std::string split_hours_text(float value) {
    return split_text(split_hours, value, "%5.0f %02.0f");
}

TEST(SplitDegrees, SignedWholeDegreesAndUnsignedMinutes) {
    EXPECT_EQ(split_deg_text(-12.5F), " -12 30");
    EXPECT_EQ(split_deg_text(-5.0075F), "  -5 00");
    EXPECT_EQ(split_deg_text(-0.5F), "  -0 30");
    EXPECT_EQ(split_deg_text(0.5F), "   0 30");
    EXPECT_EQ(split_deg_text(60.238941F), "  60 14");
}

TEST(SplitHours, ReducedWithoutCarry) {
    EXPECT_EQ(split_hours_text(23.99F), "   23 59");
    EXPECT_EQ(split_hours_text(23.995F), "   23 60");
    EXPECT_EQ(split_hours_text(-1e-7F), "   24 00"); // -1e-7 + 24 rounds to 24.0
    EXPECT_EQ(split_hours_text(24.0F), "    0 00");
    EXPECT_EQ(split_hours_text(-48.0F), "    0 00"); // a positive zero
    EXPECT_EQ(split_hours_text(50.5F), "    2 30");
    EXPECT_EQ(split_hours_text(-25.5F), "   22 30");
    EXPECT_EQ(split_hours_text(-19.912125F + 17 * 1.0027379093F), "   21 08");
    EXPECT_EQ(split_hours_text(-0.0F), "   -0 00"); // floor keeps the sign of -0
    EXPECT_EQ(split_hours_text(0.0F), "    0 00");
}

TEST(SplitHours, MatchesRepeatedSubtraction) {
    // Whole days taken off at once give the float that 24 at a time gives.
    const float values[] = {1000.37F, 123456.78F, 9.9e6F, -0.001F, -1000.37F, -77777.7F, 1e-30F};
    for (float v : values) {
        float x = v;
        while (x >= 24.0F) {
            x = to_single(x - 24.0);
        }
        while (x < 0.0F) {
            x = to_single(x + 24.0);
        }
        float whole;
        float minutes;
        split_hours(v, &whole, &minutes);
        EXPECT_EQ(whole, std::floor(x)) << v;
        EXPECT_EQ(minutes, to_single((static_cast<double>(x) - std::floor(x)) * 60.0)) << v;
    }
}

TEST(SplitHours, WholeDaysOffAsFmod) {
    // Every float next to a whole number of days, and random floats of every
    // size from 24 h on, leave the rest that fmod leaves.
    std::vector<float> values;
    for (int days = 1; days < 100000; days = days < 1000 ? days + 1 : days * 3 / 2) {
        const float multiple = static_cast<float>(days * 24.0);
        values.push_back(multiple);
        values.push_back(std::nextafter(multiple, 0.0F));
        values.push_back(std::nextafter(multiple, HUGE_VALF));
    }
    std::mt19937 random(24);
    std::uniform_real_distribution<float> exponent(4.6F, 30.0F);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(to_single(std::exp2(static_cast<double>(exponent(random)))));
    }
    values.push_back(16777216.0F);
    values.push_back(std::nextafter(16777216.0F, 0.0F));
    values.push_back(3.4e38F);
    for (float v : values) {
        if (v < 24.0F) {
            continue;
        }
        const double rest = hours_past_whole_days(static_cast<double>(v));
        ASSERT_EQ(rest, std::fmod(static_cast<double>(v), 24.0)) << std::hexfloat << v;
        ASSERT_GE(rest, 0.0);
        ASSERT_LT(rest, 24.0);
    }
}

TEST(StreamLine, RecordPatternAndSkippedLines) {
    StreamRecord r;
    ASSERT_TRUE(parse_stream_line("Stream_A 10/2 11/7 10/21 95.0 15.8 0.7 0.1\n", &r));
    EXPECT_STREQ(r.name, "Stream_A");
    EXPECT_EQ(r.first_month, 10);
    EXPECT_EQ(r.first_day, 2);
    EXPECT_EQ(r.last_month, 11);
    EXPECT_EQ(r.last_day, 7);
    EXPECT_EQ(r.max_month, 10);
    EXPECT_EQ(r.max_day, 21);
    EXPECT_EQ(r.ra, 95.0F);
    EXPECT_EQ(r.dec, 15.8F);
    EXPECT_EQ(r.ra_drift, 0.7F);
    EXPECT_EQ(r.dec_drift, 0.1F);

    // Blank after the slash, octal and hex integers, exponent, trailing remark.
    ASSERT_TRUE(parse_stream_line("  X 07/ 01 0xA/3 12/ 1 1.5e1 -0.42 1 2 remark\n", &r));
    EXPECT_EQ(r.first_month, 7);
    EXPECT_EQ(r.first_day, 1);
    EXPECT_EQ(r.last_month, 10);
    EXPECT_EQ(r.ra, 15.0F);
    EXPECT_EQ(r.dec, -0.42F);

    // A name of more than 18 characters glued to its date: the pattern takes
    // 18 characters of the name and reads the date from the rest.
    ASSERT_TRUE(parse_stream_line("ABCDEFGHIJKLMNOPQR1/2 3/4 5/6 1 2 3 4\n", &r));
    EXPECT_STREQ(r.name, "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(r.first_month, 1);

    const char *skipped[] = {
        "\n",
        "a remark line\n",
        "Stream_B 08/12 9/1 8/13 48 58 1.4 0.2\n",  // 08 reads as 0, then 8 misreads
        "Stream_C 10/2 11/7 10/21 95.0 15.8 0.7\n", // cut short
        "Very_long_stream_name_here 10/2 11/7 10/21 95 15 1 0\n",
    };
    for (const char *line : skipped) {
        EXPECT_FALSE(parse_stream_line(line, &r)) << line;
    }
}

struct ActivityCase {
    const char *what;
    int16_t y0, m0, d0, y1, m1, d1;
    const char *line;
    bool active;
    double days; // mid-period minus maximum, when active
};

TEST(StreamActivity, TestsOfTheActivityRule) {
    const char *newyear = "Q 12/28 1/12 1/4 230 49 0.7 -0.2\n";
    const ActivityCase cases[] = {
        {"worked example", 1996, 10, 29, 1996, 11, 3, "S 10/2 11/7 10/21 95 15.8 .7 .1", true,
         10.5},
        {"begins on the start date", 1996, 10, 29, 1996, 11, 3, "S 10/29 11/7 11/1 0 0 0 0", true,
         -0.5},
        {"ends on the end date", 1996, 10, 29, 1996, 11, 3, "S 10/2 11/3 11/1 0 0 0 0", true, -0.5},
        {"last day is the start date", 1996, 10, 29, 1996, 11, 3, "S 10/2 10/29 10/9 0 0 0 0",
         false, 0},
        {"first day is the end date", 1996, 10, 29, 1996, 11, 3, "S 11/3 11/9 11/5 0 0 0 0", false,
         0},
        {"one day, covered", 1996, 11, 1, 1996, 11, 1, "S 11/1 11/1 11/1 0 0 0 0", true, 0},
        {"one day, ends before", 1996, 11, 1, 1996, 11, 1, "S 10/1 10/31 10/9 0 0 0 0", false, 0},
        {"new year, covers", 1996, 12, 30, 1997, 1, 5, newyear, true, -2.0},
        {"new year, first day in December 1997", 1997, 1, 1, 1997, 1, 5, newyear, false, 0},
        {"new year, ends inside", 1997, 1, 3, 1997, 1, 15, newyear, true, 5.0},
        {"autumn, last day before first", 1996, 10, 29, 1996, 11, 3, newyear, false, 0},
        {"December, begins inside", 1996, 12, 27, 1996, 12, 31, newyear, true, 0},
        // Across the new year, 1996-12-30 to 1997-01-05 (middle 1997-01-02):
        // only the covering test accepts equal dates.
        {"new year, begins on the start date", 1996, 12, 30, 1997, 1, 5, "S 12/30 1/9 1/1 0 0 0 0",
         true, 1.0},
        {"new year, ends on the end date", 1996, 12, 30, 1997, 1, 5, "S 12/20 1/5 12/25 0 0 0 0",
         true, 8.0},
        {"new year, one day on the start date", 1996, 12, 30, 1997, 1, 5,
         "S 12/30 12/30 12/30 0 0 0 0", false, 0},
        {"new year, one day on the end date", 1996, 12, 30, 1997, 1, 5, "S 1/5 1/5 1/5 0 0 0 0",
         false, 0},
        // 1996-05-01 to 1997-01-31 (middle 1996-09-15 12h): June dates fall in
        // the end year, after the period; July dates in the start year.
        {"June in the end year", 1996, 5, 1, 1997, 1, 31, "S 6/10 6/20 6/15 0 0 0 0", false, 0},
        {"July in the start year", 1996, 5, 1, 1997, 1, 31, "S 7/10 7/20 7/15 0 0 0 0", true, 62.5},
    };
    for (const ActivityCase &c : cases) {
        SCOPED_TRACE(c.what);
        RunSetup rs = {};
        rs.start_year = c.y0;
        rs.end_year = c.y1;
        rs.jd_start = jd_of(c.y0, c.m0, c.d0);
        rs.jd_end = jd_of(c.y1, c.m1, c.d1);
        StreamRecord r;
        ASSERT_TRUE(parse_stream_line(c.line, &r));
        EXPECT_EQ(stream_active_in_period(&rs, &r), c.active);
        if (c.active && c.days != 0) {
            const double mid = (static_cast<double>(rs.jd_start) + rs.jd_end) / 2;
            EXPECT_EQ(mid - r.jd_max, c.days);
        }
    }
}

TEST(StreamRadiant, WorkedExample) {
    RunSetup rs = {};
    rs.start_year = 1996;
    rs.end_year = 1996;
    rs.jd_start = 2450385.5F;
    rs.jd_end = 2450390.5F;
    StreamRecord r;
    ASSERT_TRUE(parse_stream_line("Stream_A 10/2 11/7 10/21 95.0 15.8 0.7 0.1", &r));
    ASSERT_TRUE(stream_active_in_period(&rs, &r));
    EXPECT_EQ(r.jd_first, 2450358.5F);
    EXPECT_EQ(r.jd_last, 2450394.5F);
    EXPECT_EQ(r.jd_max, 2450377.5F);
    stream_radiant(&rs, &r);
    EXPECT_EQ(r.ra, to_single(95.0 + static_cast<double>(0.7F) * 10.5));
    EXPECT_NEAR(r.ra, 102.35, 1e-5);
    EXPECT_NEAR(r.dec, 16.85, 1e-5);
}

TEST(TrailAngle, AcuteAngleBetweenPlanes) {
    // Both planes hold the pole; the pointings lie 120 degrees apart in RA.
    TrailPlane a{{0, 0, 1}, {1, 0, 0}};
    TrailPlane b{{0, 0, 1}, {to_single(std::cos(2.0944)), to_single(std::sin(2.0944)), 0}};
    Vec3 trail;
    float angle;
    trail_angle(a, b, &trail, &angle);
    EXPECT_NEAR(angle / RAD_PER_DEG, 60.0, 1e-3);
    EXPECT_NEAR(trail.z, 1.0, 1e-7); // the common line: the radiant
}

TEST(TrailAngle, CommonLineTurnedTowardTheFirstRadiant) {
    // A first pointing nearer the common line than the radiant's far side
    // turns the line so that it points to the radiant.
    TrailPlane a{{0, 0, -1}, {1, 0, 0}};
    TrailPlane b{{0, 0, -1}, {0, 1, 0}};
    Vec3 trail;
    float angle;
    trail_angle(a, b, &trail, &angle);
    EXPECT_NEAR(trail.z, -1.0, 1e-7);
    EXPECT_NEAR(angle / RAD_PER_DEG, 90.0, 1e-4);
}

TEST(TrailAngle, CoincidentPlanesGiveZero) {
    Vec3 r;
    Vec3 p;
    sph_to_vec(1.8F, 0.3F, &r);
    sph_to_vec(0.2F, 0.1F, &p);
    TrailPlane a{r, p};
    Vec3 trail{9, 9, 9};
    float angle = 9;
    trail_angle(a, a, &trail, &angle);
    EXPECT_EQ(angle, 0.0F);
    EXPECT_EQ(trail.x, 0.0F);
    EXPECT_EQ(trail.y, 0.0F);
    EXPECT_EQ(trail.z, 0.0F);
}

} // namespace

namespace {

// All that was written to a temporary file.
std::string read_back(FILE *file) {
    std::rewind(file);
    std::string text;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        text += static_cast<char>(c);
    }
    return text;
}

// The trail-angle section for hand-placed pointings: two stations whose
// right-ascension bases (h) and declinations (deg) are given, rows from 0h UT,
// and one stream that covers the period with its radiant at ra, dec (deg).
// Returns the first row (0h, where each pointing stands at its base).
std::string first_trail_row(float ra_base_1, float dec_1, float ra_base_2, float dec_2,
                            const char *radiant) {
    RunSetup rs = {};
    rs.start_year = 1996;
    rs.end_year = 1996;
    rs.jd_start = jd_of(1996, 10, 29);
    rs.jd_end = jd_of(1996, 11, 3);
    rs.station_count = 2;
    rs.station_ra_base[0] = ra_base_1;
    rs.station_dec[0] = dec_1;
    rs.station_ra_base[1] = ra_base_2;
    rs.station_dec[1] = dec_2;
    rs.first_hour = 0;
    rs.end_hour = 14;
    FILE *catalogue = std::tmpfile();
    FILE *report = std::tmpfile();
    if (catalogue == nullptr || report == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return "";
    }
    std::fprintf(catalogue, "S 10/1 11/30 10/31 %s 0 0\n", radiant);
    std::rewind(catalogue);
    write_trail_angle_section(report, catalogue, &rs);
    const std::string text = read_back(report);
    std::fclose(catalogue);
    std::fclose(report);
    const std::string row_start = "\r\n                     0:00:00";
    const size_t pos = text.find(row_start);
    if (pos == std::string::npos) {
        ADD_FAILURE() << "no 0h row in " << text;
        return "";
    }
    const size_t end = text.find("\r\n", pos + 2);
    return text.substr(pos + row_start.size(), end - pos - row_start.size());
}

struct SignCase {
    const char *what;
    float ra_base_1, dec_1, ra_base_2, dec_2;
    const char *radiant; // ra dec, degrees
    const char *cell;
};

TEST(TrailSign, BoundsOfEachStationOfThePair) {
    // At 0h the station on the equator points to RA 0, dec 0 and the other to
    // the pole. The radiant lies on the equator at RA t, so the common line
    // is the radiant and its cosine with the equator station is cos t, with
    // the pole station 0. The planes (the equator and the radiant's meridian)
    // are perpendicular: 90 degrees. cos t = 0.9405, 0.9395, 0.92, 0.9005 and
    // 0.8995 at t = 19.8643, 20.0322, 23.0739, 25.7761 and 25.9076 degrees.
    const SignCase cases[] = {
        {"first station, 0.9405 > 0.94", 0, 0, 0, 90, "19.8643 0", "     -90"},
        {"first station, 0.9395 < 0.94", 0, 0, 0, 90, "20.0322 0", "      90"},
        {"first station, 0.92: not the second bound", 0, 0, 0, 90, "23.0739 0", "      90"},
        {"second station, 0.9005 > 0.9", 0, 90, 0, 0, "25.7761 0", "     -90"},
        {"second station, 0.8995 < 0.9", 0, 90, 0, 0, "25.9076 0", "      90"},
        {"second station, 0.92: not the first bound", 0, 90, 0, 0, "23.0739 0", "     -90"},
    };
    for (const SignCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(first_trail_row(c.ra_base_1, c.dec_1, c.ra_base_2, c.dec_2, c.radiant), c.cell);
    }
}

TEST(TrailSign, CoincidingPlanesGiveZeroWithoutSign) {
    // The common line vanishes: no sign even where a pointing lies within
    // 10 degrees of the radiant, and no "-0".
    const SignCase cases[] = {
        {"same pointing, 10 degrees from the radiant", 0, 0, 0, 0, "10 0", "       0"},
        {"opposite pointings, normals opposed", 0, 0, 12, 0, "10 0", "       0"},
        {"first pointing along its radiant", 0, 0, 0, 90, "0 0", "       0"},
        {"second pointing along its radiant", 0, 90, 0, 0, "0 0", "       0"},
    };
    for (const SignCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(first_trail_row(c.ra_base_1, c.dec_1, c.ra_base_2, c.dec_2, c.radiant), c.cell);
    }
}

TEST(TrailSign, NearlyCoincidentPlanesKeepTheSignOfTheirZero) {
    // The radiant at RA 0, dec 0 is (1, 0, 0); station 1 points at RA 0,
    // dec d1: (cos d1, 0, sin d1), in the plane y = 0, whose normal R x P1 is
    // (0, -sin d1, 0). Station 2 points at RA 0.0004 h (1.05e-4 rad), dec d2:
    // its plane leans on the first by 1.05e-4 rad at |d2| = 45 deg. The
    // common line is then exactly R, and the in-plane directions across it
    // are (0, 0, sin d1) and (0, P2.y, P2.z): their cosine is
    // sign(d1 d2) (1 - 5.5e-9), stored in single precision as +1 or -1.
    // From +1 the angle is arccos 1 = +0. From -1 it is arccos -1 = pi,
    // stored as 3.14159274, beyond pi/2, so pi - angle = 3.141592654 -
    // 3.14159274 = -8.7e-8. The minus-sign rule multiplies either by -1:
    // station 1 at dec 10 deg looks 10 deg from the radiant (cos 0.985 >
    // 0.94); at 45 deg neither station is near it (0.707 < 0.94, < 0.9).
    // Taking the normal of one plane as P x R instead of R x P turns the
    // cosine's sign, and each of these cells into the other zero.
    const SignCase cases[] = {
        {"same side, no sign: +0", 0, 45, 0.0004F, 45, "0 0", "       0"},
        {"same side, near the radiant: -0", 0, 10, 0.0004F, 45, "0 0", "      -0"},
        {"opposite sides, no sign: -8.7e-8", 0, 45, 0.0004F, -45, "0 0", "      -0"},
        {"opposite sides, near the radiant: +8.7e-8", 0, 10, 0.0004F, -45, "0 0", "       0"},
    };
    for (const SignCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(first_trail_row(c.ra_base_1, c.dec_1, c.ra_base_2, c.dec_2, c.radiant), c.cell);
    }
}

// A three-component vector of single-precision components.
struct Single3 {
    float x, y, z;
};

Single3 unit_toward(float lon, float lat) {
    return {to_single(std::cos(static_cast<double>(lon)) * std::cos(static_cast<double>(lat))),
            to_single(std::sin(static_cast<double>(lon)) * std::cos(static_cast<double>(lat))),
            to_single(std::sin(static_cast<double>(lat)))};
}

double scalar(Single3 a, Single3 b) {
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
           static_cast<double>(a.z) * b.z;
}

Single3 vector_product(Single3 a, Single3 b) {
    return {to_single(static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y),
            to_single(static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z),
            to_single(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x)};
}

// The 0h cell of first_trail_row worked out from the trail-angle rules:
// components and angles stored in single precision, each product and sum
// formed in double; the first plane's normal radiant x pointing, or, with
// normal_reversed, pointing x radiant.
std::string model_trail_cell(float ra_base_1, float dec_1, float ra_base_2, float dec_2,
                             float radiant_ra, float radiant_dec, bool normal_reversed) {
    const double rad_per_deg = 0.017453292522222223;
    const Single3 r =
        unit_toward(to_single(radiant_ra * rad_per_deg), to_single(radiant_dec * rad_per_deg));
    // At 0h the shown hour is 0: alpha = (base + 0 x 1.0027379093) deg/h rad.
    const Single3 p1 = unit_toward(to_single((ra_base_1 + 0.0 * 1.0027379093) * rad_per_deg * 15.0),
                                   to_single(dec_1 * rad_per_deg));
    const Single3 p2 = unit_toward(to_single((ra_base_2 + 0.0 * 1.0027379093) * rad_per_deg * 15.0),
                                   to_single(dec_2 * rad_per_deg));
    const Single3 n1 = normal_reversed ? vector_product(p1, r) : vector_product(r, p1);
    const Single3 n2 = vector_product(r, p2);
    Single3 t = vector_product(n1, n2);
    float angle = 0.0F;
    const float length = to_single(std::sqrt(scalar(t, t)));
    if (length != 0.0F) {
        t = {to_single(t.x / static_cast<double>(length)),
             to_single(t.y / static_cast<double>(length)),
             to_single(t.z / static_cast<double>(length))};
        if (scalar(r, t) < scalar(p1, t)) {
            t = {-t.x, -t.y, -t.z};
        }
        const Single3 m1 = vector_product(n1, t);
        const Single3 m2 = vector_product(n2, t);
        const double product = scalar(m1, m1) * scalar(m2, m2);
        float c = to_single(scalar(m1, m2) / std::sqrt(product));
        c = c > 1.0F ? 1.0F : (c < -1.0F ? -1.0F : c);
        angle = to_single(std::acos(static_cast<double>(c)));
        if (angle > 1.570796327) {
            angle = to_single(3.141592654 - angle);
        }
    }
    if (std::fabs(scalar(t, p1)) > 0.94 || std::fabs(scalar(t, p2)) > 0.9) {
        angle = to_single(angle * -1.0);
    }
    char cell[32];
    std::snprintf(cell, sizeof cell, "%8.0f", static_cast<double>(angle) / rad_per_deg);
    return cell;
}

TEST(TrailAngle, DegreesRoundedAfterTheSinglePrecisionSteps) {
    // Setups found by a search over random pointings in which the angle lies
    // within 1e-5 deg of a half degree. There the rounding of the cosine and
    // of the arc cosine's fold decide the printed degree: the planes of the
    // first case meet at 20.49999965 deg (long double from the same
    // single-precision vectors), the single-precision steps give 20.5000017
    // and print 21. With the first normal taken as P x R the cosine changes
    // sign, the arc cosine is folded from near pi, and 20 is printed.
    struct RoundingCase {
        float ra_base_1, dec_1, ra_base_2, dec_2;
        float radiant_ra, radiant_dec;
        const char *radiant;
        const char *cell;
    };
    const RoundingCase cases[] = {
        {19.45F, -19, 7.75F, 43, 56.2F, -12.6F, "56.2 -12.6", "      21"},
        {6.66F, -73, 12.75F, 5, 320.1F, 5.9F, "320.1 5.9", "      67"},
    };
    for (const RoundingCase &c : cases) {
        SCOPED_TRACE(c.radiant);
        const std::string rule = model_trail_cell(c.ra_base_1, c.dec_1, c.ra_base_2, c.dec_2,
                                                  c.radiant_ra, c.radiant_dec, false);
        EXPECT_EQ(rule, c.cell);
        // The case tells the two orders of the vector product apart.
        EXPECT_NE(model_trail_cell(c.ra_base_1, c.dec_1, c.ra_base_2, c.dec_2, c.radiant_ra,
                                   c.radiant_dec, true),
                  c.cell);
        EXPECT_EQ(first_trail_row(c.ra_base_1, c.dec_1, c.ra_base_2, c.dec_2, c.radiant), c.cell);
    }
}

// The right ascension that the pointing table prints at row hour h for a
// station of hour angle ha (rad): the base (-ha x 12 / 3.141592654 +
// gst) + lon / 0.017453292522222223 / 15, summed in double and stored once
// (or, with early, the first sum stored on its own as well); then
// ra = base + h x 1.0027379093, stored; whole days off; "%5.0f %02.0f"
// of the whole hours and the minutes.
std::string model_ra_cell(float ha, float gst, float lon, float h, bool early) {
    const double first = -static_cast<double>(ha) * 12.0 / 3.141592654 + gst;
    const double lon_hours = static_cast<double>(lon) / 0.017453292522222223 / 15.0;
    const float base = to_single((early ? to_single(first) : first) + lon_hours);
    float x = to_single(base + static_cast<double>(h) * 1.0027379093);
    while (x >= 24.0F) {
        x = to_single(x - 24.0);
    }
    while (x < 0.0F) {
        x = to_single(x + 24.0);
    }
    const float whole = to_single(std::floor(static_cast<double>(x)));
    const float minutes = to_single((static_cast<double>(x) - whole) * 60.0);
    char cell[32];
    std::snprintf(cell, sizeof cell, "%5.0f %02.0f", static_cast<double>(whole),
                  static_cast<double>(minutes));
    return cell;
}

TEST(PointingTable, RightAscensionBaseIsRoundedOnce) {
    // A station on the equator looking at the west point of its horizon
    // (azimuth pi/2 from south, elevation 0): the cosine of the hour angle
    // is 0, the hour angle arccos 0 stored in single precision, 1.5707963705
    // rad (6.000000164 h with pi = 3.141592654). One night from 0h UT of a
    // date at the aiming longitude 0: rows 17 to 30 h. The sidereal times and
    // longitudes were found by a search in which the base stored once and the
    // base whose first sum is stored apart differ by one unit in the last
    // place and the printed minutes of one row differ.
    struct BaseCase {
        float gst;
        double lon_deg;
        float h;
        const char *row; // the row's head as the table prints it
        const char *cell;
    };
    const BaseCase cases[] = {
        {22.7896F, 5.34, 29, "\r\n            5:00:00", "   22 13"},
        {8.2401F, -26.38, 22, "\r\n           22:00:00", "   22 33"},
    };
    const float west = to_single(1.570796327);
    float ha = 0.0F;
    float dec = 0.0F;
    horizon_to_equator(west, 0.0F, 0.0F, &ha, &dec);
    ASSERT_EQ(ha, to_single(std::acos(0.0)));
    for (const BaseCase &c : cases) {
        SCOPED_TRACE(c.row + 2);
        RunSetup rs = {};
        rs.start_year = rs.end_year = 1996;
        rs.start_month = rs.end_month = 10;
        rs.start_day = rs.end_day = 29;
        rs.jd_start = rs.jd_end = jd_of(1996, 10, 29);
        rs.gst_start = c.gst;
        rs.aim_lon = 0.0F;
        rs.station_count = 1;
        rs.station_lat[0] = 0.0F;
        rs.station_lon[0] = deg(c.lon_deg);
        rs.station_az[0] = west;
        rs.station_el[0] = 0.0F;
        const std::string rule = model_ra_cell(ha, c.gst, rs.station_lon[0], c.h, false);
        EXPECT_EQ(rule, c.cell);
        EXPECT_NE(model_ra_cell(ha, c.gst, rs.station_lon[0], c.h, true), c.cell);
        FILE *report = std::tmpfile();
        ASSERT_NE(report, nullptr);
        write_pointing_table(report, &rs);
        const std::string table = read_back(report);
        std::fclose(report);
        const size_t at = table.find(c.row);
        ASSERT_NE(at, std::string::npos) << table;
        EXPECT_EQ(table.substr(at + std::strlen(c.row), 8), c.cell);
    }
}

} // namespace
