// stone_exp.cpp -- the exponential: its constants, its fused steps, the scalar form and the lanes
//
// [SECTION] Constants
// [SECTION] Fused steps: the only places where a multiply-add is rounded once
// [SECTION] Scalar form
// [SECTION] Lanes: four arguments in AVX2+FMA registers, the same operations in the same order
// [SECTION] Choice of form
//
// The method: x = k·ln2/128 + r with k the nearest integer to x·128/ln2, so that
// e^x = 2^(k/128) · e^r with |r| <= ln2/256. 2^(k/128) is 2^(k>>7) times the table's H[k&127],
// and e^r·(1 + T) - 1 is tail + r + C2 r^2 + ... + C5 r^5 with the table's small correction T.
// Arguments with |x| >= 512 (and infinities, NaN) take a path that scales the result into range
// first; |x| < 2^-54 gives 1 + x.
#include "synth/stone_exp.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#include "synth/exact_fma.h"
#include "synth/exp_constants.h"
#include "synth/exp_table.h"
#include "synth/stone_exp_no_fma.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUELBOR_EXP_LANES 1
#endif

namespace synth {
namespace {

// [SECTION] Constants
//
// In exp_constants.h, shared with the form without FMA.
using namespace expconst;

// [SECTION] Fused steps
//
// These four functions hold every fused multiply-add of the definition (eight in all; the lanes
// below repeat them one for one). Everything else is ordinary IEEE arithmetic. Each multiply-add
// goes through F: Instruction where the code is compiled for an FMA instruction (aarch64, and the
// x86-64 functions marked target("fma") below, into which the whole scalar form is inlined), else
// Emulated. The C library's fma is never called: glibc's is exact, but mingw-w64's (the Windows
// build) rounds twice on about a quarter of ordinary arguments.
// WebAssembly has no such instruction either: there stoneExp and stoneExpArray take the form of
// stone_exp_no_fma.cpp, which gives the same bits with plain arithmetic and far faster.

// Every function of the scalar form is inlined into its callers, so that the form compiled for
// the FMA instruction has no call left that was compiled without it.
#define QUELBOR_INLINE inline __attribute__((always_inline))

struct Instruction {
    static QUELBOR_INLINE double fma(double a, double b, double c) { return std::fma(a, b, c); }
};
struct Emulated {
    static QUELBOR_INLINE double fma(double a, double b, double c) { return exactFma(a, b, c); }
};
#if defined(__x86_64__) && !defined(__FMA__)
using Plain = Emulated; // x86-64 code not compiled for FMA
#else
using Plain = Instruction;
#endif

// kd = x·128/ln2 + shift, rounded once: its low bits hold the nearest integer k.
template <class F> QUELBOR_INLINE double fusedShiftedMultiple(double x) {
    return F::fma(x, invLn2N, shift);
}

// r = x - k·ln2/128, each part's product added in one rounding.
template <class F> QUELBOR_INLINE double fusedRemainder(double x, double kd) {
    return F::fma(kd, negLn2LoN, F::fma(kd, negLn2HiN, x));
}

// tail + r + r^2 (C2 + C3 r) + r^4 (C4 + C5 r), with four fused steps.
template <class F> QUELBOR_INLINE double fusedPolynomial(double r, double tail) {
    const double r2 = r * r;
    return F::fma(r2 * r2, F::fma(r, c5, c4), F::fma(F::fma(r, c3, c2), r2, tail + r));
}

// scale · (1 + tmp) as scale + scale·tmp, rounded once.
template <class F> QUELBOR_INLINE double fusedScale(double scale, double tmp) {
    return F::fma(scale, tmp, scale);
}

// [SECTION] Scalar form

// Results near the ends of the double range: the scale's exponent would leave the field, so the
// product is formed 2^1009 below (large x) or 2^1022 above (negative x) and moved back with one
// multiplication. A result that becomes subnormal is rounded once, through 1 + y.
template <class F>
QUELBOR_INLINE double scaledSpecial(double tmp, std::uint64_t sbits, std::uint64_t ki) {
    if ((ki & 0x80000000u) == 0) {
        const double scale = fromBits(sbits - (1009ull << 52));
        return 0x1p1009 * fusedScale<F>(scale, tmp);
    }
    // Towards subnormal results the definition rounds the product and each sum apart: no step
    // here is fused.
    const double scale = fromBits(sbits + (1022ull << 52));
    const double product = scale * tmp;
    double y = scale + product;
    if (y < 1.0) {
        double lo = scale - y + product;
        const double hi = 1.0 + y;
        lo = 1.0 - hi + y + lo;
        y = (hi + lo) - 1.0;
        if (y == 0.0) {
            y = 0.0; // +0, not -0
        }
    }
    return 0x1p-1022 * y;
}

struct Reduced {
    double tmp;
    std::uint64_t sbits, ki;
};

template <class F> QUELBOR_INLINE Reduced reduce(double x) {
    double kd = fusedShiftedMultiple<F>(x);
    const std::uint64_t ki = bitsOf(kd);
    kd = kd - shift;
    const double r = fusedRemainder<F>(x, kd);
    const std::uint64_t i = 2 * (ki & tableMask);
    const double tail = fromBits(ExpTable[i]);
    const std::uint64_t sbits = ExpTable[i + 1] + (ki << exponentShift);
    return Reduced{fusedPolynomial<F>(r, tail), sbits, ki};
}

// The arguments outside 2^-54 <= |x| < 512.
template <class F> QUELBOR_INLINE double expOutside(double x) {
    const std::uint64_t ix = bitsOf(x);
    const std::uint32_t top = static_cast<std::uint32_t>(ix >> 52) & 0x7ff;
    if (top < tinyTop) {
        return 1.0 + x;
    }
    if (top >= hugeTop) {
        if (ix == bitsOf(-INFINITY)) {
            return 0.0;
        }
        if (top == 0x7ff) {
            return 1.0 + x; // +inf stays, NaN stays
        }
        return (ix >> 63) != 0 ? 0.0 : INFINITY;
    }
    const Reduced v = reduce<F>(x);
    return scaledSpecial<F>(v.tmp, v.sbits, v.ki);
}

template <class F> QUELBOR_INLINE double expScalarWith(double x) {
    const std::uint32_t top = static_cast<std::uint32_t>(bitsOf(x) >> 52) & 0x7ff;
    if (top - tinyTop >= largeTop - tinyTop) {
        return expOutside<F>(x);
    }
    const Reduced v = reduce<F>(x);
    const double scale = fromBits(v.sbits);
    return fusedScale<F>(scale, v.tmp);
}

// The scalar form for code compiled without the FMA instruction.
double expScalar(double x) {
    return expScalarWith<Plain>(x);
}

// [SECTION] Lanes

#ifdef QUELBOR_EXP_LANES

// The scalar form compiled for the FMA instruction, so that std::fma is one instruction.
__attribute__((target("fma"))) double expScalarFused(double x) {
    return expScalarWith<Instruction>(x);
}

// The scalar form's steps, lane by lane: each _mm256_fmadd_pd stands for one fused step above.
__attribute__((target("avx2,fma"))) inline void expLanes(double *values) {
    const __m256d x = _mm256_loadu_pd(values);
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    // Not below 512 (NaN included): the scalar form's own path, lane by lane.
    const int outside =
        _mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(512.0), _CMP_NLT_UQ));
    const __m256d tiny = _mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-54), _CMP_LT_OQ);

    const __m256d shifted = _mm256_set1_pd(shift);
    __m256d kd = _mm256_fmadd_pd(x, _mm256_set1_pd(invLn2N), shifted);
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, shifted);
    const __m256d r = _mm256_fmadd_pd(kd, _mm256_set1_pd(negLn2LoN),
                                      _mm256_fmadd_pd(kd, _mm256_set1_pd(negLn2HiN), x));

    // Each lane's pair (tail, scale bits) in one 16-byte load; no gathers.
    std::uint64_t k[4]; // unaligned stores: not every ABI aligns the stack for AVX
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(k), ki);
    const auto pair = [](std::uint64_t kl) {
        return _mm_load_si128(reinterpret_cast<const __m128i *>(&ExpTable[2 * (kl & tableMask)]));
    };
    const __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(k[0])), pair(k[2]), 1);
    const __m256i b = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(k[1])), pair(k[3]), 1);
    const __m256d tail = _mm256_castsi256_pd(_mm256_unpacklo_epi64(a, b));
    const __m256i sbits =
        _mm256_add_epi64(_mm256_unpackhi_epi64(a, b), _mm256_slli_epi64(ki, exponentShift));

    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d tmp = _mm256_fmadd_pd(
        _mm256_mul_pd(r2, r2), _mm256_fmadd_pd(r, _mm256_set1_pd(c5), _mm256_set1_pd(c4)),
        _mm256_fmadd_pd(_mm256_fmadd_pd(r, _mm256_set1_pd(c3), _mm256_set1_pd(c2)), r2,
                        _mm256_add_pd(tail, r)));
    const __m256d scale = _mm256_castsi256_pd(sbits);
    const __m256d result = _mm256_fmadd_pd(scale, tmp, scale);
    // |x| < 2^-54: 1 + x rounds to 1.
    _mm256_storeu_pd(values, _mm256_blendv_pd(result, _mm256_set1_pd(1.0), tiny));
    if (outside != 0) {
        double original[4];
        _mm256_storeu_pd(original, x);
        for (int l = 0; l < 4; ++l) {
            if ((outside & (1 << l)) != 0) {
                values[l] = expOutside<Instruction>(original[l]);
            }
        }
    }
}

__attribute__((target("avx2,fma"))) void expArrayLanes(double *values, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        expLanes(values + i);
    }
    for (; i < count; ++i) {
        values[i] = expScalarFused(values[i]);
    }
}

bool fmaAvailable() {
    static const bool available = __builtin_cpu_supports("fma");
    return available;
}

bool lanesAvailable() {
    static const bool available = __builtin_cpu_supports("avx2") && fmaAvailable();
    return available;
}

#endif

// [SECTION] Choice of form

// Off in tests: then neither the lanes nor the FMA instruction is used, as on a processor
// without AVX2 and FMA.
std::atomic<bool> lanesWanted{true};

#ifdef QUELBOR_EXP_LANES
bool lanes() {
    return lanesAvailable() && lanesWanted.load(std::memory_order_relaxed);
}
#endif

} // namespace

double stoneExp(double x) {
#if defined(__wasm__)
    return stoneExpNoFma(x, expOutside<Plain>);
#endif
#ifdef QUELBOR_EXP_LANES
    if (fmaAvailable() && lanesWanted.load(std::memory_order_relaxed)) {
        return expScalarFused(x);
    }
#endif
    return expScalar(x);
}

void stoneExp4(double values[4]) {
    stoneExpArray(values, 4);
}

void stoneExpArray(double *values, int count) {
#if defined(__wasm__)
    stoneExpArrayNoFma(values, count, expOutside<Plain>);
    return;
#endif
#ifdef QUELBOR_EXP_LANES
    if (lanes()) {
        expArrayLanes(values, count);
        return;
    }
#endif
    for (int i = 0; i < count; ++i) {
        values[i] = expScalar(values[i]);
    }
}

void useExpLanes(bool on) {
    lanesWanted.store(on, std::memory_order_relaxed);
}

} // namespace synth
