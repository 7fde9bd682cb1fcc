// oneTBB's global_control for the web page's engine: see serial_tbb.h.
#include "serial_tbb.h"
