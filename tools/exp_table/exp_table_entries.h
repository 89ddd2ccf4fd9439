// exp_table_entries.h -- the exponential's table of 2^(k/128), computed from its definition
//
// For k = 0 ... 127: H is the double nearest 2^(k/128) and T the double nearest 2^(k/128)/H - 1,
// both from 300-bit arithmetic. Entry 2k holds the bits of T; entry 2k + 1 the bits of H minus
// k << 45, so that adding the scaled exponent of the reduction gives the scale's bits at once.
// Used by the generator beside it and by the test that checks the committed table.
#pragma once
#include <cstdint>
#include <cstring>

#include <mpfr.h>

namespace exptable {

inline constexpr int tableHalves = 128;

inline std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline void computeEntries(std::uint64_t entries[2 * tableHalves]) {
    mpfr_t power, ratio;
    mpfr_init2(power, 300);
    mpfr_init2(ratio, 300);
    for (int k = 0; k < tableHalves; ++k) {
        mpfr_set_ui(power, static_cast<unsigned long>(k), MPFR_RNDN);
        mpfr_div_ui(power, power, tableHalves, MPFR_RNDN); // k/128 is exact in 300 bits
        mpfr_exp2(power, power, MPFR_RNDN);
        const double head = mpfr_get_d(power, MPFR_RNDN);
        mpfr_div_d(ratio, power, head, MPFR_RNDN);
        mpfr_sub_ui(ratio, ratio, 1, MPFR_RNDN);
        const double tail = mpfr_get_d(ratio, MPFR_RNDN);
        entries[2 * k] = bitsOf(tail);
        entries[2 * k + 1] = bitsOf(head) - (static_cast<std::uint64_t>(k) << 45);
    }
    mpfr_clear(power);
    mpfr_clear(ratio);
    mpfr_free_cache();
}

} // namespace exptable
