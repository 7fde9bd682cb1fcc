// trelox-aim's heat map draws the coast file found beside its catalogue
// where the map puts the given aiming point.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/chart_svg.h"
#include "tests/e2e.h"

namespace {

const std::string AIM_PROGRAM = TRELOX_AIM_BINARY;
const std::string SOURCE_TREE = TRELOX_SOURCE_DIR;

} // namespace

// The example aims at 51 30 N, 5 30 E; a coast file whose one line passes
// through that point has its middle vertex drawn at the centre of the
// "given" ring (black, 1.5 px), the same projection for both.
TEST(AimCoast, TheHeatMapDrawsTheCoastBesideTheCatalogueThroughTheGivenPoint) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/example.toml", read_file(SOURCE_TREE + "/data/example.toml"));
    write_file(dir + "/per.tsv", read_file(SOURCE_TREE + "/data/showers.tsv"));
    write_file(dir + "/coastlines.txt", "# a line through the aiming point\n"
                                        "coast 3\n5.0 51.0\n5.5 51.5\n6.0 51.75\n");
    const RunResult r =
        run_binary(AIM_PROGRAM, dir, {"-c", "per.tsv", "-o", "aim", "example.toml"}, 120);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors.find("coast"), std::string::npos) << r.errors;
    const std::vector<SvgPath> paths = svg_paths(read_file(dir + "/aim-map.svg"));
    std::vector<SvgPoint> coast;
    SvgBox ring = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const SvgPath &p : paths) {
        SvgRgb c;
        if (!style_rgb(p, "stroke", &c)) {
            continue;
        }
        if (same_rgb(c, 0.2, 0.2, 0.2) && style_number(p, "stroke-width") == 1.0) {
            ASSERT_EQ(p.subpaths.size(), 1u);
            coast = p.subpaths[0];
        }
        // The given ring: the first black 1.5 px stroke of curves only
        // after the stations' triangles (three or four corners each).
        if (same_rgb(c, 0.0, 0.0, 0.0) && style_number(p, "stroke-width") == 1.5 &&
            p.subpaths.size() == 1 && p.subpaths[0].size() > 6 && std::isinf(ring.left)) {
            ring = path_box(p);
        }
    }
    ASSERT_EQ(coast.size(), 3u);
    ASSERT_FALSE(std::isinf(ring.left));
    EXPECT_NEAR(coast[1].x, 0.5 * (ring.left + ring.right), 0.01);
    EXPECT_NEAR(coast[1].y, 0.5 * (ring.top + ring.bottom), 0.01);
    // West and south of the point lie left and below it on the page.
    EXPECT_LT(coast[0].x, coast[1].x);
    EXPECT_GT(coast[0].y, coast[1].y);
}
