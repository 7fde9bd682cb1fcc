// The private working directory of the whole-run fuzz targets: the
// programs write their files into the current directory, so each target
// runs inside a directory of its own, removed with all it holds when the
// fuzzer ends.
#ifndef TRELOX_FUZZ_WORK_DIR_H
#define TRELOX_FUZZ_WORK_DIR_H

#include <cstddef>
#include <cstdint>

// Makes a fresh "trelox-fuzz-*" directory under TMPDIR (else /tmp), enters
// it, arranges its removal at exit, and sends standard output to /dev/null
// (the programs' console texts are not of interest). Aborts on failure.
void enter_fuzz_work_dir();

// Removes every file of the current directory except the names given, and
// every directory with all it holds (a --plots directory among them).
//
// Given:
//   keep        file names to leave
//   keep_count  how many
void remove_files_except(const char *const keep[], int keep_count);

// Writes bytes to a file of the working directory.
void write_fuzz_file(const char *name, const uint8_t *data, size_t size);

// Splits an input of two files at its first 0xFF byte: the bytes before
// it become the first file, those after it the second (removed when there
// is no 0xFF).
//
// Given:
//   data, size  the input
//   first       the first file's name
//   second      the second file's name
void write_two_files(const uint8_t *data, size_t size, const char *first, const char *second);

// Splits a whole-run input into the setup file and the catalogue
// (write_two_files): setup.frm and trelox.dat.
void write_setup_and_catalogue(const uint8_t *data, size_t size);

// Whether a setup file's period is short enough to run in a fuzz target:
// longer periods are legitimate but slow.
//
// Given:
//   name      the setup file
//   max_days  the longest period run, days
// Returned (function value):
//   true also when the file cannot be read or is refused (the program's
//   own messages are then what is exercised)
bool short_period(const char *name, double max_days);

#endif
