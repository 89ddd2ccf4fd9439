// stone_choice.h -- a stone chosen by its number: QUELBOR_STONE for the program, --stone in batch
//
// readStoneChoice is called by the driver before readConfig; the batch renderer parses its option
// with parseStoneNumber. Both set StoneChoice, which seedStoneField then seeds from.
#pragma once
#include <cstdint>

namespace synth {

inline constexpr const char *stoneChoiceVariable = "QUELBOR_STONE";
inline constexpr const char *stoneNumberRule = "a stone number is a whole number from 0 to 1573039";
inline constexpr int refusedStoneStatus = 1;

// Digits only (no sign, blank or exponent; leading zeros allowed), at most 1,573,039.
bool parseStoneNumber(const char *text, std::uint32_t &number);

// Without QUELBOR_STONE nothing changes. With a stone number in it, that stone is chosen;
// with anything else, one line names the value and the rule and the program ends with status 1,
// before any file is read and before the screen changes mode.
void readStoneChoice();

} // namespace synth
