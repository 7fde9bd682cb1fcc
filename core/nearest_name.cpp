/*
 * Picks a suggestion in two passes: a unique completion of the unknown name wins outright,
 * otherwise the smallest edit distance within a length-dependent limit decides.
 */
#include "core/nearest_name.h"

#include <algorithm>

size_t name_distance(const std::string &a, const std::string &b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b; row and
    // column 0 stand for the empty prefix.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            size_t best =
                std::min(std::min(d[i - 1][j] + 1, d[i][j - 1] + 1), d[i - 1][j - 1] + change);
            // A swapped pair costs one step from before both characters: "ab" to "ba" gives 1, not
            // 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                best = std::min(best, d[i - 2][j - 2] + 1);
            }
            d[i][j] = best;
        }
    }
    return d[a.size()][b.size()];
}

int nearest_name(const std::string &unknown, const std::vector<std::string> &known) {
    int begun = -1;
    int begun_count = 0;
    for (size_t k = 0; k < known.size(); ++k) {
        if (unknown.size() >= 2 && known[k].size() > unknown.size() &&
            known[k].compare(0, unknown.size(), unknown) == 0) {
            begun = static_cast<int>(k);
            ++begun_count;
        }
    }
    // Several completions are ambiguous, so distance decides instead.
    if (begun_count == 1) {
        return begun;
    }
    int nearest = -1;
    // One past the largest accepted distance: 5 letters allow 1 change, 2 letters none.
    size_t nearest_distance = unknown.size() / 3 + 1;
    for (size_t k = 0; k < known.size(); ++k) {
        const size_t distance = name_distance(unknown, known[k]);
        if (distance < nearest_distance) {
            nearest = static_cast<int>(k);
            nearest_distance = distance;
        }
    }
    return nearest;
}
