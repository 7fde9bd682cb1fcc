#ifndef TRELOX_SKY_PENDING_FILES_H
#define TRELOX_SKY_PENDING_FILES_H

// The files of a run written under temporary names beside their final ones
// and renamed into place only when every one of them is complete: a run
// that fails leaves none of its files, and an earlier run's files as they
// were.

#include <string>
#include <vector>

struct PendingFiles {
    std::vector<std::string> final_paths; // where each file goes
    std::vector<std::string> temp_paths;  // where it is written meanwhile
    std::vector<bool> direct;             // written straight to its final name
};

// The temporary name to write a file under.
//
// Given:
//   final_path  the file's name when complete
// Given and returned:
//   files       the name pair recorded
// Returned (function value):
//   final_path with ".part-PID" added, in the same folder (so that the
//   rename stays on one file system); final_path itself when it names
//   something that is not a regular file (a symbolic link, a device, a
//   pipe): that is written through, as the user set it up, never replaced
std::string pending_path(PendingFiles *files, const std::string &final_path);

// Puts every file in place.
//
// Given and returned:
//   files  emptied
// Returned (function value):
//   true when every file was renamed onto its final name; on a failed
//   rename the files not yet in place are removed
[[nodiscard]] bool commit_pending(PendingFiles *files);

// A folder's name as the run's file names are made from it.
//
// Given:
//   dir  a folder as the user named it
// Returned (function value):
//   the same without trailing '/' (but a lone "/"), so that dir + "/" + a
//   name is the file's path
std::string folder_name(const std::string &dir);

// Removes every file written under a temporary name.
//
// Given and returned:
//   files  emptied; the final names are not touched
void discard_pending(PendingFiles *files);

#endif
