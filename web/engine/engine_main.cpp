// The web page's engine: trelox-sky's and trelox-aim's own runs in one
// WebAssembly module. The page (engine-api.js) calls the module's main
// with the program's name first and the program's command line after it.

#include <cstdio>
#include <cstring>

#include "app/trelox_aim.h"
#include "app/trelox_sky.h"

namespace {

// The exit status of an engine call that names no program it runs, as a
// command-line mistake of the programs.
constexpr int NO_PROGRAM = 2;

} // namespace

// Given:
//   argc, argv  argv[1] the program ("trelox-sky" or "trelox-aim"),
//               argv[2..] its command line
// Returned (function value):
//   the program's exit status; NO_PROGRAM when argv[1] names none
int main(int argc, char **argv) {
    int status = NO_PROGRAM;
    if (argc >= 2 && std::strcmp(argv[1], "trelox-sky") == 0) {
        status = run_sky(argc - 1, argv + 1);
    } else if (argc >= 2 && std::strcmp(argv[1], "trelox-aim") == 0) {
        status = run_aim(argc - 1, argv + 1);
    } else {
        std::fprintf(stderr, "trelox-engine: give the program to run: trelox-sky or trelox-aim\n");
    }
    // The runtime stays up between calls: what the run printed goes out now.
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}
