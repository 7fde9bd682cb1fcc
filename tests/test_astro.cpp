/*
 * Checks the single-precision geometry that turns an aiming point and a station into azimuth and
 * elevation, those into hour angle and declination, and a pair of angles into a vector. Angles are
 * in radians and azimuth runs from south through west, so north is 180 degrees and east 270.
 * Expected values are either text printed in degrees or tight numeric bounds where a single
 * rounding decides the outcome. Pointing results also feed the equatorial conversion, so a changed
 * last bit in the first can upset tests of the second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "astro/constants.h"
#include "astro/horizon_to_equator.h"
#include "astro/station_pointing.h"
#include "astro/vec3.h"
#include "core/setup_file.h"

namespace {

float deg(double d) {
    return to_single(d * RAD_PER_DEG);
}

// Degrees with one decimal, so cases compare the rounded text: 6.2831850 rad is 359.99998 degrees
// and gives "360.0", though it is less than a full turn.
std::string fmt1(double radians) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", radians / RAD_PER_DEG);
    return text;
}

TEST(DmsToRad, SignOfDegreesCarriesToMinutesAndSeconds) {
    EXPECT_NEAR(dms_to_rad(52, 12, 47), 0.911289752, 5e-10);
    EXPECT_NEAR(dms_to_rad(-5, 30, 0), -0.095993109, 5e-10);
    EXPECT_NEAR(dms_to_rad(-0.0F, 30, 0), 0.00872664619, 5e-12); // -0 counts as positive
    // With zero degrees the minutes bring their own sign: -30/60 = -0.5 degrees, or -0.0087266
    // rad.
    EXPECT_NEAR(dms_to_rad(0, -30, 0), -0.00872664619, 5e-12);
    // -5 30 36 is -(5 + 30/60 + 36/3600) = -5.51 degrees; -0 0 36 is north.
    EXPECT_NEAR(dms_to_rad(-5, 30, 36), -0.0961676418, 4e-9); // half a unit in the last place
    EXPECT_NEAR(dms_to_rad(-0.0F, 0, 36), 0.000174532925, 1e-11);
}

struct PointingCase {
    const char *what;
    float aim_lat, aim_lon, height, stn_lat, stn_lon;
    // Expected text in degrees; a null el_printed leaves the elevation unchecked.
    const char *az_printed, *el_printed;
};

TEST(StationAzEl, PrintedAzimuthsAndElevations) {
    const float aim_lat = dms_to_rad(52, 12, 47);
    const float aim_lon = dms_to_rad(3, 34, 7);
    const PointingCase cases[] = {
        {"template station 1", aim_lat, aim_lon, 100, dms_to_rad(53, 11, 53), dms_to_rad(2, 44, 18),
         "332.7", "39.0"},
        {"template station 2", aim_lat, aim_lon, 100, dms_to_rad(51, 18, 33), dms_to_rad(2, 24, 38),
         "218.1", "38.0"},
        {"template station 3", aim_lat, aim_lon, 100, dms_to_rad(53, 23, 43), dms_to_rad(3, 14, 6),
         "350.2", "36.8"},
        {"template station 4", aim_lat, aim_lon, 100, dms_to_rad(53, 22, 58), dms_to_rad(4, 17, 18),
         "20.7", "35.7"},
        {"due north", deg(51), deg(5), 100, deg(50), deg(5), "180.0", nullptr},
        {"due south", deg(50), deg(5), 100, deg(51), deg(5), "360.0", nullptr},
        {"due east", deg(50), deg(6), 100, deg(50), deg(5), "270.0", nullptr},
        {"due west", deg(50), deg(4), 100, deg(50), deg(5), "90.0", nullptr},
        {"straight below", deg(50), deg(5), 100, deg(50), deg(5), "0.0", "90.0"},
        {"straight below, height 0", deg(50), deg(5), 0, deg(50), deg(5), "0.0", "90.0"},
        {"across 180 degrees", deg(10), deg(179), 100, deg(10), deg(-179), "90.0", nullptr},
        // -179 - 179 = -358 degrees, taken the short way: +2, the aiming point east.
        {"across 180 degrees westward", deg(10), deg(-179), 100, deg(10), deg(179), "270.0",
         nullptr},
        // 1 degree east along 10 S (0.985 degrees of arc) and 0.5 degrees south:
        // 270 + atan(0.5 / 0.985) = 296.9.
        {"across 180 degrees, south-east", deg(-10), deg(-179.5), 100, deg(-9.5), deg(179.5),
         "296.9", nullptr},
        {"height 0", deg(50), deg(6), 0, deg(50), deg(5), "270.0", "0.0"},
    };
    for (const PointingCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Both start outside the expected results, so an output left unwritten fails the checks
        // below.
        float az = -1;
        float el = -1;
        station_az_el(c.aim_lat, c.aim_lon, c.height, c.stn_lat, c.stn_lon, &az, &el);
        EXPECT_EQ(fmt1(az), c.az_printed);
        if (c.el_printed != nullptr) {
            EXPECT_EQ(fmt1(el), c.el_printed);
        }
        // The text cannot show this bound, since "360.0" may come from either side of a full turn.
        EXPECT_GE(az, 0.0F);
        EXPECT_LT(az, TWO_PI);
    }
}

TEST(StationAzEl, ExactValuesThatDecideThePrint) {
    float az;
    float el;
    station_az_el(dms_to_rad(52, 12, 47), dms_to_rad(3, 34, 7), 100, dms_to_rad(53, 11, 53),
                  dms_to_rad(2, 44, 18), &az, &el);
    EXPECT_NEAR(az, 5.80644, 5e-6);
    EXPECT_NEAR(el, 0.681002, 5e-7);

    // Due south stays just under a full turn.
    station_az_el(deg(50), deg(5), 100, deg(51), deg(5), &az, &el);
    // Singles near 6.28 lie 4.8e-7 apart, so this tolerance admits just one: the last below 2 pi.
    // The next one up, 6.2831855, already exceeds it.
    EXPECT_NEAR(az, 6.2831850, 5e-8);
    EXPECT_LT(az, TWO_PI);

    // Straight below: the zenith rounded toward zero, not to the nearest single.
    station_az_el(deg(50), deg(5), 0, deg(50), deg(5), &az, &el);
    EXPECT_EQ(az, 0.0F);
    // Compared as double to pin the exact single. The nearest single to pi/2 is 1.5707964, which
    // lies above it and would have a negative cosine.
    EXPECT_EQ(static_cast<double>(el), 1.57079625129699707031);
}

struct EquatorCase {
    const char *what;
    float az, el, lat;
    double ha, dec;
};

TEST(HorizonToEquator, HourAngleAndDeclination) {
    const EquatorCase cases[] = {
        {"west", deg(90), deg(40), deg(52), 1.093956, 0.531148},
        {"east", deg(270), deg(40), deg(52), 5.189229, 0.531148},
        {"southern latitude", deg(45), deg(30), deg(-30), 1.366577, -0.895193},
        {"template station 1", 5.8064394F, 0.68100196F, 0.92848122F, 5.917057, 0.0907000},
    };
    for (const EquatorCase &c : cases) {
        SCOPED_TRACE(c.what);
        float ha = -1;
        float dec = -1;
        horizon_to_equator(c.az, c.el, c.lat, &ha, &dec);
        EXPECT_NEAR(ha, c.ha, 2e-6);
        EXPECT_NEAR(dec, c.dec, 2e-6);
    }
}

TEST(HorizonToEquator, SouthKeepsTheArcCosine) {
    float ha;
    float dec;
    horizon_to_equator(0.0F, deg(40), deg(52), &ha, &dec);
    EXPECT_NEAR(dec / RAD_PER_DEG, 2.0, 1e-4); // elevation + latitude - 90
    // Looser than the declination because the arc cosine is steep near 1: a cosine short by 6e-8
    // already gives an angle of about 3.5e-4.
    EXPECT_NEAR(ha, 0.0, 1e-3);
}

TEST(HorizonToEquator, MeridianCosineRoundedPastMinusOneGivesTwelveHours) {
    // 30 S, looking due south at 26.1 degrees: 2.06 degrees below the south
    // celestial pole, on the lower meridian. The rounded hour-angle cosine
    // falls below -1; the hour angle is pi, turned by the sign of the tiny
    // negative sine of the azimuth: 2 pi - pi.
    float az;
    float el;
    station_az_el(dms_to_rad(-30, 0, 0), 0, 100, dms_to_rad(-28, 10, 0), 0, &az, &el);
    // Confirms the azimuth landed just under a full turn, which the negative sine depends on;
    // exactly 0 would print "0.0".
    EXPECT_EQ(fmt1(az), "360.0");
    float ha;
    float dec;
    horizon_to_equator(az, el, dms_to_rad(-28, 10, 0), &ha, &dec);
    EXPECT_NEAR(ha, 3.14159265, 1e-6);
    EXPECT_NEAR(dec / RAD_PER_DEG, -87.938, 1e-3);
}

TEST(HorizonToEquator, MeridianCosineRoundedPastOneGivesFiniteHourAngle) {
    // Here the rounded hour-angle cosine is 1.001: unclamped, acos would be NaN.
    float ha;
    float dec;
    // Facing south, the declination is 0.1 + 0.1 - 90 = -89.8 degrees. Its cosine is only 0.0035,
    // so dividing by it magnifies small rounding errors.
    horizon_to_equator(0.0F, deg(0.1), deg(0.1), &ha, &dec);
    EXPECT_EQ(ha, 0.0F);
    EXPECT_TRUE(std::isfinite(dec));
}

TEST(Vectors, SphToVecSnapsNothing) {
    // The nearest single to pi/2, about 4.37e-8 above it. Its cosine is therefore a tiny negative
    // number, which must come through instead of being tidied to 0.
    const float half_pi_single = 1.5707963705062866F;
    Vec3 v;
    sph_to_vec(0, 0, &v);
    EXPECT_EQ(v.x, 1.0F);
    EXPECT_EQ(v.y, 0.0F);
    EXPECT_EQ(v.z, 0.0F);
    sph_to_vec(half_pi_single, 0, &v);
    EXPECT_NEAR(v.x, -4.371139e-08, 5e-15);
    EXPECT_EQ(v.y, 1.0F);
    EXPECT_EQ(v.z, 0.0F);
    sph_to_vec(0, half_pi_single, &v);
    EXPECT_NEAR(v.x, -4.371139e-08, 5e-15);
    EXPECT_EQ(v.y, 0.0F);
    EXPECT_EQ(v.z, 1.0F);
}

TEST(Vectors, CrossIsRightHandedAndSelfProductIsZero) {
    const Vec3 ex{1, 0, 0};
    const Vec3 ey{0, 1, 0};
    Vec3 out;
    cross3(&ex, &ey, &out);
    EXPECT_EQ(out.x, 0.0F);
    EXPECT_EQ(out.y, 0.0F);
    EXPECT_EQ(out.z, 1.0F);
    cross3(&ey, &ex, &out);
    EXPECT_EQ(out.z, -1.0F);

    Vec3 v;
    sph_to_vec(0.3F, 0.2F, &v);
    cross3(&v, &v, &out);
    // Each component is the difference of two equal products, so exact zeros are required, not
    // merely small values.
    EXPECT_EQ(out.x, 0.0F);
    EXPECT_EQ(out.y, 0.0F);
    EXPECT_EQ(out.z, 0.0F);
}

TEST(Vectors, DotIsNotRoundedToSingle) {
    Vec3 v;
    sph_to_vec(0.3F, 0.2F, &v);
    const double d = dot3(&v, &v);
    // Components rounded to single leave the squared length 6.1e-9 above 1. That is under half the
    // spacing of singles there (1.2e-7), so a result narrowed to single would be exactly 1 and
    // fail the next check.
    EXPECT_NEAR(d, 1.0000000061, 5e-11);
    EXPECT_NE(d, 1.0);
}

} // namespace
