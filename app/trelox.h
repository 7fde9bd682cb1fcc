#ifndef TRELOX_APP_TRELOX_H
#define TRELOX_APP_TRELOX_H

// The program: without an argument, prints the usage text and writes the
// template "trelox.frm"; with one, plans the campaign of the setup file
// argv[1] into "trelox.out" (the stream catalogue "trelox.dat" beside it).
//
// Given:
//   argc, argv  command line; arguments after the first are ignored
// Returned (function value):
//   exit status: 0 after the template or a complete plan, 1 after a fatal stop
[[nodiscard]] int run(int argc, char **argv);

#endif
