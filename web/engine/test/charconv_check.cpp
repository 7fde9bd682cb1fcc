// The texts of reals through <charconv>, one line per value: compiled
// natively (the C++ library's own conversions) and for the web page's
// engine (web/engine/compat/charconv), the two outputs must be the same
// bytes. The values: edge cases, every binary exponent, decimal fractions
// and pseudo-random bit patterns.

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Values of pseudo-random bit patterns (xorshift64).
constexpr int RANDOM_VALUES = 20000;
// Decimal fractions k / 1000 and k / 7 checked.
constexpr int FRACTIONS = 20000;
// The fixed-point precisions checked, 0 to this.
constexpr int MAX_PRECISION = 12;

uint64_t next_bits(uint64_t *state) {
    *state ^= *state << 13;
    *state ^= *state >> 7;
    *state ^= *state << 17;
    return *state;
}

double from_bits(uint64_t bits) {
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An error of from_chars by name (the numbers differ between C libraries).
const char *errc_name(std::errc e) {
    return e == std::errc()                      ? "ok"
           : e == std::errc::invalid_argument    ? "invalid"
           : e == std::errc::result_out_of_range ? "out-of-range"
                                                 : "other";
}

// One value's line: its shortest text, its fixed texts, what the shortest
// reads back as.
void print_value(double value) {
    char text[512];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    std::string line(text, r.ptr);
    for (int p = 0; p <= MAX_PRECISION; p += (std::fabs(value) > 1e30 ? 6 : 1)) {
        r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, p);
        line += ' ';
        line += r.ec == std::errc() ? std::string(text, r.ptr) : std::string("too-large");
    }
    double back = 0.0;
    const std::string shortest = line.substr(0, line.find(' '));
    const std::from_chars_result read =
        std::from_chars(shortest.data(), shortest.data() + shortest.size(), back);
    uint64_t bits = 0;
    std::memcpy(&bits, &back, sizeof bits);
    std::printf("%s | %s %d %016" PRIx64 "\n", line.c_str(), errc_name(read.ec),
                static_cast<int>(read.ptr - shortest.data()), bits);
}

// How from_chars reads a text: its error, how far it read, the value's bits.
void print_read(const char *word) {
    double value = -1.0;
    const std::from_chars_result read = std::from_chars(word, word + std::strlen(word), value);
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::printf("read \"%s\": %s %d %016" PRIx64 "\n", word, errc_name(read.ec),
                static_cast<int>(read.ptr - word), bits);
}

} // namespace

int main() {
    const double edges[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.5,
                            0.1,
                            0.001,
                            1e-7,
                            123.5,
                            100.0,
                            1e15,
                            1e16,
                            1e17,
                            1e20,
                            1e21,
                            1e22,
                            1e23,
                            9007199254740993.0,
                            0.1 + 0.2,
                            2.5,
                            0.125,
                            1.0 / 3.0,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::epsilon(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (double value : edges) {
        print_value(value);
    }
    for (int e = -1074; e <= 1023; ++e) {
        print_value(std::ldexp(1.0, e));
        print_value(std::nextafter(std::ldexp(1.0, e), 0.0));
    }
    for (int k = -FRACTIONS; k <= FRACTIONS; ++k) {
        print_value(k / 1000.0);
        print_value(k / 7.0);
    }
    uint64_t state = 88172645463325252ULL;
    for (int k = 0; k < RANDOM_VALUES; ++k) {
        const double value = from_bits(next_bits(&state));
        if (std::isfinite(value)) {
            print_value(value);
        }
    }
    const char *words[] = {
        "1",      "-1",     "+1",   " 1",    "1e",    "1e+",
        "1.5e3x", ".5",     "-.5",  "5.",    "0x1p3", "-0x10",
        "inf",    "-inf",   "infx", "nan",   "1e400", "-1e400",
        "1e-400", "4e-320", "",     "-",     ".",     "e5",
        "00012",  "1_000",  "1,5",  "12abc", "1E5",   "0.0000000000000000000000000000001"};
    for (const char *word : words) {
        print_read(word);
    }
    return 0;
}
