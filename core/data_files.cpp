/*
 * Finds a shipped data file by trying candidate paths in turn; an empty string means not found, so
 * an unknown program directory only drops the first candidate.
 */
#include "core/data_files.h"

#include <cstdio>

#if defined(__linux__)
#include <unistd.h>
#endif

#include "core/text_file.h"

namespace {

// Bytes kept of the executable's path.
constexpr size_t PROGRAM_PATH_BYTES = 4096;

// Whether a file can be opened and read.
bool readable(const std::string &path) {
    FILE *file = open_text_for_reading(path.c_str());
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

} // namespace

std::string program_directory() {
#if defined(__linux__)
    char path[PROGRAM_PATH_BYTES];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts a longer path silently and adds no terminating zero, so a result that fills
    // the buffer counts as unknown.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path) {
        return "";
    }
    const std::string exe(path, static_cast<size_t>(length));
    const size_t slash = exe.rfind('/');
    // "/opt/bin/x" gives "/opt/bin"; "/x", its slash at 0, gives "/" and not the "" that means
    // unknown.
    return slash == std::string::npos ? "" : exe.substr(0, slash == 0 ? 1 : slash);
#else
    return "";
#endif
}

std::string shipped_data_file(const char *name) {
    const std::string here = program_directory();
    if (!here.empty()) {
        const std::string beside = here + (here == "/" ? "" : "/") + name;
        if (readable(beside)) {
            return beside;
        }
    }
    const std::string installed = std::string(TRELOX_DATA_DIR) + "/" + name;
    return readable(installed) ? installed : "";
}
