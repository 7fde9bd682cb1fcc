/*
 * Hands the command line to run_sky and exits with its status.
 */
#include "app/trelox_sky.h"

int main(int argc, char **argv) {
    return run_sky(argc, argv);
}
