#ifndef TRELOX_CORE_INPUT_WARNINGS_H
#define TRELOX_CORE_INPUT_WARNINGS_H

#include <cstdio>

#include "core/run_setup.h"
#include "core/setup_file.h"

// Warnings about likely mistakes in the inputs. The programs read the setup
// file and the catalogue exactly as written; these lines only tell the user
// where what was read is probably not what was meant, and what to write
// instead. Each line reads "PROGRAM: warning: ..." and ends in a line feed.

// Warns about the setup file just read.
//
// Given:
//   as_read  the lines as read and the positions as parsed
//   rs       the values read (dates, station_count, positions in rad)
//   status   what read_setup returned; after a refused period only the
//            date lines are looked at
//   program  name that begins each line ("trelox")
// Returned:
//   out      one line per finding, none for a well-formed setup
//
// Findings: date fields in hexadecimal, or with a leading zero where the
// octal reading changes the value or stops at an 8 or 9 (010, 08; not 01 to
// 07, which read as written), a month or day that is not in the calendar; a
// position whose -0 degrees lose their minus, minutes or seconds of 60 or
// more, a minus on minutes or seconds beside non-zero degrees; a latitude
// beyond 90 degrees; a value column that falls inside a number; a line that
// gives fewer values than it should; a line of 79 or more characters whose
// rest ended the station list before a further station's lines; fewer than
// two stations. Lines are named by their number in the file (a long line
// read in pieces moves the layout's lines onto earlier file lines). (How far
// each program's pointing can be trusted is for the program to say:
// report/flat_model_warnings for trelox.)
void warn_setup(const SetupAsRead *as_read, const RunSetup *rs, SetupStatus status,
                const char *program, FILE *out);

// Warns about the catalogue lines that yield no record and are skipped.
//
// Given:
//   path     the catalogue file
//   program  name that begins each line
// Returned:
//   out      one line per skipped line: its line number and its first 40
//            characters; nothing for blank lines or an unreadable file
//
// Method: reads the file once more, as the planning run read it.
void warn_catalogue(const char *path, const char *program, FILE *out);

// Tells where the catalogue was looked for and where the shipped one is.
//
// Given:
//   path       the catalogue file that could not be opened
//   installed  path of the installed shipped catalogue
//   program    name that begins the line
// Returned:
//   out        one line naming the current directory and the installed file
void warn_no_catalogue(const char *path, const char *installed, const char *program, FILE *out);

// Tells why the setup file cannot be opened.
//
// Given:
//   path     the setup file named on the command line
//   error    errno of the failed open or read
//   program  name that begins the line
// Returned:
//   out      one line naming the file and the reason
void warn_unreadable_setup(const char *path, int error, const char *program, FILE *out);

#endif
