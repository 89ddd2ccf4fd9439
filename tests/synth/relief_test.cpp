// relief_test.cpp -- the lattice relief: strength, lattice points, wrapping
#include <gtest/gtest.h>

#include <cmath>

#include "synth/relief.h"
#include "synth/stone_field.h"

namespace {

// Checks the relief at chosen points of hand-filled lattices. Coordinates are scaled by 100 to
// lattice steps, and the result depends on the fraction within a step and on the surrounding
// cells. NoiseLattice is global, so SetUp zeroes it before each case.
class Relief : public testing::Test {
  protected:
    void SetUp() override { synth::NoiseLattice.fill(0); }
    // A coordinate whose 100-fold has the given fractional part, on lattice step base.
    static float at(int base, double fraction) {
        return static_cast<float>((base + fraction) / 100.0);
    }
};

TEST_F(Relief, UniformLatticeOfHundred) {
    synth::NoiseLattice.fill(100);
    // With equal cells only the distance counts: a hundredth of a step from a lattice point gives
    // about 97, mid-cell about 2.3.
    EXPECT_NEAR(synth::reliefMagnitude(at(40, 0.01), at(40, 0.01), at(40, 0.01)), 97.0, 1.0);
    EXPECT_NEAR(synth::reliefMagnitude(at(40, 0.5), at(40, 0.5), at(40, 0.5)), 2.3, 0.1);
}

TEST_F(Relief, ZeroLatticeGivesZero) {
    EXPECT_EQ(synth::reliefMagnitude(0.4137f, 0.2219f, 0.7771f), 0.0f);
}

TEST_F(Relief, ExactLatticePointGivesZero) {
    synth::NoiseLattice.fill(100);
    // These coordinates are exact in binary, so 100 times them is exactly 50, 25 and 75, with no
    // fraction left.
    EXPECT_EQ(synth::reliefMagnitude(0.5f, 0.25f, 0.75f), 0.0f);
    EXPECT_EQ(synth::reliefMagnitude(-0.5f, 1.5f, 0.0f), 0.0f);
    EXPECT_TRUE(std::isfinite(synth::reliefMagnitude(0.5f, 0.25f, 0.7501f)));
    EXPECT_GT(synth::reliefMagnitude(0.5f, 0.25f, 0.7501f), 0.0f);
}

TEST_F(Relief, NegativeCoordinatesWrap) {
    // x = -0.005: the five cells along x are 125, 126, 127, 0 and 1.
    const float x = -0.005f, y = 0.503f, z = 0.2041f;
    // One slab of cells along x is filled at a time, so a positive result shows that this slab was
    // read. Here 100x is -0.5, which lies in step -1; two steps either side give -3 to 1, modulo
    // 128.
    for (int cellX = 0; cellX < synth::latticeSide; ++cellX) {
        synth::NoiseLattice.fill(0);
        for (int cy = 0; cy < synth::latticeSide; ++cy) {
            for (int cz = 0; cz < synth::latticeSide; ++cz) {
                synth::NoiseLattice[synth::latticeIndex(cellX, cy, cz)] = 200;
            }
        }
        const bool used = cellX >= 125 || cellX <= 1;
        EXPECT_EQ(synth::reliefMagnitude(x, y, z) > 0.0f, used) << "cell " << cellX;
    }
}

TEST_F(Relief, RepeatsEvery128Steps) {
    for (int i = 0; i < synth::latticeBytes; ++i) {
        // The product wraps at 32 bits and its top byte is kept, so cell 1 gets 158.
        synth::NoiseLattice[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    }
    const float a = synth::reliefMagnitude(at(10, 0.37), at(3, 0.81), at(7, 0.12));
    EXPECT_GT(a, 0.0f);
    // 138 and 131 are 10 and 3 plus 128; the tolerance absorbs float rounding at the larger
    // coordinates.
    EXPECT_NEAR(synth::reliefMagnitude(at(138, 0.37), at(131, 0.81), at(7, 0.12)), a, 0.01);
}

TEST_F(Relief, FarPointsStayDefined) {
    synth::NoiseLattice.fill(255);
    EXPECT_EQ(synth::reliefMagnitude(3e38f, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ(synth::reliefMagnitude(std::nanf(""), 0.5f, 0.5f), 0.0f);
    // The bound is 5 x 5 x 5 cells, each at most 255.
    EXPECT_LE(synth::reliefMagnitude(0.123f, 0.456f, 0.789f), 125.0f * 255.0f);
}

} // namespace
