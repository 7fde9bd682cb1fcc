#ifndef TRELOX_CORE_DATA_FILES_H
#define TRELOX_CORE_DATA_FILES_H

// The shipped data files (the stream catalogues and the like): where a
// program finds one that the current directory does not hold. One rule for
// every program and every such file: beside the running program first (a
// build tree, whose build copies the data files next to the programs it
// makes), then the installed data directory TRELOX_DATA_DIR (the
// directory the install rules put them in).

#include <string>

// The running program's own directory.
//
// Returned (function value):
//   the directory of the executable as the system resolves it
//   (/proc/self/exe), without a trailing slash; "" where it cannot be
//   known (no /proc, or a system other than Linux)
std::string program_directory();

// Where a shipped data file is found.
//
// Given:
//   name  the file's name, such as "showers.tsv"
// Returned (function value):
//   program_directory()/name when that can be read, else
//   TRELOX_DATA_DIR/name when that can be read; "" when neither can
std::string shipped_data_file(const char *name);

#endif
