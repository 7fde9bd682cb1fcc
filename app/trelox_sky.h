#ifndef TRELOX_APP_TRELOX_SKY_H
#define TRELOX_APP_TRELOX_SKY_H

// The sky program: reads the setup file and the stream catalogue of the
// classic program and writes PREFIX.txt, PREFIX.csv and PREFIX-stations.csv
// against the real sky.
//
// Given:
//   argc, argv  command line (see trelox-sky --help)
// Returned (function value):
//   exit status: 0 done (also after --help, --version), 1 an input that
//   cannot be used or an output that cannot be written, 2 a command-line mistake
[[nodiscard]] int run_sky(int argc, char **argv);

#endif
