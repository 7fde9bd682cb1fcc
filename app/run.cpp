/*
 * Runs the program from command line to finished report. Without an argument it prints the usage
 * and leaves a template setup file; with one it reads that setup, passes the resulting RunSetup
 * record to each report section in turn, and closes the report. Warnings go to standard error, and
 * each failure returns 1 after closing whatever is open.
 */
#include <cerrno>
#include <cstdio>

#include "app/trelox.h"
#include "core/input_warnings.h"
#include "core/run_setup.h"
#include "core/setup_file.h"
#include "core/text_file.h"
#include "report/flat_model_warnings.h"
#include "report/pointing_table.h"
#include "report/setup_echo.h"
#include "report/station_lines.h"
#include "report/stream_catalogue.h"
#include "report/trail_angles.h"

namespace {

constexpr const char *PROGRAM = "trelox"; // begins every warning line
constexpr const char *TEMPLATE_NAME = "trelox.frm";
constexpr const char *DISK_FULL = "\nDisk full ...\n";
constexpr size_t REPORT_BUFFER_BYTES = 1 << 16; // a long report goes out in 64 KiB writes

} // namespace

int run(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("Usage: trelox filename\n", stdout);
        std::fputs("\nSee trelox.frm for the right input format\n\n", stdout);
        // A template file that the user has changed is kept, and this still counts as success. The
        // flush puts the usage text ahead of the warning when both streams go to one place.
        if (differs_from_template(TEMPLATE_NAME)) {
            std::fflush(stdout);
            std::fprintf(stderr,
                         "%s: warning: %s differs from the template and is kept as it is; the "
                         "template was not written (rename the file to get a fresh one)\n",
                         PROGRAM, TEMPLATE_NAME);
            return 0;
        }
        if (!write_template(TEMPLATE_NAME)) {
            std::fputs(DISK_FULL, stdout);
            return 1;
        }
        return 0;
    }

    // The setup file first: a name mistyped must not empty the report of an
    // earlier run.
    FILE *setup_file = open_text_for_reading(argv[1]);
    if (setup_file == nullptr) {
        // errno is passed on before any other library call can change it.
        warn_unreadable_setup(argv[1], errno, PROGRAM, stderr);
        std::fputs("\nInput file does not exist\n", stdout);
        return 1;
    }
    // The stream is handed this array, so it has to outlive the stream: every return after a
    // successful create closes the report first.
    char report_buffer[REPORT_BUFFER_BYTES];
    FILE *report = create_text_file("trelox.out", report_buffer, sizeof report_buffer);
    if (report == nullptr) {
        std::fclose(setup_file); // read only: the close changes nothing
        std::fputs(DISK_FULL, stdout);
        return 1;
    }

    RunSetup rs = {};
    SetupAsRead as_read = {};
    const SetupStatus setup_status = read_setup(setup_file, &rs, &as_read);
    std::fclose(setup_file);
    // Warnings come before the status is acted on, so a refused setup gets them too.
    warn_setup(&as_read, &rs, setup_status, PROGRAM, stderr);
    if (setup_status == SetupStatus::ok) {
        warn_flat_model(&rs, PROGRAM, stderr);
    }
    if (setup_status == SetupStatus::start_after_end) {
        std::fputs("Start date is later than end date. Please correct.\n", stdout);
    } else if (setup_status == SetupStatus::period_too_long) {
        std::printf("Observing period is longer than %i days. Please correct.\n", MAX_PERIOD_DAYS);
    }
    if (setup_status != SetupStatus::ok) {
        std::fclose(report); // a fatal stop: the close changes nothing
        return 1;
    }

    write_setup_echo(report, &rs, &as_read);
    write_station_pointing(report, &rs);
    write_pointing_table(report, &rs);

    FILE *catalogue = open_stream_catalogue();
    if (catalogue == nullptr) {
        std::fclose(report); // a fatal stop: the close changes nothing
        return 1;
    }
    write_trail_angle_section(report, catalogue, &rs);
    std::fclose(catalogue);

    // Text still in the buffer is written at the close, so a full disk may show only here.
    if (!close_written_file(report)) {
        std::fputs(DISK_FULL, stdout);
        return 1;
    }
    warn_catalogue(CATALOGUE_NAME, PROGRAM, stderr);
    return 0;
}
