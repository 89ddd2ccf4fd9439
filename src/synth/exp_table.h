// exp_table.h -- the table of the system's own exponential: pairs of tail and scale bits
//
// Generated into exp_table.cpp by tools/exp_table; read-only, read by stone_exp.cpp from any
// thread. Pair k (entries 2k and 2k + 1) describes 2^(k/128): the bits of a small correction
// T and the bits of the nearest double H less k << 45.
#pragma once
#include <cstdint>

namespace synth {

inline constexpr int expTableBits = 7;
inline constexpr int expTableEntries = 2 << expTableBits;

alignas(16) extern const std::uint64_t ExpTable[expTableEntries];

} // namespace synth
