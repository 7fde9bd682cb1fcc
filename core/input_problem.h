#ifndef TRELOX_CORE_INPUT_PROBLEM_H
#define TRELOX_CORE_INPUT_PROBLEM_H

// Why an input cannot be used: one record for every reader that refuses
// what it is given (a setup file, a campaign file, a stream catalogue, an
// option of the command line), so that every program words and places its
// refusals alike: "PROGRAM: FILE:LINE:COLUMN: WHAT".

// Bytes of a problem's words, their terminating zero included.
constexpr int INPUT_PROBLEM_BYTES = 320;

struct InputProblem {
    int line;                       // line of the file, from 1; 0 for the file as a whole
    int column;                     // column of the value, from 1 (a campaign file); 0 for the line
    bool on_command_line;           // the command line's values are at fault, not the file's
    char what[INPUT_PROBLEM_BYTES]; // what is wrong and what to write, without the file name
};

#endif
