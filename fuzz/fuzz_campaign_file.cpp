// Fuzz target: the campaign file (TOML) on arbitrary bytes, through the
// loading every program shares: the reader, the checks of its values and the
// assembly of the campaign. Nothing of the night engine runs.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "campaign/campaign_load.h"
#include "fuzz/fuzz_work_dir.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    enter_fuzz_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    write_fuzz_file("campaign.toml", data, size);
    GivenOptions given = {};
    given.options = {-18.0,
                     10.0,
                     60,
                     true,
                     DEFAULT_FOV_DEG,
                     DEFAULT_STAR_LM,
                     DEFAULT_FRAME_RATE_HZ,
                     DEFAULT_PIXELS,
                     DEFAULT_EXTINCTION,
                     DEFAULT_MIN_ANGLE_DEG,
                     DEFAULT_EFFICIENCY,
                     DEFAULT_SPORADIC_HR};
    FILE *messages = std::fopen("/dev/null", "wb");
    static LoadedCampaign loaded;
    const int status =
        load_campaign("campaign.toml", nullptr, 0, &given, "trelox-sky", messages, &loaded);
    std::fclose(messages);
    if (status != 0 && status != 1) {
        __builtin_trap();
    }
    return 0;
}
