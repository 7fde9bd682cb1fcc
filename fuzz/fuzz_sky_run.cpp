// Fuzz target: a whole run of the sky program. The input is the setup file,
// a 0xFF byte, and the stream catalogue; both are written into a private
// working directory and the program runs on them. Periods of more than a
// few nights are legitimate but slow, and are left out.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/trelox_sky.h"
#include "fuzz/fuzz_work_dir.h"

namespace {

constexpr double MAX_FUZZ_PERIOD_DAYS = 3.0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The program's messages on standard error stay beside the fuzzer's.
    enter_fuzz_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    write_setup_and_catalogue(data, size);
    if (!short_period("setup.frm", MAX_FUZZ_PERIOD_DAYS)) {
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
