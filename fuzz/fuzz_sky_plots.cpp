// Fuzz target: a whole run of the sky program with its pictures and its
// options from the input. The input is four option bytes, then the setup
// file, a 0xFF byte, and the stream catalogue; the program runs on them in
// a private working directory, which is emptied after each input (the
// --plots directory with it).
//
// The option bytes:
//   0  flags: 1 no --plots, 2 --fov, 4 --all-nights, 8 --no-refraction,
//      16 --heights, 32 --sun
//   1  --fov: 0.75 deg a unit (0 and more than 179 deg are refused)
//   2  --step: the divisors of 60 in turn
//   3  --heights: stations 1 and 2 at one height, 4 km a unit from -1 km
//      (more than 1000 km is refused); --sun: 0 to -18 deg
// Runs stay short: periods of at most three days (a few nights), catalogues
// of at most a few streams (a chart each per night).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/trelox_sky.h"
#include "fuzz/fuzz_work_dir.h"

namespace {

constexpr size_t OPTION_BYTES = 4;
constexpr double MAX_FUZZ_PERIOD_DAYS = 3.0;
constexpr int MAX_FUZZ_CATALOGUE_LINES = 10; // two header lines and eight streams

enum Flag : uint8_t {
    NO_PLOTS = 1,
    FOV = 2,
    ALL_NIGHTS = 4,
    NO_REFRACTION = 8,
    HEIGHTS = 16,
    SUN = 32,
};

constexpr int STEPS[] = {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60};
constexpr double FOV_DEG_PER_UNIT = 0.75;
constexpr double HEIGHT_KM_PER_UNIT = 4.0;
constexpr double LOWEST_HEIGHT_KM = -1.0;
constexpr int SUN_LIMITS = 19; // 0 to -18 deg

// Whether the catalogue part of the input (after the first 0xFF) has few
// enough lines; CR and LF each count as a line end.
bool small_catalogue(const uint8_t *data, size_t size) {
    const uint8_t *split = static_cast<const uint8_t *>(std::memchr(data, 0xFF, size));
    if (split == nullptr) {
        return true;
    }
    int ends = 0;
    for (const uint8_t *p = split + 1; p < data + size; ++p) {
        ends += *p == '\n' || *p == '\r';
    }
    return ends <= MAX_FUZZ_CATALOGUE_LINES;
}

// An argument list that owns its texts.
struct Args {
    char text[16][32];
    char *argv[17];
    int argc = 0;

    // An argument from a printf format and up to two numbers.
    void add(const char *format, double value = 0.0, double other = 0.0) {
        std::snprintf(text[argc], sizeof text[argc], format, value, other);
        argv[argc] = text[argc];
        argv[++argc] = nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The program's messages on standard error stay beside the fuzzer's.
    enter_fuzz_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < OPTION_BYTES || !small_catalogue(data + OPTION_BYTES, size - OPTION_BYTES)) {
        return 0;
    }
    const uint8_t flags = data[0];
    write_setup_and_catalogue(data + OPTION_BYTES, size - OPTION_BYTES);
    if (!short_period("setup.frm", MAX_FUZZ_PERIOD_DAYS)) {
        remove_files_except(nullptr, 0);
        return 0;
    }
    Args a;
    a.add("trelox-sky");
    a.add("-c");
    a.add("trelox.dat");
    // Numbers after "=": a negative one is no option of its own.
    a.add("--step=%.0f", STEPS[data[2] % (sizeof STEPS / sizeof STEPS[0])]);
    if ((flags & NO_PLOTS) == 0) {
        a.add("--plots");
        a.add("plots");
    }
    if ((flags & FOV) != 0) {
        a.add("--fov=%.17g", data[1] * FOV_DEG_PER_UNIT);
    }
    if ((flags & ALL_NIGHTS) != 0) {
        a.add("--all-nights");
    }
    if ((flags & NO_REFRACTION) != 0) {
        a.add("--no-refraction");
    }
    if ((flags & HEIGHTS) != 0) {
        const double km = LOWEST_HEIGHT_KM + data[3] * HEIGHT_KM_PER_UNIT;
        a.add("--heights=%.17g,%.17g", km, km);
    }
    if ((flags & SUN) != 0) {
        a.add("--sun=%.0f", -static_cast<double>(data[3] % SUN_LIMITS));
    }
    a.add("setup.frm");
    const int status = run_sky(a.argc, a.argv);
    remove_files_except(nullptr, 0);
    if (status != 0 && status != 1 && status != 2) {
        __builtin_trap();
    }
    return 0;
}
