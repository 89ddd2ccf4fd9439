// random_source.h -- the stone's random source: a 32-bit linear congruential generator
//
// Owns randomState. Seeded once by seedStoneField (stone_field.cpp), which is its only user; the
// generator is written out here so that a seed makes the same stone on every platform.
#pragma once
#include <cstdint>

namespace synth {

// 1 until seeded, the start value of the classic generator.
extern std::uint32_t randomState;
// randomState back to 1.
void resetRandomSource();

void seedRandom(std::uint32_t seed);

// Advances the state and returns its bits 16 to 30: 0 to 32767.
std::uint32_t nextRandom();

} // namespace synth
