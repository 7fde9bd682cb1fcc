// Fuzz target: a whole run of the sky program on a campaign file. The input
// is the campaign file, a 0xFF byte, and the shower catalogue; both are
// written into a private working directory and the program runs on them.
// Periods of more than a few nights are legitimate but slow, and are left
// out.
#include <cstddef>
#include <cstdint>

#include "app/trelox_sky.h"
#include "fuzz/fuzz_campaign_period.h"
#include "fuzz/fuzz_work_dir.h"

namespace {

constexpr int MAX_FUZZ_NIGHTS = 3;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The program's messages on standard error stay beside the fuzzer's.
    enter_fuzz_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    write_two_files(data, size, "campaign.toml", "showers.tsv");
    if (!short_campaign("campaign.toml", MAX_FUZZ_NIGHTS)) {
        return 0;
    }
    char program[] = "trelox-sky";
    char step[] = "--step";
    char sixty[] = "60";
    char catalogue[] = "-c";
    char catalogue_name[] = "showers.tsv";
    char campaign_name[] = "campaign.toml";
    char *argv[] = {program, step, sixty, catalogue, catalogue_name, campaign_name, nullptr};
    const int status = run_sky(6, argv);
    if (status != 0 && status != 1) {
        __builtin_trap();
    }
    return 0;
}
