#ifndef TRELOX_SKY_NUMBER_TEXT_H
#define TRELOX_SKY_NUMBER_TEXT_H

// Lines of the text report and the CSV built in memory and written at once,
// numbers in fixed notation exactly as printf's %.Nf writes them (the exact
// binary value rounded, ties to even) at a fraction of its cost.

#include <cstdio>

// Longest line the readers build, terminating NUL included.
constexpr int NUMBER_LINE_MAX = 512;

// A line being built.
struct NumberLine {
    char text[NUMBER_LINE_MAX];
    int length; // characters so far
};

// Empties a line.
inline void line_clear(NumberLine *line) {
    line->length = 0;
}

// Appends text.
//
// Given:
//   text  NUL-terminated
// Given and returned:
//   line  text appended, cut at the line's room
void line_text(NumberLine *line, const char *text);

// Appends one character (none when the line is full).
inline void line_char(NumberLine *line, char c) {
    if (line->length < NUMBER_LINE_MAX - 1) {
        line->text[line->length++] = c;
    }
}

// Appends a number as printf's "%W.Df" writes it.
//
// Given:
//   value     any double (nan and inf as printf writes them)
//   width     least width, blanks on the left (0 for none)
//   decimals  digits after the point, 0 to 17
// Given and returned:
//   line      the number appended
void line_fixed(NumberLine *line, double value, int width, int decimals);

// Appends a whole number as printf's "%Wd" (blank) or "%0Wd" (zero) writes it.
void line_int(NumberLine *line, long value, int width, bool zero_pad);

// Writes the line.
//
// Given:
//   line  the line
//   file  where it goes
void line_write(const NumberLine *line, FILE *file);

#endif
