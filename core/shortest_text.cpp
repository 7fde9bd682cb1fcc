/*
 * Both functions print through std::to_chars into a buffer with one byte held back, since it
 * writes no terminating zero.
 */
#include "core/shortest_text.h"

#include <charconv>
#include <cstdlib>

ShortestText shortest_text(double value) {
    ShortestText out;
    const std::to_chars_result r = std::to_chars(out.text, out.text + sizeof out.text - 1, value);
    *r.ptr = '\0';
    return out;
}

double float_as_written(float value) {
    char text[SHORTEST_TEXT_BYTES];
    // The float overload picks the digits: 0.1F gives "0.1", not 0.10000000149011612.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text - 1, value);
    *r.ptr = '\0';
    return std::strtod(text, nullptr);
}
