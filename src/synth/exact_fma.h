// exact_fma.h -- a·b + c rounded once, from plain IEEE operations, for processors without FMA
//
// The platform's own fma is not to be trusted everywhere: mingw-w64's (the Windows build's C
// library) rounds a·b + c twice on about a quarter of ordinary arguments, and WebAssembly's is a
// slow software routine. Both forms of the exponential use this one instead, which is exact:
// Dekker's product gives a·b as hi + lo exactly, Knuth's sum adds c to hi exactly, the two small
// parts are added rounded to odd, and one rounding to nearest then gives the once-rounded result
// (Boldo and Melquiond's emulation of FMA). It needs round-to-nearest doubles with no contraction
// (-ffp-contract=off), and holds while nothing overflows and a·b is 0 or at least 2^-969 in
// magnitude (so that the product's low part is not rounded): true of every fused step of the
// exponential, whose products lie between 2^-800 and 2^30.
#pragma once
#include <cstdint>
#include <cstring>

namespace synth {

namespace exactfma {

struct Pair {
    double hi, lo;
};

// hi + lo = a + b exactly, hi the rounded sum.
inline Pair twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Veltkamp's split: hi holds the upper 26 bits of a, lo the rest, hi + lo = a.
inline constexpr double splitFactor = 0x1.0000002p27; // 2^27 + 1
inline Pair split(double a) {
    const double c = splitFactor * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// hi + lo = a·b exactly, hi the rounded product.
inline Pair twoProduct(double a, double b) {
    const double p = a * b;
    const Pair x = split(a);
    const Pair y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// a + b rounded to odd: exact when representable, else the neighbour with an odd last bit.
inline double addRoundedToOdd(double a, double b) {
    const Pair s = twoSum(a, b);
    std::uint64_t bits;
    std::memcpy(&bits, &s.hi, sizeof bits);
    if (s.lo != 0.0 && (bits & 1) == 0) {
        // Toward the exact sum: away from zero when the error has the sum's sign.
        bits += (s.lo > 0.0) == (s.hi > 0.0) ? 1 : static_cast<std::uint64_t>(-1);
    }
    double odd;
    std::memcpy(&odd, &bits, sizeof odd);
    return odd;
}

// c + (hi + lo) rounded once, for an exact product hi + lo (|lo| at most half an ulp of hi).
inline double addProductOnce(const Pair &product, double c) {
    const Pair sum = twoSum(c, product.hi);
    return sum.hi + addRoundedToOdd(sum.lo, product.lo);
}

} // namespace exactfma

inline double exactFma(double a, double b, double c) {
    return exactfma::addProductOnce(exactfma::twoProduct(a, b), c);
}

} // namespace synth
