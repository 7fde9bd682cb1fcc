#include "sky/common_area.h"

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <GeographicLib/Ellipsoid.hpp>
#include <geos_c.h>

#include "sky/footprint.h"

namespace {

constexpr double M2_PER_KM2 = 1e6;

// A GEOS context of its own (the reentrant API), silent: a failure shows
// in the results.
class GeosContext {
  public:
    GeosContext() : handle_(GEOS_init_r()) {
        GEOSContext_setNoticeMessageHandler_r(handle_, quiet, nullptr);
        GEOSContext_setErrorMessageHandler_r(handle_, quiet, nullptr);
    }
    ~GeosContext() {
        GEOS_finish_r(handle_);
    }
    GeosContext(const GeosContext &) = delete;
    GeosContext &operator=(const GeosContext &) = delete;
    GEOSContextHandle_t handle() const {
        return handle_;
    }

  private:
    static void quiet(const char *, void *) {}
    GEOSContextHandle_t handle_;
};

// A geometry owned with its context (nullptr: none, or GEOS failed).
class GeosGeometry {
  public:
    GeosGeometry(const GeosContext &context, GEOSGeometry *geometry)
        : handle_(context.handle()), geometry_(geometry) {}
    ~GeosGeometry() {
        if (geometry_ != nullptr) {
            GEOSGeom_destroy_r(handle_, geometry_);
        }
    }
    GeosGeometry(const GeosGeometry &) = delete;
    GeosGeometry &operator=(const GeosGeometry &) = delete;
    const GEOSGeometry *get() const {
        return geometry_;
    }

  private:
    GEOSContextHandle_t handle_;
    GEOSGeometry *geometry_;
};

// An outline projected around the aiming point's ground point, as a valid
// polygon in metres (nullptr when GEOS fails).
GEOSGeometry *projected_polygon(const GeosContext &context,
                                const GeographicLib::AzimuthalEquidistant &projection,
                                const SkySite *aim, const double *lat, const double *lon,
                                int count) {
    GEOSContextHandle_t h = context.handle();
    GEOSCoordSequence *ring = GEOSCoordSeq_create_r(h, static_cast<unsigned>(count + 1), 2);
    if (ring == nullptr) {
        return nullptr;
    }
    for (int k = 0; k <= count; ++k) {
        double x, y;
        projection.Forward(aim->lat_deg, aim->lon_deg, lat[k % count], lon[k % count], x, y);
        GEOSCoordSeq_setXY_r(h, ring, static_cast<unsigned>(k), x, y);
    }
    GEOSGeometry *shell = GEOSGeom_createLinearRing_r(h, ring); // takes the sequence
    if (shell == nullptr) {
        return nullptr;
    }
    GEOSGeometry *polygon = GEOSGeom_createPolygon_r(h, shell, nullptr, 0); // takes the ring
    if (polygon == nullptr || GEOSisValid_r(h, polygon) == 1) {
        return polygon;
    }
    GEOSGeometry *valid = GEOSMakeValid_r(h, polygon);
    GEOSGeom_destroy_r(h, polygon);
    return valid;
}

// The common area of two projected polygons, on the shell at the aiming
// height, km^2; -1 when GEOS cannot intersect them.
double polygons_common_area_km2(const GeosContext &context, const SkySite *aim,
                                const GEOSGeometry *a, const GEOSGeometry *b) {
    const GeosGeometry common(context, GEOSIntersection_r(context.handle(), a, b));
    double area_m2 = 0.0;
    if (common.get() == nullptr || GEOSArea_r(context.handle(), common.get(), &area_m2) != 1) {
        return -1.0;
    }
    const GeographicLib::Ellipsoid &earth = GeographicLib::Ellipsoid::WGS84();
    const double h_m = aim->height_km * 1000.0;
    const double shell = (1.0 + h_m / earth.MeridionalCurvatureRadius(aim->lat_deg)) *
                         (1.0 + h_m / earth.TransverseCurvatureRadius(aim->lat_deg));
    return area_m2 / M2_PER_KM2 * shell;
}

} // namespace

double outlines_common_area_km2(const SkySite *aim, const double *lat_a, const double *lon_a,
                                int count_a, const double *lat_b, const double *lon_b,
                                int count_b) {
    if (count_a < 3 || count_b < 3) {
        return 0.0;
    }
    const GeographicLib::AzimuthalEquidistant projection(GeographicLib::Geodesic::WGS84());
    const GeosContext context;
    const GeosGeometry a(context,
                         projected_polygon(context, projection, aim, lat_a, lon_a, count_a));
    const GeosGeometry b(context,
                         projected_polygon(context, projection, aim, lat_b, lon_b, count_b));
    if (a.get() == nullptr || b.get() == nullptr) {
        return -1.0;
    }
    return polygons_common_area_km2(context, aim, a.get(), b.get());
}

void pairs_common_area_km2(const SkySite *aim, const double (*lat)[FOOTPRINT_RAYS],
                           const double (*lon)[FOOTPRINT_RAYS], const int *count, int outline_count,
                           double *area_km2) {
    const GeographicLib::AzimuthalEquidistant projection(GeographicLib::Geodesic::WGS84());
    const GeosContext context;
    GEOSGeometry *polygon[MAX_STATIONS] = {};
    for (int i = 0; i < outline_count; ++i) {
        if (count[i] >= 3) {
            polygon[i] = projected_polygon(context, projection, aim, lat[i], lon[i], count[i]);
        }
    }
    int p = 0;
    for (int i = 0; i < outline_count; ++i) {
        for (int j = i + 1; j < outline_count; ++j, ++p) {
            if (count[i] < 3 || count[j] < 3) {
                area_km2[p] = 0.0;
            } else if (polygon[i] == nullptr || polygon[j] == nullptr) {
                area_km2[p] = -1.0;
            } else {
                area_km2[p] = polygons_common_area_km2(context, aim, polygon[i], polygon[j]);
            }
        }
    }
    for (int i = 0; i < outline_count; ++i) {
        if (polygon[i] != nullptr) {
            GEOSGeom_destroy_r(context.handle(), polygon[i]);
        }
    }
}

double common_area_km2(const SkySite *aim, const SkySite *a, const SkySite *b,
                       const Camera *camera_a, const Camera *camera_b) {
    double lat_a[FOOTPRINT_RAYS], lon_a[FOOTPRINT_RAYS];
    double lat_b[FOOTPRINT_RAYS], lon_b[FOOTPRINT_RAYS];
    const int count_a = footprint_edge(a, aim, camera_a, lat_a, lon_a);
    const int count_b = footprint_edge(b, aim, camera_b, lat_b, lon_b);
    return outlines_common_area_km2(aim, lat_a, lon_a, count_a, lat_b, lon_b, count_b);
}
