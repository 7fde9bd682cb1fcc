// Fuzz target: the sky program's command line. The input is split at NUL
// bytes into arguments; the program runs in a private working directory
// that holds a valid setup file and catalogue.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/trelox_sky.h"

namespace {

char work_dir[4096];
constexpr int MAX_ARGS = 16;
constexpr size_t MAX_ARG_BYTES = 4096;

// Removes every file of the working directory: -o may name any prefix.
void remove_work_dir() {
    DIR *dir = opendir(".");
    if (dir != nullptr) {
        for (dirent *entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                unlink(entry->d_name);
            }
        }
        closedir(dir);
    }
    if (chdir("/") == 0) {
        rmdir(work_dir);
    }
}

void write_text(const char *name, const char *text) {
    FILE *file = std::fopen(name, "wb");
    if (file != nullptr) {
        std::fputs(text, file);
        std::fclose(file);
    }
}

// Removes what a run wrote besides the fixed inputs.
void remove_stray_outputs() {
    DIR *dir = opendir(".");
    if (dir == nullptr) {
        return;
    }
    for (dirent *entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
            std::strcmp(name, "setup.frm") != 0 && std::strcmp(name, "trelox.dat") != 0) {
            unlink(name);
        }
    }
    closedir(dir);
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
    // Paths could reach outside the working directory: left out.
    if (size > MAX_ARG_BYTES || std::memchr(data, '/', size) != nullptr) {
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
    // Files of other prefixes go at once, so that the directory stays small.
    remove_stray_outputs();
    if (status != 0 && status != 1 && status != 2) {
        __builtin_trap();
    }
    return 0;
}
