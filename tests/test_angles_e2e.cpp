// Angles, values and slips as users type them, run through trelox-sky: the
// marks of degrees, minutes and seconds as map sites print them, minutes
// or seconds of 60 or more, refusals that show the value given, an option
// written "--plots= DIR", and the warnings of a height in km given as
// height_m and of a latitude or longitude that lost its minus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;

std::string shipped_catalogue() {
    return read_file(std::string(TRELOX_SOURCE_DIR) + "/data/trelox.dat");
}

// Two stations north-west and north-east of an aiming point over London;
// station 1's lat, lon and height_m as given (TOML values).
std::string campaign(const std::string &lat, const std::string &lon,
                     const std::string &height_m = "50") {
    return "start = 2026-08-11\n" // 1
           "end = 2026-08-12\n"   // 2
           "[aim]\n"              // 3
           "lat = 51.5\n"         // 4
           "lon = 0\n"            // 5
           "height_km = 100\n"    // 6
           "[[station]]\n"        // 7
           "name = \"A\"\n"       // 8
           "lat = " +
           lat + "\n" +                      // 9
           "lon = " + lon + "\n" +           // 10
           "height_m = " + height_m + "\n" + // 11
           "[[station]]\n"                   // 12
           "name = \"B\"\n"                  // 13
           "lat = 51.8\n"                    // 14
           "lon = 0.6\n"                     // 15
           "height_m = 50\n";                // 16
}

std::vector<std::string> fields_of(const std::string &line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    return fields;
}

// The second line of the stations CSV (station 1): its lat and lon, deg.
void station_one(const std::string &csv, double *lat, double *lon) {
    std::istringstream in(csv);
    std::string header;
    std::string line;
    std::getline(in, header);
    std::getline(in, line);
    const std::vector<std::string> f = fields_of(line);
    ASSERT_GE(f.size(), 3U) << csv;
    ASSERT_EQ(fields_of(header)[1], "lat");
    ASSERT_EQ(fields_of(header)[2], "lon");
    *lat = std::strtod(f[1].c_str(), nullptr);
    *lon = std::strtod(f[2].c_str(), nullptr);
}

// Great-circle distance on a sphere of the Earth's mean radius, km: an
// independent route to the program's WGS84 geodesics (within 0.5 %).
double sphere_km(double lat1, double lon1, double lat2, double lon2) {
    constexpr double R_KM = 6371.0;
    constexpr double RAD = 3.14159265358979323846 / 180.0;
    const double a = std::sin((lat2 - lat1) * RAD / 2);
    const double b = std::sin((lon2 - lon1) * RAD / 2);
    const double h = a * a + std::cos(lat1 * RAD) * std::cos(lat2 * RAD) * b * b;
    return 2 * R_KM * std::asin(std::sqrt(h));
}

} // namespace

// Each text gives station 1 the position worked out by hand: 12' 36" is
// 12.6' is 0.21 deg; 30' is 0.5 deg, 18' 0.3 deg.
TEST(Angles, ReadAsMapSitesPrintThem) {
    const struct Case {
        std::string lat, lon;
        double lat_deg, lon_deg;
    } cases[] = {
        {"\"51\u00b012'36\\\"N\"", "\"0\u00b030'0\\\"W\"", 51.21, -0.5},
        {"\"51\u00b0 12\u2032 36\u2033 N\"", "\"0\u00b0 30\u2032 W\"", 51.21, -0.5},
        {"\"51.21\u00b0\"", "\"-0.5\u00b0\"", 51.21, -0.5},
        {"\"51\u00ba12'36''N\"", "\"0\u00ba30'E\"", 51.21, 0.5},
        {"'51\u00b012\u201936\u201dN'", "'0\u00b018\u2019 e'", 51.21, 0.3},
        {"\"51 12 36 N\"", "\"0 30 0 W\"", 51.21, -0.5},
        {"\"51N\"", "\"0.5W\"", 51.0, -0.5},
        {"\"51\u00b012.6'N\"", "\"0\u00b030'0\\\"w\"", 51.21, -0.5},
        {"51.21", "\"  0 30 W \"", 51.21, -0.5},
        {"\"51.21n\"", "\"0.5e\"", 51.21, 0.5},
    };
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", shipped_catalogue());
    for (const Case &c : cases) {
        write_file(dir + "/c.toml", campaign(c.lat, c.lon));
        const RunResult r = run_binary(SKY, dir, {"c.toml"});
        ASSERT_EQ(r.status, 0) << c.lat << " " << c.lon << "\n" << r.errors;
        double lat = 0.0;
        double lon = 0.0;
        station_one(read_file(dir + "/trelox-sky-stations.csv"), &lat, &lon);
        EXPECT_NEAR(lat, c.lat_deg, 5e-7) << c.lat;
        EXPECT_NEAR(lon, c.lon_deg, 5e-7) << c.lon;
    }
}

// Minutes or seconds of 60 or more, marks out of place, and values just
// past a limit: each refusal shows the value as given.
TEST(Angles, RefusalsShowTheValueGiven) {
    const std::string form = "; give degrees, or degrees, minutes and seconds with the "
                             "hemisphere, e.g. \"51 30 0 N\"";
    const struct Case {
        std::string toml;
        std::string message; // after "trelox-sky: c.toml:"
    } cases[] = {
        {campaign("\"51 75 0 N\"", "0"),
         "9:7: lat of station 1 is \"51 75 0 N\": its minutes are 60 or more; give minutes and "
         "seconds below 60"},
        {campaign("\"51 60 N\"", "0"),
         "9:7: lat of station 1 is \"51 60 N\": its minutes are 60 or more; give minutes and "
         "seconds below 60"},
        {campaign("\"51\u00b012'60\\\"N\"", "0"),
         "9:7: lat of station 1 is \"51\u00b012'60\"N\": its seconds are 60 or more; give "
         "minutes and seconds below 60"},
        {campaign("\"51\"", "\"0 59.99 60 E\""),
         "10:7: lon of station 1 is \"0 59.99 60 E\": its seconds are 60 or more; give minutes "
         "and seconds below 60"},
        {campaign("\"51 12\u00b0 N\"", "0"), "9:7: lat of station 1 is \"51 12\u00b0 N\"" + form},
        {campaign("\"51'\"", "0"), "9:7: lat of station 1 is \"51'\"" + form},
        {campaign("\"51\u00b0\u00b0\"", "0"), "9:7: lat of station 1 is \"51\u00b0\u00b0\"" + form},
        {campaign("\"-51 N\"", "0"), "9:7: lat of station 1 is \"-51 N\"" + form},
        {campaign("\"51 12 36 N E\"", "0"), "9:7: lat of station 1 is \"51 12 36 N E\"" + form},
        {campaign("\"51 12 36 7\"", "0"), "9:7: lat of station 1 is \"51 12 36 7\"" + form},
        {campaign("90.0000001", "0"),
         "9:7: latitude of station 1 (A) 90.0000001 deg is beyond +-90 deg"},
        {campaign("51", "360.0000001"),
         "10:7: longitude of station 1 (A) 360.0000001 deg is outside -180 to 360 deg"},
        {campaign("51", "0", "9000.0001"),
         "11:12: station 1 (A) at 9000.0001 m is outside -500 to 9000 m"},
        {campaign("51", "0", "50\nfov_deg = 179.00000001"),
         "12:11: fov_deg of station 1 (A) is 179.00000001, not a field of view"},
        {campaign("51", "0") + "[options]\nstar_lm = 12.0000001\n",
         "18:11: star_lm of [options] is 12.0000001, not a stellar limiting magnitude"},
    };
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", shipped_catalogue());
    for (const Case &c : cases) {
        write_file(dir + "/c.toml", c.toml);
        const RunResult r = run_binary(SKY, dir, {"c.toml"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.errors.find("trelox-sky: c.toml:" + c.message), 0U)
            << "expected: " << c.message << "\ngot: " << r.errors;
        EXPECT_FALSE(file_exists(dir + "/trelox-sky.csv")) << c.message;
    }
    // The aiming height, a line of its own.
    std::string high = campaign("51", "0");
    high.replace(high.find("height_km = 100"), 15, "height_km = 1000.0001");
    write_file(dir + "/c.toml", high);
    const RunResult r = run_binary(SKY, dir, {"c.toml"});
    EXPECT_EQ(r.errors, "trelox-sky: c.toml:6:13: aiming height 1000.0001 km is outside -1 to "
                        "1000 km\n");
    // A classic setup file's height is read in single precision (1000.1 as
    // 1000.0999755859375): shown as written.
    write_file(dir + "/s.frm", " Start date:  2026  8 11\n"
                               " End date:    2026  8 13\n"
                               " Height of aiming point (km): 1000.1\n"
                               " Latitude  of position:      51 30  0\n"
                               " Longitude of position:       0  0  0\n"
                               " Latitude  of position:      51 12 36\n"
                               " Longitude of position:       0 30  0\n"
                               " Latitude  of position:      51 48  0\n"
                               " Longitude of position:       0 36  0\n");
    const RunResult classic = run_binary(SKY, dir, {"s.frm"});
    EXPECT_EQ(classic.status, 1);
    EXPECT_EQ(classic.errors,
              "trelox-sky: s.frm: line 3: aiming height 1000.1 km is outside -1 to 1000 km\n");
}

// "--plots= DIR": the blank after = leaves the option without a value; the
// run says so and writes nothing, rather than take the next word.
TEST(Angles, OptionWithEqualsAndNoValueIsRefused) {
    const struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--plots=", "pics", "c.toml"},
         "trelox-sky: --plots= has no value: write --plots=DIR or --plots DIR\n"},
        {{"--output=", "out", "c.toml"},
         "trelox-sky: --output= has no value: write --output=PREFIX or --output PREFIX\n"},
        {{"c.toml", "--catalogue="},
         "trelox-sky: --catalogue= has no value: write --catalogue=FILE or --catalogue FILE\n"},
        {{"-o=", "out", "c.toml"}, "trelox-sky: -o= has no value: write -o PREFIX\n"},
        {{"c.toml", "--step=", "5"},
         "trelox-sky: --step= has no value: write --step=MIN or --step MIN\n"},
    };
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", shipped_catalogue());
    write_file(dir + "/c.toml", campaign("51", "0"));
    for (const Case &c : cases) {
        const RunResult r = run_binary(SKY, dir, c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.errors, c.message);
        for (const char *name : {"/pics", "/out.txt", "/trelox-sky.txt", "/trelox-sky.csv"}) {
            EXPECT_FALSE(file_exists(dir + name)) << c.message << name;
        }
    }
    // After "--" a word is the setup file's name, whatever it looks like;
    // a flag takes no value to lack.
    const RunResult named = run_binary(SKY, dir, {"--", "--plots="});
    EXPECT_EQ(named.errors.find("--plots= has no value"), std::string::npos) << named.errors;
    const RunResult flag = run_binary(SKY, dir, {"c.toml", "--no-refraction="});
    EXPECT_EQ(flag.errors.find("has no value"), std::string::npos) << flag.errors;
}

// A height in km given as height_m, and a station that lost the minus of
// its longitude (Clanfield, Hampshire, at 1.0177 E: out past Dover) or of
// its latitude (near the equator, where the slip keeps it in sight).
TEST(Angles, LikelySlipsAreWarnedOf) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/trelox.dat", shipped_catalogue());
    struct Place {
        const char *name;
        double lat, lon;
        const char *height_m;
    };
    const struct Case {
        double aim_lat, aim_lon;
        Place place[3];
        int slipped;      // the station whose sign is wrong, from 0
        const char *key;  // lat or lon
        double right_deg; // the value with the other sign
        int line;         // of that value
    } cases[] = {
        {51.0,
         -1.0,
         {{"Chilbolton", 51.1445, -1.4370, "1"},
          {"Guildford", 51.2362, -0.5704, "60"},
          {"Clanfield", 50.9420, 1.0177, "0.14"}},
         2,
         "lon",
         -1.0177,
         20},
        {0.5,
         30.0,
         {{"Entebbe", -0.9, 30.0, "1150"}, {"B", 0.2, 30.3, "1200"}, {"C", 0.6, 29.7, "0"}},
         0,
         "lat",
         0.9,
         9},
    };
    for (const Case &c : cases) {
        std::ostringstream toml;
        toml.precision(17);
        toml << "start = 2026-08-11\nend = 2026-08-12\n[aim]\nlat = " << c.aim_lat
             << "\nlon = " << c.aim_lon << "\nheight_km = 100\n";
        for (const Place &p : c.place) {
            toml << "[[station]]\nname = \"" << p.name << "\"\nlat = " << p.lat
                 << "\nlon = " << p.lon << "\nheight_m = " << p.height_m << "\n";
        }
        write_file(dir + "/c.toml", toml.str());
        const RunResult r = run_binary(SKY, dir, {"c.toml"});
        ASSERT_EQ(r.status, 0) << r.errors;
        // Distances from the aiming point's ground point, worked out on the sphere.
        double others_km = 0.0;
        for (int j = 0; j < 3; ++j) {
            if (j != c.slipped) {
                others_km = std::max(
                    others_km, sphere_km(c.aim_lat, c.aim_lon, c.place[j].lat, c.place[j].lon));
            }
        }
        const Place &s = c.place[c.slipped];
        const double now_km = sphere_km(c.aim_lat, c.aim_lon, s.lat, s.lon);
        const bool lat = std::string(c.key) == "lat";
        const double right_km =
            sphere_km(c.aim_lat, c.aim_lon, lat ? c.right_deg : s.lat, lat ? s.lon : c.right_deg);
        // The slip is plain: far beyond the others, among them when turned.
        ASSERT_GT(now_km, 3 * others_km);
        ASSERT_LT(right_km, others_km);
        const std::string head = "trelox-sky: warning: c.toml:" + std::to_string(c.line) +
                                 ":7: station " + std::to_string(c.slipped + 1) + " (" + s.name +
                                 ") lies ";
        const size_t at = r.errors.find(head);
        ASSERT_NE(at, std::string::npos) << r.errors;
        double printed[3] = {0.0, 0.0, 0.0};
        std::string right_text;
        char key[8] = {0};
        char text[32] = {0};
        const std::string line = r.errors.substr(at + head.size());
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "%lf km from the aiming point, the other stations at most %lf km; "
                              "with %7s %31s it would lie %lf km from it: a minus lost?",
                              &printed[0], &printed[1], key, text, &printed[2]),
                  5)
            << line;
        EXPECT_STREQ(key, c.key);
        EXPECT_EQ(std::strtod(text, nullptr), c.right_deg) << text;
        const double expected[3] = {now_km, others_km, right_km};
        for (int k = 0; k < 3; ++k) {
            // The sphere against WGS84: within 0.5 %, and the rounding to km.
            EXPECT_NEAR(printed[k], expected[k], 0.005 * expected[k] + 0.5) << line;
        }
        EXPECT_EQ(count(r.errors, "a minus lost?"), 1U) << r.errors;
        // Heights of 1 m and 0 m are heights in metres.
        EXPECT_EQ(count(r.errors, "heights are in metres"), c.slipped == 2 ? 1U : 0U) << r.errors;
        // Heights: 0.14 m is 140 m typed in km.
        EXPECT_EQ(r.errors.find("c.toml:21:12: station 3 (Clanfield) at 0.14 m: heights are in "
                                "metres; 140 m is 140\n") != std::string::npos,
                  c.slipped == 2)
            << r.errors;

        // The same stations as meant warn of nothing.
        std::string right = toml.str();
        std::ostringstream given;
        given.precision(17);
        given << (lat ? "lat = " : "lon = ") << (lat ? s.lat : s.lon) << "\n";
        std::ostringstream meant;
        meant.precision(17);
        meant << (lat ? "lat = " : "lon = ") << c.right_deg << "\n";
        right.replace(right.find(given.str()), given.str().size(), meant.str());
        const size_t h = right.find("height_m = 0.14\n");
        if (h != std::string::npos) {
            right.replace(h, 16, "height_m = 140\n");
        }
        write_file(dir + "/c.toml", right);
        const RunResult ok = run_binary(SKY, dir, {"c.toml"});
        EXPECT_EQ(ok.status, 0);
        EXPECT_EQ(ok.errors, "");
    }
    // Not far enough out to be a slip: C lies 0.65 deg of longitude (46 km)
    // from the aiming point, 1.4 times A's 33 km, though at -0.45 it would
    // lie 17 km from it.
    write_file(dir + "/c.toml", "start = 2026-08-11\nend = 2026-08-12\n[aim]\nlat = 51\nlon = "
                                "-0.2\nheight_km = 100\n[[station]]\nlat = 51.3\nlon = "
                                "-0.2\nheight_m = 50\n[[station]]\nlat = 50.75\nlon = "
                                "-0.2\nheight_m = 50\n[[station]]\nlat = 51\nlon = "
                                "0.45\nheight_m = 50\n");
    EXPECT_LT(sphere_km(51, -0.2, 51, 0.45), 1.45 * sphere_km(51, -0.2, 51.3, -0.2));
    const RunResult near = run_binary(SKY, dir, {"c.toml"});
    EXPECT_EQ(near.status, 0);
    EXPECT_EQ(near.errors, "");
    // A classic setup file: Clanfield at 1 1 4 (east), the value of the
    // other sign as degrees: -(1 + 1/60 + 4/3600) = -1.01778.
    write_file(dir + "/c.frm", " Start date:  2026  8 11\n"
                               " End date:    2026  8 13\n"
                               " Height of aiming point (km): 100\n"
                               " Latitude  of position:      51  0  0\n"
                               " Longitude of position:      -1  0  0\n"
                               " Latitude  of position:      51  8 40\n"
                               " Longitude of position:      -1 26 13\n"
                               " Latitude  of position:      51 14 10\n"
                               " Longitude of position:       0 -34 -13\n"
                               " Latitude  of position:      50 56 31\n"
                               " Longitude of position:       1  1  4\n");
    const RunResult classic = run_binary(SKY, dir, {"--heights", "0,0,0", "c.frm"});
    EXPECT_EQ(classic.status, 0);
    EXPECT_EQ(classic.errors.find("trelox-sky: warning: station 3 (setup lines 10-11) lies "), 0U)
        << classic.errors;
    EXPECT_NE(classic.errors.find("; with longitude -1.0178 it would lie "), std::string::npos)
        << classic.errors;
    EXPECT_EQ(count(classic.errors, "\n"), 1U) << classic.errors;
}
