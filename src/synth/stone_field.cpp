// stone_field.cpp -- seeding the dot table and the noise lattice from the tick count
#include "synth/stone_field.h"

#include <cstdio>

#include "machine/machine.h"
#include "synth/random_source.h"
#include "synth/render_pool.h"

namespace synth {

DotTableRecord DotTable;
alignas(64) std::array<std::uint8_t, latticeBytes> NoiseLattice;
std::uint32_t stoneNumber = 0;
StoneChoiceRecord StoneChoice{};

namespace {

// Ten random bits as a real in [0, 1]; 1023 gives exactly 1.0.
float nextUnitReal() {
    return static_cast<float>((nextRandom() & 0x3FFu) / 1023.0);
}

} // namespace

void seedStoneField() {
    // Still in text mode: the message stands on the console while the lattice fills.
    std::printf("Creating stone ...\n");
    std::fflush(stdout);
    stoneNumber = StoneChoice.chosen ? StoneChoice.number : machine::readTickCount();
    seedRandom(stoneNumber);

    DotTable = {};
    unsigned count = nextRandom() & 0x7Fu;
    if (count < minDots) {
        count = minDots;
    }
    DotTable.count = static_cast<std::uint8_t>(count);
    // The order of the draws fixes the stone for a seed: x, y, z, sharpness per dot.
    for (unsigned i = 0; i < count; ++i) {
        DotTable.x[i] = nextUnitReal();
        DotTable.y[i] = nextUnitReal();
        DotTable.z[i] = nextUnitReal();
        DotTable.sharpness[i] = nextUnitReal();
    }
    // One draw per byte, in storage order.
    for (std::uint8_t &cell : NoiseLattice) {
        cell = static_cast<std::uint8_t>(nextRandom() & 0xFFu);
    }
    // The render threads too belong to start-up: no render starts a thread.
    startRenderPool();
}

void resetStoneField() {
    DotTable = {};
    NoiseLattice.fill(0);
    stoneNumber = 0;
    StoneChoice = {};
}

} // namespace synth
