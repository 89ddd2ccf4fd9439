// stone_field.h -- the stone field: the dot table and the noise lattice, made once at start-up
//
// Owns DotTable and NoiseLattice. seedStoneField is called once by the driver before the keyboard
// handler is installed; afterwards both are read-only, and the renderers (any of their threads)
// read them without locking.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace synth {

inline constexpr int maxDots = 127;
inline constexpr int minDots = 40;

struct DotTableRecord {
    std::uint8_t count; // dots in use, 40 to 127; entries from count on stay zero
    float x[maxDots];
    float y[maxDots];
    float z[maxDots];
    float sharpness[maxDots];
};

extern DotTableRecord DotTable;

inline constexpr int latticeSide = 128;
inline constexpr int latticeBytes = latticeSide * latticeSide * latticeSide; // 2 MiB

// Cell (x, y, z) at x * 16384 + y * 128 + z: x varies slowest, z fastest.
alignas(64) extern std::array<std::uint8_t, latticeBytes> NoiseLattice;

// Both back to zeros, as before seedStoneField.
void resetStoneField();

inline std::size_t latticeIndex(int x, int y, int z) {
    return static_cast<std::size_t>(x) * (latticeSide * latticeSide) +
           static_cast<std::size_t>(y) * latticeSide + static_cast<std::size_t>(z);
}

// A stone is named by the tick count that seeded it, its stone number: one of the 1,573,040 BIOS
// ticks of a day, 0 to 1,573,039.
inline constexpr std::uint32_t stoneNumbers = 1573040;

// The stone number of the field, set by seedStoneField; read by the save log and the title.
extern std::uint32_t stoneNumber;

// A stone the user chose (QUELBOR_STONE, or the batch renderer's --stone): when chosen is set,
// seedStoneField seeds from number instead of the tick count. Set before seedStoneField.
struct StoneChoiceRecord {
    bool chosen;
    std::uint32_t number;
};
extern StoneChoiceRecord StoneChoice;

// Prints "Creating stone ...", seeds the random source from the BIOS tick count (or the chosen
// stone) and fills the dot table, then the lattice. Called once by the driver at start-up.
void seedStoneField();

} // namespace synth
