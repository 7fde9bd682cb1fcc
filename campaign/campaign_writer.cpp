#include "campaign/campaign_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <erfa.h>
#include <erfam.h>

#include "campaign/setup_checks.h"
#include "core/shortest_text.h"

namespace {

// The shortest decimal text that reads back as the same double.
std::string shortest(double value) {
    return shortest_text(value).text;
}

// An angle of the setup file as the campaign file writes it: "D M S H" when
// that reads back as the same degrees, else the degrees' shortest text.
std::string angle_text(const SetupDms *dms, double deg, const char *hemisphere) {
    std::string text = shortest(std::fabs(static_cast<double>(dms->degrees))) + " " +
                       shortest(std::fabs(static_cast<double>(dms->minutes))) + " " +
                       shortest(std::fabs(static_cast<double>(dms->seconds))) + " " +
                       (deg < 0.0 ? hemisphere[1] : hemisphere[0]);
    double back = 0.0;
    if (angle_from_text(text, hemisphere, &back) == AngleText::ok && back == deg) {
        return "\"" + text + "\"";
    }
    return shortest(deg);
}

// A longitude as the campaign file takes it: as written where it lies in
// MIN_FILE_LON_DEG to MAX_FILE_LON_DEG (trelox's flat model then sees the same number), else
// reduced to (-180, 180].
double file_longitude(const SetupDms *dms) {
    const double deg = setup_degrees(dms);
    return deg >= MIN_FILE_LON_DEG && deg <= MAX_FILE_LON_DEG ? deg : reduced_longitude(deg);
}

// A height in km as metres: the shortest text of km * 1000. Read back and
// divided by 1000 it gives the same km, but for some heights of many digits
// (1.6494 km among them) where the two roundings end one double apart, a
// 1e-13 m no output shows: no double in metres gives those km exactly.
std::string metres_text(double km) {
    return shortest(km * 1000.0);
}

// The last evening: the day before the end date, the start date at least.
void last_evening(const RunSetup *rs, int *year, int *month, int *day) {
    double djm0 = 0.0;
    double start = 0.0;
    double end = 0.0;
    eraCal2jd(rs->start_year, rs->start_month, rs->start_day, &djm0, &start);
    eraCal2jd(rs->end_year, rs->end_month, rs->end_day, &djm0, &end);
    const double last = end > start ? end - 1.0 : start;
    double fraction = 0.0;
    eraJd2cal(ERFA_DJM0, last, year, month, day, &fraction);
}

std::string date_text(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

} // namespace

std::string campaign_file_text(const RunSetup *rs, const SetupAsRead *as_read,
                               const double *heights_km, int height_count,
                               const GivenOptions *given, const char *setup_path,
                               const char *time_zone) {
    int year = 0;
    int month = 0;
    int day = 0;
    last_evening(rs, &year, &month, &day);
    char setup_end[32];
    std::snprintf(setup_end, sizeof setup_end, "%d %d %d", rs->end_year, rs->end_month,
                  rs->end_day);
    std::string t;
    t += "# trelox-sky campaign file, converted from the setup file " + std::string(setup_path) +
         "\n# (trelox-sky --write-campaign). Run it as trelox-sky FILE.toml; the keys are\n"
         "# described in man trelox-sky, section CAMPAIGN FILE.\n\n";
    t += "# The period: the first and the last evening, both included (the setup\n"
         "# file's end date, " +
         std::string(setup_end) + ", is the morning after the last night).\n";
    t += "start = " + date_text(rs->start_year, rs->start_month, rs->start_day) + "\n";
    t += "end = " + date_text(year, month, day) + "\n";
    t += "# Clock times in a zone of the zone database (UT when absent):\n";
    t += time_zone[0] != '\0' ? "time_zone = \"" + std::string(time_zone) + "\"\n\n"
                              : std::string("# time_zone = \"Europe/Amsterdam\"\n\n");

    t += "# The aiming point: latitude north positive, longitude east positive, in\n"
         "# degrees or as \"degrees minutes seconds hemisphere\"; height above the\n"
         "# ellipsoid in km.\n[aim]\n";
    t += "lat = " + angle_text(&as_read->aim_lat, setup_degrees(&as_read->aim_lat), "NS") + "\n";
    t += "lon = " + angle_text(&as_read->aim_lon, file_longitude(&as_read->aim_lon), "EW") + "\n";
    t += "height_km = " + shortest(static_cast<double>(rs->aim_height)) + "\n\n";

    t += "# The stations in the setup file's order (pairs 1-2, 1-3, ... count in it).\n"
         "# name = \"Utrecht\" names a station in every output; height_m is metres\n"
         "# above the ellipsoid. A station's own camera: fov_deg = 60 (a circular\n"
         "# field) or fov_width_deg, fov_height_deg and rotation_deg (a rectangle),\n"
         "# star_lm = 6 (the faintest star it records at its field centre under a\n"
         "# dark moonless sky), frame_rate = 25 and pixels = 1280; without them the\n"
         "# [options] of the same names (fov for the field) hold.\n";
    for (int i = 0; i < rs->station_count; ++i) {
        const double km = i < height_count ? heights_km[i] : 0.0;
        t += "[[station]]\n";
        t += "lat = " +
             angle_text(&as_read->station_lat[i], setup_degrees(&as_read->station_lat[i]), "NS") +
             "\n";
        t += "lon = " +
             angle_text(&as_read->station_lon[i], file_longitude(&as_read->station_lon[i]), "EW") +
             "\n";
        t += "height_m = " + metres_text(km) + "\n\n";
    }

    const CampaignOptions *o = &given->options;
    const struct {
        RunOption option;
        std::string value;
        const char *what;
    } lines[RUN_OPTION_COUNT] = {
        {RUN_STEP, std::to_string(o->step_min), "minutes between rows, a divisor of 60"},
        {RUN_SUN, shortest(o->sun_limit_deg), "dark while the Sun's centre is below this, deg"},
        {RUN_MIN_RADIANT, shortest(o->min_radiant_deg), "radiant lower than this is low (L), deg"},
        {RUN_REFRACTION, o->refraction ? "true" : "false",
         "refracted altitudes (false: geometric)"},
        {RUN_FOV, shortest(o->fov_deg), "each camera's field of view, full diameter, deg"},
        {RUN_STAR_LM, shortest(o->star_lm), "faintest star each camera records at its centre"},
        {RUN_FRAME_RATE, shortest(o->frame_rate_hz), "each camera's frames per second, Hz"},
        {RUN_PIXELS, std::to_string(o->pixels), "each camera's pixels across its field"},
        {RUN_EXTINCTION, shortest(o->extinction), "magnitudes per airmass"},
        {RUN_MIN_ANGLE, shortest(o->min_angle_deg), "least convergence angle that counts, deg"},
        {RUN_EFFICIENCY, shortest(o->efficiency), "share of meteors two cameras detect"},
        {RUN_SPORADIC_HR, shortest(o->sporadic_hr), "sporadic hourly rate (0: none)"},
    };
    t += "# The options, by the command line's long names; an option given on the\n"
         "# command line overrides its line here. Commented: the defaults.\n[options]\n";
    for (const auto &line : lines) {
        std::string key = std::string(given->given[line.option] ? "" : "# ") +
                          RUN_OPTION_KEY[line.option] + " = " + line.value;
        key.resize(std::max<size_t>(key.size() + 1, 22), ' ');
        t += key + "# " + line.what + "\n";
    }
    return t;
}
