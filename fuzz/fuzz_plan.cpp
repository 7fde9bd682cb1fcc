// Fuzz target: a whole planning run. The input is the setup file, a 0xFF
// byte, and the stream catalogue; both are written into a private working
// directory and the program runs on them as a user would start it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/trelox.h"

namespace {

// The private working directory, removed when the fuzzer ends.
char work_dir[4096];

void remove_work_dir() {
    unlink("setup.frm");
    unlink("trelox.dat");
    unlink("trelox.out");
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
    // The program's own console messages are not of interest here.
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
    char program[] = "trelox";
    char setup_name[] = "setup.frm";
    char *argv[] = {program, setup_name, nullptr};
    const int status = run(2, argv);
    if (status != 0 && status != 1) {
        __builtin_trap();
    }
    return 0;
}
