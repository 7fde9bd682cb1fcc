/*
 * Writes the aiming height and the positions into the report. The height and station count come
 * from rs, the angles from as_read, which holds degrees, minutes and seconds separately, so none
 * are converted back from radians. Both must therefore come from the same setup.
 */
#include "report/setup_echo.h"

#include "core/text_file.h"

namespace {

// Writes one position line: its format takes the degrees, minutes and seconds.
void write_dms(FILE *report, const char *format, const SetupDms *dms) {
    write_text(report, format, static_cast<double>(dms->degrees), static_cast<double>(dms->minutes),
               static_cast<double>(dms->seconds));
}

// As write_dms, for a station's line: its format takes the station number first.
void write_station_dms(FILE *report, const char *format, int number, const SetupDms *dms) {
    // The number is passed as an int, so the format must open with an integer conversion before
    // its three floating-point ones.
    write_text(report, format, number, static_cast<double>(dms->degrees),
               static_cast<double>(dms->minutes), static_cast<double>(dms->seconds));
}

} // namespace

void write_setup_echo(FILE *report, const RunSetup *rs, const SetupAsRead *as_read) {
    write_text(report, "Height of aiming point: %3.0f km\n\n", static_cast<double>(rs->aim_height));
    // Seconds are rounded without carry: 59.7 shows as 60, and the minutes stay as they are.
    write_dms(report, "Geographical latitude of aiming point:  %2.0f %2.0f' %2.0f\"\n",
              &as_read->aim_lat);
    write_dms(report, "Geographical longitude of aiming point: %2.0f %2.0f' %2.0f\"\n\n",
              &as_read->aim_lon);
    for (int i = 0; i < rs->station_count; ++i) {
        write_station_dms(report, "Geographical latitude of station %i:     %2.0f %2.0f' %2.0f\"\n",
                          i + 1, &as_read->station_lat[i]);
        write_station_dms(report,
                          "Geographical longitude of station %i:    %2.0f %2.0f' %2.0f\"\n\n",
                          i + 1, &as_read->station_lon[i]);
    }
}
