#ifndef TRELOX_CAMPAIGN_TOML_TEXT_H
#define TRELOX_CAMPAIGN_TOML_TEXT_H

// The campaign file's bytes as the TOML reader (toml++) is given them. The
// file is read whole only when it is a regular file of at most
// CAMPAIGN_FILE_MAX_BYTES, and its text reaches toml++ only in a form that
// toml++ 3.3 reads without undefined behaviour: that version takes some
// characters beyond ASCII for an unreachable branch where it looks for a
// blank (outside strings and comments, after a backslash within a
// multi-line string, and at the first character of a line that a
// line-ending backslash continues), and fails assertions on a few syntax
// errors. Such characters are refused outside strings and comments (TOML
// allows none there) and rewritten as their escape where a string holds
// them; those syntax errors are refused.

#include <string>

#include "core/input_problem.h"

// Bytes of the longest campaign file read: 1 MiB, hundreds of times a
// campaign of four stations with every key and comment.
constexpr long CAMPAIGN_FILE_MAX_BYTES = 1048576;

// Reads a campaign file whole.
//
// Given:
//   path     the file's name; a symbolic link is followed
// Returned:
//   bytes    the file's bytes, a UTF-8 byte order mark dropped
//   problem  when refused: what is wrong (line 0, the file as a whole)
//   (function value) true when the file is a regular file of at most
//            CAMPAIGN_FILE_MAX_BYTES and could be read; a directory, a
//            device (such as /dev/zero) or a pipe is refused before a byte
//            of it is read
[[nodiscard]] bool read_campaign_bytes(const char *path, std::string *bytes, InputProblem *problem);

// The text of a campaign file made ready for toml++.
//
// Given:
//   text     the file's bytes
// Returned:
//   ready    text itself, except that a character beyond ASCII that begins
//            the line a line-ending backslash continues (within a multi-line
//            basic string) is written as its escape (\u00DC for a U+00DC);
//            TOML gives the string the same value
//   problem  when refused: the first fault, its line and column (from 1,
//            columns counting characters)
//   (function value) false for a NUL byte anywhere, a character beyond
//            ASCII outside every string and comment, a backslash before
//            one within a string, bytes that are not UTF-8 where one is
//            rewritten; and for three syntax errors on which toml++ 3.3
//            fails an assertion (undefined behaviour where assertions are
//            off): a value, a blank and one digit before the value's end
//            ("2026-08-11 2"), a table's header whose name begins with
//            another character than a key's or a quote ("[[?station]]"),
//            an array's value that begins with }
//
// Method: a scan of the text by TOML's grammar as toml++ reads it (keys,
// tables, strings of the four kinds, arrays, inline tables, other values up
// to their end) that knows where each string begins and ends. Where the
// text leaves that grammar (a syntax error, which toml++ then reports), no
// character beyond ASCII is let through from there to the end of the file.
[[nodiscard]] bool toml_ready_text(const std::string &text, std::string *ready,
                                   InputProblem *problem);

#endif
