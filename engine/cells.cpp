#include "engine/cells.h"

#include <cmath>

#include <erfam.h>

#include "sky/convergence.h"
#include "sky/meteor_flux.h"
#include "sky/streams.h"

namespace {

// The magnitude the flux of a shower is counted from (its ZHR's).
constexpr double FLUX_REFERENCE_MAG = 6.5;
// 2.5 / ln 10: the magnitudes of a factor e.
constexpr double MAG_PER_LN = 1.0857362047581294;

double dot(const double *a, const double *b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void cell_rules(const double radiant[3], double v_km_s, double r, double min_angle_deg,
                bool by_height, CellRules *rules) {
    for (int k = 0; k < 3; ++k) {
        rules->radiant[k] = radiant[k];
    }
    rules->v_km_s = v_km_s;
    rules->ln_r = std::log(r);
    rules->cos_min_angle = std::cos(min_angle_deg * ERFA_DD2R);
    const double s = std::sin(NEAR_RADIANT_DEG * ERFA_DD2R);
    rules->sin2_near = s * s;
    rules->by_height = by_height;
}

double pair_collecting_km2(const PairCell *cells, int count, const CellRules *rules,
                           double sky_loss_a, double sky_loss_b) {
    const double *d = rules->radiant;
    // M_s = K_s - c ln y_s (meteor_limit_from), K_s = static_mag_s - sky
    // loss, y_s = 1 + V sin(e_s) trail_s, c = 2.5 / ln 10. Station a's is the
    // fainter limit when exp((K_a - K_b) / c) y_b <= y_a; the term is then
    // exp(ln r (K_a - 6.5) - c ln r ln y_a): one logarithm and one
    // exponential a cell.
    const double loss_ratio = std::exp((sky_loss_b - sky_loss_a) / MAG_PER_LN);
    const double c_ln_r = MAG_PER_LN * rules->ln_r;
    double sum = 0.0;
    for (int c = 0; c < count; ++c) {
        const PairCell *cell = &cells[c];
        const double sin_h = dot(cell->up, d);
        if (!(sin_h > 0.0)) {
            continue;
        }
        const double ca = dot(cell->a.u, d);
        const double cb = dot(cell->b.u, d);
        const double sa2 = 1.0 - ca * ca;
        const double sb2 = 1.0 - cb * cb;
        if (sa2 < rules->sin2_near || sb2 < rules->sin2_near) {
            continue;
        }
        const double sa = std::sqrt(sa2);
        const double sb = std::sqrt(sb2);
        if (std::fabs(cell->cos_sights - ca * cb) > rules->cos_min_angle * sa * sb) {
            continue;
        }
        const double ya = 1.0 + rules->v_km_s * sa * cell->a.limit.trail;
        const double yb = 1.0 + rules->v_km_s * sb * cell->b.limit.trail;
        const bool a_lower = cell->static_ratio * loss_ratio * yb <= ya;
        const double k =
            a_lower ? cell->a.limit.static_mag - sky_loss_a : cell->b.limit.static_mag - sky_loss_b;
        const double y = a_lower ? ya : yb;
        const double w = rules->by_height ? sin_h : 1.0;
        sum += cell->area_km2 * w *
               std::exp(rules->ln_r * (k - FLUX_REFERENCE_MAG) - c_ln_r * std::log(y));
    }
    return sum;
}

double sporadic_collecting_km2(const PairCell *cells, int count, const double direction[][3],
                               const double *weight, double min_angle_deg) {
    double sum = 0.0;
    for (int k = 0; k < SPORADIC_DIRECTIONS; ++k) {
        CellRules rules;
        cell_rules(direction[k], SPORADIC_V_KM_S, SPORADIC_R, min_angle_deg, false, &rules);
        sum += weight[k] * pair_collecting_km2(cells, count, &rules, 0.0, 0.0);
    }
    return sum;
}
