// random_field_test.cpp -- the generator's sequence and the stone field a tick count builds
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/bios/bios_data_area.h"
#include "support/scenes.h"
#include "synth/random_source.h"
#include "synth/stone_field.h"

namespace {

// Pins the random sequence and the stone built from it. A tick count seeds the generator, whose
// draws fill the dot count, the dots and then the lattice, so one changed or additional draw
// alters everything after it. The state, DotTable and NoiseLattice are globals that later seeding
// overwrites, so a case seeds first and copies what it wants to keep.
TEST(RandomSource, FromStateOneGivesTheKnownSequence) {
    synth::seedRandom(1);
    const std::vector<std::uint32_t> expected{16838, 5758, 10113, 17515, 31051};
    for (const std::uint32_t value : expected) {
        EXPECT_EQ(synth::nextRandom(), value);
    }
}

TEST(RandomSource, SeedTakesAllThirtyTwoBitsAndResultsStayFifteenBits) {
    // The low 16 bits equal those of seed 1, so a generator that dropped the upper half would
    // repeat seed 1's first number and fail below.
    synth::seedRandom(0x80010001u);
    EXPECT_EQ(synth::randomState, 0x80010001u);
    const std::uint32_t high = synth::nextRandom();
    synth::seedRandom(1);
    EXPECT_NE(high, synth::nextRandom());
    synth::seedRandom(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LE(synth::nextRandom(), 32767u);
    }
}

void seedAt(std::uint32_t ticks) {
    // Only ticks shapes the stone; the other values just set the view.
    testsupport::loadScene(
        testsupport::Scene{0.5f, 0.5f, 0.5f, 0, 0, 0.4f, 0.1f, 0.1f, 0.1f, 200, 40, ticks});
}

TEST(StoneField, TickOneBuildsTheKnownDotsAndLattice) {
    seedAt(1);
    ASSERT_EQ(synth::DotTable.count, 70);
    // The first draw of seed 1 goes to the count, the next four to dot 0. Each is taken modulo
    // 1024: 5758 gives 638, 10113 gives 897, 17515 gives 107 and 31051 gives 331.
    EXPECT_EQ(synth::DotTable.x[0], static_cast<float>(638 / 1023.0));
    EXPECT_EQ(synth::DotTable.y[0], static_cast<float>(897 / 1023.0));
    EXPECT_EQ(synth::DotTable.z[0], static_cast<float>(107 / 1023.0));
    EXPECT_EQ(synth::DotTable.sharpness[0], static_cast<float>(331 / 1023.0));
    EXPECT_EQ(synth::NoiseLattice[synth::latticeIndex(0, 0, 0)], 123);
    EXPECT_EQ(synth::NoiseLattice[synth::latticeIndex(0, 0, 1)], 117);
    EXPECT_EQ(synth::NoiseLattice[synth::latticeIndex(0, 0, 2)], 103);
    EXPECT_EQ(synth::NoiseLattice[synth::latticeIndex(0, 0, 3)], 100);
    // One draw for the count, four per dot and one per byte, nothing more.
    const std::uint32_t after = synth::randomState;
    // Replaying the same number of draws from the same seed must end in the same state.
    synth::seedRandom(1);
    for (int i = 0; i < 1 + 4 * 70 + synth::latticeBytes; ++i) {
        synth::nextRandom();
    }
    EXPECT_EQ(synth::randomState, after);
}

TEST(StoneField, CountsAndUnusedEntries) {
    struct Case {
        std::uint32_t ticks;
        int count;
    };
    for (const Case c : {Case{0, 40}, Case{1, 70}, Case{71, 127}}) {
        seedAt(c.ticks);
        EXPECT_EQ(synth::DotTable.count, c.count) << "tick " << c.ticks;
        // Entries past the count must be zero, not merely ignored.
        for (int k = c.count; k < synth::maxDots; ++k) {
            EXPECT_EQ(synth::DotTable.x[k], 0.0f);
            EXPECT_EQ(synth::DotTable.y[k], 0.0f);
            EXPECT_EQ(synth::DotTable.z[k], 0.0f);
            EXPECT_EQ(synth::DotTable.sharpness[k], 0.0f);
        }
        for (int k = 0; k < c.count; ++k) {
            EXPECT_GE(synth::DotTable.x[k], 0.0f);
            EXPECT_LE(synth::DotTable.sharpness[k], 1.0f);
        }
    }
}

TEST(StoneField, SameTickSameStoneAndAShortCountClearsOldDots) {
    seedAt(71);
    // Copies, because the next seedAt overwrites both globals.
    const synth::DotTableRecord dense = synth::DotTable;
    const auto lattice = synth::NoiseLattice;
    seedAt(0); // 40 dots: entries 40 to 126 of the dense stone must not survive
    for (int k = 40; k < synth::maxDots; ++k) {
        ASSERT_EQ(synth::DotTable.x[k], 0.0f);
    }
    seedAt(71);
    // Compares the raw bytes of the whole record, including the count and unused entries.
    EXPECT_EQ(0, std::memcmp(&dense, &synth::DotTable, sizeof dense));
    EXPECT_TRUE(lattice == synth::NoiseLattice);
}

TEST(StoneField, PrintsItsMessageBeforeFilling) {
    // Calls seedStoneField directly, since loadScene sends its message to /dev/null.
    pc::holdTickCount(5);
    testing::internal::CaptureStdout();
    synth::seedStoneField();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating stone ...\n");
}

} // namespace
