// Fuzz target: a whole run of the sky program. The input is the setup file,
// a 0xFF byte, and the stream catalogue; both are written into a private
// working directory and the program runs on them. Periods of more than a
// few nights are legitimate but slow, and are left out.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/trelox_sky.h"
#include "core/setup_file.h"
#include "core/text_file.h"

namespace {

char work_dir[4096];
constexpr double MAX_FUZZ_PERIOD_DAYS = 3.0;

// Whether the setup file's period is short enough to run.
bool short_period(const char *name) {
    FILE *file = open_text_for_reading(name);
    if (file == nullptr) {
        return true;
    }
    RunSetup rs = {};
    SetupAsRead as_read = {};
    const SetupStatus status = read_setup(file, &rs, &as_read);
    std::fclose(file);
    return status != SetupStatus::ok ||
           static_cast<double>(rs.jd_end) - rs.jd_start <= MAX_FUZZ_PERIOD_DAYS;
}

const char *const FILES[] = {"trelox-sky.txt", "trelox-sky.csv", "trelox-sky-stations.csv",
                             "setup.frm", "trelox.dat"};

void remove_work_dir() {
    for (const char *name : FILES) {
        unlink(name);
    }
    if (chdir("/") == 0) {
        rmdir(work_dir);
    }
}

void write_bytes(const char *name, const uint8_t *data, size_t size) {
    FILE *file = std::fopen(name, "wb");
    if (file != nullptr) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = std::getenv("TMPDIR");
    std::snprintf(work_dir, sizeof work_dir, "%s/trelox-fuzz-XXXXXX",
                  tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp");
    if (mkdtemp(work_dir) == nullptr || chdir(work_dir) != 0) {
        std::abort();
    }
    std::atexit(remove_work_dir);
    // The program's own help and messages are not of interest here (its
    // messages on standard error stay beside the fuzzer's).
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const uint8_t *split = static_cast<const uint8_t *>(std::memchr(data, 0xFF, size));
    const size_t setup_size = split != nullptr ? static_cast<size_t>(split - data) : size;
    write_bytes("setup.frm", data, setup_size);
    if (split != nullptr) {
        write_bytes("trelox.dat", split + 1, size - setup_size - 1);
    } else {
        unlink("trelox.dat");
    }
    if (!short_period("setup.frm")) {
        return 0;
    }
    char program[] = "trelox-sky";
    char step[] = "--step";
    char sixty[] = "60";
    char catalogue[] = "-c";
    char catalogue_name[] = "trelox.dat";
    char setup_name[] = "setup.frm";
    char *argv[] = {program, step, sixty, catalogue, catalogue_name, setup_name, nullptr};
    const int status = run_sky(6, argv);
    if (status != 0 && status != 1) {
        __builtin_trap();
    }
    return 0;
}
