/*
 * Turns a finished aiming-point search into output: a text for people, a JSON document, a GeoJSON
 * map of the coarse grid, and the input file with a new aiming point put in. The three report
 * writers read an AimReport that the caller has filled and change nothing in it. JSON and GeoJSON
 * are built whole in memory before their file is opened, and a write that fails comes back as
 * false. The two rewriters at the end go from string to string: they find the old values at the
 * lines and columns noted when the input was read, so those places have to belong to the very same
 * bytes.
 */
#include "aim/aim_report.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "campaign/setup_checks.h"
#include "core/name_text.h"
#include "core/text_file.h"
#include "sky/nights.h"

namespace {

constexpr double SECONDS_PER_DEG = 3600.0;
constexpr double COORD_STEPS_PER_DEG = 1e6; // JSON positions to 1e-6 deg (~0.1 m)
constexpr double VALUE_STEPS = 1e4;         // expected meteors to 1e-4
constexpr double ANGLE_STEPS = 1e3;         // angles to 0.001 deg
constexpr double KM_STEPS = 1e3;            // km to 1 m

// Rounds to the nearest 1/steps, halves away from zero: 12.34567 at 1e3 steps is round(12345.67) /
// 1000 = 12.346. Dividing a whole number by a power of ten gives the double nearest to that short
// decimal, so the JSON shows no tail of digits.
double quantize(double v, double steps) {
    return std::round(v * steps) / steps;
}

// "1-2", "1-3", ... of a pair.
std::string pair_label(const Campaign *campaign, int p) {
    int a = 0;
    int b = 0;
    // pair_stations gives stations counted from 0, while the labels count from 1 like the station
    // table of the text.
    pair_stations(campaign->station_count, p, &a, &b);
    return std::to_string(a + 1) + "-" + std::to_string(b + 1);
}

// A station without a name is called by its number from 1, so a label is not empty: index 0 gives
// "station 1".
std::string station_label(const Campaign *campaign, int i) {
    return campaign->station_name[i][0] != '\0' ? std::string(campaign->station_name[i])
                                                : "station " + std::to_string(i + 1);
}

std::string night_label(const Campaign *campaign, int n) {
    int y = 0;
    int m = 0;
    int d = 0;
    // Night n is n days after first_mjd, so night 0 carries the date of first_mjd itself.
    night_date(campaign->first_mjd + n, &y, &m, &d);
    char text[16];
    // The remainders bound the fields: at worst "-9999", "-99" and "-99", which with two hyphens
    // and the terminator take 14 of the 16 bytes.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y % 10000, m % 100, d % 100);
    return text;
}

// A given point that expects nothing leaves no ratio to form, so the answer is 0 there even when
// the best point gains something. Otherwise 20 given and 25 at best make 25 percent.
double percent_gain(const AimReport *r) {
    return r->given_point.expected > 0.0 ? 100.0 * aim_gain(r) / r->given_point.expected : 0.0;
}

// "51 30 12 N  5 41  7 E" of a place, to the whole second.
std::string dms_text(double lat_deg, double lon_deg) {
    const auto part = [](double deg, char plus, char minus) {
        // Rounding to whole seconds before the split makes the carry come out right: 5.99999 deg
        // is 21599.964 s, rounds to 21600 and prints as 6 0 0, not as 5 59 60.
        const long total = std::lround(std::fabs(deg) * SECONDS_PER_DEG);
        char text[32];
        // An angle that rounds to zero seconds takes the positive letter from either side: -0.0001
        // deg is 0.36 s and prints as 0 0 0 N or E.
        std::snprintf(text, sizeof text, "%3ld %2ld %2ld %c", total / 3600, total / 60 % 60,
                      total % 60, deg < 0.0 && total > 0 ? minus : plus);
        return std::string(text);
    };
    // The search keeps longitudes continuous around the campaign's aiming point, so one may have
    // run past the usual range; it is reduced before its letter is chosen.
    return part(lat_deg, 'N', 'S') + "  " + part(reduced_longitude(lon_deg), 'E', 'W');
}

// Shared by the given point, the best point and the alternatives, so that they carry the same four
// keys with the same rounding.
nlohmann::json point_json(const AimCandidate &c) {
    return {{"lat", quantize(c.point.lat_deg, COORD_STEPS_PER_DEG)},
            {"lon", quantize(reduced_longitude(c.point.lon_deg), COORD_STEPS_PER_DEG)},
            {"height_km", quantize(c.point.height_km, KM_STEPS)},
            {"expected", quantize(c.expected, VALUE_STEPS)}};
}

bool write_string(const std::string &text, const char *path) {
    // Binary mode keeps the LF line ends as they are on Windows too.
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close stands first in the condition so that it also happens after a short write; the
    // other way round, && would skip it and leave the file open. Success needs both the full count
    // and a good close.
    return close_written_file(file) && ok;
}

// The best value over the heights of a coarse cell, and the candidate it is.
const AimCandidate *best_of_cell(const AimSearchResult *s, int row, int col) {
    // Stays null when the cell has no height in the region, which the caller has to test for.
    const AimCandidate *best = nullptr;
    for (int level = 0; level < s->grid.levels; ++level) {
        // The coarse points lie level by level, then row by row, in the order aim_search appends
        // them. With 10 rows and 20 columns, level 1, row 2, column 3 is at (1 * 10 + 2) * 20 + 3
        // = 243.
        const AimCandidate *c =
            &s->coarse[static_cast<size_t>((level * s->grid.rows + row) * s->grid.cols + col)];
        // The strict comparison leaves a tie with the lower level.
        if (c->in_region && (best == nullptr || c->expected > best->expected)) {
            best = c;
        }
    }
    return best;
}

} // namespace

double aim_gain(const AimReport *report) {
    return report->best_point.expected - report->given_point.expected;
}

// Returns no status and leaves the stream open: a failed write shows in the stream's error flag,
// which is for the caller to check.
void write_aim_text(FILE *text, const AimReport *r) {
    // The campaign as given: its cameras' limits as the input states them
    // (the campaign aimed anew holds those moved with the pointing).
    const Campaign *c = r->given;
    std::fprintf(text, "trelox-aim: the aiming point of the most well-triangulated meteors\n\n");
    // The precision cuts a long name at 88 bytes.
    std::fprintf(text, "Setup     %.88s\n", r->setup.c_str());
    std::fprintf(text, "Catalogue %.88s\n", r->catalogue.c_str());
    // The joined string is a temporary that lives until the end of this statement, so its c_str()
    // holds for the whole call. Kept in a pointer for a later statement it would dangle.
    std::fprintf(text, "Streams   %s\n",
                 r->stream.empty() ? "every active stream" : ("only " + r->stream).c_str());
    std::fprintf(text, "Nights    %d, step %d min, dark below %g deg, refraction %s\n",
                 c->night_count, c->step_min, c->sun_limit_deg, c->refraction ? "on" : "off");
    std::fprintf(text, "Cameras   extinction %g mag/airmass, angle at least %g deg\n",
                 c->extinction, c->min_angle_deg);
    // Each station's own camera, a line each.
    for (int i = 0; i < c->station_count; ++i) {
        const Camera *cam = &c->camera[i];
        char field[64];
        if (cam->rectangular) {
            std::snprintf(field, sizeof field, "field %g x %g deg rotated %g deg",
                          cam->fov_width_deg, cam->fov_height_deg, cam->rotation_deg);
        } else {
            std::snprintf(field, sizeof field, "field %g deg", cam->fov_deg);
        }
        std::fprintf(text, "          %.40s: %s, stellar limiting magnitude %g\n",
                     station_label(c, i).c_str(), field, cam->star_lm);
    }
    const AimSearchResult *s = r->search;
    if (s->has_region) {
        // The grid holds its south-west corner and its steps, so the far edges are corner plus
        // count times step: from 50 deg, 40 rows of 0.1 deg end at 54.
        std::fprintf(text,
                     "Region    every station sees the point at least %g deg high: latitude "
                     "%.3f to %.3f, longitude %.3f to %.3f\n",
                     r->options.min_elevation_deg, s->grid.lat_south_deg,
                     s->grid.lat_south_deg + s->grid.rows * s->grid.lat_step_deg,
                     reduced_longitude(s->grid.lon_west_deg),
                     reduced_longitude(s->grid.lon_west_deg + s->grid.cols * s->grid.lon_step_deg));
    } else {
        // This branch also serves a search whose box existed but held no cell centre in the
        // region: aim_search clears has_region in that case too.
        std::fprintf(text,
                     "Region    no point is seen at least %g deg high by every station: only the "
                     "given point\n",
                     r->options.min_elevation_deg);
    }
    if (r->options.vary_height) {
        std::fprintf(text, "Heights   %g to %g km\n", r->options.height_lo_km,
                     r->options.height_hi_km);
    }
    if (s->has_region) {
        // The total counts the given point, the coarse points in the region and the refined ones.
        // A 40 x 30 grid with 700 centres in the region and 250 refined points reads 951, not
        // 1451.
        std::fprintf(
            text, "Searched  %d points: a grid of %d x %d%s, then %d around its best cells\n",
            s->evaluations, s->grid.rows, s->grid.cols,
            r->options.vary_height ? (" x " + std::to_string(s->grid.levels) + " heights").c_str()
                                   : "",
            static_cast<int>(s->refined.size()));
    } else {
        std::fprintf(text, "Searched  the given point alone\n");
    }

    std::fprintf(text, "\nBest aiming point  %s  (%.6f %.6f), %g km\n",
                 dms_text(r->best_point.point.lat_deg, r->best_point.point.lon_deg).c_str(),
                 r->best_point.point.lat_deg, reduced_longitude(r->best_point.point.lon_deg),
                 r->best_point.point.height_km);
    std::fprintf(text, "Given aiming point %s  (%.6f %.6f), %g km\n",
                 dms_text(r->given_point.point.lat_deg, r->given_point.point.lon_deg).c_str(),
                 r->given_point.point.lat_deg, reduced_longitude(r->given_point.point.lon_deg),
                 r->given_point.point.height_km);
    // The plus flag prints the sign of a gain as well: 20 given and 25 at best read "+5.00 (+25.0
    // %)".
    std::fprintf(
        text,
        "Expected meteors   %.2f at the best point, %.2f at the given one: %+.2f (%+.1f %%)\n",
        r->best_point.expected, r->given_point.expected, aim_gain(r), percent_gain(r));

    std::fprintf(text, "\nWhere each station points at the best point (azimuth from north; S-az "
                       "from south via west, as trelox)\n");
    std::fprintf(text, "  #  azimuth     S-az  elevation  geometric  range_km  station\n");
    for (int i = 0; i < c->station_count; ++i) {
        // The summaries run parallel to the campaign's stations: index i has to mean the same
        // station in both.
        const StationSummary *u = &r->stations[i];
        std::fprintf(text, "  %d  %7.3f  %7.3f    %7.3f    %7.3f  %8.1f  %s\n", i + 1,
                     u->view.azimuth_deg, u->azimuth_south_deg, u->elevation_deg,
                     u->view.elevation_deg, u->view.range_km, station_label(c, i).c_str());
    }

    std::fprintf(text,
                 "\nAlternatives, each more than 1.5 grid cells from the best and the others\n");
    std::fprintf(text, "  #   latitude  longitude  height  expected\n");
    for (size_t k = 0; k < r->alternatives.size(); ++k) {
        const AimCandidate &a = r->alternatives[k];
        std::fprintf(text, "  %zu  %9.4f  %9.4f  %6.1f  %8.2f\n", k + 1, a.point.lat_deg,
                     reduced_longitude(a.point.lon_deg), a.point.height_km, a.expected);
    }
    if (r->alternatives.empty()) {
        std::fprintf(text, "  none\n");
    }

    std::fprintf(text, "\nExpected meteors at the best point per pair\n");
    // pair_expected has room for MAX_PAIRS, but only the pairs of the stations present are read,
    // in the numbering that pair_stations resolves.
    for (int p = 0; p < pair_count(c->station_count); ++p) {
        std::fprintf(text, "  %s  %8.2f\n", pair_label(c, p).c_str(), r->pair_expected[p]);
    }
    std::fprintf(text, "\nExpected meteors at the best point per night\n");
    // night_expected needs at least night_count values: the index is not checked.
    for (int n = 0; n < c->night_count; ++n) {
        std::fprintf(text, "  %s  %8.2f\n", night_label(c, n).c_str(),
                     r->night_expected[static_cast<size_t>(n)]);
    }
}

bool write_aim_json(const AimReport *r, const char *path) {
    // Only counts and labels of stations, pairs and nights come from this campaign; the numbers
    // written come from the report.
    const Campaign *c = r->best;
    nlohmann::json best = point_json(r->best_point);
    // Rounded from the exact difference, so it can be a step off the difference of the two written
    // values: 10.00006 less 5.00004 gives 5.0000, while the values themselves read 10.0001 and
    // 5.0000.
    best["gain"] = quantize(aim_gain(r), VALUE_STEPS);
    best["gain_percent"] = quantize(percent_gain(r), ANGLE_STEPS);
    nlohmann::json stations = nlohmann::json::array();
    for (int i = 0; i < c->station_count; ++i) {
        const StationSummary *u = &r->stations[i];
        stations.push_back({{"name", station_label(c, i)},
                            {"azimuth", quantize(u->view.azimuth_deg, ANGLE_STEPS)},
                            {"azimuth_south", quantize(u->azimuth_south_deg, ANGLE_STEPS)},
                            {"elevation", quantize(u->elevation_deg, ANGLE_STEPS)},
                            {"elevation_geometric", quantize(u->view.elevation_deg, ANGLE_STEPS)},
                            {"range_km", quantize(u->view.range_km, KM_STEPS)}});
    }
    best["stations"] = stations;
    nlohmann::json pairs = nlohmann::json::array();
    for (int p = 0; p < pair_count(c->station_count); ++p) {
        pairs.push_back(
            {{"pair", pair_label(c, p)}, {"expected", quantize(r->pair_expected[p], VALUE_STEPS)}});
    }
    best["pairs"] = pairs;
    nlohmann::json nights = nlohmann::json::array();
    for (int n = 0; n < c->night_count; ++n) {
        nights.push_back(
            {{"night", night_label(c, n)},
             {"expected", quantize(r->night_expected[static_cast<size_t>(n)], VALUE_STEPS)}});
    }
    best["nights"] = nights;
    nlohmann::json alternatives = nlohmann::json::array();
    for (const AimCandidate &a : r->alternatives) {
        alternatives.push_back(point_json(a));
    }
    const AimSearchResult *s = r->search;
    // In this library a braced list becomes an object only if each of its elements is a pair
    // headed by a string. An entry of another shape would turn its whole level into an array.
    nlohmann::json search = {{"evaluations", s->evaluations},
                             {"min_elevation", r->options.min_elevation_deg},
                             {"region", s->has_region},
                             {"grid",
                              {{"rows", s->grid.rows},
                               {"cols", s->grid.cols},
                               {"levels", s->grid.levels},
                               {"lat_south", quantize(s->grid.lat_south_deg, COORD_STEPS_PER_DEG)},
                               {"lat_step", quantize(s->grid.lat_step_deg, COORD_STEPS_PER_DEG)},
                               {"lon_west", quantize(s->grid.lon_west_deg, COORD_STEPS_PER_DEG)},
                               {"lon_step", quantize(s->grid.lon_step_deg, COORD_STEPS_PER_DEG)}}}};
    if (r->options.vary_height) {
        // Two bare numbers in braces become an array, [low, high], since neither can be a key.
        search["height_range_km"] = {r->options.height_lo_km, r->options.height_hi_km};
    }
    // The files' names as the command line gave them, bytes that JSON
    // cannot carry replaced.
    const nlohmann::json doc = {{"setup", text_made_safe(r->setup)},
                                {"catalogue", text_made_safe(r->catalogue)},
                                {"stream", r->stream.empty() ? "all" : r->stream},
                                {"given", point_json(r->given_point)},
                                {"best", best},
                                {"alternatives", alternatives},
                                {"search", search}};
    std::string text;
    try {
        // dump throws on a string that is not valid UTF-8; the stream's code and the station
        // labels go into the document as they stand. The file has not been opened yet, so this
        // failure leaves whatever is at path untouched.
        text = doc.dump(1);
    } catch (const nlohmann::json::exception &) {
        return false; // a name that is not UTF-8
    }
    return write_string(text + "\n", path);
}

bool write_aim_grid(const AimReport *r, const char *path) {
    const AimSearchResult *s = r->search;
    nlohmann::json features = nlohmann::json::array();
    // The stored points are cell centres, so the corners lie half a step to either side and
    // neighbouring cells meet at their edges.
    const double half_lat = 0.5 * s->grid.lat_step_deg;
    const double half_lon = 0.5 * s->grid.lon_step_deg;
    for (int row = 0; row < s->grid.rows; ++row) {
        for (int col = 0; col < s->grid.cols; ++col) {
            const AimCandidate *cell = best_of_cell(s, row, col);
            // A cell with no height in the region leaves a gap in the map instead of a polygon
            // with value 0.
            if (cell == nullptr) {
                continue;
            }
            const double lat = cell->point.lat_deg;
            const double lon = cell->point.lon_deg;
            // GeoJSON puts longitude before latitude, while the arguments here come latitude
            // first. For a centre at lat 50, lon 10 with half steps 0.1 and 0.2, corner(-half_lat,
            // -half_lon) is [9.8, 49.9].
            const auto corner = [&](double dlat, double dlon) {
                return nlohmann::json::array(
                    {quantize(reduced_longitude(lon + dlon), COORD_STEPS_PER_DEG),
                     quantize(lat + dlat, COORD_STEPS_PER_DEG)});
            };
            // Counter-clockwise seen from above, closed.
            const nlohmann::json ring =
                nlohmann::json::array({corner(-half_lat, -half_lon), corner(-half_lat, half_lon),
                                       corner(half_lat, half_lon), corner(half_lat, -half_lon),
                                       corner(-half_lat, -half_lon)});
            // The coordinates of a Polygon are a list of rings, so the single ring is wrapped in
            // an array of its own; without that level the geometry would not be valid.
            features.push_back(
                {{"type", "Feature"},
                 {"geometry",
                  {{"type", "Polygon"}, {"coordinates", nlohmann::json::array({ring})}}},
                 {"properties",
                  {{"kind", "cell"},
                   {"lat", quantize(lat, COORD_STEPS_PER_DEG)},
                   {"lon", quantize(reduced_longitude(lon), COORD_STEPS_PER_DEG)},
                   {"height_km", quantize(cell->point.height_km, KM_STEPS)},
                   {"expected", quantize(cell->expected, VALUE_STEPS)}}}});
        }
    }
    // The two points are written even when no cell was. Their "kind" property sets them apart from
    // the cells, which have "cell" there.
    const struct {
        const char *kind;
        const AimCandidate *c;
    } points[] = {{"given aiming point", &r->given_point}, {"best aiming point", &r->best_point}};
    for (const auto &p : points) {
        features.push_back(
            {{"type", "Feature"},
             {"geometry",
              {{"type", "Point"},
               {"coordinates",
                {quantize(reduced_longitude(p.c->point.lon_deg), COORD_STEPS_PER_DEG),
                 quantize(p.c->point.lat_deg, COORD_STEPS_PER_DEG)}}}},
             {"properties",
              {{"kind", p.kind},
               {"height_km", quantize(p.c->point.height_km, KM_STEPS)},
               {"expected", quantize(p.c->expected, VALUE_STEPS)}}}});
    }
    const nlohmann::json doc = {{"type", "FeatureCollection"}, {"features", features}};
    // The strings in this document are literals of this function, so dump meets no bad UTF-8 and
    // needs no try block as in write_aim_json.
    return write_string(doc.dump(1) + "\n", path);
}

void setup_dms(double deg, SetupDms *dms) {
    const long total = std::lround(std::fabs(deg) * SECONDS_PER_DEG);
    const long d = total / 3600;
    const long m = total / 60 % 60;
    const long s = total % 60;
    const bool negative = deg < 0.0 && total > 0;
    // With whole degrees present they alone carry the sign: -12.5 deg is 45000 s and is stored as
    // -12, 30, 0.
    dms->degrees = static_cast<float>(negative && d > 0 ? -d : d);
    // On 0 degrees the minus goes on the minutes and the seconds.
    const bool signed_parts = negative && d == 0;
    // An angle of -0.505 deg is 1818 s and is stored as 0, -30, -18. The sign is changed while the
    // value is still an integer, so a zero part stays a plain 0; a negated float would be a minus
    // zero and print as "-0".
    dms->minutes = static_cast<float>(signed_parts ? -m : m);
    dms->seconds = static_cast<float>(signed_parts ? -s : s);
}

// Cuts the input into lines, swaps the numbers within the lines concerned and joins them again, so
// that the bytes outside the replaced spans, CR LF ends included, come out as they went in.
std::string aim_setup_text(const std::string &input, const SetupAsRead *as_read,
                           const AimPoint *point, bool height) {
    // The file's lines with their ends.
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < input.size()) {
        const size_t nl = input.find('\n', begin);
        // A last line without a newline runs to the end of the input and is given back without
        // one.
        const size_t end = nl == std::string::npos ? input.size() : nl + 1;
        lines.push_back(input.substr(begin, end - begin));
        begin = end;
    }
    const auto replace = [&](int layout_line, const std::string &value, int numbers) {
        const int file_line = as_read->file_line[layout_line - 1];
        // Lines count from 1. A layout line with no place in the file, or one beyond its end, is
        // passed over without a sign to the caller.
        if (file_line <= 0 || static_cast<size_t>(file_line) > lines.size()) {
            return;
        }
        std::string &line = lines[static_cast<size_t>(file_line - 1)];
        // The recorded column counts from 1, hence the - 1; the value begins VALUE_LABEL
        // characters further on.
        const size_t at = static_cast<size_t>(as_read->file_column[layout_line - 1] - 1) +
                          static_cast<size_t>(VALUE_LABEL);
        // The line end is held apart from the body, so that a value is not put behind it.
        size_t body = line.size();
        while (body > 0 && (line[body - 1] == '\n' || line[body - 1] == '\r')) {
            --body;
        }
        // A line too short to reach the value column is left alone. One that ends exactly there
        // passes and gets the value appended.
        if (at > body) {
            return;
        }
        // The numbers' span, as the reader's %f takes them.
        const std::string rest = line.substr(at, body - at);
        const char *start = rest.c_str();
        const char *p = start;
        // strtof skips the blanks before a number and leaves after at p when there is none, so p
        // ends behind the last number found. On "51 30 12.0 comment" with three numbers it stops
        // after "12.0" and " comment" is kept. If fewer numbers are there, just those are
        // replaced.
        for (int k = 0; k < numbers; ++k) {
            char *after = nullptr;
            std::strtof(p, &after);
            if (after == p) {
                break;
            }
            p = after;
        }
        line = line.substr(0, at) + value + line.substr(at + static_cast<size_t>(p - start));
    };
    const auto dms_value = [](double deg) {
        SetupDms dms;
        setup_dms(deg, &dms);
        char text[48];
        // The widths are minimums, and a minus widens its field: -0.505 deg gives "  0 -30 -18".
        std::snprintf(text, sizeof text, "%3.0f %2.0f %2.0f", static_cast<double>(dms.degrees),
                      static_cast<double>(dms.minutes), static_cast<double>(dms.seconds));
        return std::string(text);
    };
    // A new value contains no line end, so the line numbers recorded for the later replacements
    // still hold after this one.
    replace(SETUP_LINE_AIM_LAT, dms_value(point->lat_deg), 3);
    replace(SETUP_LINE_AIM_LON, dms_value(reduced_longitude(point->lon_deg)), 3);
    if (height) {
        char text[32];
        std::snprintf(text, sizeof text, " %g", point->height_km);
        replace(SETUP_LINE_HEIGHT, text, 1);
    }
    std::string out;
    for (const std::string &line : lines) {
        out += line;
    }
    return out;
}

namespace {

// The UTF-8 byte order mark that may open a file.
constexpr const char *BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The end of the TOML value that begins at byte at of text: a string's
// closing quote, else the first blank, comma, closing brace or comment. A
// multi-line string (""" or ''') runs over line ends to its first three
// quotes: TOML lets it end in one or two quotes of its own before them, but
// no angle the reader takes does.
size_t toml_value_end(const std::string &text, size_t at) {
    // A place at or behind the end has an empty value, and text[at] must not be read there.
    if (at >= text.size()) {
        return at;
    }
    const char quote = text[at];
    if (quote == '"' || quote == '\'') {
        const std::string three(3, quote);
        // An empty string "" does not match three quotes, so it goes the one-line way: the scan
        // meets the second quote at once and returns at + 2.
        const bool multi_line = text.compare(at, 3, three) == 0;
        for (size_t k = at + (multi_line ? 3 : 1); k < text.size(); ++k) {
            // A one-line string may not cross a line end, so a missing quote stops the scan here
            // instead of running on to a quote further down the file.
            if (!multi_line && text[k] == '\n') {
                break;
            }
            // In a double-quoted string a backslash shields the next character, so \" does not end
            // it; this test has to come before the one for the quote. In single quotes TOML takes
            // a backslash literally.
            if (quote == '"' && text[k] == '\\') {
                ++k;
            } else if (!multi_line && text[k] == quote) {
                return k + 1;
            } else if (multi_line && text.compare(k, 3, three) == 0) {
                return k + 3;
            }
        }
        // With no closing quote the value counts as empty, so the caller puts the new text in
        // front and removes nothing.
        return at;
    }
    size_t k = at;
    // For "95.0 # km" this stops behind 95.0. strchr also finds the terminator of its list, so a
    // zero byte in the text ends the value as well.
    while (k < text.size() && std::strchr(" \t\r\n,}#", text[k]) == nullptr) {
        ++k;
    }
    return k;
}

// The byte offset of a line and column (both from 1) in text; npos when
// the text has no such place. Columns count characters, as the TOML reader
// does: a UTF-8 character of several bytes is one column, and a byte order
// mark opening the file is none.
size_t text_offset(const std::string &text, TextPlace at) {
    if (at.line <= 0 || at.column <= 0) {
        return std::string::npos;
    }
    size_t offset = text.compare(0, 3, BYTE_ORDER_MARK) == 0 ? 3 : 0;
    for (int line = 1; line < at.line; ++line) {
        offset = text.find('\n', offset);
        if (offset == std::string::npos) {
            return std::string::npos;
        }
        ++offset;
    }
    // Steps over one lead byte and then its continuation bytes, whose top two bits are 10. In "é =
    // 1" the é takes two bytes, so column 2 is offset 2.
    for (int column = 1; column < at.column && offset < text.size(); ++column) {
        do {
            ++offset;
        } while (offset < text.size() &&
                 (static_cast<unsigned char>(text[offset]) & 0xC0U) == 0x80U);
    }
    // A place just behind the last byte counts as none, since aim_campaign_text reads the byte at
    // the offset.
    return offset < text.size() ? offset : std::string::npos;
}

// An angle as "D M S H", rounded to the whole arcsecond.
std::string dms_string(double deg, char positive, char negative) {
    const long seconds = std::lround(std::fabs(deg) * 3600.0);
    char text[48];
    // The quotes are part of the value, as the new angle is a TOML string whatever form the old
    // one had. The letter follows the sign before rounding: -0.0001 deg gives "0 0 0 S", which is
    // still zero.
    std::snprintf(text, sizeof text, "\"%ld %ld %ld %c\"", seconds / 3600, seconds / 60 % 60,
                  seconds % 60, deg < 0.0 ? negative : positive);
    return text;
}

} // namespace

std::string aim_campaign_text(const std::string &input, const CampaignFile *file,
                              const AimPoint *point, bool height, const double *star_lm) {
    // Offsets are all measured in the untouched input and nothing is changed until the list is
    // complete. It has room for latitude, longitude, height and one edit per station, so
    // station_count must not exceed MAX_STATIONS.
    struct Edit {
        size_t at;
        bool insert; // a new line after the one at `at`, not a value replaced
        std::string value;
    } edits[3 + MAX_STATIONS];
    int count = 0;
    edits[count++] = {text_offset(input, file->aim_lat_deg.at), false,
                      dms_string(point->lat_deg, 'N', 'S')};
    edits[count++] = {text_offset(input, file->aim_lon_deg.at), false,
                      dms_string(reduced_longitude(point->lon_deg), 'E', 'W')};
    if (height) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", point->height_km);
        edits[count++] = {text_offset(input, file->aim_height_km.at), false, text};
    }
    // Each camera's stellar limit at its new pointing: its own key's value
    // replaced, or a key of its own after its [[station]] header (or
    // within the braces of a station written inline).
    for (int i = 0; star_lm != nullptr && i < file->station_count; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", star_lm[i]);
        const FileStation *station = &file->station[i];
        // TOML forbids a key twice in one table, so a limit the file already states has to be
        // replaced, and a new key is added only where there is none.
        if (station->star_lm.given) {
            edits[count++] = {text_offset(input, station->star_lm.at), false, text};
        } else {
            // This place is the station's beginning, its header or its opening brace; the byte
            // found there decides below how the key goes in.
            edits[count++] = {text_offset(input, station->at), true,
                              std::string("star_lm = ") + text};
        }
    }
    // From the last place in the file to the first: each edit leaves the
    // places before it where they were.
    std::string out = input;
    // Each round applies the edit with the largest offset left and then marks it npos: offsets 40,
    // 120 and 75 are done as 120, 75, 40. An edit whose place was not found starts as npos and is
    // thus passed over silently.
    for (int n = 0; n < count; ++n) {
        int last = -1;
        for (int k = 0; k < count; ++k) {
            if (edits[k].at != std::string::npos && (last < 0 || edits[k].at > edits[last].at)) {
                last = k;
            }
        }
        if (last < 0) {
            break;
        }
        if (edits[last].insert && out[edits[last].at] == '{') {
            // A station written as an inline table takes the key inside its braces.
            out.insert(edits[last].at + 1, " " + edits[last].value + ",");
        } else if (edits[last].insert) {
            // Directly below the header the key belongs to this station whatever follows; at the
            // end of its block it could fall into a subtable opened there.
            const size_t eol = out.find('\n', edits[last].at);
            const size_t after = eol == std::string::npos ? out.size() : eol + 1;
            // A header that ends the file without a newline first gets one, or the key would land
            // on the header's own line.
            const std::string line =
                (eol == std::string::npos ? "\n" : "") + edits[last].value + "\n";
            out.insert(after, line);
        } else {
            // The input places tell only where a value starts; its length is found here from its
            // own bytes, and the new text may be longer or shorter.
            const size_t end = toml_value_end(out, edits[last].at);
            out.replace(edits[last].at, end - edits[last].at, edits[last].value);
        }
        edits[last].at = std::string::npos;
    }
    return out;
}
