// The faintest meteor a camera records at a point of the shell: its parts
// against the formulas worked by hand from their constants, and physical
// facts (the inverse square law, fast meteors trailing more, the extinction
// of a low field, twilight).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sky/campaign.h"
#include "sky/meteor_limits.h"
#include "sky/sky_brightness.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;

// A camera of 60 deg across on the default sensor and frame rate.
const double FRAME_S = 1.0 / DEFAULT_FRAME_RATE_HZ;
const double THETA = pixel_angle_rad(60.0, DEFAULT_PIXELS);

} // namespace

TEST(MeteorLimits, OneCellWorkedByHand) {
    // Field centre at elevation 55 (z0 = 35), the point at z = 50 and
    // R = 150 km from the station, k = 0.25, star_lm = 6.0; a Perseid,
    // V = 59 km/s, sin(eps) = 0.8; 25 Hz, 60 deg across 1280 pixels; the
    // dark zenith (59.2185 nL, sky_brightness's worked case) with 100 nL of
    // moonlight.
    //   X(35): sin^2 35 = 0.3289899, 1 - 0.96 * 0.3289899 = 0.6841697,
    //          ^-1/2 = 1.2089771
    //   X(50): sin^2 50 = 0.5868241, 1 - 0.96 * 0.5868241 = 0.4366489,
    //          ^-1/2 = 1.5133306
    //   extinction 0.25 * (1.5133306 - 1.2089771) = 0.0760884
    //   range 5 log10(150 / 100) = 5 * 0.1760913 = 0.8804563
    //   theta = 2 * (60 pi / 180) / 1280 = 2.0943951 / 1280 = 0.00163625 rad
    //   omega = 59 * 0.8 / 150 = 0.3146667 rad/s, omega tau = 0.0125867,
    //   omega tau / theta = 7.692404, trailing 2.5 log10(8.692404)
    //          = 2.5 * 0.9391399 = 2.3478498
    //   sky 1.25 log10(159.2185 / 59.2185) = 1.25 log10(2.6886615)
    //          = 1.25 * 0.4295361 = 0.5369202
    //   M = 6 - 0.5369202 - 0.0760884 - 0.8804563 - 2.3478498 = 2.1586853
    EXPECT_NEAR(range_loss_mag(150.0), 0.8804563, 1e-7);
    EXPECT_NEAR(ks_airmass(50.0) - ks_airmass(35.0), 1.5133306 - 1.2089771, 1e-7);
    EXPECT_NEAR(THETA, 0.00163625, 1e-8);
    const double omega = angular_speed_rad_s(59.0, 0.8, 150.0);
    EXPECT_NEAR(omega, 0.3146667, 1e-7);
    EXPECT_NEAR(trailing_loss_mag(omega, FRAME_S, THETA), 2.3478498, 1e-6);
    const double sky = sky_loss_mag(59.2185, 100.0, 0.0);
    EXPECT_NEAR(sky, 0.5369202, 1e-7);
    EXPECT_NEAR(meteor_limit_mag(6.0, sky, 35.0, 50.0, 0.25, 150.0, 59.0, 0.8, FRAME_S, THETA),
                2.1586853, 1e-6);
    // A clear dark sky costs nothing; a field of equal width on a sensor of
    // twice the pixels has pixels of half the angle.
    EXPECT_EQ(sky_loss_mag(59.2185, 0.0, 0.0), 0.0);
    EXPECT_NEAR(pixel_angle_rad(60.0, 2.0 * DEFAULT_PIXELS), THETA / 2.0, 1e-15);
}

TEST(MeteorLimits, RangeAndSpeedCostWhatTheirLawsSay) {
    // The inverse square law: twice as far is 5 log10 2 = 1.505 mag fainter,
    // ten times 5 mag.
    EXPECT_NEAR(range_loss_mag(200.0) - range_loss_mag(100.0), 1.505150, 1e-6);
    EXPECT_EQ(range_loss_mag(ABSOLUTE_RANGE_KM), 0.0);
    EXPECT_NEAR(range_loss_mag(1000.0), 5.0, 1e-12);
    // At 150 km, omega tau / theta = V sin(eps) / 150 * 0.04 / 0.00163625:
    //   Perseid across the line of sight: 59 -> 9.615505, 2.5 log10(10.615505) = 2.564852
    //   Geminid across: 35 -> 5.704113, 2.5 log10(6.704113) = 2.065853
    //   Perseid from its radiant in the field, eps = 0.5 deg, sin = 0.0087265:
    //     0.0839093, 2.5 log10(1.0839093) = 0.0875
    const struct {
        double v_km_s;
        double eps_deg;
        double loss;
        double tolerance;
    } cases[] = {{59.0, 90.0, 2.564852, 1e-6},
                 {35.0, 90.0, 2.065853, 1e-6},
                 {59.0, 0.5, 0.0875, 1e-4},
                 {59.0, 0.0, 0.0, 0.0}};
    for (const auto &c : cases) {
        const double omega = angular_speed_rad_s(c.v_km_s, std::sin(c.eps_deg * DEG), 150.0);
        EXPECT_NEAR(trailing_loss_mag(omega, FRAME_S, THETA), c.loss, c.tolerance)
            << c.v_km_s << " km/s, eps " << c.eps_deg;
    }
    // The faster stream loses more at every angle; near its radiant a stream
    // loses a small part of what it loses across the field.
    for (double eps = 1.0; eps <= 90.0; eps += 1.0) {
        const double s = std::sin(eps * DEG);
        EXPECT_GT(trailing_loss_mag(angular_speed_rad_s(59.0, s, 150.0), FRAME_S, THETA),
                  trailing_loss_mag(angular_speed_rad_s(35.0, s, 150.0), FRAME_S, THETA));
    }
    EXPECT_LT(
        trailing_loss_mag(angular_speed_rad_s(59.0, std::sin(0.5 * DEG), 150.0), FRAME_S, THETA),
        0.05 * trailing_loss_mag(angular_speed_rad_s(59.0, 1.0, 150.0), FRAME_S, THETA));
}

TEST(MeteorLimits, CameraTurnedFrom55To20DegreesLosesAboutHalfAMagnitude) {
    // k = 0.25, z0 = 35 -> z0' = 70:
    //   X(35) = 1.2089771, X(70): sin^2 70 = 0.8830222,
    //   1 - 0.96 * 0.8830222 = 0.1522987, ^-1/2 = 2.5624296
    //   extinction 0.25 * 1.3534525 = 0.3383631
    //   B_dark(70) / B_dark(35) = 10^(-0.1 * 1.3534525) * 2.5624296 / 1.2089771
    //                           = 0.7322422 * 2.1195021 = 1.5519889
    //   sky 1.25 log10(1.5519889) = 1.25 * 0.1908886 = 0.2386108
    //   loss 0.3383631 + 0.2386108 = 0.5769739 (about 0.6 mag)
    EXPECT_NEAR(6.0 - moved_star_lm(6.0, 35.0, 70.0, 0.25), 0.5769739, 1e-6);
    // Turned back, it gains the same; not turned, it keeps its limit.
    EXPECT_NEAR(moved_star_lm(moved_star_lm(6.0, 35.0, 70.0, 0.25), 70.0, 35.0, 0.25), 6.0, 1e-12);
    EXPECT_EQ(moved_star_lm(6.0, 35.0, 35.0, 0.25), 6.0);
}

TEST(MeteorLimits, SchaeferTwilightBrightensTheSkyUntilTheSunIs18DegreesDown) {
    // h = -15, Z = 30, rho = 80, k = 0.25:
    //   exponent -26.74 + 11.05 + 32.5 + 15 - 30 / 90 = 31.476667,
    //   10^(-0.4 * 31.476667) = 2.566453e-13
    //   X(30) = 0.76^-1/2 = 1.1470787, 1 - 10^(-0.1 * 1.1470787) = 0.2321222
    //   B = 2.566453e-13 * (100 / 80) * 0.2321222 / 1.11e-15 = 67.0868 nL
    EXPECT_NEAR(twilight_sky_nl(-15.0, 30.0, 80.0, 0.25), 67.0868, 1e-4);
    // With the field's clear factor worked out before, the same value.
    SightSky sight;
    sight_sky(DEFAULT_STAR_LM, 123.0, 60.0, 0.25, &sight);
    EXPECT_NEAR(twilight_sky_nl_clear(-15.0, 30.0, 80.0, 0.25, sight.clear), 67.0868, 1e-4);
    // The zenith, the Sun 100 deg away: 1 - 10^(-0.1) = 0.2056718,
    //   h = -12: 10^(-0.4 * 28.81) = 2.992265e-12 -> 554.436 nL
    //   h = -18: 10^(-0.4 * 34.81) = 1.191242e-14 -> 2.20725 nL
    // six degrees of the Sun's depression are six magnitudes (10^2.4) of
    // twilight. Against the dark zenith (59.2185 nL):
    //   dM(-12) = 1.25 log10(613.655 / 59.2185) = 1.25 log10(10.36255) = 1.26933
    //   dM(-18) = 1.25 log10(61.4258 / 59.2185) = 0.01987
    const double dark = dark_sky_nl(0.0, 0.25);
    const double at12 = twilight_sky_nl(-12.0, 0.0, 100.0, 0.25);
    const double at18 = twilight_sky_nl(-18.0, 0.0, 100.0, 0.25);
    EXPECT_NEAR(at12, 554.436, 1e-3);
    EXPECT_NEAR(at18, 2.20725, 1e-5);
    EXPECT_NEAR(at12 / at18, std::pow(10.0, 2.4), 1e-9 * at12 / at18);
    EXPECT_NEAR(sky_loss_mag(dark, 0.0, at12), 1.26933, 1e-5);
    EXPECT_NEAR(sky_loss_mag(dark, 0.0, at18), 0.01987, 1e-5);
    // Beyond the end of astronomical twilight, and in an air that scatters
    // nothing, no twilight; nearer the horizon and nearer the Sun, more.
    const struct {
        double sun_alt_deg;
        double k;
    } none[] = {{-18.01, 0.25}, {-30.0, 0.25}, {-90.0, 0.1}, {-10.0, 0.0}};
    for (const auto &c : none) {
        EXPECT_EQ(twilight_sky_nl(c.sun_alt_deg, 40.0, 60.0, c.k), 0.0) << c.sun_alt_deg;
    }
    EXPECT_GT(twilight_sky_nl(-12.0, 80.0, 100.0, 0.25), at12);
    EXPECT_GT(twilight_sky_nl(-12.0, 0.0, 30.0, 0.25), at12);
    // At the Sun the formula's 100 / rho is held at a degree's value.
    EXPECT_EQ(twilight_sky_nl(-0.5, 89.0, 0.0, 0.25), twilight_sky_nl(-0.5, 89.0, 1.0, 0.25));
    EXPECT_TRUE(std::isfinite(twilight_sky_nl(-0.5, 89.0, 0.0, 0.25)));
}

TEST(MeteorLimits, PointPartGivesTheWholeFormula) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 500; ++i) {
        const double star_lm = 3.0 + 4.0 * u(random);
        const double z0 = 80.0 * u(random);
        const double z = 87.0 * u(random);
        const double k = 0.1 + 0.4 * u(random);
        const double range = 90.0 + 900.0 * u(random);
        const double sky = 2.0 * u(random);
        const double v = 11.0 + 61.0 * u(random);
        const double sin_eps = u(random);
        ShellSight sight;
        shell_sight(star_lm, z0, z, k, range, FRAME_S, THETA, &sight);
        EXPECT_NEAR(meteor_limit_from(&sight, sky, v, sin_eps),
                    meteor_limit_mag(star_lm, sky, z0, z, k, range, v, sin_eps, FRAME_S, THETA),
                    1e-12)
            << i;
    }
}
