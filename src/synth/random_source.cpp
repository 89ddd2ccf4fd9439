// random_source.cpp -- the linear congruential generator behind the stone field
#include "synth/random_source.h"

namespace synth {

std::uint32_t randomState = 1;

void seedRandom(std::uint32_t seed) {
    randomState = seed;
}

std::uint32_t nextRandom() {
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
    randomState = randomState * 1103515245u + 12345u;
    return (randomState >> 16) & 0x7FFFu;
}

void resetRandomSource() {
    randomState = 1;
}

} // namespace synth
