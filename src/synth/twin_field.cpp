// twin_field.cpp -- the twin's points, distances and block weights (narrow and AVX lanes)
//
// The block weights follow sample_kernels.cpp: a dot is skipped for a whole block only where a
// lower bound of its distance over the block proves its term below the cut (see there why that
// is exact), and the lanes run only exact IEEE operations in one sample's order. The bound of a
// wrapped difference: over a stretch of samples the copy index floor(d / P + 0.5) is monotonic
// in d, and with one index the wrapped difference d - P n is monotonic too, so the ends of the
// stretch bound it; a stretch that crosses to another copy gets the bound 0.
#include "synth/twin_field.h"

#include <algorithm>
#include <cmath>

#include "params/scene_params.h"
#include "synth/stone_exp.h"
#include "synth/view_plane.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Defined where the compiler offers per-function targets and AVX intrinsics on x86-64; elsewhere
// the narrow loop is compiled alone.
#define QUELBOR_WIDE_KERNELS 1
#endif

namespace synth {

TwinDotsRecord TwinDots;

namespace {

// Subtracts the nearest whole number of periods, which leaves about -0.64 to 0.64. For d = 1.0, d
// / P + 0.5 is 1.28125, the floor is 1 and the result is -0.28: the copy one period on is nearer
// than the dot itself.
double wrappedDifference(double d) {
    return d - twinPeriod * std::floor(d / twinPeriod + 0.5);
}

// The smallest |wrapped(p - centre)| over p in [lo, hi].
double wrappedGap(float lo, float hi, float centre) {
    const double dlo = static_cast<double>(lo) - static_cast<double>(centre);
    const double dhi = static_cast<double>(hi) - static_cast<double>(centre);
    const double nlo = std::floor(dlo / twinPeriod + 0.5);
    const double nhi = std::floor(dhi / twinPeriod + 0.5);
    // The ends say nothing about the middle once the copy index changes: d from 0.6 to 1.9 ends at
    // 0.6 and 0.62 from a copy, yet passes straight over one at 1.28. Zero is a bound that can't
    // cause a wrong skip.
    if (nlo != nhi) {
        return 0.0;
    }
    const double wlo = dlo - twinPeriod * nlo;
    const double whi = dhi - twinPeriod * nhi;
    if (wlo <= 0.0 && whi >= 0.0) {
        return 0.0;
    }
    // With one copy and no sign change the nearer end is the minimum: d from 1.0 to 1.1 wraps to
    // -0.28 and -0.18, so the gap is 0.18.
    return std::min(std::fabs(wlo), std::fabs(whi));
}

// Only x and y wrap; z uses the plain difference. The distance is rounded to single precision
// before it is raised to the power, and the wide loop must round at the same place to give the
// same bits.
double twinPower(float x, float y, float z, int k) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const double cx = twinComponent(x, TwinDots.x[k], p.RX);
    const double cy = twinComponent(y, TwinDots.y[k], p.RY);
    const double cz = scaledComponent(z, DotTable.z[k], p.RZ);
    const float d = static_cast<float>(std::sqrt(cx * cx + cy * cy + cz * cz));
    return powerOf(d, fullExponent);
}

// Adds one dot's term to w and returns false once w reaches 1. Terms are exponentials and so not
// negative, which means later dots could not bring the capped sum back below 1. A NaN argument,
// such as a zero factor times an infinite power, fails the skip test and has its term recomputed
// by twinDotTerm.
bool addTerm(float &w, double argument, double term, float x, float y, float z, int dot) {
    if (argument < skipBelow) {
        return true;
    }
    if (std::isnan(argument)) {
        term = twinDotTerm(x, y, z, dot);
    }
    w = static_cast<float>(static_cast<double>(w) + term);
    return !(w >= 1.0f);
}

float capped(float w) {
    return w > 1.0f ? 1.0f : w;
}

void twinWeightsNarrow(SampleBlock &b, const DotCandidates &c) {
    for (int s = 0; s < b.count; ++s) {
        float w = 0.0f;
        for (int j = 0; j < c.count; ++j) {
            const double argument = c.factor[j] * twinPower(b.x[s], b.y[s], b.z[s], c.dot[j]);
            // A NaN argument also fails this comparison and gets 0.0 as a placeholder, which
            // addTerm replaces.
            const double term = argument >= skipBelow ? stoneExp(argument) : 0.0;
            if (!addTerm(w, argument, term, b.x[s], b.y[s], b.z[s], c.dot[j])) {
                break;
            }
        }
        b.w[s] = capped(w);
    }
}

#ifdef QUELBOR_WIDE_KERNELS

constexpr int lanes = 4;

// The division runs in every lane, so a zero radius may produce 0 / 0; the blend then puts 0
// wherever diff is zero, matching the scalar test made before dividing.
__attribute__((target("avx"))) inline __m256d zeroOrQuotient(__m256d diff, __m256d radius) {
    const __m256d zero = _mm256_setzero_pd();
    return _mm256_blendv_pd(_mm256_div_pd(diff, radius), zero,
                            _mm256_cmp_pd(diff, zero, _CMP_EQ_OQ));
}

// Four-lane twinComponent. The operations and their order follow wrappedDifference, with the
// product and the subtraction kept separate, so each lane rounds as the scalar code does.
__attribute__((target("avx"))) inline __m256d wrappedLanes(__m256d p, float centre,
                                                           __m256d radius) {
    const __m256d period = _mm256_set1_pd(twinPeriod);
    const __m256d d = _mm256_sub_pd(p, _mm256_set1_pd(centre));
    const __m256d n = _mm256_floor_pd(_mm256_add_pd(_mm256_div_pd(d, period), _mm256_set1_pd(0.5)));
    return zeroOrQuotient(_mm256_sub_pd(d, _mm256_mul_pd(period, n)), radius);
}

__attribute__((target("avx"))) void twinWeightsWide(SampleBlock &b, const DotCandidates &c) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const __m256d rx = _mm256_set1_pd(p.RX);
    const __m256d ry = _mm256_set1_pd(p.RY);
    const __m256d rz = _mm256_set1_pd(p.RZ);
    for (int s = 0; s < b.count; s += lanes) {
        const int used = std::min(lanes, b.count - s);
        alignas(16) float gx[lanes], gy[lanes], gz[lanes];
        for (int l = 0; l < lanes; ++l) {
            // A short last group repeats its final sample to fill the lanes. With count 6 the
            // second pass has used = 2 and loads samples 4, 5, 5, 5.
            const int from = s + std::min(l, used - 1);
            gx[l] = b.x[from];
            gy[l] = b.y[from];
            gz[l] = b.z[from];
        }
        const __m256d px = _mm256_cvtps_pd(_mm_load_ps(gx));
        const __m256d py = _mm256_cvtps_pd(_mm_load_ps(gy));
        const __m256d pz = _mm256_cvtps_pd(_mm_load_ps(gz));
        float w[lanes] = {0.0f, 0.0f, 0.0f, 0.0f};
        // One bit per lane still summing; padding lanes start closed. Two used lanes give binary
        // 11, and the dot loop ends when no bit is left.
        unsigned open = (1u << used) - 1;
        for (int j = 0; j < c.count && open != 0; ++j) {
            const __m256d cx = wrappedLanes(px, c.x[j], rx);
            const __m256d cy = wrappedLanes(py, c.y[j], ry);
            const __m256d cz = zeroOrQuotient(_mm256_sub_pd(pz, _mm256_set1_pd(c.z[j])), rz);
            const __m256d sum = _mm256_add_pd(
                _mm256_add_pd(_mm256_mul_pd(cx, cx), _mm256_mul_pd(cy, cy)), _mm256_mul_pd(cz, cz));
            // The trip through single precision repeats twinPower's rounding of d; the products
            // below follow powerOf's order, d8 * d2.
            const __m256d d = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sqrt_pd(sum)));
            const __m256d d2 = _mm256_mul_pd(d, d);
            const __m256d d4 = _mm256_mul_pd(d2, d2);
            const __m256d d8 = _mm256_mul_pd(d4, d4);
            const __m256d arguments =
                _mm256_mul_pd(_mm256_set1_pd(c.factor[j]), _mm256_mul_pd(d8, d2));
            alignas(32) double argument[lanes];
            alignas(32) double term[lanes];
            _mm256_store_pd(argument, arguments);
            // The operand order matters: the maximum instruction returns its second operand when
            // either is NaN, so stoneExp4 gets skipBelow instead of NaN. The untouched value stays
            // in argument, where addTerm tests it.
            _mm256_store_pd(term, _mm256_max_pd(arguments, _mm256_set1_pd(skipBelow)));
            stoneExp4(term);
            for (int l = 0; l < used; ++l) {
                // A closed lane takes no more terms even while its neighbours go on, just as the
                // narrow loop breaks for that sample.
                if ((open & (1u << l)) != 0 &&
                    !addTerm(w[l], argument[l], term[l], gx[l], gy[l], gz[l], c.dot[j])) {
                    open &= ~(1u << l);
                }
            }
        }
        for (int l = 0; l < used; ++l) {
            b.w[s + l] = capped(w[l]);
        }
    }
}

#endif

} // namespace

// Needs DotTable filled first, and must run again if the table changes. Entries from count on are
// not written.
void placeTwinDots() {
    for (int k = 0; k < DotTable.count; ++k) {
        TwinDots.x[k] = static_cast<float>(twinPeriod * static_cast<double>(DotTable.x[k]));
        TwinDots.y[k] = static_cast<float>(twinPeriod * static_cast<double>(DotTable.y[k]));
    }
}

FieldPoint twinPoint(int column, int row, int side) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const int h = side / 2;
    FieldPoint q;
    // The tile spans one period whatever its side, and Zoom plays no part. With side 256 a step is
    // 0.005: row 0 lies at X - 0.64 and row 255 at X + 0.635, so the next tile's row 0 follows one
    // step later with no row doubled.
    q.x = static_cast<float>(static_cast<double>(p.X) + (row - h) * twinPeriod / side);
    q.y = static_cast<float>(static_cast<double>(p.Y) - (column - h) * twinPeriod / side);
    q.z = p.Z;
    return q;
}

// No range is needed for x and y because the field repeats, but an infinite one could not be
// wrapped. A NaN z fails the comparisons.
bool insideTwin(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && z >= 0.0f && z <= 1.0f;
}

double twinComponent(float p, float centre, float radius) {
    const double diff = wrappedDifference(static_cast<double>(p) - static_cast<double>(centre));
    // Testing for zero first keeps a zero radius from giving 0 / 0; any other difference then
    // becomes infinite.
    return diff == 0.0 ? 0.0 : diff / static_cast<double>(radius);
}

double twinDotTerm(float x, float y, float z, int k) {
    const double power = twinPower(x, y, z, k);
    const double sharpness = DotTable.sharpness[k];
    // Zero times infinity would be NaN, while a dot of sharpness 0 weighs exp(0) = 1 at every
    // distance. In the ordinary case, sharpness 0.5 at d = 2 gives the argument -0.512 and a
    // weight of about 0.6.
    if (sharpness == 0.0 && std::isinf(power)) {
        return 1.0;
    }
    return stoneExp(-0.001 * sharpness * power);
}

// Culls the dots once for the whole block, then sums the survivors for each sample. placeTwinDots
// must have run before, since both the culling and the kernels read TwinDots.
void blockTwinDotWeights(SampleBlock &b) {
    if (b.count == 0) {
        return;
    }
    DotCandidates c;
    // The exponent must match the tenth power that both kernels compute, and wrappedGap must match
    // their wrapping, or the culling bound would not hold for the terms summed.
    cullDots(b, fullExponent, TwinDots.x, TwinDots.y, wrappedGap, c);
#ifdef QUELBOR_WIDE_KERNELS
    // Chosen at run time, because a build for plain x86-64 may run on a processor without AVX.
    if (wideKernels()) {
        twinWeightsWide(b, c);
        return;
    }
#endif
    twinWeightsNarrow(b, c);
}

} // namespace synth
