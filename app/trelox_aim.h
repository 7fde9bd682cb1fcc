#ifndef TRELOX_APP_TRELOX_AIM_H
#define TRELOX_APP_TRELOX_AIM_H

// The aiming-point program: reads the setup file and the stream catalogue
// as trelox-sky does, searches the aiming point of the most expected
// well-triangulated double-station meteors and writes PREFIX.txt,
// PREFIX.json, PREFIX.frm, PREFIX-map.png, PREFIX-map.svg and
// PREFIX-grid.geojson.
//
// Given:
//   argc, argv  command line (see trelox-aim --help)
// Returned (function value):
//   exit status: 0 done (also after --help, --version), 1 an input that
//   cannot be used or an output that cannot be written, 2 a command-line mistake
[[nodiscard]] int run_aim(int argc, char **argv);

#endif
