// Fuzz target: the setup reader, then the station pointing and the pointing
// table on what it read, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/setup_file.h"
#include "report/pointing_table.h"
#include "report/setup_echo.h"
#include "report/station_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *setup = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (setup == nullptr) {
        return 0; // fmemopen refuses an empty buffer
    }
    FILE *report = std::fopen("/dev/null", "wb");
    RunSetup rs = {};
    SetupAsRead as_read = {};
    const bool ok = read_setup(setup, &rs, &as_read) == SetupStatus::ok;
    std::fclose(setup);
    // Long periods only repeat the same rows; keep the executions fast.
    if (ok && static_cast<double>(rs.jd_end) - rs.jd_start < 400.0) {
        write_setup_echo(report, &rs, &as_read);
        write_station_pointing(report, &rs);
        write_pointing_table(report, &rs);
    }
    std::fclose(report);
    return 0;
}
