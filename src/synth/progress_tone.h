// progress_tone.h -- the short tone both renders sound to show their progress
#pragma once
#include <cstdint>

namespace synth {

inline constexpr std::uint32_t progressToneHz = 200;
inline constexpr std::uint32_t progressToneMs = 10;

// Sounds the tone and returns once it has stopped.
void soundProgressTone();

} // namespace synth
