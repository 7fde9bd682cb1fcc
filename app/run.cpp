#include <cstdio>

#include "app/setup_file.h"
#include "app/text_file.h"
#include "app/trelox.h"
#include "report/pointing_table.h"
#include "report/station_lines.h"
#include "report/stream_catalogue.h"
#include "report/trail_angles.h"

namespace {

constexpr const char *DISK_FULL = "\nDisk full ...\n";
constexpr size_t REPORT_BUFFER_BYTES = 1 << 16; // a long report goes out in 64 KiB writes

} // namespace

int run(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("Usage: trelox filename\n", stdout);
        std::fputs("\nSee trelox.frm for the right input format\n\n", stdout);
        if (!write_template()) {
            std::fputs(DISK_FULL, stdout);
            return 1;
        }
        return 0;
    }

    char report_buffer[REPORT_BUFFER_BYTES];
    FILE *report = create_text_file("trelox.out", report_buffer, sizeof report_buffer);
    if (report == nullptr) {
        std::fputs(DISK_FULL, stdout);
        return 1;
    }
    FILE *setup_file = open_text_for_reading(argv[1]);
    if (setup_file == nullptr) {
        std::fputs("\nInput file does not exist\n", stdout);
        std::fclose(report);
        return 1;
    }

    RunSetup rs = {};
    const bool setup_ok = read_setup(setup_file, report, &rs);
    std::fclose(setup_file);
    if (!setup_ok) {
        std::fclose(report);
        return 1;
    }

    write_station_pointing(report, &rs);
    write_pointing_table(report, &rs);

    FILE *catalogue = open_stream_catalogue();
    if (catalogue == nullptr) {
        std::fclose(report);
        return 1;
    }
    write_trail_angle_section(report, catalogue, &rs);
    std::fclose(catalogue);

    if (!close_written_file(report)) {
        std::fputs(DISK_FULL, stdout);
        return 1;
    }
    return 0;
}
