#ifndef TRELOX_CORE_NEAREST_NAME_H
#define TRELOX_CORE_NEAREST_NAME_H

// The known name a mistyped one most likely means: for the command line's
// options and a campaign file's keys alike.

#include <cstddef>
#include <string>
#include <vector>

// Changes between two names, a swapped pair of neighbours counting as one.
//
// Given:
//   a, b  the names
// Returned (function value):
//   the optimal string alignment distance (insertions, deletions,
//   substitutions and transpositions of neighbours, each 1)
size_t name_distance(const std::string &a, const std::string &b);

// The known name that an unknown one most likely means.
//
// Given:
//   unknown  the name as written
//   known    the names it may stand for
// Returned (function value):
//   index into known, -1 when none is near: the only one that unknown
//   begins (unknown of two letters or more, known longer), else the first
//   that lies within a third of unknown's letters of it
int nearest_name(const std::string &unknown, const std::vector<std::string> &known);

#endif
