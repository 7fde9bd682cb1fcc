// Fuzz target: a whole planning run. The input is the setup file, a 0xFF
// byte, and the stream catalogue; both are written into a private working
// directory and the program runs on them as a user would start it.
#include <cstddef>
#include <cstdint>

#include "app/trelox.h"
#include "fuzz/fuzz_work_dir.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    enter_fuzz_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    write_setup_and_catalogue(data, size);
    char program[] = "trelox";
    char setup_name[] = "setup.frm";
    char *argv[] = {program, setup_name, nullptr};
    const int status = run(2, argv);
    if (status != 0 && status != 1) {
        __builtin_trap();
    }
    return 0;
}
