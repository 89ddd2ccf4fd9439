// view_trig.cpp -- sine and cosine: exact reduction by pi/2, double-double series, one rounding
//
// [SECTION] Double-double arithmetic
// [SECTION] Reduction: angle = (quadrant + f) * pi/2, |f| <= 1/2, from the bits of 2/pi
// [SECTION] Series and quadrants
//
// Error budget: the reduced angle and the two series carry a relative error below 2^-100, so the
// final rounding goes wrong only where the exact value lies that close to the midpoint between
// two doubles; the tests compare with MPFR on the angles a configuration or the keys can reach.
#include "synth/view_trig.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "synth/exact_fma.h"

namespace synth {

// clang-format off
const std::uint32_t TwoOverPiBits[twoOverPiWords] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041,
    0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c,
    0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41,
    0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d,
    0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08,
    0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d,
};
// clang-format on

namespace {

// [SECTION] Double-double arithmetic

// Double-double values, from the exact sums and products of exact_fma.h.
using Double2 = exactfma::Pair; // the value hi + lo, |lo| <= half an ulp of hi
using exactfma::twoProduct;
using exactfma::twoSum;

Double2 fastTwoSum(double a, double b) { // |a| >= |b| or a == 0
    const double s = a + b;
    return {s, b - (s - a)};
}

Double2 add(Double2 a, Double2 b) {
    Double2 s = twoSum(a.hi, b.hi);
    const Double2 t = twoSum(a.lo, b.lo);
    s = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(s.hi, s.lo + t.lo);
}

Double2 multiply(Double2 a, Double2 b) {
    const Double2 p = twoProduct(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Double2 divide(Double2 a, double d) {
    const double q = a.hi / d;
    const Double2 p = twoProduct(q, d);
    return fastTwoSum(q, (((a.hi - p.hi) - p.lo) + a.lo) / d);
}

// [SECTION] Reduction

// pi/2 in three parts (the third is never needed beyond double-double, but keeps the product's
// error well below the budget).
constexpr double halfPi1 = 0x1.921fb54442d18p+0;
constexpr double halfPi2 = 0x1.1a62633145c07p-54;
constexpr double halfPi3 = -0x1.f1976b7ed8fbcp-110;

struct Reduced {
    unsigned quadrant; // of |angle|, modulo 4
    Double2 r;         // |angle| - quadrant * pi/2, in [-pi/4, pi/4]
};

constexpr int windowWords = 8; // bits of 2/pi taken past those that only add multiples of 8
constexpr int productWords = windowWords + 2;

// |angle| = m * 2^e with m < 2^53 an integer. |angle| * 2/pi modulo 8 is m times the window of
// 2/pi's digits from the first word whose place value still matters, formed exactly in 32-bit
// limbs; the digits beyond the window change the result by less than 2^(53 - 221) quadrants.
Reduced reduceLarge(double magnitude) {
    int exponent;
    const double mantissa = std::frexp(magnitude, &exponent); // magnitude = mantissa * 2^exponent
    const std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    const int e = exponent - 53;
    // Words before `first` contribute m * word * 2^(e - 32(j+1)), multiples of 8.
    const int first = e >= 3 ? (e - 3) / 32 : 0;
    std::uint32_t q[productWords] = {}; // little-endian limbs of m * window
    const std::uint32_t mLimb[2] = {static_cast<std::uint32_t>(m),
                                    static_cast<std::uint32_t>(m >> 32)};
    for (int i = 0; i < windowWords; ++i) {
        const std::uint64_t w = TwoOverPiBits[first + windowWords - 1 - i]; // limb i
        std::uint64_t carry = 0;
        for (int k = 0; k < 2; ++k) {
            const std::uint64_t t = q[i + k] + w * mLimb[k] + carry;
            q[i + k] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        for (int k = i + 2; carry != 0 && k < productWords; ++k) {
            const std::uint64_t t = q[k] + carry;
            q[k] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
    }
    // The product carries `point` binary places; move the three bits above the point to the top.
    const int point = 32 * (first + windowWords) - e;
    const int up = 32 * productWords - 3 - point; // >= 0 for every angle handled here
    std::uint32_t s[productWords] = {};
    const int words = up / 32;
    const int bits = up % 32;
    for (int k = productWords - 1; k >= words; --k) {
        std::uint64_t v = static_cast<std::uint64_t>(q[k - words]) << bits;
        if (bits != 0 && k - words - 1 >= 0) {
            v |= q[k - words - 1] >> (32 - bits);
        }
        s[k] = static_cast<std::uint32_t>(v);
    }
    unsigned quadrant = s[productWords - 1] >> 29;
    s[productWords - 1] &= 0x1fffffffu;
    // A fraction of one half or more: take the next quadrant and the negative remainder.
    const bool negative = (s[productWords - 1] & 0x10000000u) != 0;
    if (negative) {
        quadrant += 1;
        std::uint64_t borrow = 0;
        for (int k = 0; k < productWords; ++k) {
            const std::uint64_t t = 0 - static_cast<std::uint64_t>(s[k]) - borrow;
            s[k] = static_cast<std::uint32_t>(t);
            borrow = (t >> 32) != 0 ? 1 : 0;
        }
        s[productWords - 1] &= 0x1fffffffu;
    }
    // The fraction's leading 128 bits from its first set bit on give its double-double value.
    int lead = productWords - 1;
    while (lead > 0 && s[lead] == 0) {
        --lead;
    }
    if (s[lead] == 0) {
        return Reduced{quadrant & 3u, {0.0, 0.0}};
    }
    const int msb = 32 * lead + 31 - std::countl_zero(s[lead]);
    const auto bitsFrom = [&s](int low) { // the 64 bits at places low ... low + 63
        std::uint64_t v = 0;
        for (int p = low + 63; p >= low; --p) {
            v = (v << 1) | (p < 0 ? 0u : (s[p / 32] >> (p % 32)) & 1u);
        }
        return v;
    };
    const std::uint64_t top = bitsFrom(msb - 63);
    const std::uint64_t next = bitsFrom(msb - 127);
    // Place p of the register is worth 2^(p - fractionBits) quadrants.
    constexpr int fractionBits = 32 * productWords - 3;
    const int scale = msb - 63 - 64 - fractionBits; // (top * 2^64 + next) * 2^scale
    const double high = std::ldexp(static_cast<double>(top >> 11), 11 + 64 + scale);
    const double low = std::ldexp(static_cast<double>(top & 0x7ff), 64 + scale) +
                       std::ldexp(static_cast<double>(next >> 11), 11 + scale);
    Double2 f = fastTwoSum(high, low);
    if (negative) {
        f = {-f.hi, -f.lo};
    }
    // r = f * pi/2.
    const Double2 p = twoProduct(f.hi, halfPi1);
    const double rest = f.hi * halfPi2 + f.lo * halfPi1 + f.hi * halfPi3;
    return Reduced{quadrant & 3u, fastTwoSum(p.hi, p.lo + rest)};
}

Reduced reduce(double magnitude) {
    if (magnitude < 0.785) { // below pi/4: the angle itself
        return Reduced{0, {magnitude, 0.0}};
    }
    return reduceLarge(magnitude);
}

// [SECTION] Series and quadrants

constexpr int seriesTerms = 16; // r^32 / 32! < 2^-120 at |r| = pi/4

struct SeriesTable {
    Double2 coefficient[2][seriesTerms]; // [first][k]: 1 / (2k + first)!
};

// Each coefficient 1/n! formed in double-double, once.
SeriesTable makeSeriesTable() {
    SeriesTable t;
    for (int first = 0; first < 2; ++first) {
        t.coefficient[first][0] = {1.0, 0.0}; // 1/0! and 1/1!
        for (int k = 1; k < seriesTerms; ++k) {
            const int n = 2 * k + first;
            t.coefficient[first][k] =
                divide(t.coefficient[first][k - 1], static_cast<double>(n) * (n - 1));
        }
    }
    return t;
}

// sum over k of (-1)^k r^(2k) / (2k + first)!, first 1 (sine over r) or 0 (cosine), by Horner's
// rule from the smallest term.
Double2 series(Double2 r, int first) {
    static const SeriesTable table = makeSeriesTable();
    const Double2 *coefficient = table.coefficient[first];
    const Double2 r2 = multiply(r, r);
    Double2 sum = coefficient[seriesTerms - 1];
    for (int k = seriesTerms - 2; k >= 0; --k) {
        const Double2 t = multiply(sum, r2);
        sum = add(coefficient[k], {-t.hi, -t.lo});
    }
    return sum;
}

Double2 sineOf(Double2 r) {
    return multiply(r, series(r, 1));
}

Double2 cosineOf(Double2 r) {
    return series(r, 0);
}

double rounded(Double2 v) {
    return v.hi + v.lo; // v is normalised: this is the one rounding of the exact sum
}

} // namespace

double viewSine(double angle) {
    if (!std::isfinite(angle)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const bool negative = std::signbit(angle);
    const Reduced v = reduce(std::fabs(angle));
    double s = 0.0;
    switch (v.quadrant) {
    case 0:
        s = rounded(sineOf(v.r));
        break;
    case 1:
        s = rounded(cosineOf(v.r));
        break;
    case 2:
        s = -rounded(sineOf(v.r));
        break;
    default:
        s = -rounded(cosineOf(v.r));
        break;
    }
    return negative ? -s : s;
}

double viewCosine(double angle) {
    if (!std::isfinite(angle)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const Reduced v = reduce(std::fabs(angle));
    switch (v.quadrant) {
    case 0:
        return rounded(cosineOf(v.r));
    case 1:
        return -rounded(sineOf(v.r));
    case 2:
        return -rounded(cosineOf(v.r));
    default:
        return rounded(sineOf(v.r));
    }
}

} // namespace synth
