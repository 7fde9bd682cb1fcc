#ifndef TRELOX_APP_TEXT_FILE_H
#define TRELOX_APP_TEXT_FILE_H

#include <cstdio>

// Text files of trelox: every line end is written as CR LF, and on reading
// every carriage return is dropped, so a line read ends in one line feed.

// Opens a file for reading and makes sure it can be read (a directory opens
// but cannot).
//
// Given:
//   path  file name
// Returned (function value):
//   the open stream at its start, or nullptr when it cannot be opened or read
FILE *open_text_for_reading(const char *path);

// Reads one line.
//
// Given:
//   file   open stream
//   limit  most characters taken in one read (the line feed counts)
// Returned:
//   line   buffer of at least limit + 1 chars: the line with its line feed
//          (if one came before the limit), NUL-terminated; unchanged when
//          the file had already ended
//   (function value) false when the file had ended before any character
//
// Method: characters up to and including a line feed, at most limit of
// them, carriage returns dropped before they count. The rest of a longer
// line is what the next read takes.
bool read_text_line(FILE *file, int limit, char *line);

// Writes printf-formatted text, every "\n" as CR LF.
//
// Given:
//   file    open stream
//   format  printf format; the text of one call stays below 512 characters
void write_text(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Flushes and closes a written file.
//
// Given:
//   file  open stream, closed on return
// Returned (function value):
//   false when any write, the flush or the close failed (a full disk)
bool close_written_file(FILE *file);

#endif
