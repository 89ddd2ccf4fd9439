// exp_constants.h -- the constants of the system's exponential and the bit views it works with
//
// One set for both forms of the exponential: the fused one (stone_exp.cpp) and the one for
// processors without FMA (stone_exp_no_fma.cpp), which must give the same bits. The method they
// share is stated at the top of stone_exp.cpp.
#pragma once
#include <cstdint>
#include <cstring>

#include "synth/exp_table.h"

namespace synth::expconst {

inline constexpr double invLn2N = 0x1.71547652b82fep0 * 128; // 128/ln2
inline constexpr double negLn2HiN = -0x1.62e42fefa0000p-8;   // -ln2/128, high part: 36 bits
inline constexpr double negLn2LoN = -0x1.cf79abc9e3b3ap-47;  // the rest of -ln2/128
inline constexpr double shift = 0x1.8p52; // adding it rounds to an integer held in the low bits
inline constexpr double c2 = 0x1.ffffffffffdbdp-2;
inline constexpr double c3 = 0x1.555555555543cp-3;
inline constexpr double c4 = 0x1.55555cf172b91p-5;
inline constexpr double c5 = 0x1.1111167a4d017p-7;

inline constexpr std::uint64_t tableMask = (1u << expTableBits) - 1;
inline constexpr int exponentShift = 52 - expTableBits; // k >> 7 goes into the exponent field

// The top 12 bits of |x| bound the fast path: 2^-54 <= |x| < 512.
inline constexpr std::uint32_t tinyTop = 0x3c9;  // |x| = 2^-54
inline constexpr std::uint32_t largeTop = 0x408; // |x| = 512
inline constexpr std::uint32_t hugeTop = 0x409;  // |x| = 1024

// By memcpy: the web build's C++ library has no std::bit_cast.
inline std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline double fromBits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

} // namespace synth::expconst
