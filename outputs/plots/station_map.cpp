#include "outputs/plots/station_map.h"

#include "core/text_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double METRES_PER_KM = 1000.0;
constexpr double COORD_STEPS_PER_DEG = 1e7;  // lon and lat written to 1e-7 deg (~1 cm)
constexpr double HEIGHT_STEPS_PER_M = 100.0; // heights written to 0.01 m
constexpr double DEG_PER_TURN = 360.0;
constexpr double HALF_TURN_DEG = 180.0;   // the antimeridian, east and west
constexpr double QUARTER_TURN_DEG = 90.0; // the poles
// Coastlines written to 1e-4 deg, as the coast file holds them.
constexpr double COAST_STEPS_PER_DEG = 1e4;
// The coast's box: the map's contents and on each side this share of their
// size more, at least COAST_MARGIN_MIN_DEG.
constexpr double COAST_MARGIN = 0.2;
constexpr double COAST_MARGIN_MIN_DEG = 0.5;
constexpr const char *COAST_SOURCE = "Natural Earth";
// A value rounded to whole steps; divided last, so the decimal prints short.
double quantize(double v, double steps_per_unit) {
    return std::round(v * steps_per_unit) / steps_per_unit;
}

nlohmann::json position(double lon_deg, double lat_deg, double height_m) {
    return nlohmann::json::array({quantize(lon_deg, COORD_STEPS_PER_DEG),
                                  quantize(lat_deg, COORD_STEPS_PER_DEG),
                                  quantize(height_m, HEIGHT_STEPS_PER_M)});
}

// Longitude moved by whole turns into [-180, 180] (std::remainder: exact,
// and as quick for 1e10 degrees as for 10).
double wrap_lon(double lon_deg) {
    return std::remainder(lon_deg, DEG_PER_TURN);
}

nlohmann::json site_position(const MapSite *site) {
    return position(wrap_lon(site->lon_deg), site->lat_deg, site->height_km * METRES_PER_KM);
}

// A vertex of a line or an edge; its longitude may run past +-180 until it
// is cut at the antimeridian.
struct Vertex {
    double lon_deg;
    double lat_deg;
    double height_m;
};

nlohmann::json vertex_position(const Vertex &v) {
    return position(v.lon_deg, v.lat_deg, v.height_m);
}

// The point where the segment from p to q meets the meridian lon_deg: its
// latitude and height interpolated linearly in longitude. p and q lie on
// either side of it.
Vertex crossing(const Vertex &p, const Vertex &q, double lon_deg) {
    if (q.lon_deg == lon_deg) {
        return q; // exactly, not by a fraction of 1
    }
    const double f = (lon_deg - p.lon_deg) / (q.lon_deg - p.lon_deg);
    return {lon_deg, p.lat_deg + f * (q.lat_deg - p.lat_deg),
            p.height_m + f * (q.height_m - p.height_m)};
}

nlohmann::json geometry(const char *type, nlohmann::json coordinates) {
    return {{"type", type}, {"coordinates", std::move(coordinates)}};
}

// A line of sight: the straight segment from the station to the aiming point
// in longitude and latitude, the short way round (at most half a turn of
// longitude). Where it crosses the antimeridian it is cut there in two, a
// MultiLineString whose parts meet at longitude +180 and -180.
nlohmann::json line_of_sight(const MapSite *from, const MapSite *to) {
    Vertex a = {wrap_lon(from->lon_deg), from->lat_deg, from->height_km * METRES_PER_KM};
    Vertex b = {0.0, to->lat_deg, to->height_km * METRES_PER_KM};
    b.lon_deg = a.lon_deg + wrap_lon(wrap_lon(to->lon_deg) - a.lon_deg);
    // The antimeridian the segment runs past, if any (0 for none).
    double edge = b.lon_deg > HALF_TURN_DEG    ? HALF_TURN_DEG
                  : b.lon_deg < -HALF_TURN_DEG ? -HALF_TURN_DEG
                                               : 0.0;
    if (edge != 0.0 && a.lon_deg == edge) {
        // Starting on it: the whole segment lies on its far side.
        a.lon_deg -= 2.0 * edge;
        b.lon_deg -= 2.0 * edge;
        edge = 0.0;
    }
    if (edge == 0.0) {
        return geometry("LineString",
                        nlohmann::json::array({vertex_position(a), vertex_position(b)}));
    }
    const Vertex c = crossing(a, b, edge);
    const Vertex c_far = {-edge, c.lat_deg, c.height_m};
    b.lon_deg -= 2.0 * edge;
    return geometry("MultiLineString",
                    nlohmann::json::array(
                        {nlohmann::json::array({vertex_position(a), vertex_position(c)}),
                         nlohmann::json::array({vertex_position(c_far), vertex_position(b)})}));
}

using Ring = std::vector<Vertex>; // closed: the last vertex joins the first

// Twice the signed area of a ring in longitude and latitude (positive
// counter-clockwise).
double ring_area2(const Ring &ring) {
    double area2 = 0.0;
    for (size_t k = 0; k < ring.size(); ++k) {
        const Vertex &p = ring[k];
        const Vertex &q = ring[(k + 1) % ring.size()];
        area2 += p.lon_deg * q.lat_deg - q.lon_deg * p.lat_deg;
    }
    return area2;
}

// The part of a ring east (keep_east) or west of the meridian lon_deg
// (Sutherland-Hodgman clipping against one line; the cut edge runs along the
// meridian).
Ring clip_ring(const Ring &ring, double lon_deg, bool keep_east) {
    Ring part;
    for (size_t k = 0; k < ring.size(); ++k) {
        const Vertex &p = ring[k];
        const Vertex &q = ring[(k + 1) % ring.size()];
        const bool p_in = keep_east ? p.lon_deg >= lon_deg : p.lon_deg <= lon_deg;
        const bool q_in = keep_east ? q.lon_deg >= lon_deg : q.lon_deg <= lon_deg;
        if (p_in) {
            part.push_back(p);
        }
        if (p_in != q_in) {
            part.push_back(crossing(p, q, lon_deg));
        }
    }
    // A vertex on the meridian comes back as its own crossing: once is enough.
    Ring distinct;
    for (const Vertex &v : part) {
        if (distinct.empty() || v.lon_deg != distinct.back().lon_deg ||
            v.lat_deg != distinct.back().lat_deg) {
            distinct.push_back(v);
        }
    }
    while (distinct.size() > 1 && distinct.back().lon_deg == distinct.front().lon_deg &&
           distinct.back().lat_deg == distinct.front().lat_deg) {
        distinct.pop_back();
    }
    return distinct;
}

// An edge (a field of view's, a common area's) with its longitudes
// unwrapped: the first in [-180, 180], each next one within half a turn of
// the one before.
Ring unwrapped_edge(const double *lat_deg, const double *lon_deg, int n, double height_m) {
    Ring ring;
    for (int k = 0; k < n; ++k) {
        const double lon = wrap_lon(lon_deg[k]);
        const double prev = ring.empty() ? lon : ring.back().lon_deg;
        ring.push_back({prev + wrap_lon(lon - prev), lat_deg[k], height_m});
    }
    return ring;
}

// An edge that goes once round a pole, eastward (dir 1) or westward (dir
// -1), as a ring through that pole: from the first antimeridian it crosses
// once round to the same antimeridian a turn further on, up or down it to
// the pole, and back along the pole's latitude.
Ring round_the_pole(const Ring &edge, double dir, double pole_lat) {
    const size_t n = edge.size();
    // Longitude along the direction of travel, j >= n a turn further on.
    auto u = [&](size_t j) { return dir * edge[j % n].lon_deg + (j >= n ? DEG_PER_TURN : 0.0); };
    auto at = [&](size_t j) {
        Vertex v = edge[j % n];
        v.lon_deg = dir * u(j);
        return v;
    };
    // The first antimeridian after the first vertex, and the first side that
    // reaches it (the closing side does: it ends a turn on).
    const double b =
        HALF_TURN_DEG + DEG_PER_TURN * (std::floor((u(0) - HALF_TURN_DEG) / DEG_PER_TURN) + 1.0);
    size_t k = 0;
    while (k + 1 < n && u(k + 1) < b) {
        ++k;
    }
    const Vertex start = crossing(at(k), at(k + 1), dir * b);
    Ring ring = {start};
    for (size_t j = k + 1; j <= k + n; ++j) {
        ring.push_back(at(j));
    }
    const double end_lon = start.lon_deg + dir * DEG_PER_TURN;
    ring.push_back({end_lon, start.lat_deg, start.height_m});
    ring.push_back({end_lon, pole_lat, start.height_m});
    ring.push_back({start.lon_deg, pole_lat, start.height_m});
    return ring;
}

// An edge (a field of view's, a common area's) as drawn: one ring, or the parts it falls into
// where it crosses the antimeridian, each with its longitudes in
// [-180, 180] and counter-clockwise as given. An edge that goes once round
// a pole (the one on the side of its mean latitude) is closed along the
// antimeridian through that pole, counter-clockwise whatever its order; an
// edge that goes round more than once is not drawn (no parts).
//
// Method: the longitudes unwrapped along the edge, the ring clipped to each
// whole turn of longitude it reaches, [-180, 180] + 360 t, and moved back by
// t turns. Clipping a ring that crosses one antimeridian more than twice
// leaves parts joined by sides along it.
std::vector<Ring> edge_parts(const double *lat_deg, const double *lon_deg, int n, double height_m) {
    Ring ring = unwrapped_edge(lat_deg, lon_deg, n, height_m);
    const double back_to_first =
        ring.back().lon_deg + wrap_lon(ring.front().lon_deg - ring.back().lon_deg);
    const double turns = std::round((back_to_first - ring.front().lon_deg) / DEG_PER_TURN);
    if (!(std::fabs(turns) <= 1.0)) {
        return {};
    }
    if (turns != 0.0) {
        // Eastward round the north pole, westward round the south pole:
        // the pole on the left.
        double lat_sum = 0.0;
        for (const Vertex &v : ring) {
            lat_sum += v.lat_deg;
        }
        const double dir = lat_sum >= 0.0 ? 1.0 : -1.0;
        if (turns != dir) {
            // The same longitudes the other way round: it winds the other
            // way (unwrapped afresh, a side of exactly half a turn could be
            // taken eastward both ways).
            std::reverse(ring.begin(), ring.end());
        }
        ring = round_the_pole(ring, dir, dir * 90.0);
    }
    double lo = ring.front().lon_deg;
    double hi = lo;
    for (const Vertex &v : ring) {
        lo = std::fmin(lo, v.lon_deg);
        hi = std::fmax(hi, v.lon_deg);
    }
    std::vector<Ring> parts;
    const double first_turn = std::floor((lo + HALF_TURN_DEG) / DEG_PER_TURN);
    const double last_turn = std::ceil((hi - HALF_TURN_DEG) / DEG_PER_TURN);
    for (double t = first_turn; t <= last_turn; t += 1.0) {
        const double shift = t * DEG_PER_TURN;
        Ring part =
            clip_ring(clip_ring(ring, shift - HALF_TURN_DEG, true), shift + HALF_TURN_DEG, false);
        for (Vertex &v : part) {
            v.lon_deg -= shift;
        }
        if (part.size() >= 3 && ring_area2(part) != 0.0) {
            parts.push_back(std::move(part));
        }
    }
    return parts;
}

// A field of view's edge as drawn (edge_parts).
std::vector<Ring> field_parts(const MapSite *st, double height_m) {
    return edge_parts(st->field_lat_deg, st->field_lon_deg,
                      std::min(st->field_count, MAP_FIELD_VERTICES), height_m);
}

// A part's ring as GeoJSON writes it: closed by repeating its first vertex.
nlohmann::json closed_ring(const Ring &part) {
    nlohmann::json ring = nlohmann::json::array();
    for (size_t k = 0; k <= part.size(); ++k) {
        ring.push_back(vertex_position(part[k % part.size()]));
    }
    return ring;
}

nlohmann::json feature(nlohmann::json geometry, nlohmann::json properties) {
    return {{"type", "Feature"},
            {"geometry", std::move(geometry)},
            {"properties", std::move(properties)}};
}

// The box the coast is written for: the stations, the aiming point and the
// fields' vertices, longitudes taken within half a turn of the aiming
// point's, widened on each side by COAST_MARGIN of its size (at least
// COAST_MARGIN_MIN_DEG); latitudes within the poles, at most a turn of
// longitude.
CoastBox coast_box(const StationMap *map, int count) {
    const double aim_lon = wrap_lon(map->aim.lon_deg);
    CoastBox box = {aim_lon, aim_lon, map->aim.lat_deg, map->aim.lat_deg};
    const auto include = [&](double lon_deg, double lat_deg) {
        const double lon = aim_lon + wrap_lon(wrap_lon(lon_deg) - aim_lon);
        box.west_deg = std::fmin(box.west_deg, lon);
        box.east_deg = std::fmax(box.east_deg, lon);
        box.south_deg = std::fmin(box.south_deg, lat_deg);
        box.north_deg = std::fmax(box.north_deg, lat_deg);
    };
    for (int i = 0; i < count; ++i) {
        const MapSite *st = &map->station[i];
        include(st->lon_deg, st->lat_deg);
        for (int k = 0; k < std::min(st->field_count, MAP_FIELD_VERTICES); ++k) {
            include(st->field_lon_deg[k], st->field_lat_deg[k]);
        }
    }
    const double pad_lon =
        std::fmax(COAST_MARGIN * (box.east_deg - box.west_deg), COAST_MARGIN_MIN_DEG);
    const double pad_lat =
        std::fmax(COAST_MARGIN * (box.north_deg - box.south_deg), COAST_MARGIN_MIN_DEG);
    box.west_deg -= pad_lon;
    box.east_deg += pad_lon;
    if (box.east_deg - box.west_deg > DEG_PER_TURN) {
        box.west_deg = aim_lon - HALF_TURN_DEG;
        box.east_deg = aim_lon + HALF_TURN_DEG;
    }
    box.south_deg = std::fmax(box.south_deg - pad_lat, -QUARTER_TURN_DEG);
    box.north_deg = std::fmin(box.north_deg + pad_lat, QUARTER_TURN_DEG);
    return box;
}

// The coastlines (border false) or borders inside the box as one
// MultiLineString feature, null when there are none.
nlohmann::json coast_feature(const std::vector<CoastPiece> &pieces, bool border) {
    nlohmann::json lines = nlohmann::json::array();
    for (const CoastPiece &piece : pieces) {
        if (piece.border != border) {
            continue;
        }
        nlohmann::json line = nlohmann::json::array();
        for (size_t k = 0; k < piece.lon_deg.size(); ++k) {
            // Back to the file's own longitude, so that a piece moved by a
            // turn keeps its side of the antimeridian.
            const double lon = std::fmax(
                -HALF_TURN_DEG, std::fmin(HALF_TURN_DEG, piece.lon_deg[k] - piece.shift_deg));
            line.push_back(
                nlohmann::json::array({quantize(lon, COAST_STEPS_PER_DEG),
                                       quantize(piece.lat_deg[k], COAST_STEPS_PER_DEG)}));
        }
        lines.push_back(std::move(line));
    }
    if (lines.empty()) {
        return nullptr;
    }
    return feature(geometry("MultiLineString", std::move(lines)),
                   {{"kind", border ? "border" : "coastline"}, {"name", COAST_SOURCE}});
}

// The parts as one geometry: a Polygon, a MultiPolygon for more than one
// (null for none).
nlohmann::json parts_geometry(const std::vector<Ring> &parts) {
    if (parts.size() == 1) {
        return geometry("Polygon", nlohmann::json::array({closed_ring(parts[0])}));
    }
    if (parts.empty()) {
        return nullptr;
    }
    nlohmann::json polygons = nlohmann::json::array();
    for (const Ring &part : parts) {
        polygons.push_back(nlohmann::json::array({closed_ring(part)}));
    }
    return geometry("MultiPolygon", std::move(polygons));
}

// A pair's common area: its parts, each cut at the antimeridian as a field
// is (edge_parts); null for none.
nlohmann::json common_area_geometry(const MapPairArea *pair, double height_m) {
    std::vector<Ring> parts;
    const size_t count = std::min(pair->part_lat_deg.size(), pair->part_lon_deg.size());
    for (size_t k = 0; k < count; ++k) {
        const std::vector<double> &lat = pair->part_lat_deg[k];
        const std::vector<double> &lon = pair->part_lon_deg[k];
        const int n = static_cast<int>(std::min(lat.size(), lon.size()));
        if (n < 3) {
            continue;
        }
        for (Ring &part : edge_parts(lat.data(), lon.data(), n, height_m)) {
            parts.push_back(std::move(part));
        }
    }
    return parts_geometry(parts);
}

} // namespace

bool write_station_map(const StationMap *map, const char *path) {
    nlohmann::json features = nlohmann::json::array();
    const int count = map->station_count < MAP_MAX_STATIONS ? map->station_count : MAP_MAX_STATIONS;
    if (map->coast != nullptr) {
        const CoastBox box = coast_box(map, count);
        std::vector<CoastPiece> pieces;
        coast_pieces_in_box(map->coast, &box, &pieces);
        for (const bool border : {false, true}) {
            nlohmann::json f = coast_feature(pieces, border);
            if (!f.is_null()) {
                features.push_back(std::move(f));
            }
        }
    }
    const double aim_h_m = map->aim.height_km * METRES_PER_KM;
    features.push_back(
        feature(geometry("Point", site_position(&map->aim)), {{"kind", "aiming point"},
                                                              {"name", map->aim.name},
                                                              {"height_km", map->aim.height_km},
                                                              {"azimuth_deg", nullptr},
                                                              {"elevation_deg", nullptr}}));
    for (int i = 0; i < count; ++i) {
        const MapSite *st = &map->station[i];
        features.push_back(
            feature(geometry("Point", site_position(st)), {{"kind", "station"},
                                                           {"name", st->name},
                                                           {"height_km", st->height_km},
                                                           {"azimuth_deg", st->azimuth_deg},
                                                           {"elevation_deg", st->elevation_deg}}));
        features.push_back(
            feature(line_of_sight(st, &map->aim), {{"kind", "line of sight"},
                                                   {"name", st->name},
                                                   {"aim_height_km", map->aim.height_km}}));
    }
    for (int i = 0; i < count; ++i) {
        const MapSite *st = &map->station[i];
        if (st->field_count < 3) {
            continue;
        }
        nlohmann::json shape = parts_geometry(field_parts(st, aim_h_m));
        if (shape.is_null()) {
            continue;
        }
        nlohmann::json properties = {
            {"kind", "field of view"}, {"name", st->name}, {"aim_height_km", map->aim.height_km}};
        if (st->field.rectangular) {
            properties["fov_width_deg"] = st->field.width_deg;
            properties["fov_height_deg"] = st->field.height_deg;
            properties["rotation_deg"] = st->field.rotation_deg;
        } else {
            properties["fov_deg"] = st->field.fov_deg;
        }
        features.push_back(feature(std::move(shape), std::move(properties)));
    }
    for (int p = 0; map->pairs != nullptr && p < map->pair_count; ++p) {
        const MapPairArea *pair = &map->pairs[p];
        if (pair->a < 0 || pair->b >= count || pair->a >= pair->b) {
            continue;
        }
        nlohmann::json shape = common_area_geometry(pair, aim_h_m);
        if (shape.is_null()) {
            continue;
        }
        const std::string name = std::to_string(pair->a + 1) + "-" + std::to_string(pair->b + 1);
        features.push_back(feature(
            std::move(shape),
            {{"kind", "common area"},
             {"pair", name},
             {"name", std::string(map->station[pair->a].name) + " / " + map->station[pair->b].name},
             {"names",
              nlohmann::json::array({map->station[pair->a].name, map->station[pair->b].name})},
             {"area_km2", pair->area_km2},
             {"aim_height_km", map->aim.height_km}}));
    }
    const nlohmann::json doc = {{"type", "FeatureCollection"}, {"features", features}};
    std::string text;
    try {
        text = doc.dump(1);
    } catch (const nlohmann::json::exception &) {
        return false; // a name that is not UTF-8
    }
    text += '\n';
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return close_written_file(file) && ok;
}
