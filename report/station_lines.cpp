/*
 * Works out each station's azimuth and elevation toward the aiming point, keeps them in the run
 * setup in radians and prints them in degrees.
 */
#include "report/station_lines.h"

#include "astro/constants.h"

#include "astro/station_pointing.h"
#include "core/text_file.h"

void write_station_pointing(FILE *report, RunSetup *rs) {
    for (int i = 0; i < rs->station_count; ++i) {
        station_az_el(rs->aim_lat, rs->aim_lon, rs->aim_height, rs->station_lat[i],
                      rs->station_lon[i], &rs->station_az[i], &rs->station_el[i]);
        // Stations count from 1 in the report and from 0 in the arrays.
        write_text(report, "Azimuth for station %1i:  %7.1f\n", i + 1,
                   static_cast<double>(rs->station_az[i]) / RAD_PER_DEG);
        write_text(report, "Elevation for station %1i:%7.1f\n\n", i + 1,
                   static_cast<double>(rs->station_el[i]) / RAD_PER_DEG);
    }
}
