/*
 * Builds a Campaign, the sites, cameras, limits and nights of a run, from either a setup file with
 * station heights handed in apart or a campaign file. Both routes end in campaign_from_places,
 * which clears the struct before filling it. The finished geometry is then judged by
 * check_campaign, which refuses at the first problem, and by warn_campaign, which only prints;
 * both read the aim and sites that the build filled in. campaign_source keeps the campaign file's
 * line and column places and its heights in metres for these two. A null source means a setup
 * file, and the messages then speak of setup lines and kilometres.
 */
#include "campaign/campaign_build.h"

#include <algorithm>
#include <cmath>

#include <erfa.h>
#include <erfam.h>

#include "campaign/setup_checks.h"
#include "core/shortest_text.h"
#include "engine/aim_geometry.h"
#include "sky/geodesy.h"
#include "sky/local_time.h"
#include "sky/nights.h"

// Clears *campaign first, so whatever a caller adds, such as station names, the time zone or
// limits_held, must be written after this call. Nothing is range-checked here: station_count must
// fit the campaign's arrays and the options must already be acceptable. A non-null cameras must
// hold station_count entries.
void campaign_from_places(const CampaignPlace *aim, const CampaignPlace *stations,
                          int station_count, const Camera *cameras, const CampaignOptions *options,
                          double first_mjd, int night_count, Campaign *campaign) {
    *campaign = Campaign{};
    campaign->station_count = station_count;
    // One more than the stations: the site at index station_count is the aim's ground point, which
    // the station loop below does not fill. With 4 stations, indices 0 to 3 are the stations and 4
    // is the ground point.
    campaign->site_count = station_count + 1;
    campaign->sun_limit_deg = options->sun_limit_deg;
    campaign->min_radiant_deg = options->min_radiant_deg;
    campaign->step_min = options->step_min;
    campaign->refraction = options->refraction;
    for (int i = 0; i < station_count; ++i) {
        site_from_geodetic(stations[i].lat_deg, stations[i].lon_deg, stations[i].height_km,
                           &campaign->sites[i]);
        // Reads the height of the site filled just above, so the two steps can't be swapped.
        campaign->pressure_hpa[i] =
            site_pressure_hpa(campaign->sites[i].height_km, options->refraction);
    }
    campaign->first_mjd = first_mjd;
    campaign->night_count = night_count;
    for (int i = 0; i < station_count; ++i) {
        if (cameras != nullptr) {
            campaign->camera[i] = cameras[i];
        } else {
            // Without cameras every station gets the same run-wide values, and the rectangular
            // field's members keep their Camera{} defaults.
            campaign->camera[i] = Camera{};
            campaign->camera[i].fov_deg = options->fov_deg;
            campaign->camera[i].star_lm = options->star_lm;
            campaign->camera[i].frame_rate_hz = options->frame_rate_hz;
            campaign->camera[i].pixels = options->pixels;
        }
    }
    campaign->extinction = options->extinction;
    campaign->min_angle_deg = options->min_angle_deg;
    campaign->efficiency = options->efficiency;
    campaign->sporadic_hr = options->sporadic_hr;
    // Each camera's stellar limit holds as it points at this aiming point.
    SkySite aim_site;
    // campaign->aim is still cleared at this point, so the aiming point is built in a local site.
    site_from_geodetic(aim->lat_deg, aim->lon_deg, aim->height_km, &aim_site);
    for (int i = 0; i < station_count; ++i) {
        StationView view;
        station_view(&aim_site, &campaign->sites[i], &view);
        // Zenith distance of the line of sight: a station that sees the aiming point 60 deg above
        // its horizon gets 30.
        campaign->star_lm_zenith_deg[i] = 90.0 - view.elevation_deg;
    }
    // Comes last because it is handed the campaign with its stations in place. Nothing above sets
    // campaign->aim, which the checks and warnings below depend on.
    aim_geometry(aim, campaign, nullptr);
}

// The setup file's route. It checks nothing itself, so rs->station_count must not exceed
// MAX_STATIONS; check_campaign judges the result afterwards. Station names and the time zone stay
// as Campaign{} leaves them.
void make_campaign(const RunSetup *rs, const SetupAsRead *as_read, const double *heights_km,
                   int height_count, const CampaignOptions *options, Campaign *campaign) {
    // Longitudes are reduced once, here: 354 30 0 is 5 30 0 west.
    const CampaignPlace aim = {setup_degrees(&as_read->aim_lat),
                               reduced_longitude(setup_degrees(&as_read->aim_lon)), rs->aim_height};
    CampaignPlace stations[MAX_STATIONS];
    for (int i = 0; i < rs->station_count; ++i) {
        // Heights come in a separate list that may be shorter than the stations: with 4 stations
        // and 2 heights, the last two stand at 0 km.
        stations[i] = {setup_degrees(&as_read->station_lat[i]),
                       reduced_longitude(setup_degrees(&as_read->station_lon[i])),
                       i < height_count ? heights_km[i] : 0.0};
    }
    double first_mjd = 0.0;
    int night_count = 0;
    campaign_nights(rs, &first_mjd, &night_count);
    campaign_from_places(&aim, stations, rs->station_count, nullptr, options, first_mjd,
                         night_count, campaign);
    // Must follow campaign_from_places, which would clear it. The campaign file's route does not
    // set it.
    campaign->limits_held = true;
}

namespace {

constexpr double M_PER_KM = 1000.0;

// Returns false whatever it is given, so that a check can record the place and refuse in one
// return statement. The caller must have written problem->what already, as only the line and
// column are set here.
bool refuse_at(InputProblem *problem, TextPlace at) {
    problem->line = at.line;
    problem->column = at.column;
    return false;
}

// A camera's turn about its line of sight, deg, either way.
constexpr double MAX_ROTATION_DEG = 360.0;

// Tests the values as the file gives them, before any reduction of the longitude. On refusal the
// problem points at the offending number, latitude before longitude.
bool check_place(const FileNumber *lat, const FileNumber *lon, const char *which,
                 InputProblem *problem) {
    // check_latitude is handed the problem for its message; only the place in the file is added
    // here.
    if (!check_latitude(lat->value, which, problem)) {
        return refuse_at(problem, lat->at);
    }
    // Written as a negated "inside" test so that a NaN, for which every comparison is false, is
    // refused too.
    if (!(lon->value >= MIN_FILE_LON_DEG && lon->value <= MAX_FILE_LON_DEG)) {
        std::snprintf(problem->what, sizeof problem->what,
                      "longitude of %.60s %s deg is outside %g to %g deg", which,
                      shortest_text(lon->value).text, MIN_FILE_LON_DEG, MAX_FILE_LON_DEG);
        return refuse_at(problem, lon->at);
    }
    return true;
}

// A camera key of a station in the range of its run-wide option.
bool check_camera_key(const FileNumber *value, const char *key, RunOption rule, const char *which,
                      InputProblem *problem) {
    // A key left out passes, since file_camera then takes the run-wide option in its place.
    if (!value->given || option_in_range(rule, value->value)) {
        return true;
    }
    std::snprintf(problem->what, sizeof problem->what, "%s of %.60s is %s, not %s; give %s", key,
                  which, shortest_text(value->value).text, option_what(rule),
                  option_give(rule).c_str());
    return refuse_at(problem, value->at);
}

// A station's camera: its own keys over the run-wide fov, star_lm,
// frame_rate and pixels.
bool file_camera(const FileStation *s, const CampaignOptions *options, const char *which,
                 Camera *camera, InputProblem *problem) {
    // The short-circuit chain leaves the first bad key in the problem. Both sides of a rectangular
    // field obey the same rule as the single fov. The checks come before *camera is touched, so a
    // refusal leaves it as it was.
    if (!check_camera_key(&s->fov_deg, "fov_deg", RUN_FOV, which, problem) ||
        !check_camera_key(&s->fov_width_deg, "fov_width_deg", RUN_FOV, which, problem) ||
        !check_camera_key(&s->fov_height_deg, "fov_height_deg", RUN_FOV, which, problem) ||
        !check_camera_key(&s->star_lm, "star_lm", RUN_STAR_LM, which, problem) ||
        !check_camera_key(&s->frame_rate, "frame_rate", RUN_FRAME_RATE, which, problem) ||
        !check_camera_key(&s->pixels, "pixels", RUN_PIXELS, which, problem)) {
        return false;
    }
    // Both ends are allowed, and the negated comparison also refuses a NaN. Unlike the keys above,
    // rotation has no run-wide option to borrow a range from.
    if (s->rotation_deg.given && !(std::fabs(s->rotation_deg.value) <= MAX_ROTATION_DEG)) {
        std::snprintf(problem->what, sizeof problem->what,
                      "rotation_deg of %.60s is %s; give degrees from %g to %g", which,
                      shortest_text(s->rotation_deg.value).text, -MAX_ROTATION_DEG,
                      MAX_ROTATION_DEG);
        return refuse_at(problem, s->rotation_deg.at);
    }
    *camera = Camera{};
    // Each key falls back on its own: a station that gives only star_lm still takes frame_rate and
    // pixels from the options.
    camera->star_lm = s->star_lm.given ? s->star_lm.value : options->star_lm;
    camera->frame_rate_hz = s->frame_rate.given ? s->frame_rate.value : options->frame_rate_hz;
    camera->pixels = s->pixels.given ? static_cast<int>(s->pixels.value) : options->pixels;
    // The width decides the shape. Once it is given, the height is taken with it and fov_deg is
    // not copied, even if the file has one; a missing rotation counts as 0.
    if (s->fov_width_deg.given) {
        camera->rectangular = true;
        camera->fov_width_deg = s->fov_width_deg.value;
        camera->fov_height_deg = s->fov_height_deg.value;
        camera->rotation_deg = s->rotation_deg.given ? s->rotation_deg.value : 0.0;
    } else {
        camera->fov_deg = s->fov_deg.given ? s->fov_deg.value : options->fov_deg;
    }
    return true;
}

} // namespace

// Checks run in a fixed order, dates, aiming point, stations, then time zone, and the first
// failure is the one reported. *campaign is written only after all of them pass, so a refusal
// leaves it untouched. Station heights are not tested here; that is left to check_campaign.
bool campaign_from_file(const CampaignFile *file, const CampaignOptions *options,
                        Campaign *campaign, InputProblem *problem) {
    *problem = InputProblem{};
    const FileDate *dates[2] = {&file->start, &file->end};
    const char *which[2] = {"start", "end"};
    double mjd[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
        if (!check_calendar_date(dates[k]->year, dates[k]->month, dates[k]->day, which[k],
                                 problem)) {
            return refuse_at(problem, dates[k]->at);
        }
        double djm0 = 0.0;
        // eraCal2jd splits the date into a fixed 2400000.5 and the MJD at 0h, so only the second
        // part is kept. The date was checked just above, so the status it returns is not read.
        eraCal2jd(dates[k]->year, dates[k]->month, dates[k]->day, &djm0, &mjd[k]);
    }
    if (!check_period(mjd[0], mjd[1], problem)) {
        // A bad period involves both dates, but it is reported at the end date.
        return refuse_at(problem, file->end.at);
    }
    if (!check_aim_height(file->aim_height_km.value, problem)) {
        return refuse_at(problem, file->aim_height_km.at);
    }
    if (!check_place(&file->aim_lat_deg, &file->aim_lon_deg, "the aiming point", problem)) {
        return false;
    }
    // Fixed arrays: file->station_count must not exceed MAX_STATIONS, which is not tested here.
    CampaignPlace stations[MAX_STATIONS];
    Camera cameras[MAX_STATIONS];
    for (int i = 0; i < file->station_count; ++i) {
        const FileStation *s = &file->station[i];
        char words[80];
        // Gives "station 2 (North)" for a named station and "station 2" for one without a name. A
        // long name is cut to fit, and the messages print at most 60 characters of it.
        std::snprintf(words, sizeof words, "station %d%s%s%s", i + 1, s->name[0] ? " (" : "",
                      s->name, s->name[0] ? ")" : "");
        if (!check_place(&s->lat_deg, &s->lon_deg, words, problem) ||
            !file_camera(s, options, words, &cameras[i], problem)) {
            return false;
        }
        // The file has station heights in metres and CampaignPlace takes kilometres: 50 m becomes
        // 0.05. The longitude is reduced only now, after check_place has seen it as written.
        stations[i] = {s->lat_deg.value, reduced_longitude(s->lon_deg.value),
                       s->height_m.value / M_PER_KM};
    }
    char near[TIME_ZONE_BYTES];
    // An unknown zone with a close match is refused with that match in the message. If there is no
    // suggestion, this condition fails and the test below refuses with general advice instead. A
    // file that gives no zone skips both.
    if (file->time_zone[0] != '\0' && !time_zone_known(file->time_zone) &&
        time_zone_suggestion(file->time_zone, near, sizeof near)) {
        std::snprintf(problem->what, sizeof problem->what,
                      "time zone \"%.60s\" is not in the system's zone database; did you mean "
                      "\"%s\"?",
                      file->time_zone, near);
        return refuse_at(problem, file->time_zone_at);
    }
    if (file->time_zone[0] != '\0' && !time_zone_known(file->time_zone)) {
        std::snprintf(problem->what, sizeof problem->what,
                      "time zone \"%.60s\" is not in the system's zone database; give an IANA "
                      "name such as \"Europe/Amsterdam\" or \"America/Phoenix\", or leave "
                      "time_zone out for UT",
                      file->time_zone);
        return refuse_at(problem, file->time_zone_at);
    }
    const CampaignPlace aim = {file->aim_lat_deg.value, reduced_longitude(file->aim_lon_deg.value),
                               file->aim_height_km.value};
    // The end date counts as a night of its own: MJD 61260 to 61273 is a difference of 13 and
    // makes 14 nights.
    campaign_from_places(&aim, stations, file->station_count, cameras, options, mjd[0],
                         static_cast<int>(mjd[1] - mjd[0]) + 1, campaign);
    // Names and the time zone are copied only now, because campaign_from_places has just cleared
    // the struct.
    for (int i = 0; i < file->station_count; ++i) {
        std::snprintf(campaign->station_name[i], STATION_NAME_BYTES, "%s", file->station[i].name);
    }
    std::snprintf(campaign->time_zone, TIME_ZONE_BYTES, "%s", file->time_zone);
    return true;
}

// Station indices here match those of the campaign built from the same file, so index i means the
// same station in both.
void campaign_source(const char *path, const CampaignFile *file, CampaignSource *source) {
    *source = CampaignSource{};
    // Only the pointer is kept, so the path's text must outlive the source.
    source->path = path;
    source->aim_height = file->aim_height_km.at;
    for (int i = 0; i < file->station_count; ++i) {
        source->station[i] = file->station[i].at;
        source->position[i] = file->station[i].lat_deg.at;
        source->longitude[i] = file->station[i].lon_deg.at;
        source->height[i] = file->station[i].height_m.at;
        // Kept in metres as the file gave it, so that messages can quote the user's own number
        // instead of one converted back from kilometres.
        source->height_m[i] = file->station[i].height_m.value;
    }
}

// The index i counts from 0 and the words from 1. A text longer than size is cut but still
// terminated.
void station_words(const Campaign *campaign, int i, char *text, int size) {
    const char *name = campaign->station_name[i];
    if (name[0] != '\0') {
        std::snprintf(text, static_cast<size_t>(size), "station %d (%s)", i + 1, name);
    } else {
        std::snprintf(text, static_cast<size_t>(size), "station %d", i + 1);
    }
}

namespace {

// How a warning names station i: "station N (setup lines L-M)" for a setup
// file, "FILE:L:C: station N (NAME)" at the place given for a campaign file.
void warning_place(const Campaign *campaign, const CampaignSource *source, int i, TextPlace at,
                   char *where, int size) {
    // The place given is ignored for a setup file, where the station's latitude line and the one
    // after it are named instead.
    if (source == nullptr) {
        const int line = setup_line_station_lat(i);
        std::snprintf(where, static_cast<size_t>(size), "station %d (setup lines %d-%d)", i + 1,
                      line, line + 1);
        return;
    }
    char words[96];
    station_words(campaign, i, words, sizeof words);
    // The path and the words are each cut to 60 characters, so with two line numbers the result
    // fits the callers' 200 bytes.
    std::snprintf(where, static_cast<size_t>(size), "%.60s:%d:%d: %.60s", source->path, at.line,
                  at.column, words);
}

// Geodesic distance from the aiming point's ground point to a place, km.
double aim_distance_km(const SkySite *aim, double lat_deg, double lon_deg, double height_km) {
    // Takes bare coordinates rather than a station index, so that warn_sign_slip can also try
    // positions no station has.
    SkySite site;
    site_from_geodetic(lat_deg, lon_deg, height_km, &site);
    StationView view;
    station_view(aim, &site, &view);
    return view.distance_km;
}

// A sign lost from station i's latitude or longitude (SIGN_SLIP_FACTOR):
// one line naming the value with the other sign, latitude first.
void warn_sign_slip(const Campaign *campaign, const CampaignSource *source, int i,
                    const char *program, FILE *out) {
    const SkySite *aim = &campaign->aim;
    const SkySite *s = &campaign->sites[i];
    // Stays 0 for a lone station, and a turned position then passes the test below only if it lies
    // at distance 0.
    double others_km = 0.0; // the farthest other station's distance
    for (int j = 0; j < campaign->station_count; ++j) {
        if (j != i) {
            const SkySite *o = &campaign->sites[j];
            others_km =
                std::max(others_km, aim_distance_km(aim, o->lat_deg, o->lon_deg, o->height_km));
        }
    }
    const double now_km = aim_distance_km(aim, s->lat_deg, s->lon_deg, s->height_km);
    // Only a station far outside the circle of the others is suspected. With the aim at 51.5 N,
    // 5.5 W and a station typed at 5.5 E, now_km is about 760, which must exceed SIGN_SLIP_FACTOR
    // times others_km to go on.
    if (!(now_km > SIGN_SLIP_FACTOR * others_km)) {
        return;
    }
    for (int k = 0; k < 2; ++k) {
        const bool latitude = k == 0;
        // One coordinate is turned at a time; the case of both signs lost together is not tried.
        const double turned = latitude ? -s->lat_deg : -s->lon_deg;
        const double turned_km = latitude ? aim_distance_km(aim, turned, s->lon_deg, s->height_km)
                                          : aim_distance_km(aim, s->lat_deg, turned, s->height_km);
        // The turned position must fall within the distance of the farthest other station,
        // otherwise a station that is simply remote would be blamed on a sign. In the example
        // above, turning 5.5 E to 5.5 W brings the distance down to about 0 km.
        if (turned_km <= others_km) {
            char where[200];
            const TextPlace at = source == nullptr
                                     ? TextPlace{}
                                     : (latitude ? source->position[i] : source->longitude[i]);
            warning_place(campaign, source, i, at, where, sizeof where);
            const char *key = source == nullptr ? (latitude ? "latitude" : "longitude")
                                                : (latitude ? "lat" : "lon");
            // The file's key takes the value as the file would write it; a
            // setup file's degrees, minutes and seconds as degrees to 11 m.
            char value[SHORTEST_TEXT_BYTES];
            if (source == nullptr) {
                std::snprintf(value, sizeof value, "%.4f", turned);
            } else {
                std::snprintf(value, sizeof value, "%s", shortest_text(turned).text);
            }
            std::fprintf(out,
                         "%s: warning: %s lies %.0f km from the aiming point, the other stations "
                         "at most %.0f km; with %s %s it would lie %.0f km from it: a minus "
                         "lost?\n",
                         program, where, now_km, others_km, key, value, turned_km);
            // One line per station is enough: if the latitude explains the distance, the longitude
            // is not tried.
            return;
        }
    }
}

} // namespace

// Prints and never refuses; one station may get up to three lines, for its height, its low sight
// line and its sign. The campaign must be fully built, since the aim and sites are read here.
void warn_campaign(const Campaign *campaign, const CampaignSource *source, const char *program,
                   FILE *out) {
    for (int i = 0; i < campaign->station_count; ++i) {
        char where[200];
        // A setup file has no heights in metres, and the 0 set for it keeps the next test from
        // firing.
        const double height_m = source == nullptr ? 0.0 : source->height_m[i];
        // Catches a height typed in kilometres: 0.65 draws a warning that suggests 650. Exactly 0
        // is taken as sea level and 1 or more as metres, both without a warning.
        if (height_m > 0.0 && height_m < 1.0) {
            warning_place(campaign, source, i, source->height[i], where, sizeof where);
            // Fifteen significant digits hide the rounding error that the multiplication may leave
            // in the suggested height.
            std::fprintf(out, "%s: warning: %s at %s m: heights are in metres; %.15g m is %.15g\n",
                         program, where, shortest_text(height_m).text, height_m * M_PER_KM,
                         height_m * M_PER_KM);
        }
        StationView view;
        station_view(&campaign->aim, &campaign->sites[i], &view);
        // An elevation below 0 would also be warned about here; refusing it is the work of
        // check_campaign.
        if (view.elevation_deg < LOW_SIGHT_DEG) {
            warning_place(campaign, source, i,
                          source == nullptr ? TextPlace{} : source->position[i], where,
                          sizeof where);
            std::fprintf(out,
                         "%s: warning: %s sees the aiming point %.1f deg above its horizon, %.0f "
                         "km away: meteors that low are far and faint; aim nearer the station "
                         "or move it closer\n",
                         program, where, view.elevation_deg, view.range_km);
        }
        warn_sign_slip(campaign, source, i, program, out);
    }
}

namespace {

// The campaign file's refusals of check_campaign, in its terms: heights in
// metres (height_m), the places of the values.
bool refuse_file_geometry(const Campaign *campaign, const CampaignSource *source, int i, int j,
                          int kind, double value, double range_km, InputProblem *problem) {
    char words[96];
    station_words(campaign, i, words, sizeof words);
    // The kind tells what value means. Kinds 0 and 1 ignore it and quote the file's height, kind 2
    // takes the elevation in degrees, and the default, a pair too close, takes the spacing in
    // kilometres. Only the default uses j.
    switch (kind) {
    case 0:
        std::snprintf(problem->what, sizeof problem->what,
                      "%.60s at %s m is outside %g to %g m: height_m is in metres", words,
                      shortest_text(source->height_m[i]).text, MIN_STATION_HEIGHT_KM * M_PER_KM,
                      MAX_STATION_HEIGHT_KM * M_PER_KM);
        return refuse_at(problem, source->height[i]);
    case 1:
        std::snprintf(problem->what, sizeof problem->what,
                      "%.60s at %s m stands at or above the aiming point's %s km: height_m is in "
                      "metres, height_km of [aim] in km",
                      words, shortest_text(source->height_m[i]).text,
                      shortest_text(campaign->aim.height_km).text);
        return refuse_at(problem, source->height[i]);
    case 2:
        // The elevation is negative here and is turned for the words "below its horizon": -3.2
        // prints as 3.2.
        std::snprintf(problem->what, sizeof problem->what,
                      "%.60s sees the aiming point %.1f deg below its horizon, %.0f km away: a "
                      "latitude or longitude mistyped, or its sign?",
                      words, -value, range_km);
        return refuse_at(problem, source->position[i]);
    default: {
        char other[96];
        // The earlier station j is named first, while the place reported is that of the later one,
        // i, where the repeated entry would stand.
        station_words(campaign, j, other, sizeof other);
        std::snprintf(
            problem->what, sizeof problem->what,
            "%.60s and %.60s are %.0f m apart: a pair needs two places; a station entered "
            "twice?",
            other, words, value * M_PER_KM);
        return refuse_at(problem, source->station[i]);
    }
    }
}

} // namespace

// Takes the stations in order and stops at the first failure. For each it tests the height range,
// then the height against the aim, then the sight line, then the spacing from earlier stations.
// With a source, refuse_file_geometry words the refusal and gives its place; without one, the
// message is written here in the setup file's terms.
bool check_campaign(const Campaign *campaign, const CampaignSource *source, InputProblem *problem) {
    // Clears a place left by an earlier check, because the setup file's sight and spacing refusals
    // set none and name their lines in the text instead.
    problem->line = 0;
    problem->column = 0;
    problem->on_command_line = false;
    const SkySite *aim = &campaign->aim;
    for (int i = 0; i < campaign->station_count; ++i) {
        const SkySite *s = &campaign->sites[i];
        const int line = setup_line_station_lat(i);
        // The limits themselves are allowed, and a NaN height is refused because the inside test
        // is negated.
        if (!(s->height_km >= MIN_STATION_HEIGHT_KM && s->height_km <= MAX_STATION_HEIGHT_KM)) {
            if (source != nullptr) {
                return refuse_file_geometry(campaign, source, i, 0, 0, 0.0, 0.0, problem);
            }
            // Station heights are not part of the setup file, so this refusal is marked as
            // belonging to the command line and has no line number.
            problem->on_command_line = true;
            std::snprintf(problem->what, sizeof problem->what,
                          "station %d at %s km is outside %g to %g km: heights are in km (650 m is "
                          "0.65)",
                          i + 1, shortest_text(s->height_km).text, MIN_STATION_HEIGHT_KM,
                          MAX_STATION_HEIGHT_KM);
            return false;
        }
        // Equality is refused too: a station at 100 km under an aim at 100 km does not pass.
        if (s->height_km >= aim->height_km) {
            if (source != nullptr) {
                return refuse_file_geometry(campaign, source, i, 0, 1, 0.0, 0.0, problem);
            }
            // Points at the aim's height in the setup file, the one of the two compared heights
            // that stands there.
            problem->line = SETUP_LINE_HEIGHT;
            std::snprintf(problem->what, sizeof problem->what,
                          "station %d at %s km stands at or above the aiming point's %s km: "
                          "heights are in km (650 m is 0.65)",
                          i + 1, shortest_text(s->height_km).text,
                          shortest_text(aim->height_km).text);
            return false;
        }
        StationView view;
        station_view(aim, s, &view);
        // An aiming point exactly on the horizon is refused as well, and so is a NaN elevation.
        if (!(view.elevation_deg > 0.0)) {
            if (source != nullptr) {
                return refuse_file_geometry(campaign, source, i, 0, 2, view.elevation_deg,
                                            view.range_km, problem);
            }
            std::snprintf(problem->what, sizeof problem->what,
                          "station %d (lines %d-%d) sees the aiming point %.1f deg below its "
                          "horizon, %.0f km away: a line deleted, added or shifted?",
                          i + 1, line, line + 1, -view.elevation_deg, view.range_km);
            return false;
        }
        // Looking only at earlier stations compares each pair once and never a station with
        // itself.
        for (int j = 0; j < i; ++j) {
            const double *a = campaign->sites[j].ecef_km;
            const double *b = s->ecef_km;
            // Straight-line distance between Earth-fixed positions, so a difference in height
            // counts as well. Offsets of 0.03, 0.04 and 0 km give 0.05 km, which the messages
            // would print as 50 m.
            const double km =
                std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                          (a[2] - b[2]) * (a[2] - b[2]));
            if (km < MIN_STATION_SPACING_KM) {
                if (source != nullptr) {
                    return refuse_file_geometry(campaign, source, i, j, 3, km, 0.0, problem);
                }
                const int other = setup_line_station_lat(j);
                std::snprintf(problem->what, sizeof problem->what,
                              "stations %d and %d (lines %d-%d and %d-%d) are %.0f m apart: "
                              "a pair needs two places; a station entered twice?",
                              j + 1, i + 1, other, other + 1, line, line + 1, km * 1000.0);
                return false;
            }
        }
    }
    return true;
}
