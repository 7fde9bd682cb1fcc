// oneTBB's parallel_for for the web page's engine: see serial_tbb.h.
#include "serial_tbb.h"
