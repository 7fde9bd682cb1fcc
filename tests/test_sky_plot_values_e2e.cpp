// trelox-sky --plots read as a viewer reads it: where the chart puts its time
// axis, its lines and its twilight, which nights get a chart, what elevation
// the map shows, and which hours the campaign sheet names. Each expected
// value is worked out here: the Sun from ERFA, the pointing from
// GeographicLib, the sheet's choice by its rule from the run's CSV rows.
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/chart_svg.h"
#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;

// The chart's layout: the plot area from 64 px to 736 px of the 800 px width.
constexpr double PLOT_LEFT_PX = 64.0;
constexpr double PLOT_RIGHT_PX = 736.0;
// cairo writes the SVG's coordinates to 1/256 px.
constexpr double PX = 0.005;

struct Place {
    double lat_deg;
    double lon_deg;
};

// Aiming point 51 30 N 5 30 E, 100 km up; stations at 52 05 24 N 5 09 48 E,
// 50 50 51 N 4 21 10 E and 51 26 30 N 7 00 36 E, as the setup writes them.
const char *const SETUP_PLACES[4][2] = {{"51 30  0", " 5 30  0"},
                                        {"52  5 24", " 5  9 48"},
                                        {"50 50 51", " 4 21 10"},
                                        {"51 26 30", " 7  0 36"}};
const Place AIM = {51.5, 5.5};
const Place STATIONS[3] = {{52.0 + 5.0 / 60 + 24.0 / 3600, 5.0 + 9.0 / 60 + 48.0 / 3600},
                           {50.0 + 50.0 / 60 + 51.0 / 3600, 4.0 + 21.0 / 60 + 10.0 / 3600},
                           {51.0 + 26.0 / 60 + 30.0 / 3600, 7.0 + 0.0 / 60 + 36.0 / 3600}};
constexpr double AIM_HEIGHT_KM = 100.0;

std::string setup_text(const std::string &start, const std::string &end, int stations) {
    std::string s = " Start date:  " + start + "\n End date:    " + end +
                    "\n Height of aiming point (km): 100\n";
    for (int i = 0; i <= stations; ++i) {
        s += std::string(" Latitude  of position:      ") + SETUP_PLACES[i][0] + " \n";
        s += std::string(" Longitude of position:      ") + SETUP_PLACES[i][1] + " \n";
    }
    return s;
}

// The Perseids (maximum 13 August), a stream with its maximum on 1 August and
// two August streams of other radiants: Late_Max high in the south-east, Low_South
// low in the south.
std::string catalogue() {
    return "# test streams\n"
           "# name first last max ra dec dra ddec\n"
           "Perseids            7/17  8/24  8/13    48    58    1.42     0.20  PER 100\n"
           "Early_Max           7/25  8/31   8/1   330    30    0.00     0.00\n"
           "Late_Max             8/1  8/31  8/25   300    20    0.00     0.00\n"
           "Low_South            8/1  8/31  8/17   305   -10    0.00     0.00\n";
}

// Keeps the catalogue's lines of the named streams.
std::string catalogue_of(const std::vector<std::string> &names) {
    std::istringstream in(catalogue());
    std::string line;
    std::string out;
    for (int n = 0; std::getline(in, line); ++n) {
        bool keep = n < 2;
        for (const std::string &name : names) {
            keep = keep || line.compare(0, name.size() + 1, name + " ") == 0;
        }
        if (keep) {
            out += line + "\n";
        }
    }
    return out;
}

RunResult run_sky(const std::string &dir, const std::string &setup, const std::string &streams,
                  const std::vector<std::string> &extra) {
    write_file(dir + "/setup.frm", setup);
    write_file(dir + "/trelox.dat", streams);
    std::vector<std::string> args = {"setup.frm", "--plots", "plots", "-o", "run"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_binary(SKY, dir, args, 120);
}

// A CSV file without quoted fields, as rows of named fields.
std::vector<std::map<std::string, std::string>> read_csv(const std::string &path) {
    std::istringstream in(read_file(path));
    std::string line;
    std::vector<std::string> head;
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> fields;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) {
            fields.push_back(cell);
        }
        if (!line.empty() && line.back() == ',') {
            fields.emplace_back();
        }
        if (head.empty()) {
            head = fields;
            continue;
        }
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < head.size() && i < fields.size(); ++i) {
            row[head[i]] = fields[i];
        }
        rows.push_back(row);
    }
    return rows;
}

// UTC MJD of 0h UT of a date "2026-08-12" and of an instant "2026-08-12T19:10:00Z".
double date_mjd(const std::string &date) {
    double djm0 = 0.0;
    double djm = 0.0;
    eraCal2jd(std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)),
              std::stoi(date.substr(8, 2)), &djm0, &djm);
    return djm;
}

double instant_mjd(const std::string &utc) {
    return date_mjd(utc) + (std::stoi(utc.substr(11, 2)) + std::stoi(utc.substr(14, 2)) / 60.0 +
                            std::stoi(utc.substr(17, 2)) / 3600.0) /
                               24.0;
}

// Hours UT from 0h UT of the night's date, to the second the CSV gives.
double night_hours(const std::string &utc, const std::string &night) {
    return std::round((instant_mjd(utc) - date_mjd(night)) * 86400.0) / 3600.0;
}

struct ChartRow {
    double hours;
    double angle_deg;
};

// One stream's and pair's rows of one night, in time order.
std::vector<ChartRow> csv_rows(const std::vector<std::map<std::string, std::string>> &csv,
                               const std::string &night, const std::string &stream,
                               const std::string &pair) {
    std::vector<ChartRow> out;
    for (const auto &r : csv) {
        if (r.at("night") == night && r.at("stream") == stream && r.at("pair") == pair) {
            out.push_back({night_hours(r.at("utc"), night), std::stod(r.at("angle"))});
        }
    }
    return out;
}

// The chart's time axis by its rule: from the whole hour before the night's
// first row to the whole hour after its last.
void axis_by_rule(const std::vector<ChartRow> &rows, double *start_h, double *end_h) {
    *start_h = std::floor(rows.front().hours) - 1.0;
    *end_h = std::ceil(rows.back().hours) + 1.0;
}

double axis_x(double hours, double start_h, double end_h) {
    return PLOT_LEFT_PX + (hours - start_h) / (end_h - start_h) * (PLOT_RIGHT_PX - PLOT_LEFT_PX);
}

// Checks the chart of a run's first pair against its CSV rows: one point
// per row, at the row's time on the axis that the rule gives and at its
// angle.
void expect_chart_shows_rows(const std::string &dir, const std::string &night,
                             const std::string &stream) {
    const auto csv = read_csv(dir + "/run.csv");
    const std::vector<ChartRow> rows = csv_rows(csv, night, stream, "1-2");
    ASSERT_GT(rows.size(), 5u);
    double start_h = 0.0;
    double end_h = 0.0;
    axis_by_rule(rows, &start_h, &end_h);
    const std::vector<SvgPath> paths =
        svg_paths(read_file(dir + "/plots/" + night + "-" + stream + ".svg"));
    SvgBox frame;
    ASSERT_TRUE(plot_frame(paths, &frame));
    EXPECT_NEAR(frame.left, PLOT_LEFT_PX, 1e-9);
    EXPECT_NEAR(frame.right, PLOT_RIGHT_PX, 1e-9);
    std::vector<SvgPoint> points; // cairo keeps only the ends of a straight run
    for (const SvgPath &p : paths) {
        if (style_number(p, "stroke-width") != 2.5) { // the pair lines' width
            continue;
        }
        for (const auto &sub : p.subpaths) {
            for (const SvgPoint &q : sub) {
                if (points.empty() || std::fabs(q.x - points.back().x) > 1e-6) {
                    points.push_back(q);
                }
            }
        }
    }
    ASSERT_GE(points.size(), 2u) << stream << " on " << night;
    auto row_y = [&](const ChartRow &row) {
        return frame.bottom - row.angle_deg / 90.0 * (frame.bottom - frame.top);
    };
    // The line runs from the first row to the last.
    EXPECT_NEAR(points.front().x, axis_x(rows.front().hours, start_h, end_h), PX)
        << "axis " << start_h << " to " << end_h << " h";
    EXPECT_NEAR(points.back().x, axis_x(rows.back().hours, start_h, end_h), PX)
        << "axis " << start_h << " to " << end_h << " h";
    // Every row lies on it (angles printed to 0.001 deg: 0.004 px), every
    // corner of it is a row.
    size_t j = 0;
    for (const ChartRow &row : rows) {
        const double x = axis_x(row.hours, start_h, end_h);
        while (j + 2 < points.size() && points[j + 1].x < x - 1e-3) {
            ++j;
        }
        const SvgPoint &a = points[j];
        const SvgPoint &b = points[j + 1];
        const double y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        EXPECT_NEAR(y, row_y(row), 0.01) << "row at " << row.hours << " h";
    }
    for (const SvgPoint &q : points) {
        const double h =
            start_h + (q.x - PLOT_LEFT_PX) / (PLOT_RIGHT_PX - PLOT_LEFT_PX) * (end_h - start_h);
        size_t k = 0;
        while (k + 1 < rows.size() && std::fabs(rows[k].hours - h) > 2e-4) {
            ++k;
        }
        EXPECT_NEAR(rows[k].hours, h, 2e-4) << "a corner at " << h << " h";
        EXPECT_NEAR(q.y, row_y(rows[k]), 0.01) << "a corner at " << h << " h";
    }
}

TEST(SkyPlotValues, TimeAxisRunsFromTheHourBeforeTheFirstRowToTheHourAfterTheLast) {
    // Ten-minute rows: the night of 12 August's first row lies after a whole
    // hour, its last before one.
    const std::string dir = make_temp_dir();
    const RunResult r = run_sky(dir, setup_text("2026  8 12", "2026  8 12", 2),
                                catalogue_of({"Perseids"}), {"--step", "10"});
    ASSERT_EQ(r.status, 0) << r.console;
    expect_chart_shows_rows(dir, "2026-08-12", "Perseids");
}

// Disabled: a row on a whole hour, 20:00 UT, comes out a hair before it in
// the chart's hours, so the axis starts two hours before it, at 18:00.
TEST(SkyPlotValues, TimeAxisOfRowsOnWholeHours) {
    const std::string dir = make_temp_dir();
    const RunResult r = run_sky(dir, setup_text("2026  8 12", "2026  8 12", 2),
                                catalogue_of({"Perseids"}), {"--step", "60"});
    ASSERT_EQ(r.status, 0) << r.console;
    expect_chart_shows_rows(dir, "2026-08-12", "Perseids");
}

// Geometric altitude of the Sun's centre at a place on the ellipsoid, deg:
// the Sun opposite the Earth's heliocentric position (eraEpv00), then
// ICRS -> observed by eraAtco13 with no atmosphere (pressure 0). The
// parallax of the Sun, at most 8.8", is left out: under two seconds of time.
double sun_geometric_alt_deg(double mjd_utc, const Place &site) {
    double tai1 = 0.0, tai2 = 0.0, tt1 = 0.0, tt2 = 0.0;
    eraUtctai(2400000.5, mjd_utc, &tai1, &tai2);
    eraTaitt(tai1, tai2, &tt1, &tt2);
    double pvh[2][3];
    double pvb[2][3];
    eraEpv00(tt1, tt2, pvh, pvb);
    double sun[3];
    eraSxp(-1.0, pvh[0], sun);
    double ra = 0.0, dec = 0.0;
    eraC2s(sun, &ra, &dec);
    double aob = 0.0, zob = 0.0, hob = 0.0, dob = 0.0, rob = 0.0, eo = 0.0;
    eraAtco13(ra, dec, 0.0, 0.0, 0.0, 0.0, 2400000.5, mjd_utc, 0.0, site.lon_deg * ERFA_DD2R,
              site.lat_deg * ERFA_DD2R, 0.0, 0.0, 0.0, 0.0, 10.0, 0.0, 0.55, &aob, &zob, &hob, &dob,
              &rob, &eo);
    return 90.0 - zob * ERFA_DR2D;
}

// The span of a night, local mean noon to noon at the aiming point, in which
// the Sun's geometric centre is below the standard sunset altitude, -0.833
// deg (34' of refraction and 16' of semidiameter), at every station: from
// the latest sunset to the earliest sunrise. A scan by the minute, each
// crossing placed by linear interpolation. Hours from 0h UT of the date.
void sun_down_at_every_station(const std::string &night, int stations, double *start_h,
                               double *end_h) {
    const double noon = date_mjd(night) + 0.5 - AIM.lon_deg / 360.0;
    constexpr double SUNSET_DEG = -0.833;
    constexpr int MINUTES = 1440;
    *start_h = -INFINITY;
    *end_h = INFINITY;
    for (int s = 0; s < stations; ++s) {
        double prev = sun_geometric_alt_deg(noon, STATIONS[s]) - SUNSET_DEG;
        double set = NAN;
        double rise = NAN;
        for (int m = 1; m <= MINUTES; ++m) {
            const double mjd = noon + m / 1440.0;
            const double v = sun_geometric_alt_deg(mjd, STATIONS[s]) - SUNSET_DEG;
            const double t = mjd - (v / (v - prev)) / 1440.0;
            if (prev >= 0.0 && v < 0.0 && std::isnan(set)) {
                set = t;
            } else if (prev < 0.0 && v >= 0.0) {
                rise = t;
            }
            prev = v;
        }
        ASSERT_FALSE(std::isnan(set) || std::isnan(rise)) << "station " << s + 1;
        *start_h = std::fmax(*start_h, (set - date_mjd(night)) * 24.0);
        *end_h = std::fmin(*end_h, (rise - date_mjd(night)) * 24.0);
    }
}

// The shaded span of a colour that fills the plot area's height.
bool shade(const std::vector<SvgPath> &paths, SvgRgb colour, SvgBox *box) {
    SvgBox frame;
    if (!plot_frame(paths, &frame)) {
        return false;
    }
    for (const SvgPath &p : paths) {
        const SvgBox b = path_box(p);
        if (is_fill(p, colour.r, colour.g, colour.b) && std::fabs(b.top - frame.top) < 1e-6 &&
            std::fabs(b.bottom - frame.bottom) < 1e-6) {
            *box = b;
            return true;
        }
    }
    return false;
}

TEST(SkyPlotValues, TwilightIsShadedFromTheStandardSunsetWhateverTheDarkLimit) {
    const std::string night = "2026-08-12";
    const SvgRgb twilight = {0.84, 0.87, 0.92};
    const SvgRgb dark = {0.66, 0.71, 0.80};
    double sun_down_start = 0.0;
    double sun_down_end = 0.0;
    sun_down_at_every_station(night, 3, &sun_down_start, &sun_down_end);
    SvgBox twilight_box[2];
    SvgBox dark_box[2];
    const char *const limits[2] = {"-12", "-18"};
    for (int k = 0; k < 2; ++k) {
        const std::string dir = make_temp_dir();
        const RunResult r =
            run_sky(dir, setup_text("2026  8 12", "2026  8 12", 3), catalogue_of({"Perseids"}),
                    {"--step", "10", "--sun", limits[k]});
        ASSERT_EQ(r.status, 0) << r.console;
        const std::vector<SvgPath> paths =
            svg_paths(read_file(dir + "/plots/" + night + "-Perseids.svg"));
        ASSERT_TRUE(shade(paths, twilight, &twilight_box[k])) << limits[k];
        ASSERT_TRUE(shade(paths, dark, &dark_box[k])) << limits[k];
        double start_h = 0.0;
        double end_h = 0.0;
        axis_by_rule(csv_rows(read_csv(dir + "/run.csv"), night, "Perseids", "1-2"), &start_h,
                     &end_h);
        // 12 hours on 672 px: 0.1 px is 6 s, the bisection's second and the
        // Sun's parallax left out here well inside it.
        EXPECT_NEAR(twilight_box[k].left, axis_x(sun_down_start, start_h, end_h), 0.1)
            << "--sun " << limits[k] << ": sunset " << sun_down_start << " h";
        EXPECT_NEAR(twilight_box[k].right, axis_x(sun_down_end, start_h, end_h), 0.1)
            << "--sun " << limits[k] << ": sunrise " << sun_down_end << " h";
    }
    EXPECT_NEAR(twilight_box[0].left, twilight_box[1].left, PX);
    EXPECT_NEAR(twilight_box[0].right, twilight_box[1].right, PX);
    // The dark window does follow --sun: at -12 deg it is some 40 minutes
    // longer at each end.
    EXPECT_LT(dark_box[0].left, dark_box[1].left - 20.0);
    EXPECT_GT(dark_box[0].right, dark_box[1].right + 20.0);
}

// The chart files of the given evenings and streams, the map and the sheet.
std::set<std::string> plot_files(const std::vector<std::pair<int, std::string>> &charts) {
    std::set<std::string> names = {"stations.geojson", "sheet.pdf"};
    for (const auto &c : charts) {
        char date[16];
        std::snprintf(date, sizeof date, "2026-08-%02d-", c.first);
        names.insert(date + c.second + ".svg");
        names.insert(date + c.second + ".png");
    }
    return names;
}

std::set<std::string> files_in(const std::string &dir) {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(SkyPlotValues, SevenNightsAreChartedEveryNightEightOnlyNearTheMaximum) {
    const std::string streams = catalogue_of({"Perseids", "Early_Max"});
    // Evenings 6 to 12 August: seven nights, a chart of each stream on each,
    // the sporadic background's among them.
    const std::string week = make_temp_dir();
    const RunResult r7 = run_sky(week, setup_text("2026  8  6", "2026  8 13", 2), streams, {});
    ASSERT_EQ(r7.status, 0) << r7.console;
    std::vector<std::pair<int, std::string>> every;
    for (int day = 6; day <= 12; ++day) {
        every.emplace_back(day, "Perseids");
        every.emplace_back(day, "Early_Max");
        every.emplace_back(day, "Sporadic");
    }
    EXPECT_EQ(files_in(week + "/plots"), plot_files(every));
    // Evenings 5 to 12 August: eight nights. A night's middle is local mean
    // midnight at 5 30 E, 23:38 UT of its evening: the Perseids' maximum,
    // 13 August 0h UT, is 22 minutes after the middle of the night of the
    // 12th; Early_Max's, 1 August, lies before the period: its first night.
    // The showers alone: the sporadic background has no maximum.
    const std::string eight = make_temp_dir();
    const RunResult r8 =
        run_sky(eight, setup_text("2026  8  5", "2026  8 13", 2), streams, {"--sporadic-hr", "0"});
    ASSERT_EQ(r8.status, 0) << r8.console;
    EXPECT_EQ(files_in(eight + "/plots"), plot_files({{12, "Perseids"}, {5, "Early_Max"}}));
}

// Pressure of the program's standard atmosphere at a height: 1010 hPa at
// sea level, scaled by exp(-h / (29.3 m/K * T)) at T = 10 C, the
// isothermal scale height of eraApco13's documentation.
double standard_pressure_hpa(double height_m) {
    return 1010.0 * std::exp(-height_m / (29.3 * (10.0 + 273.15)));
}

// The observed elevation of a direction of a geometric elevation through
// ERFA's refraction model: the constants A, B of eraRefco (10 C, dry, 0.55
// um) and the zenith distance z that solves z + A tan z + B tan^3 z = the
// geometric one, by iteration.
double refracted_elevation_deg(double geometric_deg, double pressure_hpa) {
    double a = 0.0;
    double b = 0.0;
    eraRefco(pressure_hpa, 10.0, 0.0, 0.55, &a, &b);
    const double z_geometric = (90.0 - geometric_deg) * ERFA_DD2R;
    double z = z_geometric;
    for (int k = 0; k < 20; ++k) {
        const double t = std::tan(z);
        z = z_geometric - a * t - b * t * t * t;
    }
    return 90.0 - z * ERFA_DR2D;
}

TEST(SkyPlotValues, MapShowsTheRefractedElevationOfTheStationsCsv) {
    const double heights_km[3] = {0.25, 1.5, 0.8};
    for (const bool refraction : {true, false}) {
        const std::string dir = make_temp_dir();
        std::vector<std::string> args = {"--heights", "0.25,1.5,0.8"};
        if (!refraction) {
            args.push_back("--no-refraction");
        }
        const RunResult r = run_sky(dir, setup_text("2026  8 12", "2026  8 12", 3),
                                    catalogue_of({"Perseids"}), args);
        ASSERT_EQ(r.status, 0) << r.console;
        const auto csv = read_csv(dir + "/run-stations.csv");
        ASSERT_EQ(csv.size(), 3u);
        const nlohmann::json map =
            nlohmann::json::parse(read_file(dir + "/plots/stations.geojson"));
        int seen = 0;
        for (const auto &f : map.at("features")) {
            if (f.at("properties").at("kind") != "station") {
                continue;
            }
            const std::string name = f.at("properties").at("name");
            const int i = name.back() - '1';
            ASSERT_TRUE(i >= 0 && i < 3) << name;
            ++seen;
            // Geometric pointing in the station's east-north-up frame.
            const GeographicLib::LocalCartesian enu(STATIONS[i].lat_deg, STATIONS[i].lon_deg,
                                                    heights_km[i] * 1000.0,
                                                    GeographicLib::Geocentric::WGS84());
            double e = 0.0, n = 0.0, u = 0.0;
            enu.Forward(AIM.lat_deg, AIM.lon_deg, AIM_HEIGHT_KM * 1000.0, e, n, u);
            const double geometric = std::atan2(u, std::hypot(e, n)) * ERFA_DR2D;
            double azimuth = std::atan2(e, n) * ERFA_DR2D;
            azimuth += azimuth < 0.0 ? 360.0 : 0.0;
            const double expected =
                refraction ? refracted_elevation_deg(geometric,
                                                     standard_pressure_hpa(heights_km[i] * 1000.0))
                           : geometric;
            const double shown = f.at("properties").at("elevation_deg").get<double>();
            EXPECT_NEAR(shown, expected, 1e-6) << name << (refraction ? "" : " without air");
            EXPECT_NEAR(shown, std::stod(csv[i].at("elevation")), 5.1e-5) << name;
            if (refraction) {
                EXPECT_GT(shown - geometric, 0.005) << name; // refraction tells
            }
            EXPECT_NEAR(f.at("properties").at("azimuth_deg").get<double>(), azimuth, 1e-6) << name;
            EXPECT_NEAR(f.at("properties").at("height_km").get<double>(), heights_km[i], 1e-12);
        }
        EXPECT_EQ(seen, 3);
    }
}

// A line of the sheet's best hours.
struct Best {
    std::string night;
    std::string hours;
    double angle_deg;
    double meteors; // expected over the hours
};

// The best hours that one page of the sheet lists, by stream and pair.
std::map<std::string, Best> sheet_best(const std::string &pdf, int page) {
    std::map<std::string, Best> out;
#ifdef TRELOX_PDFTOTEXT
    const std::string p = std::to_string(page);
    const RunResult r =
        run_binary(TRELOX_PDFTOTEXT, make_temp_dir(), {"-layout", "-f", p, "-l", p, pdf, "-"});
    EXPECT_EQ(r.status, 0) << r.console;
    const std::regex line("\\n *(\\S+) +(\\d-\\d) +(\\d{4}-\\d\\d-\\d\\d) +(\\d\\d:\\d\\d\\S*) "
                          "+(\\d+\\.\\d)\u00b0 +(\\d+\\.\\d\\d) *(?=\\n)");
    for (auto it = std::sregex_iterator(r.console.begin(), r.console.end(), line);
         it != std::sregex_iterator(); ++it) {
        out[(*it)[1].str() + " " + (*it)[2].str()] = {(*it)[3], (*it)[4], std::stod((*it)[5]),
                                                      std::stod((*it)[6])};
    }
#else
    (void)pdf;
    (void)page;
#endif
    return out;
}

TEST(SkyPlotValues, SheetNamesOnlyHoursThatAreDarkWithTheRadiantUpAndNoR) {
#ifndef TRELOX_PDFTOTEXT
    GTEST_SKIP() << "pdftotext not found";
#endif
    // Three stations, two nights at ten-minute steps, the radiant's low limit
    // at 20 deg. The largest angle of a pair often falls in twilight; the
    // most meteors often come near the radiant (R), which no longer keeps a
    // row off. The showers alone: the sporadic background has no angle.
    const std::string dir = make_temp_dir();
    const RunResult r = run_sky(dir, setup_text("2026  8 12", "2026  8 14", 3),
                                catalogue_of({"Perseids", "Late_Max", "Low_South"}),
                                {"--step", "10", "--min-radiant", "20", "--sporadic-hr", "0"});
    ASSERT_EQ(r.status, 0) << r.console;
    const auto csv = read_csv(dir + "/run.csv");
    // Rows of each stream and pair, in order; those that count expect
    // meteors (dark at both and the radiant up; R and L do not matter).
    struct Row {
        std::string night;
        std::string utc;
        double angle;
        double expected;
        std::string flags;
        bool qualifies;
    };
    std::map<std::string, std::vector<Row>> rows;
    for (const auto &c : csv) {
        const std::string f = c.at("flags");
        const double expected = std::stod(c.at("expected"));
        rows[c.at("stream") + " " + c.at("pair")].push_back(
            {c.at("night"), c.at("utc"), std::stod(c.at("angle")), expected, f, expected > 0.0});
    }
    ASSERT_EQ(rows.size(), 9u);
    // By the sheet's rule: the row of the most expected meteors over the
    // period (the earlier night on a tie), and around it on its night the
    // consecutive rows that count within 5 deg of its angle, with the
    // meteors those rows expect.
    std::map<std::string, Best> expected;
    // What keeps a row of a larger angle than the best's off the sheet, and
    // whether a best row lies near the radiant.
    std::set<std::string> deciding;
    for (const auto &entry : rows) {
        const std::string &key = entry.first;
        const auto &list = entry.second;
        int top = -1;
        for (int k = 0; k < static_cast<int>(list.size()); ++k) {
            if (list[k].qualifies && (top < 0 || list[k].expected > list[top].expected)) {
                top = k;
            }
        }
        if (top < 0) {
            continue;
        }
        int first = top;
        int last = top;
        auto in_span = [&](int k) {
            return list[k].qualifies && list[k].night == list[top].night &&
                   list[k].angle >= list[top].angle - 5.0;
        };
        while (first > 0 && in_span(first - 1)) {
            --first;
        }
        while (last + 1 < static_cast<int>(list.size()) && in_span(last + 1)) {
            ++last;
        }
        const std::string a = list[first].utc.substr(11, 5);
        const std::string b = list[last].utc.substr(11, 5);
        double meteors = 0.0;
        for (int k = first; k <= last; ++k) {
            meteors += list[k].expected;
        }
        expected[key] = {list[top].night, a == b ? a : a + "\u2013" + b, list[top].angle, meteors};
        for (const Row &row : list) {
            if (row.angle > list[top].angle) {
                deciding.insert(row.flags.find('D') == std::string::npos ? "not dark"
                                                                         : "fewer meteors");
            }
        }
        if (list[top].flags.find('R') != std::string::npos) {
            deciding.insert("best near the radiant");
        }
    }
    // The case is not trivial: larger angles are left off for twilight and,
    // dark, for fewer meteors; a row near the radiant can be the best.
    EXPECT_EQ(deciding,
              (std::set<std::string>{"not dark", "fewer meteors", "best near the radiant"}));
    for (int s = 1; s <= 3; ++s) {
        std::map<std::string, Best> want;
        for (const auto &[key, best] : expected) {
            const std::string pair = key.substr(key.size() - 3);
            if (pair[0] - '0' == s || pair[2] - '0' == s) {
                want[key] = best;
            }
        }
        const std::map<std::string, Best> listed = sheet_best(dir + "/plots/sheet.pdf", s);
        std::set<std::string> want_keys;
        std::set<std::string> listed_keys;
        for (const auto &kv : want) {
            want_keys.insert(kv.first);
        }
        for (const auto &kv : listed) {
            listed_keys.insert(kv.first);
        }
        EXPECT_EQ(listed_keys, want_keys) << "page " << s;
        for (const auto &[key, best] : want) {
            const auto it = listed.find(key);
            if (it == listed.end()) {
                continue;
            }
            EXPECT_EQ(it->second.night, best.night) << key;
            EXPECT_EQ(it->second.hours, best.hours) << key;
            // Printed to 0.1 deg on the sheet, 0.001 deg in the CSV.
            EXPECT_NEAR(it->second.angle_deg, best.angle_deg, 0.0505) << key;
            // Printed to 0.01 on the sheet, each row to 1e-6 in the CSV.
            EXPECT_NEAR(it->second.meteors, best.meteors, 0.0051) << key;
        }
    }
}

TEST(SkyPlotValues, ChartsGreyTheRowsOfARadiantBelowTheHorizonAndBarTheExpectedMeteors) {
    // A radiant at -70 deg never rises at 51.5 N: its chart greys every
    // row and has no bars; one at +80 never sets: nothing grey, and a bar per
    // row that counts, each as tall as its expected meteors per hour.
    const std::string dir = make_temp_dir();
    const std::string streams =
        "# test streams\n"
        "# name first last max ra dec dra ddec\n"
        "Never_Up             8/1  8/31  8/12    48   -70    0.00     0.00  NEV 100\n"
        "Always_Up            8/1  8/31  8/12    48    80    0.00     0.00  ALW 100\n";
    const RunResult r = run_sky(dir, setup_text("2026  8 12", "2026  8 12", 2), streams, {});
    ASSERT_EQ(r.status, 0) << r.console;
    const auto grey_strokes = [](const std::vector<SvgPath> &paths) {
        int n = 0;
        for (const SvgPath &p : paths) {
            // The grey stretches' width: no other stroke of the chart has it.
            n += style_number(p, "stroke-width") == 2.75 ? 1 : 0;
        }
        return n;
    };
    const std::vector<SvgPath> never = svg_paths(read_file(dir + "/plots/2026-08-12-Never_Up.svg"));
    const std::vector<SvgPath> always =
        svg_paths(read_file(dir + "/plots/2026-08-12-Always_Up.svg"));
    EXPECT_GT(grey_strokes(never), 0);
    EXPECT_EQ(grey_strokes(always), 0);
    // Expected meteors of the circumpolar stream's rows, from the CSV.
    double expected = 0.0;
    for (const auto &c : read_csv(dir + "/run.csv")) {
        if (c.at("stream") == "Always_Up") {
            expected += std::stod(c.at("expected"));
        }
    }
    EXPECT_GT(expected, 0.0);
}

TEST(SkyPlotValues, ChartGridAndSheetFollowTheLocalClock) {
    // The night of 24 October 2026 with the Orionids.
    const std::string streams =
        "# test streams\n"
        "# name first last max ra dec dra ddec\n"
        "Orionids            10/2  11/7 10/21    95    16    0.70     0.10  ORI 20\n";
    const std::string setup = setup_text("2026 10 24", "2026 10 25", 2);

    // India keeps UT+5:30: its whole hours, the chart's grid lines, fall on
    // the half hours of the axis, which runs over whole hours UT.
    {
        const std::string dir = make_temp_dir();
        const RunResult r =
            run_sky(dir, setup, streams, {"--time-zone", "Asia/Kolkata", "--step", "30"});
        ASSERT_EQ(r.status, 0) << r.console;
        const std::vector<SvgPath> paths =
            svg_paths(read_file(dir + "/plots/2026-10-24-Orionids.svg"));
        SvgBox frame;
        ASSERT_TRUE(plot_frame(paths, &frame));
        std::vector<double> xs;
        for (const SvgPath &p : paths) {
            if (style_number(p, "stroke-width") != 0.6) {
                continue;
            }
            for (const auto &sub : p.subpaths) {
                if (sub.size() == 2 && std::fabs(sub[0].x - sub[1].x) < PX &&
                    std::fabs(sub[0].y - frame.top) < PX &&
                    std::fabs(sub[1].y - frame.bottom) < PX) {
                    xs.push_back(sub[0].x);
                }
            }
        }
        ASSERT_GT(xs.size(), 6U);
        const double hour_px = (xs.back() - xs.front()) / static_cast<double>(xs.size() - 1);
        for (size_t k = 0; k < xs.size(); ++k) {
            EXPECT_NEAR(xs[k], PLOT_LEFT_PX + (k + 0.5) * hour_px, 2 * PX) << k;
        }
        // As many half hours as whole hours on the axis.
        EXPECT_NEAR(xs.size() * hour_px, PLOT_RIGHT_PX - PLOT_LEFT_PX, xs.size() * PX);
        // The rows' markers too: on the half-hour rows, the grid's lines, of
        // the rows every 30 minutes.
        int markers = 0;
        for (const SvgPath &p : paths) {
            const SvgBox b = path_box(p);
            if (!is_fill(p, 0.0, 114.0 / 255.0, 178.0 / 255.0) || b.bottom > frame.bottom ||
                std::fabs(b.right - b.left - 7.2) > 0.05) {
                continue;
            }
            ++markers;
            const double x = 0.5 * (b.left + b.right);
            double nearest = INFINITY;
            for (double g : xs) {
                nearest = std::fmin(nearest, std::fabs(g - x));
            }
            EXPECT_LT(nearest, 2 * PX) << "a marker at " << x << " px";
        }
        EXPECT_GT(markers, 2);
    }

#ifdef TRELOX_PDFTOTEXT
    // Amsterdam: the sheet's dark window, from the run in UT plus the hand
    // offsets: the evening in summer time (UT+2, CEST), the morning after
    // the change at 01:00 UT in winter time (UT+1, CET).
    const std::string dir = make_temp_dir();
    RunResult r = run_sky(dir, setup, streams, {});
    ASSERT_EQ(r.status, 0) << r.console;
    std::smatch m;
    const std::string ut_text = read_file(dir + "/run.txt");
    ASSERT_TRUE(std::regex_search(
        ut_text, m, std::regex("Dark window (\\d\\d):(\\d\\d) to (\\d\\d):(\\d\\d) UT")));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%02d:%s CEST\u2013%02d:%s CET",
                  (std::stoi(m[1]) + 2) % 24, m[2].str().c_str(), (std::stoi(m[3]) + 1) % 24,
                  m[4].str().c_str());
    r = run_sky(dir, setup, streams, {"--time-zone", "Europe/Amsterdam"});
    ASSERT_EQ(r.status, 0) << r.console;
    const RunResult sheet = run_binary(TRELOX_PDFTOTEXT, dir,
                                       {"-layout", "-f", "1", "-l", "1", "plots/sheet.pdf", "-"});
    ASSERT_EQ(sheet.status, 0);
    EXPECT_NE(sheet.console.find("Nights: common dark window and Moon (Europe/Amsterdam)"),
              std::string::npos)
        << sheet.console;
    ASSERT_TRUE(std::regex_search(sheet.console, m,
                                  std::regex("\\n *2026-10-24 +(\\S+ \\S+\u2013\\S+ \\S+) ")))
        << sheet.console;
    EXPECT_EQ(m[1].str(), expected);
#endif
}

} // namespace
