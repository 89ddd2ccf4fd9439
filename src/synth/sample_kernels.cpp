// sample_kernels.cpp -- block dot weights (culled by a distance bound) and block relief
//
// [SECTION] Dot culling: a lower bound of every dot's scaled distance over a block
// [SECTION] Narrow kernels: no lanes of their own (WebAssembly, processors without AVX)
// [SECTION] Wide kernels: four samples in the lanes of AVX registers
//
// Why skipping is exact: a dot term exp(a) with a < -110 is below 2e-48, less than half the
// smallest step of a single-precision weight sum (even from 0), so adding it changes nothing.
// Terms are never negative, so once a sum reaches 1 the capped result is 1 whatever follows.
// Only exact IEEE operations (add, multiply, divide, square root, conversions) run in the lanes,
// in the order one sample's arithmetic has. The exponentials are stoneExp (stone_exp.h), whose
// lanes are its scalar steps operation for operation, so a lane's value is the scalar value.
// A dot lane below the cut gets the argument -110 in place of its own: its term is not added.
#include "synth/sample_kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "params/scene_params.h"
#include "synth/relief.h"
#include "synth/stone_exp.h"
#include "synth/stone_field.h"
#include "synth/view_plane.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUELBOR_WIDE_KERNELS 1
#endif

namespace synth {

// [SECTION] Dot culling

// Rounding is monotonic, so no sample in the range has a smaller difference.
double axisGap(float lo, float hi, float centre) {
    if (centre < lo) {
        return static_cast<double>(lo) - static_cast<double>(centre);
    }
    if (centre > hi) {
        return static_cast<double>(centre) - static_cast<double>(hi);
    }
    return 0.0;
}

namespace {

// |diff / R| is |diff| / |R| exactly; 0 stays 0 as with the samples' own zero-radius rule.
double scaledGap(double gap, float radius) {
    return gap == 0.0 ? 0.0 : gap / std::fabs(static_cast<double>(radius));
}

} // namespace

// Every later step of a sample's argument is monotonic in the distances, so the bound's argument
// is at least the sample's; a bound below -110 proves the term negligible at every sample.
void cullDots(const SampleBlock &b, int exponent, const float *dotX, const float *dotY,
              AxisGap xyGap, DotCandidates &c) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const auto [xlo, xhi] = std::minmax_element(b.x, b.x + b.count);
    const auto [ylo, yhi] = std::minmax_element(b.y, b.y + b.count);
    const auto [zlo, zhi] = std::minmax_element(b.z, b.z + b.count);
    c.count = 0;
    for (int k = 0; k < DotTable.count; ++k) {
        const double gx = scaledGap(xyGap(*xlo, *xhi, dotX[k]), p.RX);
        const double gy = scaledGap(xyGap(*ylo, *yhi, dotY[k]), p.RY);
        const double gz = scaledGap(axisGap(*zlo, *zhi, DotTable.z[k]), p.RZ);
        const float d = static_cast<float>(std::sqrt(gx * gx + gy * gy + gz * gz));
        const double factor = -0.001 * static_cast<double>(DotTable.sharpness[k]);
        if (factor * powerOf(d, exponent) < skipBelow) {
            continue;
        }
        const int j = c.count++;
        c.dot[j] = k;
        c.x[j] = dotX[k];
        c.y[j] = dotY[k];
        c.z[j] = DotTable.z[k];
        c.factor[j] = factor;
    }
}

namespace {

std::atomic<bool> wideWanted{true};

// Adds one candidate's term to a sample's sum; false once the sum has reached 1. The term is
// stoneExp(argument) wherever the argument is a number not below the cut.
bool addTerm(float &w, double argument, double term, float x, float y, float z, int dot,
             int exponent) {
    if (argument < skipBelow) {
        return true;
    }
    // Not a number: the zero-sharpness and zero-radius rules of dotTerm decide.
    if (std::isnan(argument)) {
        term = dotTerm(x, y, z, dot, exponent);
    }
    w = static_cast<float>(static_cast<double>(w) + term);
    return !(w >= 1.0f);
}

float capped(float w) {
    return w > 1.0f ? 1.0f : w;
}

// [SECTION] Narrow kernels

// Dot by dot over the samples whose sum is still below 1, so that each dot's exponentials go in
// one batch (two at a time in WebAssembly SIMD lanes, four in AVX2+FMA): each sample still adds its
// terms in table order and stops at 1, as one sample at a time would.
void dotWeightsNarrow(SampleBlock &b, const DotCandidates &c, int exponent) {
    float w[maxBlockSamples];
    int open[maxBlockSamples]; // the samples still below 1, in block order
    int openCount = b.count;
    for (int s = 0; s < b.count; ++s) {
        w[s] = 0.0f;
        open[s] = s;
    }
    double argument[maxBlockSamples], term[maxBlockSamples], exps[maxBlockSamples];
    int expOf[maxBlockSamples];
    for (int j = 0; j < c.count && openCount > 0; ++j) {
        int wanted = 0; // arguments at or above the cut, whose exponentials are needed
        for (int i = 0; i < openCount; ++i) {
            const int s = open[i];
            argument[i] = c.factor[j] * dotPower(b.x[s], b.y[s], b.z[s], c.dot[j], exponent);
            term[i] = 0.0;
            if (argument[i] >= skipBelow) {
                expOf[wanted] = i;
                exps[wanted++] = argument[i];
            }
        }
        stoneExpArray(exps, wanted);
        for (int k = 0; k < wanted; ++k) {
            term[expOf[k]] = exps[k];
        }
        int stillOpen = 0;
        for (int i = 0; i < openCount; ++i) {
            const int s = open[i];
            if (addTerm(w[s], argument[i], term[i], b.x[s], b.y[s], b.z[s], c.dot[j], exponent)) {
                open[stillOpen++] = s;
            }
        }
        openCount = stillOpen;
    }
    for (int s = 0; s < b.count; ++s) {
        b.w[s] = capped(w[s]);
    }
}

void reliefNarrow(SampleBlock &b) {
    for (int s = 0; s < b.count; ++s) {
        b.relief[s] = reliefMagnitude(b.x[s], b.y[s], b.z[s]);
    }
}

// [SECTION] Wide kernels

#ifdef QUELBOR_WIDE_KERNELS

constexpr int lanes = 4;

// Four samples from s on; a short last group repeats its last sample in the spare lanes.
struct Group {
    int used;
    alignas(16) float x[lanes], y[lanes], z[lanes];
};

Group loadGroup(const SampleBlock &b, int s) {
    Group g;
    g.used = std::min(lanes, b.count - s);
    for (int l = 0; l < lanes; ++l) {
        const int from = s + std::min(l, g.used - 1);
        g.x[l] = b.x[from];
        g.y[l] = b.y[from];
        g.z[l] = b.z[from];
    }
    return g;
}

__attribute__((target("avx"))) inline __m256d roundedToSingle(__m256d v) {
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(v));
}

__attribute__((target("avx"))) inline __m256d scaledLanes(__m256d p, float centre, __m256d radius) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d diff = _mm256_sub_pd(p, _mm256_set1_pd(centre));
    const __m256d quotient = _mm256_div_pd(diff, radius);
    return _mm256_blendv_pd(quotient, zero, _mm256_cmp_pd(diff, zero, _CMP_EQ_OQ));
}

__attribute__((target("avx"))) void dotWeightsWide(SampleBlock &b, const DotCandidates &c,
                                                   int exponent) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const __m256d rx = _mm256_set1_pd(p.RX);
    const __m256d ry = _mm256_set1_pd(p.RY);
    const __m256d rz = _mm256_set1_pd(p.RZ);
    const bool sixteen = exponent == previewExponent;
    for (int s = 0; s < b.count; s += lanes) {
        const Group g = loadGroup(b, s);
        const __m256d px = _mm256_cvtps_pd(_mm_load_ps(g.x));
        const __m256d py = _mm256_cvtps_pd(_mm_load_ps(g.y));
        const __m256d pz = _mm256_cvtps_pd(_mm_load_ps(g.z));
        float w[lanes] = {0.0f, 0.0f, 0.0f, 0.0f};
        unsigned open = (1u << g.used) - 1; // lanes whose sum is still below 1
        for (int j = 0; j < c.count && open != 0; ++j) {
            const __m256d cx = scaledLanes(px, c.x[j], rx);
            const __m256d cy = scaledLanes(py, c.y[j], ry);
            const __m256d cz = scaledLanes(pz, c.z[j], rz);
            const __m256d sum = _mm256_add_pd(
                _mm256_add_pd(_mm256_mul_pd(cx, cx), _mm256_mul_pd(cy, cy)), _mm256_mul_pd(cz, cz));
            const __m256d d = roundedToSingle(_mm256_sqrt_pd(sum));
            const __m256d d2 = _mm256_mul_pd(d, d);
            const __m256d d4 = _mm256_mul_pd(d2, d2);
            const __m256d d8 = _mm256_mul_pd(d4, d4);
            const __m256d power = _mm256_mul_pd(d8, sixteen ? d8 : d2);
            const __m256d arguments = _mm256_mul_pd(_mm256_set1_pd(c.factor[j]), power);
            alignas(32) double argument[lanes];
            alignas(32) double term[lanes];
            _mm256_store_pd(argument, arguments);
            _mm256_store_pd(term, _mm256_max_pd(arguments, _mm256_set1_pd(skipBelow)));
            stoneExp4(term);
            for (int l = 0; l < g.used; ++l) {
                if ((open & (1u << l)) != 0 && !addTerm(w[l], argument[l], term[l], g.x[l], g.y[l],
                                                        g.z[l], c.dot[j], exponent)) {
                    open &= ~(1u << l);
                }
            }
        }
        for (int l = 0; l < g.used; ++l) {
            b.w[s + l] = capped(w[l]);
        }
    }
}

constexpr int reliefTerms = 125;

__attribute__((target("avx"))) void reliefWide(SampleBlock &b) {
    for (int s = 0; s < b.count; s += lanes) {
        const Group g = loadGroup(b, s);
        const __m256d hundred = _mm256_set1_pd(100.0);
        const __m256d gx = _mm256_mul_pd(hundred, _mm256_cvtps_pd(_mm_load_ps(g.x)));
        const __m256d gy = _mm256_mul_pd(hundred, _mm256_cvtps_pd(_mm_load_ps(g.y)));
        const __m256d gz = _mm256_mul_pd(hundred, _mm256_cvtps_pd(_mm_load_ps(g.z)));
        const __m256d fx = _mm256_floor_pd(gx);
        const __m256d fy = _mm256_floor_pd(gy);
        const __m256d fz = _mm256_floor_pd(gz);
        // A lane on a lattice point has relief 0 (its own term has no direction).
        const __m256d onPoint = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(gx, fx, _CMP_EQ_OQ), _mm256_cmp_pd(gy, fy, _CMP_EQ_OQ)),
            _mm256_cmp_pd(gz, fz, _CMP_EQ_OQ));
        alignas(32) double floors[3][lanes];
        _mm256_store_pd(floors[0], fx);
        _mm256_store_pd(floors[1], fy);
        _mm256_store_pd(floors[2], fz);

        // Per axis, the five offsets to the lattice planes, their squares and the cell strides.
        __m256d dx[5], dy[5], dz[5], sqx[5], sqy[5], sqz[5];
        int cellX[lanes][5], cellY[lanes][5], cellZ[lanes][5];
        for (int a = 0; a < 5; ++a) {
            const __m256d o = _mm256_set1_pd(a - 2);
            dx[a] = roundedToSingle(_mm256_sub_pd(gx, _mm256_add_pd(fx, o)));
            dy[a] = roundedToSingle(_mm256_sub_pd(gy, _mm256_add_pd(fy, o)));
            dz[a] = roundedToSingle(_mm256_sub_pd(gz, _mm256_add_pd(fz, o)));
            sqx[a] = _mm256_mul_pd(dx[a], dx[a]);
            sqy[a] = _mm256_mul_pd(dy[a], dy[a]);
            sqz[a] = _mm256_mul_pd(dz[a], dz[a]);
            for (int l = 0; l < lanes; ++l) {
                const int mask = latticeSide - 1;
                cellX[l][a] =
                    ((static_cast<int>(floors[0][l]) + a - 2) & mask) * latticeSide * latticeSide;
                cellY[l][a] = ((static_cast<int>(floors[1][l]) + a - 2) & mask) * latticeSide;
                cellZ[l][a] = (static_cast<int>(floors[2][l]) + a - 2) & mask;
            }
        }

        // First the lengths and exponent arguments of all 125 terms, then the exponentials one
        // by one, then the sums in the order of the terms.
        alignas(32) double len[reliefTerms][lanes];
        alignas(32) double fade[reliefTerms][lanes];
        const __m256d eighth = _mm256_set1_pd(-0.125);
        for (int a = 0, t = 0; a < 5; ++a) {
            for (int bb = 0; bb < 5; ++bb) {
                const __m256d sxy = _mm256_add_pd(sqx[a], sqy[bb]);
                for (int cc = 0; cc < 5; ++cc, ++t) {
                    const __m256d l1 = roundedToSingle(_mm256_sqrt_pd(_mm256_add_pd(sxy, sqz[cc])));
                    const __m256d l2 = _mm256_mul_pd(l1, l1);
                    _mm256_store_pd(len[t], l1);
                    _mm256_store_pd(fade[t], _mm256_mul_pd(eighth, _mm256_mul_pd(l2, l2)));
                }
            }
        }
        stoneExpArray(&fade[0][0], reliefTerms * lanes);
        __m128 sx = _mm_setzero_ps();
        __m128 sy = _mm_setzero_ps();
        __m128 sz = _mm_setzero_ps();
        for (int a = 0, t = 0; a < 5; ++a) {
            for (int bb = 0; bb < 5; ++bb) {
                for (int cc = 0; cc < 5; ++cc, ++t) {
                    const auto byte = [&](int l) {
                        return static_cast<int>(NoiseLattice[static_cast<unsigned>(
                            cellX[l][a] + cellY[l][bb] + cellZ[l][cc])]);
                    };
                    const __m256d n =
                        _mm256_cvtepi32_pd(_mm_setr_epi32(byte(0), byte(1), byte(2), byte(3)));
                    const __m256d q = _mm256_mul_pd(n, _mm256_load_pd(fade[t]));
                    const __m256d l1 = _mm256_load_pd(len[t]);
                    // A single-precision sum of two singles equals the double sum rounded once.
                    sx =
                        _mm_add_ps(sx, _mm256_cvtpd_ps(_mm256_div_pd(_mm256_mul_pd(q, dx[a]), l1)));
                    sy = _mm_add_ps(sy,
                                    _mm256_cvtpd_ps(_mm256_div_pd(_mm256_mul_pd(q, dy[bb]), l1)));
                    sz = _mm_add_ps(sz,
                                    _mm256_cvtpd_ps(_mm256_div_pd(_mm256_mul_pd(q, dz[cc]), l1)));
                }
            }
        }
        const __m256d ex = _mm256_cvtps_pd(sx);
        const __m256d ey = _mm256_cvtps_pd(sy);
        const __m256d ez = _mm256_cvtps_pd(sz);
        const __m256d squares = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(ex, ex), _mm256_mul_pd(ey, ey)), _mm256_mul_pd(ez, ez));
        const __m256d magnitude = _mm256_blendv_pd(roundedToSingle(_mm256_sqrt_pd(squares)),
                                                   _mm256_setzero_pd(), onPoint);
        alignas(32) double out[lanes];
        _mm256_store_pd(out, magnitude);
        for (int l = 0; l < g.used; ++l) {
            b.relief[s + l] = static_cast<float>(out[l]);
        }
    }
}

bool wideAvailable() {
    static const bool available = __builtin_cpu_supports("avx");
    return available;
}

bool wide() {
    return wideAvailable() && wideWanted.load(std::memory_order_relaxed);
}

#endif

} // namespace

void blockDotWeights(SampleBlock &b, int exponent) {
    if (b.count == 0) {
        return;
    }
    DotCandidates c;
    cullDots(b, exponent, DotTable.x, DotTable.y, axisGap, c);
#ifdef QUELBOR_WIDE_KERNELS
    if (wide()) {
        dotWeightsWide(b, c, exponent);
        return;
    }
#endif
    dotWeightsNarrow(b, c, exponent);
}

void blockRelief(SampleBlock &b) {
#ifdef QUELBOR_WIDE_KERNELS
    if (wide()) {
        reliefWide(b);
        return;
    }
#endif
    reliefNarrow(b);
}

bool wideKernels() {
#ifdef QUELBOR_WIDE_KERNELS
    return wide();
#else
    return false;
#endif
}

void useWideKernels(bool on) {
    wideWanted.store(on, std::memory_order_relaxed);
}

} // namespace synth
