// Micro-benchmarks of the kernels that dominate a plan's cost.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "astro/horizon_to_equator.h"
#include "astro/julian_day.h"
#include "astro/vec3.h"
#include "core/text_file.h"
#include "report/pointing_table.h"
#include "report/trail_angles.h"

namespace {

// The day steps through 1 to 28 and back to 1, so successive calls get different dates and each
// one exists in October.
void BM_date_to_jd(benchmark::State &state) {
    int16_t day = 1;
    for (auto _ : state) {
        float jd;
        float gst;
        date_to_jd(1996, 10, day, 0.0F, 0.0F, 0.0F, &jd, &gst);
        benchmark::DoNotOptimize(jd);
        benchmark::DoNotOptimize(gst);
        day = static_cast<int16_t>(day % 28 + 1);
    }
}
BENCHMARK(BM_date_to_jd);

// Times one fixed direction, about 39 degrees up as seen from latitude 53.2 degrees; the input
// never changes between passes.
void BM_horizon_to_equator(benchmark::State &state) {
    float az = 5.8064394F;
    for (auto _ : state) {
        float ha;
        float dec;
        horizon_to_equator(az, 0.68100196F, 0.92848122F, &ha, &dec);
        benchmark::DoNotOptimize(ha);
        benchmark::DoNotOptimize(dec);
        // Makes the compiler assume that memory was read and written here, so pending stores are
        // finished within the pass.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_horizon_to_equator);

// One cell of the trail-angle table: two pointing vectors and the angle.
void BM_trail_angle_cell(benchmark::State &state) {
    TrailPlane first;
    sph_to_vec(1.7863F, 0.29409F, &first.radiant);
    // The copy must follow the line above, since it gives both planes the same radiant; the
    // pointings are set in the loop.
    TrailPlane second = first;
    float p = 17.0F;
    for (auto _ : state) {
        // The factor 0.2618 rad is 15 degrees, one hour of right ascension. At p = 17 the angle is
        // about -0.72 rad, which needs no reduction because only its sine and cosine are used.
        sph_to_vec(p * 0.2618F - 5.17F, 0.0907F, &first.pointing);
        sph_to_vec(p * 0.2618F - 3.77F, 1.0514F, &second.pointing);
        Vec3 trail;
        float angle;
        trail_angle(first, second, &trail, &angle);
        benchmark::DoNotOptimize(angle);
        // Runs over 17 to 30, the 14 hourly rows of a night.
        p = p < 30.0F ? p + 1.0F : 17.0F;
    }
}
BENCHMARK(BM_trail_angle_cell);

// Formatting one four-station row of the pointing table, as the table does.
void BM_pointing_row(benchmark::State &state) {
    const float ra_base[4] = {-19.912125F, -14.567964F, -20.590639F, 1.847053F};
    // Filled once before the loop, so the timing covers the row head, the right ascension cells
    // and the joining, but not the declination text.
    TextLine dec_cell[4];
    for (TextLine &cell : dec_cell) {
        line_clear(&cell);
        line_append(&cell, "   5 12");
    }
    float h = 17.0F;
    for (auto _ : state) {
        TextLine head;
        format_row_head(h, 2450386.5, &head);
        float ra_whole[4];
        float ra_minutes[4];
        pointing_row_cells(h, 4, ra_base, ra_whole, ra_minutes);
        TextLine row;
        format_pointing_row(&head, 4, ra_whole, ra_minutes, dec_cell, &row);
        benchmark::DoNotOptimize(row.length);
        h = h < 30.0F ? h + 1.0F : 17.0F;
    }
}
BENCHMARK(BM_pointing_row);

// The same row through printf, for comparison.
void BM_pointing_row_printf(benchmark::State &state) {
    char text[256];
    for (auto _ : state) {
        int length = std::snprintf(text, sizeof text, "\n           %2.0f:00:00", 17.0);
        for (int j = 0; j < 4; ++j) {
            // Each call starts on the previous terminating NUL and overwrites it. A cell takes 15
            // characters here, so four add 60 and the row stays well within the buffer.
            length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length),
                                    "%5.0f %02.0f%4.0f %02.0f", 21.0, 8.37, 5.0, 12.0);
        }
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_pointing_row_printf);

} // namespace
