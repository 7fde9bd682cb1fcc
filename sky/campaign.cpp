/*
 * Finds a pair's two stations by counting pairs up to its index.
 */
#include "sky/campaign.h"

void pair_stations(int station_count, int pair, int *a, int *b) {
    int p = 0;
    for (int i = 0; i < station_count; ++i) {
        for (int j = i + 1; j < station_count; ++j) {
            // Of 4 stations, pair 3 gives 1, 2; an index never reached gives 0, 1.
            if (p == pair) {
                *a = i;
                *b = j;
                return;
            }
            ++p;
        }
    }
    *a = 0;
    *b = 1;
}
