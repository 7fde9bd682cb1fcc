// The solar longitude, the instants of maxima, the activity profiles and the
// shower catalogue, against almanac facts, formulas worked out here and the
// classic catalogue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <erfa.h>
#include <erfam.h>

#include "sky/activity.h"
#include "sky/shower_catalogue.h"
#include "sky/solar_longitude.h"
#include "tests/e2e.h"

namespace {

double mjd_of(int y, int m, int d, double hours) {
    double djm0 = 0.0;
    double djm = 0.0;
    eraCal2jd(y, m, d, &djm0, &djm);
    return djm + hours / 24.0;
}

// TT - UTC from 2017 on (TAI - UTC = 37 s), days.
constexpr double TT_UTC_DAYS = 69.184 / 86400.0;

// Julian centuries of TT from J2000.0 at a UTC MJD.
double centuries(double mjd_utc) {
    return (mjd_utc + TT_UTC_DAYS - 51544.5) / 36525.0;
}

double sin_deg(double x) {
    return std::sin(x * ERFA_DD2R);
}

// The Sun's geometric longitude, mean ecliptic and equinox J2000, deg, by
// Meeus' low-accuracy solar theory (Astronomical Algorithms, 2nd ed.,
// chapter 25, good to 0.01 deg): the true longitude L0 + C of date, less
// 0.01397 deg a year of precession since 2000.
double meeus_solar_longitude_j2000(double mjd_utc) {
    const double t = centuries(mjd_utc);
    const double l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double m = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * sin_deg(m) +
                     (0.019993 - 0.000101 * t) * sin_deg(2.0 * m) + 0.000289 * sin_deg(3.0 * m);
    const double lon = l0 + c - 0.01397 * (t * 100.0);
    return std::fmod(std::fmod(lon, 360.0) + 360.0, 360.0);
}

// A stream with the values the profile and the maxima read.
SkyStream stream_of(int first_m, int first_d, int last_m, int last_d, int max_m, int max_d,
                    double lambda, double zhr, double hw_before = NAN, double hw_after = NAN) {
    SkyStream s = {};
    s.record.first_month = static_cast<int16_t>(first_m);
    s.record.first_day = static_cast<int16_t>(first_d);
    s.record.last_month = static_cast<int16_t>(last_m);
    s.record.last_day = static_cast<int16_t>(last_d);
    s.record.max_month = static_cast<int16_t>(max_m);
    s.record.max_day = static_cast<int16_t>(max_d);
    s.lambda_max_deg = lambda;
    s.zhr = zhr;
    s.zhr_known = true;
    s.r = 2.5;
    s.half_width_before_deg = hw_before;
    s.half_width_after_deg = hw_after;
    return s;
}

// The catalogue's rows, 2026 dates (IMO Meteor Shower Calendar 2026).
const SkyStream QUADRANTIDS = stream_of(12, 28, 1, 12, 1, 3, 283.15, 80.0, 0.08, 0.08);
const SkyStream PERSEIDS = stream_of(7, 17, 8, 24, 8, 13, 140.0, 100.0);
const SkyStream COMAE_BERENICIDS = stream_of(12, 4, 1, 30, 12, 23, 271.0, 3.0);

// Reads a catalogue text written to a fresh file.
bool read_text(const std::string &text, std::vector<SkyStream> *streams, InputProblem *problem) {
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/catalogue";
    write_file(path, text);
    *problem = InputProblem{};
    streams->clear();
    return read_shower_catalogue(path.c_str(), streams, problem);
}

const std::string HEADER = "name\tcode\tfirst\tlast\tmax\tlambda\tra_deg\tdec_deg\t"
                           "ra_drift_deg_per_day\tdec_drift_deg_per_day\tzhr\tv_inf_km_s\tr\t"
                           "half_width_before_deg\thalf_width_after_deg\tb_before\tb_after\t"
                           "base_share\tbase_b_before\tbase_b_after\tbase_lambda\tnote\n";
// Without the forecast table's profile: the activity's ends set it.
const std::string PERSEID_ROW = "Perseids\tPER\t07/17\t08/24\t08/13\t140.0\t48\t58\t1.42\t0.20\t"
                                "100\t59\t2.2\t\t\t\t\t\t\t\t\t\n";

// The shipped catalogue's streams.
std::vector<SkyStream> shipped_showers() {
    std::vector<SkyStream> streams;
    InputProblem problem = {};
    EXPECT_TRUE(read_shower_catalogue(TRELOX_SOURCE_DIR "/data/showers.tsv", &streams, &problem))
        << problem.line << ": " << problem.what;
    return streams;
}

const SkyStream *stream_of_code(const std::vector<SkyStream> &streams, const char *code) {
    for (const SkyStream &s : streams) {
        if (std::strcmp(s.code, code) == 0) {
            return &s;
        }
    }
    ADD_FAILURE() << "no stream " << code;
    return nullptr;
}

} // namespace

TEST(SolarLongitude, EquinoxesAndSolsticesOf2026) {
    // Almanac instants of 2026 (UTC, to the minute), where the Sun's
    // apparent longitude of date is 0, 90, 180 and 270 deg.
    struct Case {
        int month, day, hour, minute;
        double apparent_deg;
    };
    const Case cases[] = {
        {3, 20, 14, 46, 0.0},
        {6, 21, 8, 24, 90.0},
        {9, 23, 0, 5, 180.0},
        {12, 21, 20, 50, 270.0},
    };
    for (const Case &c : cases) {
        const double mjd = mjd_of(2026, c.month, c.day, c.hour + c.minute / 60.0);
        const double t = centuries(mjd);
        // From apparent of date to geometric J2000: add back the aberration
        // (20.5", the Sun's 20.496" at about 1 au), take off the nutation in
        // longitude (its four largest terms, Meeus chapter 22) and the
        // general precession in longitude since J2000 (IAU 2006:
        // 5028.796195" T + 1.1054348" T^2).
        const double omega = 125.04452 - 1934.136261 * t;
        const double l_sun = 280.4665 + 36000.7698 * t;
        const double l_moon = 218.3165 + 481267.8813 * t;
        const double dpsi_arcsec = -17.20 * sin_deg(omega) - 1.32 * sin_deg(2.0 * l_sun) -
                                   0.23 * sin_deg(2.0 * l_moon) + 0.21 * sin_deg(2.0 * omega);
        const double precession_arcsec = 5028.796195 * t + 1.1054348 * t * t;
        const double expected = c.apparent_deg + (20.5 - dpsi_arcsec - precession_arcsec) / 3600.0;
        // The published minute leaves 0.0004 deg, the lesser nutation
        // terms 0.0001; TT taken as UTC would cost 0.0008.
        EXPECT_NEAR(longitude_difference_deg(solar_longitude_deg(mjd), expected), 0.0, 0.001)
            << c.month << "/" << c.day;
    }
}

TEST(SolarLongitude, AgreesWithMeeusLowAccuracySunAllYear) {
    // Every 5 days and 7 hours through 2026 and 2027: away from the cardinal
    // points too, where a longitude along the equator would differ by up to
    // 2.5 deg.
    for (double mjd = mjd_of(2026, 1, 1, 0.0); mjd < mjd_of(2028, 1, 1, 0.0); mjd += 5.3) {
        const double d =
            longitude_difference_deg(solar_longitude_deg(mjd), meeus_solar_longitude_j2000(mjd));
        ASSERT_NEAR(d, 0.0, 0.01) << mjd;
    }
}

TEST(SolarLongitude, DifferenceReducedIntoAHalfTurnEitherSide) {
    EXPECT_DOUBLE_EQ(longitude_difference_deg(1.0, 359.0), 2.0);
    EXPECT_DOUBLE_EQ(longitude_difference_deg(359.0, 1.0), -2.0);
    EXPECT_DOUBLE_EQ(longitude_difference_deg(190.0, 10.0), -180.0 + 360.0);
    EXPECT_DOUBLE_EQ(longitude_difference_deg(10.0, 190.0), 180.0);
    EXPECT_DOUBLE_EQ(longitude_difference_deg(-5.0, 715.0), 0.0);
}

TEST(SolarLongitude, PerseidMaximum2026IsWhereTheSunReaches140InTheNightOf12To13August) {
    const double t = maximum_mjd(&PERSEIDS, 2026);
    // The minute at which the longitude passes 140.0, by a scan of minutes.
    double crossing = NAN;
    for (double m = mjd_of(2026, 8, 10, 0.0); m < mjd_of(2026, 8, 16, 0.0); m += 1.0 / 1440.0) {
        if (solar_longitude_deg(m) < 140.0 && solar_longitude_deg(m + 1.0 / 1440.0) >= 140.0) {
            crossing = m;
            break;
        }
    }
    ASSERT_TRUE(std::isfinite(crossing));
    EXPECT_GE(t, crossing);
    EXPECT_LE(t, crossing + 1.0 / 1440.0);
    // To about a second: the longitude moves 0.04 deg an hour.
    EXPECT_NEAR(solar_longitude_deg(t), 140.0, 2.0 / 3600.0 * 0.04);
    EXPECT_NEAR(meeus_solar_longitude_j2000(t), 140.0, 0.01);
    EXPECT_GT(t, mjd_of(2026, 8, 12, 12.0));
    EXPECT_LT(t, mjd_of(2026, 8, 13, 12.0));
    // Other years: again at 140.0, within a day of 13 August.
    for (int year : {2025, 2027, 2028, 2040}) {
        const double ty = maximum_mjd(&PERSEIDS, year);
        EXPECT_NEAR(solar_longitude_deg(ty), 140.0, 1e-4) << year;
        EXPECT_NEAR(ty, mjd_of(year, 8, 13, 0.0), 1.0) << year;
    }
}

TEST(SolarLongitude, NearestMaximumAcrossTheNewYear) {
    struct Case {
        const SkyStream *stream;
        int y, m, d;      // the instant, 0h UT
        int max_y, max_m; // the year and month of the nearest maximum
    };
    const Case cases[] = {
        // The Comae Berenicids (maximum about 23 December) in January: the
        // previous December's.
        {&COMAE_BERENICIDS, 2027, 1, 15, 2026, 12},
        {&COMAE_BERENICIDS, 2026, 1, 30, 2025, 12},
        {&COMAE_BERENICIDS, 2026, 12, 5, 2026, 12},
        // The Quadrantids (3-4 January) on 28 December: the coming January's.
        {&QUADRANTIDS, 2026, 12, 28, 2027, 1},
        {&QUADRANTIDS, 2026, 1, 10, 2026, 1},
        {&PERSEIDS, 2026, 7, 17, 2026, 8},
    };
    for (const Case &c : cases) {
        const double t = nearest_maximum_instant(c.stream, mjd_of(c.y, c.m, c.d, 0.0));
        int y = 0;
        int m = 0;
        int d = 0;
        double fraction = 0.0;
        ASSERT_EQ(eraJd2cal(ERFA_DJM0, t, &y, &m, &d, &fraction), 0);
        EXPECT_EQ(y, c.max_y) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(m, c.max_m) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_NEAR(longitude_difference_deg(solar_longitude_deg(t), c.stream->lambda_max_deg), 0.0,
                    1e-4);
    }
}

// The kept maxima give, at every instant of a run, the nearest of the three
// years' maxima (the earlier on a tie), worked out here from each year's
// maximum_mjd: with maxima close to their catalogue dates and far from them
// (a solar longitude up to half a turn off the date's), and past the years
// where fewer than three are worked out.
TEST(SolarLongitude, KeptMaximaAreTheNearestOfTheThreeYears) {
    // Off by nearly half a turn, a year's 365 or 366 days move the date
    // across the turn's middle: successive years' maxima come out a few
    // days or two years apart.
    const double offsets[] = {0.0,   2.5,   -4.0,   45.0,  -58.0, 62.0,
                              -90.0, 120.0, -150.0, 179.0, 179.9, 179.6};
    for (int i = 0; i < 24; ++i) {
        const int month = 1 + (i * 5) % 12;
        const int day = 1 + (i * 11) % 28;
        const double offset = offsets[i % 12] * (i < 12 ? 1.0 : -1.0);
        const SkyStream stream =
            stream_of(month, day, month, day, month, day,
                      date_solar_longitude_deg(2026, month, day) + offset, 1.0);
        // Each year's maximum, 2023 to 2029.
        double yearly[7];
        for (int k = 0; k < 7; ++k) {
            yearly[k] = maximum_mjd(&stream, 2023 + k);
        }
        StreamMaxima kept = {};
        for (double t = mjd_of(2024, 12, 20, 0.0); t < mjd_of(2028, 1, 10, 0.0); t += 3.7) {
            int y = 0;
            int m = 0;
            int d = 0;
            double fraction = 0.0;
            ASSERT_EQ(eraJd2cal(ERFA_DJM0, t, &y, &m, &d, &fraction), 0);
            double nearest = yearly[y - 1 - 2023];
            for (int k = 0; k < 2; ++k) {
                const double other = yearly[y + k - 2023];
                if (std::fabs(t - other) < std::fabs(t - nearest)) {
                    nearest = other;
                }
            }
            const double got = nearest_maximum_kept(&stream, t, &kept);
            ASSERT_EQ(got, nearest) << "stream " << i << " at " << y << "-" << m << "-" << d;
        }
    }
}

TEST(ActivityProfile, QuadrantidsFallToHalfAboutTwoHoursFromTheMaximum) {
    // The Quadrantids with their published half widths alone (the shipped
    // catalogue's take the forecast table's profile). A half width of
    // 0.08 deg (a full width of about 4 hours, IMO calendar 2020-2021) at
    // the Sun's 1.019 deg a day of early January: 1.88 h.
    const double t = maximum_mjd(&QUADRANTIDS, 2026);
    EXPECT_NEAR(zhr_at(&QUADRANTIDS, t), 80.0, 1e-3);
    for (int side : {-1, 1}) {
        double hours = 0.0;
        while (zhr_at(&QUADRANTIDS, t + side * hours / 24.0) > 40.0 && hours < 24.0) {
            hours += 1.0 / 60.0;
        }
        EXPECT_NEAR(hours, 1.88, 0.05) << side;
    }
    // One half width more: a quarter.
    EXPECT_NEAR(zhr_at(&QUADRANTIDS, t + 2.0 * 1.884 / 24.0), 20.0, 1.0);
}

TEST(ActivityProfile, AFiftiethAtTheActivityDatesEveryWay) {
    // Without a half width the ZHR has fallen to a fiftieth at 0h UT of the
    // first and the last day (of 2026), also across the new year and across
    // the solar longitude 360 -> 0.
    struct Case {
        SkyStream stream;
        int y, m, d;
    };
    const SkyStream gamma_normids = stream_of(2, 25, 3, 28, 3, 14, 353.6, 6.0);
    const SkyStream quadrantid_dates = stream_of(12, 28, 1, 12, 1, 3, 283.15, 80.0);
    const Case cases[] = {
        {PERSEIDS, 2026, 7, 17},          {PERSEIDS, 2026, 8, 24},
        {COMAE_BERENICIDS, 2026, 12, 4},  {COMAE_BERENICIDS, 2026, 1, 30},
        {quadrantid_dates, 2026, 12, 28}, {quadrantid_dates, 2026, 1, 12},
        {gamma_normids, 2026, 2, 25},     {gamma_normids, 2026, 3, 28},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(zhr_at(&c.stream, mjd_of(c.y, c.m, c.d, 0.0)) / c.stream.zhr, 1.0 / 50.0, 1e-9)
            << c.m << "/" << c.d;
    }
    // The maximum of the October Camelopardalids (lambda 192.58) comes after
    // 0h UT of their last day (6 October): that side ends with the day.
    const SkyStream october_camelopardalids = stream_of(10, 5, 10, 6, 10, 6, 192.58, 5.0);
    EXPECT_NEAR(zhr_at(&october_camelopardalids, mjd_of(2026, 10, 7, 0.0)), 5.0 / 50.0, 1e-9);
    EXPECT_NEAR(zhr_at(&october_camelopardalids, mjd_of(2026, 10, 5, 0.0)), 5.0 / 50.0, 1e-9);
}

TEST(ActivityProfile, PerseidsOn24AugustASmallFractionOf12To13August) {
    // The night of 12-13 August, 22h to 3h UT: the maximum (about 2h UT on
    // the 13th) is at most 0.2 deg of solar longitude away, where the
    // profile before it (down to a fiftieth over 26 deg) keeps 97 %.
    for (double h = 22.0; h <= 27.0; h += 1.0) {
        EXPECT_GT(zhr_at(&PERSEIDS, mjd_of(2026, 8, 12, h)), 96.0) << h;
    }
    // 24 August: 2 (a fiftieth at 0h UT) and less during the night.
    EXPECT_NEAR(zhr_at(&PERSEIDS, mjd_of(2026, 8, 24, 0.0)), 2.0, 1e-6);
    EXPECT_LT(zhr_at(&PERSEIDS, mjd_of(2026, 8, 24, 2.0)), 2.0);
    // 18 July, a day after the first: the Sun 0.955 deg further (its July
    // rate) of the 25.9 deg from 0h UT of 17 July (lambda 114.1) to the
    // maximum, so 2 * 50^(0.955 / 25.9) = 2.3.
    EXPECT_NEAR(zhr_at(&PERSEIDS, mjd_of(2026, 7, 18, 0.0)), 2.31, 0.05);
    // The same dates of 2027: the same solar longitudes to 0.3 deg.
    EXPECT_NEAR(zhr_at(&PERSEIDS, mjd_of(2027, 8, 24, 0.0)), 2.0, 0.3);
    EXPECT_GT(zhr_at(&PERSEIDS, mjd_of(2027, 8, 13, 0.0)), 90.0);
}

TEST(ActivityProfile, OnceWorkedOutTheSameAsAtEveryCall) {
    ActivityProfile profile;
    activity_profile(&PERSEIDS, &profile);
    EXPECT_NEAR(profile.b_before * (140.0 - date_solar_longitude_deg(2026, 7, 17)),
                std::log10(50.0), 1e-12);
    activity_profile(&QUADRANTIDS, &profile);
    EXPECT_DOUBLE_EQ(profile.b_before, std::log10(2.0) / 0.08);
    EXPECT_DOUBLE_EQ(profile.b_after, std::log10(2.0) / 0.08);
    for (double mjd = mjd_of(2025, 12, 28, 0.0); mjd < mjd_of(2026, 1, 12, 0.0); mjd += 0.37) {
        EXPECT_DOUBLE_EQ(profile_zhr(&profile, solar_longitude_deg(mjd)),
                         zhr_at(&QUADRANTIDS, mjd));
    }
}

TEST(ShowerCatalogue, ShippedShowersAreTheClassicCatalogueWithTheirProfiles) {
    const std::string data = TRELOX_SOURCE_DIR "/data/";
    std::vector<SkyStream> tsv;
    std::vector<SkyStream> dat;
    InputProblem problem = {};
    ASSERT_TRUE(read_shower_catalogue((data + "showers.tsv").c_str(), &tsv, &problem))
        << problem.line << ": " << problem.what;
    ASSERT_TRUE(read_shower_catalogue((data + "trelox.dat").c_str(), &dat, &problem))
        << problem.line << ": " << problem.what;
    ASSERT_EQ(tsv.size(), 35U);
    ASSERT_EQ(dat.size(), tsv.size());
    for (size_t i = 0; i < tsv.size(); ++i) {
        const StreamRecord &a = tsv[i].record;
        const StreamRecord &b = dat[i].record;
        SCOPED_TRACE(a.name);
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.first_month, b.first_month);
        EXPECT_EQ(a.first_day, b.first_day);
        EXPECT_EQ(a.last_month, b.last_month);
        EXPECT_EQ(a.last_day, b.last_day);
        EXPECT_EQ(a.max_month, b.max_month);
        EXPECT_EQ(a.max_day, b.max_day);
        EXPECT_EQ(a.ra, b.ra);
        EXPECT_EQ(a.dec, b.dec);
        EXPECT_EQ(a.ra_drift, b.ra_drift);
        EXPECT_EQ(a.dec_drift, b.dec_drift);
        EXPECT_EQ(tsv[i].zhr, dat[i].zhr);
        EXPECT_TRUE(tsv[i].zhr_known);
        EXPECT_STREQ(tsv[i].code, dat[i].code);
        EXPECT_FALSE(tsv[i].classic);
        EXPECT_FALSE(tsv[i].assumed_profile);
        EXPECT_TRUE(dat[i].classic);
        EXPECT_TRUE(dat[i].assumed_profile);
        EXPECT_EQ(dat[i].r, 2.5);
        EXPECT_TRUE(std::isnan(dat[i].v_inf_km_s));
        EXPECT_TRUE(std::isnan(dat[i].half_width_before_deg));
        // The classic maximum: the Sun at 0h UT of its date in 2026, within
        // the day (1 deg) before the calendar's lambda.
        EXPECT_NEAR(dat[i].lambda_max_deg,
                    meeus_solar_longitude_j2000(mjd_of(2026, b.max_month, b.max_day, 0.0)), 0.01);
        const double ahead = longitude_difference_deg(tsv[i].lambda_max_deg, dat[i].lambda_max_deg);
        EXPECT_GE(ahead, 0.0);
        EXPECT_LT(ahead, 1.02);
        EXPECT_EQ(dat[i].line, static_cast<int>(i) + 3);
        EXPECT_EQ(tsv[i].line, static_cast<int>(i) + 19); // 17 comment lines, the header
    }
    // Rows as the calendar gives them.
    const SkyStream &qua = tsv[0];
    EXPECT_STREQ(qua.code, "QUA");
    EXPECT_EQ(qua.lambda_max_deg, 283.15);
    EXPECT_EQ(qua.v_inf_km_s, 41.0);
    EXPECT_EQ(qua.r, 2.1);
    EXPECT_EQ(qua.half_width_before_deg, 0.08);
    EXPECT_EQ(qua.half_width_after_deg, 0.08);
    EXPECT_TRUE(qua.forecast_profile);
    EXPECT_EQ(qua.b_before, 0.865);
    EXPECT_EQ(qua.b_after, 0.827);
    EXPECT_EQ(qua.base_share, 0.0);
    EXPECT_EQ(qua.unconfirmed, 0U);
    const SkyStream &gno = tsv[3];
    EXPECT_STREQ(gno.record.name, "Gamma_Normids");
    EXPECT_EQ(gno.lambda_max_deg, 353.6);
    EXPECT_EQ(gno.r, 2.4);
    EXPECT_EQ(gno.v_inf_km_s, 56.0);
    EXPECT_EQ(gno.unconfirmed, UNCONFIRMED_LAMBDA | UNCONFIRMED_RA_DRIFT | UNCONFIRMED_DEC_DRIFT |
                                   UNCONFIRMED_V_INF | UNCONFIRMED_R);
    const SkyStream &lyr = tsv[4];
    EXPECT_EQ(lyr.half_width_before_deg, 0.40);
    EXPECT_EQ(lyr.half_width_after_deg, 0.60);
    EXPECT_STREQ(lyr.note, "name: April Lyrids");
    const SkyStream &per = tsv[13];
    EXPECT_STREQ(per.record.name, "Perseids");
    EXPECT_EQ(per.lambda_max_deg, 140.0);
    EXPECT_EQ(per.v_inf_km_s, 59.0);
    EXPECT_EQ(per.r, 2.2);
    EXPECT_TRUE(std::isnan(per.half_width_before_deg));
    EXPECT_TRUE(std::isnan(per.half_width_after_deg));
    EXPECT_TRUE(per.forecast_profile);
    EXPECT_EQ(per.b_before, 0.35);
    EXPECT_EQ(per.b_after, 0.35);
    EXPECT_EQ(per.base_share, 0.223);
    EXPECT_EQ(per.base_b_before, 0.05);
    EXPECT_EQ(per.base_b_after, 0.092);
    EXPECT_EQ(per.base_lambda_deg, 140.05);
    EXPECT_FALSE(gno.forecast_profile);
    EXPECT_TRUE(std::isnan(gno.b_before));
    EXPECT_EQ(gno.base_share, 0.0);
    const SkyStream &urs = tsv[33];
    EXPECT_STREQ(urs.code, "URS");
    EXPECT_EQ(urs.half_width_before_deg, 0.45);
    EXPECT_EQ(urs.half_width_after_deg, 0.35);
    EXPECT_EQ(tsv[34].r, 3.0);
    EXPECT_STREQ(tsv[34].note, "includes the December Leonis Minorids");
}

TEST(ShowerCatalogue, ColumnsByTheirNamesCrLfAndCommentsAnywhere) {
    // Columns in another order, one of another name, the half widths and the
    // note left out, CR LF line ends, '#' and blank lines between rows.
    const std::string text = "# a catalogue\n"
                             "\n"
                             "code\tname\tfirst\tlast\tmax\tlambda\tra_deg\tdec_deg\t"
                             "ra_drift_deg_per_day\tdec_drift_deg_per_day\tzhr\tv_inf_km_s\tr\t"
                             "source\n";
    std::vector<SkyStream> streams;
    InputProblem problem;
    ASSERT_FALSE(read_text("# a catalogue\n" + HEADER.substr(0, HEADER.find("\tzhr")) + "\n",
                           &streams, &problem));
    EXPECT_EQ(problem.line, 2);
    EXPECT_STREQ(problem.what, "the header names no column zhr");
    ASSERT_TRUE(read_text(crlf(text + "PER\tPerseids\t7/17\t8/24\t8/13\t140.0?\t48\t58\t1.42\t"
                                      "0.20\t100\t59\t2.2\tIMO\n# between\n\n"
                                      "GEM\tGeminids\t12/4\t12/20\t12/14\t262.2\t112\t33\t1.00\t"
                                      "-0.06\t150\t35\t2.6\n"),
                          &streams, &problem))
        << problem.line << ": " << problem.what;
    ASSERT_EQ(streams.size(), 2U);
    EXPECT_STREQ(streams[0].record.name, "Perseids");
    EXPECT_STREQ(streams[0].code, "PER");
    EXPECT_EQ(streams[0].record.ra_drift, 1.42F);
    EXPECT_EQ(streams[0].lambda_max_deg, 140.0);
    EXPECT_EQ(streams[0].unconfirmed, UNCONFIRMED_LAMBDA);
    EXPECT_TRUE(std::isnan(streams[0].half_width_after_deg));
    EXPECT_EQ(streams[0].line, 4);
    EXPECT_STREQ(streams[1].record.name, "Geminids");
    EXPECT_EQ(streams[1].record.dec_drift, -0.06F);
    EXPECT_EQ(streams[1].zhr, 150.0);
    EXPECT_EQ(streams[1].line, 7);
}

TEST(ShowerCatalogue, RefusesWhatCannotBeRightWithTheFileLine) {
    // A row's fields by column, with one replaced.
    const std::vector<std::string> good = {"Perseids", "PER",   "07/17",  "08/24", "08/13", "140.0",
                                           "48",       "58",    "1.42",   "0.20",  "100",   "59",
                                           "2.2",      "",      "",       "0.35",  "0.35",  "0.223",
                                           "0.05",     "0.092", "140.05", ""};
    struct Case {
        int column;
        const char *value;
        const char *what;
        bool then_ends = false; // what is followed by the activity's solar longitudes
        int blank_too = -1;     // a column left blank as well
    };
    const Case cases[] = {
        {0, "Perseids of August",
         "name \"Perseids of August\" is not a stream name (1 to 18 "
         "characters, no blanks)"},
        {0, "Nineteen_Characters",
         "name \"Nineteen_Characters\" is not a stream name (1 to 18 "
         "characters, no blanks)"},
        {2, "02/30", "first date 02/30 of Perseids is not a day of the year"},
        {3, "13/01", "last date 13/01 of Perseids is not a day of the year"},
        {4, "8-13", "max date 8-13 of Perseids is not a day of the year"},
        {4, "", "no value for max of Perseids"},
        {6, "48h", "ra_deg 48h of Perseids is not a number"},
        {7, "nan", "dec_deg nan of Perseids is not a number"},
        {8, "fast", "ra_drift_deg_per_day fast of Perseids is not a number"},
        {9, "0.2??", "dec_drift_deg_per_day 0.2?? of Perseids is not a number"},
        {12, "1.4", "population index r 1.4 of Perseids lies outside 1.5 to 4"},
        {12, "4.1", "population index r 4.1 of Perseids lies outside 1.5 to 4"},
        {10, "-1", "zhr -1 of Perseids is negative"},
        {5, "360.5", "lambda 360.5 of Perseids lies outside 0 to 360"},
        {5, "-0.1", "lambda -0.1 of Perseids lies outside 0 to 360"},
        {5, "160", "lambda 160 of Perseids lies outside its activity (solar longitude ", true},
        {5, "113", "lambda 113 of Perseids lies outside its activity (solar longitude ", true},
        {11, "0", "v_inf_km_s 0 of Perseids is not a speed (km/s above 0)"},
        {14, "0", "half_width_after_deg 0 of Perseids is not a width (deg above 0)"},
        // The forecast table's profile.
        {15, "steep", "b_before steep of Perseids is not a number"},
        {16, "-0.35", "b_after -0.35 of Perseids is negative"},
        {18, "-0.05", "base_b_before -0.05 of Perseids is negative"},
        {17, "1", "base_share 1 of Perseids lies outside 0 to 1 (1 excluded)"},
        {17, "-0.1", "base_share -0.1 of Perseids lies outside 0 to 1 (1 excluded)"},
        {20, "361", "base_lambda 361 of Perseids lies outside 0 to 360"},
        {16, "", "b_before and b_after of Perseids: one is given without the other"},
        {19, "",
         "base of Perseids without all of base_share, base_b_before, base_b_after and base_lambda"},
        {20, "",
         "base of Perseids without all of base_share, base_b_before, base_b_after and base_lambda"},
        {15, "", "base of Perseids without b_before and b_after", false, 16},
    };
    const std::string head = "# comment\n# comment\n" + HEADER + "# comment\n" + PERSEID_ROW;
    {
        // The row as it stands is right.
        std::string row;
        for (const std::string &f : good) {
            row += (row.empty() ? "" : "\t") + f;
        }
        std::vector<SkyStream> streams;
        InputProblem problem;
        ASSERT_TRUE(read_text(head + row + "\n", &streams, &problem)) << problem.what;
        ASSERT_EQ(streams.size(), 2U);
        EXPECT_TRUE(streams[1].forecast_profile);
        EXPECT_EQ(streams[1].base_lambda_deg, 140.05);
    }
    for (const Case &c : cases) {
        std::vector<std::string> fields = good;
        fields[static_cast<size_t>(c.column)] = c.value;
        if (c.blank_too >= 0) {
            fields[static_cast<size_t>(c.blank_too)] = "";
        }
        std::string row;
        for (const std::string &f : fields) {
            row += (row.empty() ? "" : "\t") + f;
        }
        std::vector<SkyStream> streams;
        InputProblem problem;
        EXPECT_FALSE(read_text(head + row + "\n", &streams, &problem)) << row;
        EXPECT_EQ(problem.line, 6) << row;
        const std::string what = problem.what;
        if (!c.then_ends) {
            EXPECT_EQ(what, c.what) << row;
            continue;
        }
        // Outside the activity: the solar longitudes of its ends, as
        // Meeus' Sun gives them (to 0.01 deg).
        EXPECT_EQ(what.substr(0, std::strlen(c.what)), c.what) << row;
        double first = 0.0;
        double end = 0.0;
        ASSERT_EQ(std::sscanf(what.c_str() + std::strlen(c.what),
                              "%lf at 0h UT of 7/17 to %lf at the end of 8/24)", &first, &end),
                  2)
            << what;
        EXPECT_NEAR(first, meeus_solar_longitude_j2000(mjd_of(2026, 7, 17, 0.0)), 0.015);
        EXPECT_NEAR(end, meeus_solar_longitude_j2000(mjd_of(2026, 8, 25, 0.0)), 0.015);
    }
    // A line over the limit (1023 characters and its line feed) is refused;
    // the rows before it were read.
    std::vector<SkyStream> streams;
    InputProblem problem;
    EXPECT_FALSE(read_text(head + std::string(SHOWER_LINE_LIMIT, 'x') + "\n", &streams, &problem));
    EXPECT_EQ(problem.line, 6);
    EXPECT_STREQ(problem.what, "longer than 1023 characters");
    EXPECT_EQ(streams.size(), 1U);
}

TEST(ShowerCatalogue, ClassicCatalogueRefusalsAsBefore) {
    std::vector<SkyStream> streams;
    InputProblem problem;
    EXPECT_FALSE(read_text("two\nheader lines\nBad_Month 13/17 1/12 1/3 230 49 0.68 -0.19\n",
                           &streams, &problem));
    EXPECT_EQ(problem.line, 3);
    EXPECT_STREQ(problem.what, "date 13/17 of Bad_Month is not a day of the year");
    // A classic line with tabs is not a header unless it starts with "name".
    ASSERT_TRUE(read_text("Perseids\t7/17\t8/24\t8/13\t48\t58\t1.42\t0.20\tPER\t100\n"
                          "x\nPerseids 7/17 8/24 8/13 48 58 1.42 0.20 PER 100\n",
                          &streams, &problem));
    ASSERT_EQ(streams.size(), 1U);
    EXPECT_TRUE(streams[0].classic);
    EXPECT_STREQ(streams[0].code, "PER");
    EXPECT_EQ(streams[0].zhr, 100.0);
    // The classic maximum is 0h UT of its date in 2026.
    EXPECT_NEAR(maximum_mjd(&streams[0], 2026), mjd_of(2026, 8, 13, 0.0), 1.0 / 86400.0);
    EXPECT_FALSE(read_shower_catalogue("/nonexistent/showers.tsv", &streams, &problem));
    EXPECT_EQ(problem.line, 0);
    EXPECT_STREQ(problem.what, "cannot be read");
}

// The readers keep the solar longitudes of a stream's activity dates; the
// profile made from them falls to a fiftieth at 0h UT of the first and the
// last day (the activity's end where the maximum lies within the last
// day), as the dates themselves give it, and follows dates changed since.
TEST(ActivityProfile, DatesKeptByTheReadersGiveTheirFiftieth) {
    struct Case {
        SkyStream stream;
        int m, d; // a date where the ZHR has fallen to a fiftieth
    };
    SkyStream classic = {};
    ASSERT_TRUE(parse_sky_stream("Perseids 7/17 8/24 8/13 48 58 1.42 0.20 PER 100", &classic));
    std::vector<SkyStream> tsv;
    InputProblem problem;
    ASSERT_TRUE(read_text(HEADER + PERSEID_ROW +
                              "Oct_Camelopardalid\tOCT\t10/05\t10/06\t10/06\t192.58\t164\t79\t"
                              "0\t0\t5\t47\t2.5\t\t\t\n",
                          &tsv, &problem))
        << problem.what;
    ASSERT_EQ(tsv.size(), 2U);
    SkyStream moved = classic;
    moved.record.first_day = 20;
    moved.record.last_month = 9;
    moved.record.last_day = 1;
    const Case cases[] = {
        {classic, 7, 17}, {classic, 8, 24}, {tsv[0], 7, 17}, {tsv[0], 8, 24},
        {tsv[1], 10, 5},  {tsv[1], 10, 7},  {moved, 7, 20},  {moved, 9, 1},
    };
    for (const Case &c : cases) {
        ActivityProfile profile;
        activity_profile(&c.stream, &profile);
        const double zhr = profile_zhr(&profile, solar_longitude_deg(mjd_of(2026, c.m, c.d, 0.0)));
        EXPECT_NEAR(zhr / c.stream.zhr, 1.0 / 50.0, 1e-9)
            << c.stream.record.name << " " << c.m << "/" << c.d;
    }
}

// The profile of the NASA Meteoroid Environment Office's forecast table,
// ZHR = ZHR_max [(1 - s) 10^(-B |l - lambda|) + s 10^(-B_base |l - base_lambda|)],
// against values worked out by hand from the table's numbers in the shipped
// catalogue; where the catalogue also has published half widths (QUA, LYR,
// URS) the table's holds (the half widths would give a half there).
TEST(ActivityProfile, ForecastTableProfileOfTheShippedShowers) {
    const std::vector<SkyStream> showers = shipped_showers();
    struct Case {
        const char *code;
        double offset_deg; // solar longitude from the maximum
        double fraction;   // of ZHR_max
    };
    const Case cases[] = {
        // 10^-0.827, one degree after (half widths of 0.08: 1.7e-4).
        {"QUA", 1.0, 0.148936},
        // At the half widths: 10^(-1.229 * 0.40), 10^(-4.62 * 0.60).
        {"LYR", -0.40, 0.322404},
        {"LYR", 0.60, 0.001690},
        // 10^(-2.292 * 0.45), 10^(-1.258 * 0.35).
        {"URS", -0.45, 0.093025},
        {"URS", 0.35, 0.362827},
        // At the maximum of the Perseids their base's is 0.05 deg ahead:
        // 0.777 + 0.223 * 10^(-0.05 * 0.05).
        {"PER", 0.0, 0.998720},
        // At the Leonids' base maximum (234.4, 0.87 deg before theirs):
        // 0.833 * 10^(-0.55 * 0.87) + 0.167.
        {"LEO", 234.4 - 235.27, 0.443787},
        // A symmetric peak: 10^(-0.193 * 2) either side.
        {"SPE", -2.0, 0.411150},
        {"SPE", 2.0, 0.411150},
    };
    for (const Case &c : cases) {
        const SkyStream *s = stream_of_code(showers, c.code);
        ASSERT_NE(s, nullptr);
        ActivityProfile profile;
        activity_profile(s, &profile);
        EXPECT_EQ(profile.kind, PROFILE_FORECAST) << c.code;
        const double zhr = profile_zhr(&profile, s->lambda_max_deg + c.offset_deg);
        EXPECT_NEAR(zhr / s->zhr, c.fraction, 1e-6) << c.code << " " << c.offset_deg;
    }

    // By the calendar: one day after the Geminids' maximum of 2026 the Sun
    // has moved about 1.017 deg (its mean 0.9856 deg a day times
    // 1 + 2e cos M, M = -19 deg in mid-December, e = 0.0167), so
    // 10^(-0.462 * 1.017) = 0.339 of the maximum; five days before the
    // Perseids' it is 4.79 deg back (0.958 deg a day, M = 214 deg), where the
    // peak keeps 0.777 * 10^(-0.35 * 4.79) = 0.016 and the base
    // 0.223 * 10^(-0.05 * 4.84) = 0.128: 0.144. Meeus' Sun gives the
    // distances to 0.01 deg.
    const SkyStream *gem = stream_of_code(showers, "GEM");
    const SkyStream *per = stream_of_code(showers, "PER");
    ASSERT_NE(gem, nullptr);
    ASSERT_NE(per, nullptr);
    const double gem_max = maximum_mjd(gem, 2026);
    const double after = meeus_solar_longitude_j2000(gem_max + 1.0) - gem->lambda_max_deg;
    EXPECT_NEAR(after, 1.017, 0.01);
    EXPECT_NEAR(zhr_at(gem, gem_max + 1.0) / 150.0, 0.339, 0.002);
    EXPECT_NEAR(zhr_at(gem, gem_max + 1.0) / 150.0, std::pow(10.0, -0.462 * after), 1e-3);
    const double per_max = maximum_mjd(per, 2026);
    const double before = 140.0 - meeus_solar_longitude_j2000(per_max - 5.0);
    EXPECT_NEAR(before, 4.79, 0.01);
    const double per_formula =
        0.777 * std::pow(10.0, -0.35 * before) + 0.223 * std::pow(10.0, -0.05 * (before + 0.05));
    EXPECT_NEAR(zhr_at(per, per_max - 5.0) / 100.0, 0.144, 0.001);
    EXPECT_NEAR(zhr_at(per, per_max - 5.0) / 100.0, per_formula, 2e-4);
}

// Without the table's profile the rule is as before: a stream with half
// widths falls to half at them, one with neither to a fiftieth at 0h UT of
// its first and last days (the Comae Berenicids, across the new year).
TEST(ActivityProfile, WithoutTheTablesProfileHalfWidthsElseTheActivitysEnds) {
    std::vector<SkyStream> read;
    InputProblem problem;
    ASSERT_TRUE(read_text(HEADER + "Ursids\tURS\t12/17\t12/26\t12/22\t270.7\t217\t76\t0.00\t"
                                   "-0.40\t10\t33\t2.8\t0.45\t0.35\t\t\t\t\t\t\t\n",
                          &read, &problem))
        << problem.what;
    ASSERT_EQ(read.size(), 1U);
    ActivityProfile profile;
    activity_profile(&read[0], &profile);
    EXPECT_EQ(profile.kind, PROFILE_HALF_WIDTHS);
    EXPECT_NEAR(profile_zhr(&profile, 270.7 - 0.45), 5.0, 1e-9);
    EXPECT_NEAR(profile_zhr(&profile, 270.7 + 0.35), 5.0, 1e-9);
    EXPECT_NEAR(profile_zhr(&profile, 270.7 + 0.70), 2.5, 1e-9);

    const std::vector<SkyStream> showers = shipped_showers();
    const SkyStream *com = stream_of_code(showers, "COM");
    ASSERT_NE(com, nullptr);
    activity_profile(com, &profile);
    EXPECT_EQ(profile.kind, PROFILE_ACTIVITY_ENDS);
    EXPECT_EQ(profile.base_share, 0.0);
    for (const double mjd : {mjd_of(2026, 12, 4, 0.0), mjd_of(2026, 1, 30, 0.0)}) {
        EXPECT_NEAR(profile_zhr(&profile, solar_longitude_deg(mjd)), 3.0 / 50.0, 1e-9);
    }
    // Of the shipped showers, those without the table's B's.
    int dates = 0;
    for (const SkyStream &s : showers) {
        activity_profile(&s, &profile);
        EXPECT_EQ(profile.kind, s.forecast_profile ? PROFILE_FORECAST : PROFILE_ACTIVITY_ENDS)
            << s.record.name;
        dates += profile.kind == PROFILE_ACTIVITY_ENDS ? 1 : 0;
    }
    EXPECT_EQ(dates, 14);
}
