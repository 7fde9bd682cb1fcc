#ifndef TRELOX_SKY_PLOTS_PLOT_FAILURE_H
#define TRELOX_SKY_PLOTS_PLOT_FAILURE_H

// Why a picture's file could not be made: the words that follow the file's
// name in the program's message, "cannot be written (disk full or no
// permission?)" where the file itself failed, "cannot be drawn (cairo: ...)"
// with the drawing library's own words where the drawing did
// (plot_check_status).

// Bytes of the words, their terminating zero included.
constexpr int PLOT_FAILURE_BYTES = 160;

// The words for a file that could not be opened, written in full or closed.
constexpr const char *PLOT_FILE_FAILED = "cannot be written (disk full or no permission?)";

struct PlotFailure {
    char what[PLOT_FAILURE_BYTES]; // NUL-terminated; empty while nothing failed
};

#endif
