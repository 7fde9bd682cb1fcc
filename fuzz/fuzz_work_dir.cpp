/*
 * Gives a fuzz target a scratch directory of its own and fills, empties and finally deletes it.
 * File names are relative, so enter_fuzz_work_dir must come first: it changes the process's
 * current directory, which the writers and the removal then act on. An input with two parts is cut
 * at a 0xFF byte, and a period check lets a target pass over slow runs.
 */
#include "fuzz/fuzz_work_dir.h"

#include "core/setup_file.h"
#include "core/text_file.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char work_dir[4096];

// Removes one entry of a tree that nftw visits, its contents first.
int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
    std::remove(path);
    return 0; // on through the rest, whatever failed
}

// Removes a file or a directory with all it holds; a symbolic link is
// removed, not followed.
void remove_tree(const char *name) {
    struct stat st;
    if (lstat(name, &st) != 0) {
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        // FTW_DEPTH visits a directory after its contents, so it is empty when removed; FTW_PHYS
        // keeps the walk from following links out of the tree.
        constexpr int OPEN_DIRS = 16;
        nftw(name, remove_entry, OPEN_DIRS, FTW_DEPTH | FTW_PHYS);
    } else {
        unlink(name);
    }
}

// Leaves the directory before deleting it; rmdir takes only an empty one, hence the clearing
// first.
void remove_work_dir() {
    remove_files_except(nullptr, 0);
    if (chdir("/") == 0) {
        rmdir(work_dir);
    }
}

} // namespace

void enter_fuzz_work_dir() {
    const char *tmp = std::getenv("TMPDIR");
    std::snprintf(work_dir, sizeof work_dir, "%s/trelox-fuzz-XXXXXX",
                  tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp");
    // mkdtemp replaces the X's in place, so work_dir then holds the real name that the exit
    // handler needs.
    if (mkdtemp(work_dir) == nullptr || chdir(work_dir) != 0) {
        std::abort();
    }
    // Registered only once chdir has succeeded, as the handler empties whatever directory is
    // current.
    std::atexit(remove_work_dir);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
}

void remove_files_except(const char *const keep[], int keep_count) {
    DIR *dir = opendir(".");
    if (dir == nullptr) {
        return;
    }
    for (dirent *entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        const char *name = entry->d_name;
        bool kept = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
        for (int i = 0; i < keep_count && !kept; ++i) {
            kept = std::strcmp(name, keep[i]) == 0;
        }
        if (!kept) {
            remove_tree(name);
        }
    }
    closedir(dir);
}

void write_fuzz_file(const char *name, const uint8_t *data, size_t size) {
    FILE *file = std::fopen(name, "wb");
    if (file != nullptr) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

// The first 0xFF belongs to neither file, later ones to the second: of 5 bytes with 0xFF at index
// 2, each file gets 2.
void write_two_files(const uint8_t *data, size_t size, const char *first, const char *second) {
    const uint8_t *split = static_cast<const uint8_t *>(std::memchr(data, 0xFF, size));
    const size_t first_size = split != nullptr ? static_cast<size_t>(split - data) : size;
    write_fuzz_file(first, data, first_size);
    if (split != nullptr) {
        write_fuzz_file(second, split + 1, size - first_size - 1);
    } else {
        // Otherwise the second file of an earlier input would be read with this one.
        unlink(second);
    }
}

void write_setup_and_catalogue(const uint8_t *data, size_t size) {
    write_two_files(data, size, "setup.frm", "trelox.dat");
}

bool short_period(const char *name, double max_days) {
    FILE *file = open_text_for_reading(name);
    if (file == nullptr) {
        return true;
    }
    RunSetup rs = {};
    SetupAsRead as_read = {};
    const SetupStatus status = read_setup(file, &rs, &as_read);
    std::fclose(file);
    // A refused setup counts as short, so the caller still runs the program on it.
    return status != SetupStatus::ok || static_cast<double>(rs.jd_end) - rs.jd_start <= max_days;
}
