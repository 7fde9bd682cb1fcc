/*
 * Formats results that are already computed into a text report and a CSV table, on streams the
 * caller has opened. The report reads in order when the header and stations are written first,
 * then for each night its summary, and for each shower a heading, its rows and its best times. The
 * CSV needs its header line once, before any rows. Stations and pairs are counted from 0 in the
 * arrays and printed from 1, and pair_stations links a pair's index to its two stations
 * throughout. Times come in as UTC MJD and pass through clock_time or iso_time.
 */
#include "sky/sky_output.h"

#include <cmath>
#include <cstring>

#include <GeographicLib/Config.h>
#include <erfa.h>
#include <erfaextra.h>
#include <erfam.h>

namespace {

// The Julian date of MJD 0. It is passed to ERFA as a separate first part, so the small MJD keeps
// its precision instead of losing digits in a sum.
constexpr double MJD_ZERO = 2400000.5;
constexpr double HOURS_PER_DAY_SKY = 24.0;

// UTC MJD as "HH:MM" (to the nearest minute).
void clock_time(double mjd, char *text, int size) {
    int ymd[4];
    int hmsf[4];
    // Half a minute is added because the seconds are then simply dropped: 21:59:40 becomes
    // 22:00:10 and prints as 22:00. Near midnight 23:59:45 prints as 00:00, with no sign of the
    // new date. Only a negative status is a failure; ERFA's positive one warns of a doubtful year
    // and still gives a usable time.
    if (eraD2dtf("UTC", 0, MJD_ZERO, mjd + 30.0 / 86400.0, &ymd[0], &ymd[1], &ymd[2], hmsf) < 0) {
        std::snprintf(text, static_cast<size_t>(size), "?");
        return;
    }
    std::snprintf(text, static_cast<size_t>(size), "%02d:%02d", hmsf[0], hmsf[1]);
}

// Writes a CSV field, quoted when it holds a comma, a quote or a line end.
void csv_field(FILE *csv, const char *text) {
    // Text with none of these characters goes out unquoted, and an empty text writes nothing,
    // which leaves an empty field.
    if (std::strpbrk(text, ",\"\r\n") == nullptr) {
        std::fputs(text, csv);
        return;
    }
    std::fputc('"', csv);
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == '"') {
            // A quote inside a quoted field is written twice, so a"b comes out as "a""b" and a
            // reader does not take it for the end of the field.
            std::fputc('"', csv);
        }
        std::fputc(*c, csv);
    }
    std::fputc('"', csv);
}

// Right ascension in hours, minutes, seconds; declination in degrees, minutes.
void ra_dec_text(double ra_deg, double dec_deg, char *text, int size) {
    char sign = '+';
    int idmsf[4];
    // The sign is kept apart from the whole degrees, since a declination of -0.5 deg has 0 degrees
    // and would lose its minus in an integer.
    eraA2af(0, dec_deg * ERFA_DD2R, &sign, idmsf);
    int ihmsf[4];
    char ra_sign = '+';
    // eraAnp first brings the angle into 0 to 360 deg, so the sign returned here is always '+' and
    // is not printed.
    eraA2tf(0, eraAnp(ra_deg * ERFA_DD2R), &ra_sign, ihmsf);
    // The remainder by 24 catches rounding up to a full turn: 359.999 deg is 23h59m59.76s, which
    // ERFA rounds to 24h00m00s, printed here as 00h.
    std::snprintf(text, static_cast<size_t>(size), "RA %02dh%02dm%02ds  Dec %c%02d%c%02d'%02d\"",
                  ihmsf[0] % 24, ihmsf[1], ihmsf[2], sign, idmsf[0], ' ', idmsf[1], idmsf[2]);
}

} // namespace

void iso_time(double mjd, char *text, int size) {
    int y = 0;
    int m = 0;
    int d = 0;
    int hmsf[4];
    // ERFA rounds to the whole second and carries into the minute, hour and date itself, so date
    // and time must be taken from this one call.
    if (eraD2dtf("UTC", 0, MJD_ZERO, mjd, &y, &m, &d, hmsf) < 0) {
        std::snprintf(text, static_cast<size_t>(size), "?");
        return;
    }
    std::snprintf(text, static_cast<size_t>(size), "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d,
                  hmsf[0], hmsf[1], hmsf[2]);
}

void write_text_header(FILE *text, const SkyModel *model, const SkyRunInfo *info) {
    std::fprintf(text, "trelox-sky: the campaign against the real sky\n\n");
    std::fprintf(text, "Model     WGS84 ellipsoid (GeographicLib %s); ERFA %s: IAU 2006/2000A\n",
                 GEOGRAPHICLIB_VERSION_STRING, eraVersion());
    std::fprintf(text, "          precession-nutation, Sun eraEpv00, Moon eraMoon98\n");
    std::fprintf(text, "Time      UT taken as UTC (UT1 - UTC = 0), no polar motion\n");
    std::fprintf(text, "Setup     %.88s\n", info->setup_path);
    std::fprintf(text, "Catalogue %.88s\n", info->catalogue_path);
    char first[24];
    char last[24];
    iso_time(info->first_mjd, first, sizeof first);
    // The last evening is included in the count, hence the minus 1: three nights from the 12th end
    // on the 14th. The %.10s below keeps just the date part of both texts.
    iso_time(info->first_mjd + info->night_count - 1, last, sizeof last);
    std::fprintf(text, "Nights    %d, evenings %.10s to %.10s\n", info->night_count, first, last);
    std::fprintf(text,
                 "Options   step %d min, dark below Sun %.1f deg, low radiant below %.1f deg\n",
                 model->step_min, model->sun_limit_deg, model->min_radiant_deg);
    if (model->refraction) {
        std::fprintf(text,
                     "          refraction on: %.0f C, %.0f hPa at sea level, scaled with "
                     "height\n",
                     AIR_TEMP_C, SEA_LEVEL_HPA);
    } else {
        std::fprintf(text, "          refraction off: geometric altitudes\n");
    }
    std::fprintf(text, "Aiming    %.4f %.4f, %.1f km above the ellipsoid\n", model->aim.lat_deg,
                 model->aim.lon_deg, model->aim.height_km);
}

void write_text_stations(FILE *text, const SkyModel *model, const StationSummary *summary) {
    std::fprintf(text, "\nStations: places on the WGS84 ellipsoid; distance and bearing from the "
                       "aiming point's\nground point, range to the aiming point\n");
    std::fprintf(text, "  #  latitude  longitude  height km  distance km  bearing deg  range km\n");
    // The loop stops at station_count, not site_count, because the last site is the aiming point's
    // ground point and not a station. The summary array must run in the same order as the sites.
    for (int i = 0; i < model->station_count; ++i) {
        const SkySite *s = &model->sites[i];
        const StationView *v = &summary[i].view;
        std::fprintf(text, "  %d %9.4f %10.4f %10.3f %12.2f %12.2f %9.2f\n", i + 1, s->lat_deg,
                     s->lon_deg, s->height_km, v->distance_km, v->bearing_deg, v->range_km);
    }
    std::fprintf(text, "\nPointing at the aiming point, deg (azimuth from north via east; S-az "
                       "from south via west,\nas trelox; flat: trelox's flat model; d: "
                       "this program less the flat model)\n");
    std::fprintf(text,
                 "  #  azimuth     S-az  elevation  geometric  flat S-az  flat elev    d-az   "
                 "d-elev\n");
    for (int i = 0; i < model->station_count; ++i) {
        const StationSummary *u = &summary[i];
        // The remainder folds the difference into -180 to 180 deg, so azimuths of 359.9 and 0.1
        // differ by -0.2 and not by 359.8.
        const double daz = std::remainder(u->azimuth_south_deg - u->classic_azimuth_deg, 360.0);
        std::fprintf(text, "  %d %8.3f %8.3f %10.3f %10.3f %10.3f %10.3f %7.3f %8.3f\n", i + 1,
                     u->view.azimuth_deg, u->azimuth_south_deg, u->elevation_deg,
                     u->view.elevation_deg, u->classic_azimuth_deg, u->classic_elevation_deg, daz,
                     u->elevation_deg - u->classic_elevation_deg);
    }
}

void write_stations_csv(FILE *csv, const SkyModel *model, const StationSummary *summary) {
    std::fprintf(csv, "station,lat,lon,height_km,distance_km,bearing,azimuth,azimuth_south,"
                      "elevation,elevation_geometric,range_km,classic_azimuth,classic_elevation\n");
    for (int i = 0; i < model->station_count; ++i) {
        const SkySite *s = &model->sites[i];
        const StationSummary *u = &summary[i];
        // The fields must keep the order of the header line above; a column added to one has to be
        // added to the other at the same place.
        std::fprintf(csv, "%d,%.6f,%.6f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f\n", i + 1,
                     s->lat_deg, s->lon_deg, s->height_km, u->view.distance_km, u->view.bearing_deg,
                     u->view.azimuth_deg, u->azimuth_south_deg, u->elevation_deg,
                     u->view.elevation_deg, u->view.range_km, u->classic_azimuth_deg,
                     u->classic_elevation_deg);
    }
}

void write_csv_header(FILE *csv) {
    std::fprintf(csv, "utc,night,sun_alt_min,sun_alt_max,moon_alt,moon_illum,stream,pair,"
                      "radiant_alt_a,radiant_alt_b,angle,sight_radiant_a,sight_radiant_b,flags,"
                      "rate\n");
}

void write_text_night(FILE *text, const SkyModel *model, const NightSummary *night) {
    std::fprintf(text, "\n========== Night %04d-%02d-%02d ==========\n", night->year, night->month,
                 night->day);
    // Without a dark window only the date and the Moon's lit fraction are used; returning here
    // keeps the window, Moon spans and pointings from being read.
    if (!night->has_dark) {
        std::fprintf(text, "  No dark window (the Sun stays above %.1f deg at a station)\n",
                     model->sun_limit_deg);
        std::fprintf(text, "  Moon %.1f%% lit\n", 100.0 * night->moon_illum);
        return;
    }
    char a[24];
    char b[24];
    clock_time(night->dark.start, a, sizeof a);
    clock_time(night->dark.end, b, sizeof b);
    // The length comes from the unrounded ends, in days times 24, so it can differ slightly from
    // the difference of the two printed clock times.
    std::fprintf(text, "  Dark window %s to %s UT, %.2f h (Sun below %.1f deg at every station)\n",
                 a, b, (night->dark.end - night->dark.start) * HOURS_PER_DAY_SKY,
                 model->sun_limit_deg);
    std::fprintf(text, "  Moon %.1f%% lit, altitude %.1f deg at mid-dark;",
                 100.0 * night->moon_illum, night->moon_alt_deg);
    if (night->moon_spans == 0) {
        std::fprintf(text, " down all window\n");
    } else {
        std::fprintf(text, " up");
        // The Moon can be up in more than one stretch of a window, for instance when it sets in
        // the evening and rises again before dawn. The buffers a and b are reused, as the window's
        // own times are already written.
        for (int i = 0; i < night->moon_spans; ++i) {
            clock_time(night->moon_up[i].start, a, sizeof a);
            clock_time(night->moon_up[i].end, b, sizeof b);
            std::fprintf(text, " %s-%s", a, b);
        }
        std::fprintf(text, " UT\n");
    }
    char mid[24];
    // The middle of the window only labels the list; the pointings and Moon distances were worked
    // out beforehand and must belong to this same instant.
    iso_time(0.5 * (night->dark.start + night->dark.end), mid, sizeof mid);
    std::fprintf(text, "  Pointing at mid-dark %s, J2000:\n", mid);
    for (int i = 0; i < model->station_count; ++i) {
        char place[64];
        ra_dec_text(night->pointing_ra_deg[i], night->pointing_dec_deg[i], place, sizeof place);
        std::fprintf(text, "    station %d  %s  Moon %5.1f deg away\n", i + 1, place,
                     night->moon_distance_deg[i]);
    }
}

void write_text_stream_head(FILE *text, const SkyModel *model, const SkyStream *stream) {
    const StreamRecord *r = &stream->record;
    std::fprintf(text, "\n  %s  %d/%d to %d/%d, max %d/%d", r->name, r->first_month, r->first_day,
                 r->last_month, r->last_day, r->max_month, r->max_day);
    if (stream->zhr_known) {
        std::fprintf(text, ", ZHR %.0f", stream->zhr);
    }
    std::fprintf(text, "\n  UT   ");
    for (int i = 0; i < model->station_count; ++i) {
        std::fprintf(text, " alt%d ", i + 1);
    }
    // Each pair of stations is counted once: 4 stations give 4 * 3 / 2 = 6 pairs. The rows, best
    // times and CSV use the same count.
    const int pairs = model->station_count * (model->station_count - 1) / 2;
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(model->station_count, p, &a, &b);
        std::fprintf(text, "  %d-%d     ", a + 1, b + 1);
    }
    std::fprintf(text, "\n");
}

void write_text_stream_row(FILE *text, const SkyModel *model, const StreamRow *row) {
    char t[24];
    clock_time(row->mjd, t, sizeof t);
    std::fprintf(text, "  %s", t);
    for (int i = 0; i < model->station_count; ++i) {
        std::fprintf(text, " %5.1f", row->radiant_alt_deg[i]);
    }
    const int pairs = model->station_count * (model->station_count - 1) / 2;
    for (int p = 0; p < pairs; ++p) {
        // The flags are padded to four characters so that the next pair's angle stays in its
        // column; a longer text would push the rest of the row to the right.
        std::fprintf(text, " %5.1f %-4s", row->angle_deg[p], row->flags[p]);
    }
    std::fprintf(text, "\n");
}

void write_text_stream_best(FILE *text, const SkyModel *model, const PairBest *best) {
    const int pairs = model->station_count * (model->station_count - 1) / 2;
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(model->station_count, p, &a, &b);
        std::fprintf(text, "  best %d-%d:", a + 1, b + 1);
        // A pair with no best time still gets its line, with the reason in place of times, and the
        // loop below then does nothing.
        if (best[p].count == 0) {
            std::fprintf(text, " no dark row with the radiant up and no R");
        }
        for (int k = 0; k < best[p].count; ++k) {
            char t[24];
            clock_time(best[p].mjd[k], t, sizeof t);
            std::fprintf(text, " %s UT %.1f deg;", t, best[p].angle_deg[k]);
        }
        std::fprintf(text, "\n");
    }
}

void write_csv_rows(FILE *csv, const SkyModel *model, const NightSummary *night,
                    const NightStep *step, const SkyStream *stream, const StreamRow *row) {
    char utc[24];
    iso_time(row->mjd, utc, sizeof utc);
    // Both extremes start from station 0, so the model needs at least one station. Altitudes of
    // -12.1, -13.4 and -11.8 give a minimum of -13.4 and a maximum of -11.8. The step must be for
    // the row's instant, since the time printed is the row's.
    double sun_min = step->sun_alt_deg[0];
    double sun_max = step->sun_alt_deg[0];
    for (int i = 1; i < model->station_count; ++i) {
        sun_min = step->sun_alt_deg[i] < sun_min ? step->sun_alt_deg[i] : sun_min;
        sun_max = step->sun_alt_deg[i] > sun_max ? step->sun_alt_deg[i] : sun_max;
    }
    const int pairs = model->station_count * (model->station_count - 1) / 2;
    for (int p = 0; p < pairs; ++p) {
        int a = 0;
        int b = 0;
        pair_stations(model->station_count, p, &a, &b);
        std::fprintf(csv, "%s,%04d-%02d-%02d,%.3f,%.3f,%.3f,%.4f,", utc, night->year, night->month,
                     night->day, sun_min, sun_max, step->moon_alt_deg, step->moon_illum);
        csv_field(csv, stream->record.name);
        // Radiant altitudes are held by station and looked up with a and b, while the angle, sight
        // distances and flags are held by pair and looked up with p.
        std::fprintf(csv, ",%d-%d,%.3f,%.3f,%.3f,%.3f,%.3f,%s,", a + 1, b + 1,
                     row->radiant_alt_deg[a], row->radiant_alt_deg[b], row->angle_deg[p],
                     row->sight_a_deg[p], row->sight_b_deg[p], row->flags[p]);
        // The comma before the rate is already written, so a pair without one ends in an empty
        // field: the line keeps its 15 columns and the gap cannot be mistaken for a rate of 0.0.
        if (row->has_rate[p]) {
            std::fprintf(csv, "%.1f", row->rate[p]);
        }
        std::fputc('\n', csv);
    }
}
