// Fuzz target: a whole run of the aiming-point program on a campaign file.
// The input is the campaign file, a 0xFF byte, and the shower catalogue;
// both are written into a private working directory and the program runs
// on them, on one thread, with hourly rows. A search evaluates hundreds of
// aiming points a night: periods of more than one night are left out.
#include <cstddef>
#include <cstdint>

#include "app/trelox_aim.h"
#include "fuzz/fuzz_campaign_period.h"
#include "fuzz/fuzz_work_dir.h"

namespace {

constexpr int MAX_FUZZ_NIGHTS = 1;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    enter_fuzz_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    write_two_files(data, size, "campaign.toml", "showers.tsv");
    if (!short_campaign("campaign.toml", MAX_FUZZ_NIGHTS)) {
        return 0;
    }
    char program[] = "trelox-aim";
    char threads[] = "--threads";
    char one[] = "1";
    char step[] = "--step";
    char sixty[] = "60";
    char catalogue[] = "-c";
    char catalogue_name[] = "showers.tsv";
    char campaign_name[] = "campaign.toml";
    char *argv[] = {program,   threads,        one,           step,   sixty,
                    catalogue, catalogue_name, campaign_name, nullptr};
    const int status = run_aim(8, argv);
    if (status != 0 && status != 1) {
        __builtin_trap();
    }
    return 0;
}
