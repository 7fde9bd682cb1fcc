// trelox-sky's pairs as a user reads them: each pair's common area in the
// stations GeoJSON (its outline's own area worked out here on the shell,
// every vertex seen by both cameras) and in the text; and the text of four
// stations with counts in the thousands, long names and a change of the
// clocks, every line under 100 characters.
#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/camera_frame.h"
#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;
constexpr double DEG = 3.14159265358979323846 / 180.0;
constexpr double AIM_HEIGHT_KM = 100.0;

// WGS84, km.
constexpr double WGS84_A_KM = 6378.137;
constexpr double WGS84_F = 1.0 / 298.257223563;

// Four stations around an aiming point over the Rhine-Main area, 100 km
// up: three circular fields of 60 deg and one rectangle turned 20 deg.
struct Station {
    const char *name;
    double lat, lon, height_m;
    bool rectangular;
    double fov, width, height, rotation; // deg
};
const Station STATIONS[4] = {{"Frankfurt", 50.11, 8.68, 110.0, false, 60.0, 0, 0, 0},
                             {"K\u00f6ln", 50.94, 6.96, 60.0, false, 60.0, 0, 0, 0},
                             {"Mainz", 49.99, 8.27, 90.0, true, 0, 64.0, 40.0, 20.0},
                             {"Marburg", 50.81, 8.77, 200.0, false, 60.0, 0, 0, 0}};
const double AIM_LAT = 50.5;
const double AIM_LON = 8.0;

std::string campaign_toml(const std::string &start, const std::string &end,
                          const std::string &extra) {
    std::ostringstream s;
    s << "start = " << start << "\nend = " << end << "\n"
      << extra << "[aim]\nlat = " << AIM_LAT << "\nlon = " << AIM_LON
      << "\nheight_km = " << AIM_HEIGHT_KM << "\n";
    for (const Station &st : STATIONS) {
        s << "[[station]]\nname = \"" << st.name << "\"\nlat = " << st.lat << "\nlon = " << st.lon
          << "\nheight_m = " << st.height_m << "\n";
        if (st.rectangular) {
            s << "fov_width_deg = " << st.width << "\nfov_height_deg = " << st.height
              << "\nrotation_deg = " << st.rotation << "\n";
        } else {
            s << "fov_deg = " << st.fov << "\n";
        }
    }
    return s.str();
}

std::vector<double> ecef_km(double lat, double lon, double height_km) {
    std::vector<double> r(3);
    GeographicLib::Geocentric::WGS84().Forward(lat, lon, height_km * 1000.0, r[0], r[1], r[2]);
    for (double &v : r) {
        v /= 1000.0;
    }
    return r;
}

// G(phi) = integral from 0 to phi of (M + H)(N + H) cos phi' dphi', km^2
// per radian of longitude: the area of the shell H above the ellipsoid
// between the equator and latitude phi (Simpson's rule, 400 intervals).
double shell_band_km2(double phi, double h_km) {
    const double e2 = WGS84_F * (2.0 - WGS84_F);
    auto g = [&](double p) {
        const double w = 1.0 - e2 * std::sin(p) * std::sin(p);
        const double n = WGS84_A_KM / std::sqrt(w);
        const double m = WGS84_A_KM * (1.0 - e2) / (w * std::sqrt(w));
        return (m + h_km) * (n + h_km) * std::cos(p);
    };
    const int steps = 400;
    const double d = phi / steps;
    double sum = g(0.0) + g(phi);
    for (int k = 1; k < steps; ++k) {
        sum += (k % 2 == 1 ? 4.0 : 2.0) * g(k * d);
    }
    return sum * d / 3.0;
}

// The area of a closed ring on the shell H above the ellipsoid, its sides
// straight in longitude and latitude (as GeoJSON draws them), km^2,
// positive counter-clockwise: by Green's theorem, -(closed integral of
// G(phi) dlambda), each side by Simpson's rule in 8 intervals.
double ring_shell_km2(const nlohmann::json &ring, double h_km) {
    double area = 0.0;
    for (size_t k = 0; k + 1 < ring.size(); ++k) {
        const double lon0 = ring[k][0].get<double>() * DEG, lat0 = ring[k][1].get<double>() * DEG;
        const double lon1 = ring[k + 1][0].get<double>() * DEG;
        const double lat1 = ring[k + 1][1].get<double>() * DEG;
        const int steps = 8;
        double sum = 0.0;
        for (int j = 0; j <= steps; ++j) {
            const double w = j == 0 || j == steps ? 1.0 : (j % 2 == 1 ? 4.0 : 2.0);
            sum += w * shell_band_km2(lat0 + (lat1 - lat0) * j / steps, h_km);
        }
        area -= sum / (3.0 * steps) * (lon1 - lon0);
    }
    return area;
}

// Characters of a UTF-8 text.
size_t utf8_chars(const std::string &s) {
    size_t n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// How far outside a camera's field a point lies, deg (negative inside):
// a circle by the angle from its axis, a rectangle by the larger of the
// two angles of the image plane beyond its half sides.
double outside_field_deg(int i, const std::vector<double> &point) {
    const Station &st = STATIONS[i];
    const std::vector<double> s = ecef_km(st.lat, st.lon, st.height_m / 1000.0);
    const std::vector<double> aim = ecef_km(AIM_LAT, AIM_LON, AIM_HEIGHT_KM);
    double v[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = point[static_cast<size_t>(k)] - s[static_cast<size_t>(k)];
    }
    const CameraFrame f =
        camera_frame(st.lat, st.lon, s.data(), aim.data(), st.rectangular ? st.rotation : 0.0);
    const double z = v[0] * f.axis[0] + v[1] * f.axis[1] + v[2] * f.axis[2];
    const double x = v[0] * f.right[0] + v[1] * f.right[1] + v[2] * f.right[2];
    const double y = v[0] * f.top[0] + v[1] * f.top[1] + v[2] * f.top[2];
    if (!st.rectangular) {
        return std::atan2(std::hypot(x, y), z) / DEG - st.fov / 2.0;
    }
    return std::fmax(std::atan2(std::fabs(x), z) / DEG - st.width / 2.0,
                     std::atan2(std::fabs(y), z) / DEG - st.height / 2.0);
}

// A point's elevation from a station, deg (geometric, from the ellipsoid's normal).
double elevation_deg(int i, const std::vector<double> &point) {
    const Station &st = STATIONS[i];
    const std::vector<double> s = ecef_km(st.lat, st.lon, st.height_m / 1000.0);
    const double up[3] = {std::cos(st.lat * DEG) * std::cos(st.lon * DEG),
                          std::cos(st.lat * DEG) * std::sin(st.lon * DEG), std::sin(st.lat * DEG)};
    double dot = 0.0, len2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = point[static_cast<size_t>(k)] - s[static_cast<size_t>(k)];
        dot += d * up[k];
        len2 += d * d;
    }
    return std::asin(dot / std::sqrt(len2)) / DEG;
}

// The text's common areas, pair by pair: "1-2 13321, 1-3 ...", those
// written as whole numbers.
std::map<std::string, double> text_areas(const std::string &text) {
    std::map<std::string, double> areas;
    const size_t at = text.find("Common areas:");
    if (at == std::string::npos) {
        return areas;
    }
    const size_t from = text.find('\n', at);
    const size_t to = text.find("\n\n", from);
    const std::string block = text.substr(from, to - from);
    // Whole km^2 (areas of 10 km^2 and more).
    const std::regex pair("(\\d-\\d) (\\d+)(,|\n|$)");
    for (std::sregex_iterator m(block.begin(), block.end(), pair), end; m != end; ++m) {
        areas[(*m)[1]] = std::stod((*m)[2]);
    }
    return areas;
}

TEST(SkyPairs, CommonAreasInTheMapAreTheirOutlinesAndTheTextGivesThem) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/c.toml", campaign_toml("2026-12-13", "2026-12-13", ""));
    write_file(dir + "/trelox.dat", read_file(std::string(TRELOX_SOURCE_DIR) + "/data/trelox.dat"));
    const RunResult r = run_binary(SKY, dir, {"c.toml", "--plots", "plots"}, 60);
    ASSERT_EQ(r.status, 0) << r.console;
    const nlohmann::json map = nlohmann::json::parse(read_file(dir + "/plots/stations.geojson"));
    const std::map<std::string, double> text = text_areas(read_file(dir + "/trelox-sky.txt"));
    ASSERT_EQ(text.size(), 6u);
    int pairs = 0;
    for (const auto &f : map.at("features")) {
        const auto &props = f.at("properties");
        if (props.at("kind") != "common area") {
            continue;
        }
        ++pairs;
        const std::string pair = props.at("pair");
        const int a = pair[0] - '1';
        const int b = pair[2] - '1';
        ASSERT_TRUE(a >= 0 && a < b && b < 4) << pair;
        EXPECT_EQ(props.at("names"), nlohmann::json::array({STATIONS[a].name, STATIONS[b].name}));
        EXPECT_EQ(props.at("name"), std::string(STATIONS[a].name) + " / " + STATIONS[b].name);
        EXPECT_EQ(props.at("aim_height_km").get<double>(), AIM_HEIGHT_KM);
        const double area = props.at("area_km2").get<double>();
        // Pairs of 60 deg fields 100 km up overlap by some 10^4 km^2.
        EXPECT_GT(area, 1000.0) << pair;
        const auto &g = f.at("geometry");
        ASSERT_EQ(g.at("type"), "Polygon") << pair;
        const auto &ring = g.at("coordinates").at(0);
        ASSERT_GE(ring.size(), 4u);
        EXPECT_EQ(ring.front(), ring.back()) << pair << ": not closed";
        // The outline's own area on the shell: the projection's straight
        // sides and its area scale 150 km from its centre differ from this
        // by some 3e-5 of it; 3e-4 allowed.
        const double own = ring_shell_km2(ring, AIM_HEIGHT_KM);
        EXPECT_GT(own, 0.0) << pair << ": not counter-clockwise";
        EXPECT_NEAR(own / area, 1.0, 3e-4) << pair << " " << own << " " << area;
        // The text's, to the whole km^2.
        ASSERT_EQ(text.count(pair), 1u) << pair;
        EXPECT_NEAR(text.at(pair), area, 0.5) << pair;
        // Every vertex within both fields (to 0.002 deg: the outline's
        // sides are chords of 64 rays' edges, within some 1e-4 deg of the
        // fields' own edges) and 3 deg over both horizons, at the aiming
        // height.
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            EXPECT_NEAR(ring[k][2].get<double>(), AIM_HEIGHT_KM * 1000.0, 0.01);
            const std::vector<double> p =
                ecef_km(ring[k][1].get<double>(), ring[k][0].get<double>(), AIM_HEIGHT_KM);
            for (int i : {a, b}) {
                EXPECT_LT(outside_field_deg(i, p), 0.002) << pair << " vertex " << k;
                EXPECT_GT(elevation_deg(i, p), 3.0 - 0.002) << pair << " vertex " << k;
            }
        }
    }
    EXPECT_EQ(pairs, 6);
}

TEST(SkyPairs, FourStationsWithCountsInTheThousandsKeepEveryLineUnder100Characters) {
    const std::string dir = make_temp_dir();
    // A 39-byte name of 36 characters; a Geminid storm, a strong background
    // and two months across the change of the clocks.
    std::string toml = campaign_toml("2026-10-20", "2026-12-20",
                                     "time_zone = \"Europe/Berlin\"\n[options]\nsporadic_hr = "
                                     "1000\n");
    toml = std::regex_replace(toml, std::regex("\"Frankfurt\""),
                              "\"Frankfurt am Main S\u00fcd \u00d6stliche W\u00e4lle\"");
    write_file(dir + "/c.toml", toml);
    write_file(dir + "/trelox.dat",
               "# storm\n# name first last max ra dec dra ddec\n"
               "Geminids            12/4 12/20 12/14   112    33    1.0     -0.15  GEM 30000\n"
               "Orionids            10/2  11/7 10/21    95    16    0.7      0.1  ORI 2000\n");
    const RunResult r = run_binary(SKY, dir, {"c.toml"}, 120);
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    const std::string text = read_file(dir + "/trelox-sky.txt");
    size_t lines = 0;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        EXPECT_LT(utf8_chars(line), 100u) << line;
        ++lines;
    }
    EXPECT_GT(lines, 1000u);
    // The case is met: counts of the night above 1000 (and the summary's above 10000).
    EXPECT_TRUE(std::regex_search(text, std::regex("expected meteors of the night:.* 1-2 \\d{4,}")))
        << text.substr(0, 4000);
    EXPECT_TRUE(std::regex_search(text, std::regex("\n      Geminids +1-2 +\\d{5,}\\.\\d\\d")));
    // Nothing lost to the wrapping: every night's block names its six
    // pairs' counts, and the summary's every stream its six pairs.
    const std::regex night("expected meteors of the night:([^\n]*(\n {10}[^\n]*)*)");
    int nights = 0;
    for (std::sregex_iterator m(text.begin(), text.end(), night), end; m != end; ++m) {
        const std::string block = (*m)[1];
        for (const char *pair : {" 1-2 ", " 1-3 ", " 1-4 ", " 2-3 ", " 2-4 ", " 3-4 "}) {
            EXPECT_EQ(count(block, pair), 1u) << block;
        }
        ++nights;
    }
    EXPECT_GT(nights, 62);
    const size_t summary = text.find("Campaign summary");
    const size_t first_night = text.find("========== Night");
    ASSERT_TRUE(summary != std::string::npos && first_night != std::string::npos);
    const std::string table = text.substr(summary, first_night - summary);
    const std::regex stream("\n      (Geminids|Orionids|Sporadic) ([^\n]*(\n {26}[^\n]*)*)");
    int streams = 0;
    for (std::sregex_iterator m(table.begin(), table.end(), stream), end; m != end; ++m) {
        const std::string row = (*m)[2];
        for (const char *pair : {" 1-2 ", " 1-3 ", " 1-4 ", " 2-3 ", " 2-4 ", " 3-4 "}) {
            EXPECT_EQ(count(row, pair), 1u) << row;
        }
        ++streams;
    }
    EXPECT_GE(streams, 62);
}

} // namespace
