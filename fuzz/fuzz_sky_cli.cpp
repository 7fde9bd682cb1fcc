// Fuzz target: the sky program's command line. The input is split at NUL
// bytes into arguments; the program runs in a private working directory
// that holds a valid setup file and catalogue.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/trelox_sky.h"
#include "fuzz/fuzz_work_dir.h"

namespace {

constexpr int MAX_ARGS = 16;
constexpr size_t MAX_ARG_BYTES = 4096;
constexpr uint8_t PARENT[] = {'.', '.'};

// The setup file and catalogue that every run is given.
const char *const INPUTS[] = {"setup.frm", "trelox.dat"};

void write_text(const char *name, const char *text) {
    write_fuzz_file(name, reinterpret_cast<const uint8_t *>(text), std::strlen(text));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The program's messages on standard error stay beside the fuzzer's.
    enter_fuzz_work_dir();
    write_text("setup.frm", " Start date:  2026  8 12\n End date:    2026  8 12\n"
                            " Height of aiming point (km): 100\n"
                            " Latitude  of aiming point:   51 30  0 \n"
                            " Longitude of aiming point:    5 30  0 \n"
                            " Latitude  of station 1:      52  5 24 \n"
                            " Longitude of station 1:       5  9 48 \n"
                            " Latitude  of station 2:      50 50 51 \n"
                            " Longitude of station 2:       4 21 10 \n");
    write_text("trelox.dat", "# header\n# header\n"
                             "Perseids            7/17  8/24  8/13    48    58    1.42     0.20  "
                             "PER 100\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Every file the program writes stays inside the working directory: an
    // input that could name a path outside it is left out, one with a "/"
    // anywhere (an absolute path, a path through a directory) or a ".."
    // anywhere (the parent, alone or after "=" as in "--plots=..").
    if (size > MAX_ARG_BYTES || std::memchr(data, '/', size) != nullptr ||
        std::search(data, data + size, PARENT, PARENT + 2) != data + size) {
        return 0;
    }
    static char text[MAX_ARG_BYTES + 1];
    std::memcpy(text, data, size);
    text[size] = '\0';
    char program[] = "trelox-sky";
    char *argv[MAX_ARGS + 2] = {program};
    int argc = 1;
    size_t start = 0;
    for (size_t i = 0; i <= size && argc <= MAX_ARGS; ++i) {
        if (i == size || text[i] == '\0') {
            argv[argc++] = text + start;
            start = i + 1;
        }
    }
    argv[argc] = nullptr;
    const int status = run_sky(argc, argv);
    // Outputs go at once (-o may name any prefix, --plots any directory),
    // so that the directory stays small and holds only the two inputs.
    remove_files_except(INPUTS, 2);
    if (status != 0 && status != 1 && status != 2) {
        __builtin_trap();
    }
    return 0;
}
