/*
 * Hands the command line to run_aim, whose result becomes the exit status.
 */
#include "app/trelox_aim.h"

int main(int argc, char **argv) {
    return run_aim(argc, argv);
}
