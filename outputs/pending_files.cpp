/*
 * Keeps three parallel lists, one entry per file at the same index. pending_path fills them before
 * a file is written; commit_pending or discard_pending empties them once writing has ended, after
 * which the struct can serve again. folder_name stands apart and only trims a path.
 */
#include "outputs/pending_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

std::string pending_path(PendingFiles *files, const std::string &final_path) {
    struct stat st;
    // lstat looks at a link itself, not at its target, so a link counts as direct; a name not yet
    // there fails lstat and gets a temporary name.
    const bool direct = ::lstat(final_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    const std::string temp =
        direct ? final_path : final_path + ".part-" + std::to_string(static_cast<long>(getpid()));
    files->final_paths.push_back(final_path);
    files->temp_paths.push_back(temp);
    files->direct.push_back(direct);
    return temp;
}

bool commit_pending(PendingFiles *files) {
    bool ok = true;
    for (size_t i = 0; i < files->temp_paths.size(); ++i) {
        if (files->direct[i]) {
            continue;
        }
        if (ok) {
            ok = std::rename(files->temp_paths[i].c_str(), files->final_paths[i].c_str()) == 0;
        }
        if (!ok) {
            std::remove(files->temp_paths[i].c_str());
        }
    }
    files->final_paths.clear();
    files->temp_paths.clear();
    files->direct.clear();
    return ok;
}

void discard_pending(PendingFiles *files) {
    for (size_t i = 0; i < files->temp_paths.size(); ++i) {
        if (!files->direct[i]) {
            std::remove(files->temp_paths[i].c_str());
        }
    }
    files->final_paths.clear();
    files->temp_paths.clear();
    files->direct.clear();
}

std::string folder_name(const std::string &dir) {
    std::string folder = dir;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}
