#include "core/shortest_text.h"

#include <charconv>

ShortestText shortest_text(double value) {
    ShortestText out;
    const std::to_chars_result r = std::to_chars(out.text, out.text + sizeof out.text - 1, value);
    *r.ptr = '\0';
    return out;
}
