#ifndef TRELOX_CORE_SHORTEST_TEXT_H
#define TRELOX_CORE_SHORTEST_TEXT_H

// A number as the messages show a value given: the shortest text that reads
// back as the same double, so that 90.0000001 is not shown as 90.

// Characters of a ShortestText, its terminating zero included: a sign, 17
// digits, a point and an exponent fit.
constexpr int SHORTEST_TEXT_BYTES = 32;

struct ShortestText {
    char text[SHORTEST_TEXT_BYTES];
};

// The shortest text of a double that reads back as it.
//
// Given:
//   value  any double
// Returned (function value):
//   the fewest digits that read back (strtod) as value, in plain or
//   exponent form, whichever is shorter (std::to_chars): 190, 90.0000001,
//   1e+20; nan and inf as "nan", "inf"
ShortestText shortest_text(double value);

// A single-precision value as its file wrote it: the double of the
// shortest text that reads back as the float (1000.1, not the float's
// 1000.0999755859375). It lies on the float's side of every limit that a
// float holds exactly, so a check of it decides as the float's would.
//
// Given:
//   value  a float as read from a file (the classic setup file)
// Returned (function value):
//   the double of the float's shortest text (std::to_chars)
double float_as_written(float value);

#endif
