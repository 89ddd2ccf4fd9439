// dac_colours.h -- the brightness a screen gives each DAC level, the same in every host
#pragma once
#include <cstdint>

namespace host::colours {

// The VGA's 6-bit levels are stretched so that 63 is full brightness (0..63 onto 0..255); a DAC
// widened to 8 bits shows its levels as they stand.
constexpr std::uint32_t shownLevel(std::uint32_t level, bool sixBits) {
    return sixBits ? level * 4 + level / 16 : level;
}

} // namespace host::colours
