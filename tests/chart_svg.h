// Reading a chart's SVG file as a viewer's program does: every drawn <path>
// with its style and its points. cairo writes each stroke and fill as one
// <path style="..." d="M x y L x y C ... Z"> in the chart's pixel units; the
// glyphs of the text live in <defs> and are left out.
#ifndef TRELOX_TESTS_CHART_SVG_H
#define TRELOX_TESTS_CHART_SVG_H

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

struct SvgPoint {
    double x;
    double y;
};

// A colour as fractions 0 to 1.
struct SvgRgb {
    double r;
    double g;
    double b;
};

struct SvgPath {
    std::string style;
    // Points of each subpath, a new one at each M; the control points of
    // curves included.
    std::vector<std::vector<SvgPoint>> subpaths;
};

// The paths drawn on the chart, in drawing order.
inline std::vector<SvgPath> svg_paths(const std::string &svg) {
    std::vector<SvgPath> out;
    const size_t defs_end = svg.find("</defs>");
    size_t pos = defs_end == std::string::npos ? 0 : defs_end;
    while ((pos = svg.find("<path", pos)) != std::string::npos) {
        const size_t end = svg.find('>', pos);
        if (end == std::string::npos) {
            break;
        }
        const std::string element = svg.substr(pos, end - pos);
        pos = end;
        SvgPath path;
        const size_t s = element.find("style=\"");
        if (s != std::string::npos) {
            path.style = element.substr(s + 7, element.find('"', s + 7) - (s + 7));
        }
        const size_t d = element.find(" d=\"");
        if (d == std::string::npos) {
            continue;
        }
        const std::string data = element.substr(d + 4, element.find('"', d + 4) - (d + 4));
        const char *c = data.c_str();
        std::vector<double> numbers;
        auto flush = [&]() {
            for (size_t k = 0; k + 1 < numbers.size(); k += 2) {
                path.subpaths.back().push_back({numbers[k], numbers[k + 1]});
            }
            numbers.clear();
        };
        while (*c != '\0') {
            if (*c == 'M') {
                if (!path.subpaths.empty()) {
                    flush();
                }
                path.subpaths.emplace_back();
                ++c;
            } else if (*c == 'L' || *c == 'C' || *c == 'Z' || *c == ' ') {
                ++c;
            } else {
                char *next = nullptr;
                numbers.push_back(std::strtod(c, &next));
                if (next == c) {
                    break;
                }
                c = next;
            }
        }
        if (!path.subpaths.empty()) {
            flush();
        }
        // "Z M x y" at the end of a closed shape opens no new subpath.
        if (path.subpaths.size() > 1 && path.subpaths.back().size() == 1 &&
            data.find('Z') != std::string::npos) {
            path.subpaths.pop_back();
        }
        out.push_back(path);
    }
    return out;
}

// A number of the style ("stroke-width"), NaN when absent.
inline double style_number(const SvgPath &p, const std::string &name) {
    const size_t at = p.style.find(name + ":");
    if (at == std::string::npos || (at > 0 && p.style[at - 1] != ';' && p.style[at - 1] != ' ')) {
        return NAN;
    }
    return std::strtod(p.style.c_str() + at + name.size() + 1, nullptr);
}

// A colour of the style ("fill", "stroke") written as rgb(a%,b%,c%).
inline bool style_rgb(const SvgPath &p, const std::string &name, SvgRgb *rgb) {
    const std::string key = name + ":rgb(";
    size_t at = p.style.find(key);
    while (at != std::string::npos && at > 0 && p.style[at - 1] != ';' && p.style[at - 1] != ' ') {
        at = p.style.find(key, at + 1);
    }
    if (at == std::string::npos) {
        return false;
    }
    const char *c = p.style.c_str() + at + key.size();
    double v[3];
    for (double &x : v) {
        char *next = nullptr;
        x = std::strtod(c, &next) / 100.0;
        c = next + 2; // past "%," or "%)"
    }
    *rgb = {v[0], v[1], v[2]};
    return true;
}

inline bool same_rgb(SvgRgb a, double r, double g, double b) {
    return std::fabs(a.r - r) < 1e-4 && std::fabs(a.g - g) < 1e-4 && std::fabs(a.b - b) < 1e-4;
}

// A shape filled without a stroke (shades, markers) in a colour.
inline bool is_fill(const SvgPath &p, double r, double g, double b) {
    SvgRgb c;
    return p.style.find("stroke:none") != std::string::npos && style_rgb(p, "fill", &c) &&
           same_rgb(c, r, g, b);
}

// Bounding box of all points of a path.
struct SvgBox {
    double left;
    double top;
    double right;
    double bottom;
};

inline SvgBox path_box(const SvgPath &p) {
    SvgBox b = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto &sub : p.subpaths) {
        for (const SvgPoint &q : sub) {
            b.left = std::fmin(b.left, q.x);
            b.right = std::fmax(b.right, q.x);
            b.top = std::fmin(b.top, q.y);
            b.bottom = std::fmax(b.bottom, q.y);
        }
    }
    return b;
}

// The plot area's frame: the one closed stroke of width 1 in the text colour
// (10% grey) with the four corners of a rectangle.
inline bool plot_frame(const std::vector<SvgPath> &paths, SvgBox *frame) {
    for (const SvgPath &p : paths) {
        SvgRgb c;
        if (style_number(p, "stroke-width") == 1.0 && style_rgb(p, "stroke", &c) &&
            same_rgb(c, 0.1, 0.1, 0.1) && p.subpaths.size() == 1 && p.subpaths[0].size() == 4) {
            *frame = path_box(p);
            return true;
        }
    }
    return false;
}

#endif
