// stone_exp_no_fma.cpp -- the system's exponential for processors without a fused multiply-add
//
// [SECTION] Exact form: every fused step of stone_exp.cpp emulated, bit for bit
// [SECTION] Fast form: unfused polynomial, a rounding test, the exact form for the rest
// [SECTION] Two lanes (WebAssembly SIMD)
//
// WebAssembly has no fused multiply-add; std::fma is a software routine there (about 230 ns a
// call). This form gives the bits of stoneExp (stone_exp.h) with plain IEEE double arithmetic:
// - kd = fma(x, 128/ln2, shift) differs from the unfused sum only when x·128/ln2 rounds to a
//   half-integer exactly; the sign of that product's exact error then settles the rounding.
// - fma(kd, -ln2hi/128, x) is exact unfused: the constant has 36 significant bits and |kd| < 2^17,
//   so the product is exact, and so is the difference (x and the product are within a factor 2).
// - fma(kd, -ln2lo/128, t): the constant split in two parts of at most 36 bits makes both
//   products exact; their sum is re-formed as a double and its error, and then added to t with
//   one rounding (as every emulated fma below).
// - The other five fused steps are emulated exactly (exact_fma.h, after Boldo and Melquiond; no
//   overflow or underflow can occur in these steps for |x| < 512).
// The fast form skips the five polynomial emulations: it evaluates the polynomial unfused, which
// stays within a derived bound of the fused value, and keeps the result only when that bound
// cannot move it across a rounding boundary; otherwise the exact form decides.
#include "synth/stone_exp_no_fma.h"

#include <cstdint>

#include "synth/exact_fma.h"
#include "synth/exp_constants.h"
#include "synth/exp_table.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace synth {
namespace {

using namespace expconst;
using exactfma::addProductOnce;
using exactfma::Pair;
using exactfma::twoProduct;
using exactfma::twoSum;

// negLn2LoN = negLn2LoNHead + negLn2LoNTail exactly, each with at most 36 significant bits.
constexpr double negLn2LoNHead = -0x1.cf79abc9ep-47;
constexpr double negLn2LoNTail = negLn2LoN - negLn2LoNHead;
static_assert(negLn2LoNHead + negLn2LoNTail == negLn2LoN);

// [SECTION] Exact form

// kd = x·128/ln2 + shift rounded once. The unfused sum rounds the product first; the two differ
// only when that product rounded to a half-integer (a half-integer is a double, so no other
// double lies between the exact product and its nearest double). Then the product's exact error
// says on which side the fused sum rounds; with no error both tie to even alike.
inline double shiftedMultiple(double x) {
    const double p = x * invLn2N;
    const double kd = p + shift;
    const double k = kd - shift;
    if (p - k != 0.5 && p - k != -0.5) {
        return kd;
    }
    const double error = twoProduct(x, invLn2N).lo;
    if (error > 0 && k < p) {
        return kd + 1;
    }
    if (error < 0 && k > p) {
        return kd - 1;
    }
    return kd;
}

// r = fma(kd, negLn2LoN, fma(kd, negLn2HiN, x)), both rounded once.
inline double remainder(double x, double k) {
    const double t = x + k * negLn2HiN; // both steps exact
    const Pair product = twoSum(k * negLn2LoNHead, k * negLn2LoNTail);
    return addProductOnce(product, t);
}

struct Reduced {
    double r;
    double tail;
    double scale;
};

inline Reduced reduce(double x) {
    const double kd = shiftedMultiple(x);
    const std::uint64_t ki = bitsOf(kd);
    const double r = remainder(x, kd - shift);
    const std::uint64_t i = 2 * (ki & tableMask);
    return {r, fromBits(ExpTable[i]), fromBits(ExpTable[i + 1] + (ki << exponentShift))};
}

double exactInRange(double x) {
    const Reduced v = reduce(x);
    const double r2 = v.r * v.r;
    const double tmp =
        exactFma(r2 * r2, exactFma(v.r, c5, c4), exactFma(exactFma(v.r, c3, c2), r2, v.tail + v.r));
    return exactFma(v.scale, tmp, v.scale);
}

// [SECTION] Fast form
//
// The bound on |tmp (unfused) - tmp (fused)|, for |r| <= ln2/256 < 2^-8 (so r^2 < 2^-17,
// r^4 < 2^-34, and |q3|, |tmp| < 2^-8, whose ulp is at most 2^-61). Two roundings of values that
// differ by d lie at most d + one ulp apart. q2 = c2 + c3·r: the unfused product adds at most
// 2^-64 (half an ulp of |c3·r| < 2^-10), so q2 moves by at most 2^-53 + 2^-64; times r^2, plus
// half an ulp of q2·r^2 < 2^-18, the sum that q3 rounds moves by under 1.5·2^-70, and q3 by at
// most 2^-61 + 1.5·2^-70. q1 = c4 + c5·r moves by under 2^-56, which r^4 shrinks below 2^-90,
// as the rounding of r^4·q1 (< 2^-38) is below 2^-91. So tmp moves by at most
// 2^-61 + 2^-61 + 1.5·2^-70 + 2^-89 < 2^-60 + 2^-64, the bound used.
constexpr double polynomialBound = 0x1p-60 + 0x1p-64;

inline double unfusedPolynomial(double r, double tail) {
    const double r2 = r * r;
    return (r2 * r2) * (c4 + r * c5) + ((c2 + r * c3) * r2 + (tail + r));
}

// scale + scale·tmp rounded once, when the polynomial's bound cannot change that rounding: the
// head of scale + scale·tmp and its remainder, both exact, must leave the bound clear of half an
// ulp of the head (and the head must not be a power of two, whose lower ulp is half as large).
inline bool roundedScale(double scale, double tmp, double &result) {
    const Pair product = twoProduct(scale, tmp);
    const Pair sum = twoSum(scale, product.hi);
    const double rest = sum.lo + product.lo; // exact to within 2^-104 of the head
    const std::uint64_t bits = bitsOf(sum.hi);
    const double halfUlp = fromBits((bits & 0x7ff0000000000000u) - (53ull << 52));
    const double slack = scale * (polynomialBound * 0x1.01p0);
    const double distance = rest < 0 ? -rest : rest;
    if ((bits & 0x000fffffffffffffu) == 0 || distance + slack >= halfUlp * 0x1.fcp-1) {
        return false;
    }
    result = sum.hi;
    return true;
}

inline bool inFastRange(double x) {
    const std::uint32_t top = static_cast<std::uint32_t>(bitsOf(x) >> 52) & 0x7ff;
    return top - tinyTop < largeTop - tinyTop;
}

inline double fastOrExact(double x) {
    const Reduced v = reduce(x);
    double result;
    if (roundedScale(v.scale, unfusedPolynomial(v.r, v.tail), result)) {
        return result;
    }
    return exactInRange(x);
}

} // namespace

double stoneExpNoFma(double x, double (*outside)(double));
namespace {

// [SECTION] Two lanes
//
// The fast form's steps in two WebAssembly SIMD lanes, operation for operation. A lane whose
// product x·128/ln2 rounded to a half-integer, whose rounding test fails, or whose argument is
// outside the fast range is done again by the scalar form (which decides it exactly).
#if defined(__wasm_simd128__)

inline v128_t splat(double v) {
    return wasm_f64x2_splat(v);
}

inline void twoSumLanes(v128_t a, v128_t b, v128_t &s, v128_t &e) {
    s = wasm_f64x2_add(a, b);
    const v128_t bb = wasm_f64x2_sub(s, a);
    e = wasm_f64x2_add(wasm_f64x2_sub(a, wasm_f64x2_sub(s, bb)), wasm_f64x2_sub(b, bb));
}

inline void splitLanes(v128_t a, v128_t &high, v128_t &low) {
    const v128_t gamma = wasm_f64x2_mul(splat(exactfma::splitFactor), a);
    high = wasm_f64x2_sub(gamma, wasm_f64x2_sub(gamma, a));
    low = wasm_f64x2_sub(a, high);
}

inline void twoProductLanes(v128_t a, v128_t b, v128_t &p, v128_t &e) {
    p = wasm_f64x2_mul(a, b);
    v128_t ah, al, bh, bl;
    splitLanes(a, ah, al);
    splitLanes(b, bh, bl);
    e = wasm_f64x2_add(wasm_f64x2_add(wasm_f64x2_add(wasm_f64x2_sub(wasm_f64x2_mul(ah, bh), p),
                                                     wasm_f64x2_mul(ah, bl)),
                                      wasm_f64x2_mul(al, bh)),
                       wasm_f64x2_mul(al, bl));
}

inline v128_t sumRoundedToOddLanes(v128_t a, v128_t b) {
    v128_t s, e;
    twoSumLanes(a, b, s, e);
    // Inexact with an even last bit: one step towards the exact sum, +1 on the bits when the
    // error has the sum's sign, else -1.
    const v128_t inexact = wasm_f64x2_ne(e, splat(0.0));
    const v128_t even = wasm_i64x2_eq(wasm_v128_and(s, wasm_i64x2_splat(1)), wasm_i64x2_splat(0));
    const v128_t sameSign = wasm_i64x2_ge(wasm_v128_xor(s, e), wasm_i64x2_splat(0));
    const v128_t step = wasm_v128_bitselect(wasm_i64x2_splat(1), wasm_i64x2_splat(-1), sameSign);
    return wasm_i64x2_add(s, wasm_v128_and(step, wasm_v128_and(inexact, even)));
}

void stoneExpTwoLanes(double *values, double (*outside)(double)) {
    const v128_t x = wasm_v128_load(values);
    const v128_t magnitude = wasm_f64x2_abs(x);
    // Not in [2^-54, 512) (NaN included): left to the scalar form.
    v128_t refused = wasm_v128_not(wasm_v128_and(wasm_f64x2_ge(magnitude, splat(0x1p-54)),
                                                 wasm_f64x2_lt(magnitude, splat(512.0))));

    const v128_t p = wasm_f64x2_mul(x, splat(invLn2N));
    const v128_t kd = wasm_f64x2_add(p, splat(shift));
    const v128_t k = wasm_f64x2_sub(kd, splat(shift));
    refused =
        wasm_v128_or(refused, wasm_f64x2_eq(wasm_f64x2_abs(wasm_f64x2_sub(p, k)), splat(0.5)));

    const v128_t t = wasm_f64x2_add(x, wasm_f64x2_mul(k, splat(negLn2HiN)));
    v128_t productHead, productTail;
    twoSumLanes(wasm_f64x2_mul(k, splat(negLn2LoNHead)), wasm_f64x2_mul(k, splat(negLn2LoNTail)),
                productHead, productTail);
    v128_t th, tl;
    twoSumLanes(t, productHead, th, tl);
    const v128_t r = wasm_f64x2_add(th, sumRoundedToOddLanes(tl, productTail));

    const std::uint64_t k0 = wasm_i64x2_extract_lane(kd, 0);
    const std::uint64_t k1 = wasm_i64x2_extract_lane(kd, 1);
    const std::uint64_t *e0 = &ExpTable[2 * (k0 & tableMask)];
    const std::uint64_t *e1 = &ExpTable[2 * (k1 & tableMask)];
    const v128_t tail = wasm_f64x2_make(fromBits(e0[0]), fromBits(e1[0]));
    const v128_t scale = wasm_i64x2_add(
        wasm_i64x2_make(static_cast<std::int64_t>(e0[1]), static_cast<std::int64_t>(e1[1])),
        wasm_i64x2_shl(kd, exponentShift));

    const v128_t r2 = wasm_f64x2_mul(r, r);
    const v128_t tmp = wasm_f64x2_add(
        wasm_f64x2_mul(wasm_f64x2_mul(r2, r2),
                       wasm_f64x2_add(splat(c4), wasm_f64x2_mul(r, splat(c5)))),
        wasm_f64x2_add(wasm_f64x2_mul(wasm_f64x2_add(splat(c2), wasm_f64x2_mul(r, splat(c3))), r2),
                       wasm_f64x2_add(tail, r)));

    v128_t ph, pl, sh, sl;
    twoProductLanes(scale, tmp, ph, pl);
    twoSumLanes(scale, ph, sh, sl);
    const v128_t rest = wasm_f64x2_abs(wasm_f64x2_add(sl, pl));
    const v128_t halfUlp = wasm_i64x2_sub(wasm_v128_and(sh, wasm_i64x2_splat(0x7ff0000000000000)),
                                          wasm_i64x2_splat(53ll << 52));
    const v128_t slack = wasm_f64x2_mul(scale, splat(polynomialBound * 0x1.01p0));
    const v128_t powerOfTwo =
        wasm_i64x2_eq(wasm_v128_and(sh, wasm_i64x2_splat(0x000fffffffffffff)), wasm_i64x2_splat(0));
    refused = wasm_v128_or(refused, powerOfTwo);
    refused = wasm_v128_or(refused, wasm_f64x2_ge(wasm_f64x2_add(rest, slack),
                                                  wasm_f64x2_mul(halfUlp, splat(0x1.fcp-1))));
    double heads[2];
    wasm_v128_store(heads, sh);
    for (int lane = 0; lane < 2; ++lane) {
        const bool laneRefused = lane == 0 ? wasm_i64x2_extract_lane(refused, 0) != 0
                                           : wasm_i64x2_extract_lane(refused, 1) != 0;
        values[lane] = laneRefused ? stoneExpNoFma(values[lane], outside) : heads[lane];
    }
}

#endif
} // namespace

double stoneExpExactNoFma(double x, double (*outside)(double)) {
    return inFastRange(x) ? exactInRange(x) : outside(x);
}

double stoneExpNoFma(double x, double (*outside)(double)) {
    return inFastRange(x) ? fastOrExact(x) : outside(x);
}

void stoneExpArrayNoFma(double *values, int count, double (*outside)(double)) {
    int i = 0;
#if defined(__wasm_simd128__)
    for (; i + 2 <= count; i += 2) {
        stoneExpTwoLanes(values + i, outside);
    }
#endif
    for (; i < count; ++i) {
        values[i] = stoneExpNoFma(values[i], outside);
    }
}

} // namespace synth
