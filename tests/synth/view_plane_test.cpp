// view_plane_test.cpp -- slice geometry, field bounds, dot weights, shades and palette indices
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "params/scene_params.h"
#include "synth/stone_field.h"
#include "synth/view_plane.h"

namespace {

// Fixture for tests of code that reads its input from two globals, params::SceneParams and
// synth::DotTable. SetUp rebuilds both before each test, so a test may change a parameter or add
// dots without affecting the next one. Nothing is put back afterwards.
class ViewPlane : public testing::Test {
  protected:
    // Resetting the whole structs comes first, so fields not set here start at their defaults and
    // the dot table starts empty. The view point is neither round nor symmetric, so swapped axes
    // would show up in the geometry tests.
    void SetUp() override {
        params::SceneParams = {};
        auto &p = params::SceneParams;
        p.X = 0.3f;
        p.Y = 0.7f;
        p.Z = 0.45f;
        p.Phi = 0.8f;
        p.The = 1.1f;
        p.Zoom = 0.37f;
        p.RX = p.RY = p.RZ = 0.1f;
        p.Neu = 200;
        p.Dot = 50;
        synth::DotTable = {};
    }
    // Appends at the current count and then raises it, so successive calls add dots rather than
    // replace the first. The caller keeps the number of dots within the table.
    void oneDot(float x, float y, float z, float sharpness) {
        const int k = synth::DotTable.count++;
        synth::DotTable.x[k] = x;
        synth::DotTable.y[k] = y;
        synth::DotTable.z[k] = z;
        synth::DotTable.sharpness[k] = sharpness;
    }
};

TEST_F(ViewPlane, CentreSampleIsTheViewPointOnBothGrids) {
    // Equality is exact here because a sample at zero offset from the centre must leave the float
    // coordinates untouched.
    for (const auto &grid : {synth::pixelGrid, synth::cellGrid}) {
        const synth::FieldPoint p = synth::planePoint(grid.centreColumn, grid.centreRow, grid);
        EXPECT_EQ(p.x, 0.3f);
        EXPECT_EQ(p.y, 0.7f);
        EXPECT_EQ(p.z, 0.45f);
    }
}

TEST_F(ViewPlane, StepsAreOrthogonalUnitsOfZoomOverD) {
    const auto a = synth::planePoint(100, 50, synth::pixelGrid);
    const auto right = synth::planePoint(420, 50, synth::pixelGrid); // 320 columns: one Zoom
    const auto down = synth::planePoint(100, 370, synth::pixelGrid);
    const double ux = right.x - a.x, uy = right.y - a.y, uz = right.z - a.z;
    const double vx = down.x - a.x, vy = down.y - a.y, vz = down.z - a.z;
    EXPECT_NEAR(std::sqrt(ux * ux + uy * uy + uz * uz), 0.37, 1e-6);
    EXPECT_NEAR(std::sqrt(vx * vx + vy * vy + vz * vz), 0.37, 1e-6);
    EXPECT_NEAR(ux * vx + uy * vy + uz * vz, 0.0, 1e-6);
    EXPECT_NEAR(uz, 0.0, 1e-7); // rows, not columns, change the height
    // One Zoom along a row is Zoom times (sin Phi, -cos Phi, 0). With Phi 0.8 that is about
    // (0.2654, -0.2578, 0), whose length is again 0.37.
    EXPECT_NEAR(ux, 0.37 * std::sin(0.8f), 1e-6);
    EXPECT_NEAR(uy, -0.37 * std::cos(0.8f), 1e-6);
}

TEST_F(ViewPlane, PreviewCellSamplesItsTopLeftPixel) {
    for (int i : {0, 13, 59}) {
        for (int j : {0, 41, 79}) {
            const auto cell = synth::planePoint(j, i, synth::cellGrid);
            // A cell covers 8 by 8 pixels, so the last cell (79, 59) is compared with pixel (632,
            // 472), not with the slice's far corner.
            const auto pixel = synth::planePoint(8 * j, 8 * i, synth::pixelGrid);
            EXPECT_NEAR(cell.x, pixel.x, 1e-6);
            EXPECT_NEAR(cell.y, pixel.y, 1e-6);
            EXPECT_NEAR(cell.z, pixel.z, 1e-6);
        }
    }
}

// A grid K times finer spans the same slice: its centre is the view point, and its sample
// (K col, K row) is the program's pixel (col, row), exactly where K is a power of two.
TEST_F(ViewPlane, FinerGridsSpanTheSameSlice) {
    for (int k = 1; k <= synth::maxRenderScale; ++k) {
        const synth::RenderGrid pixels = synth::scaledPixelGrid(k);
        EXPECT_EQ(pixels.columns, 640 * k);
        EXPECT_EQ(pixels.rows, 480 * k);
        const synth::FieldPoint c =
            synth::planePoint(pixels.centreColumn, pixels.centreRow, pixels);
        EXPECT_EQ(c.x, 0.3f);
        EXPECT_EQ(c.y, 0.7f);
        EXPECT_EQ(c.z, 0.45f);
        for (const auto &[col, row] : {std::pair{0, 0}, {639, 479}, {17, 400}}) {
            const auto fine = synth::planePoint(k * col, k * row, pixels);
            const auto coarse = synth::planePoint(col, row, synth::pixelGrid);
            // The integer division picks the cell that contains the fine pixel. With k = 3 and col
            // = 17, fine column 51 falls in cell 6, which begins at column 48, three pixels to the
            // left.
            const auto cell = synth::planePoint(k * col / 8, k * row / 8, synth::scaledCellGrid(k));
            // True for 1, 2, 4 and so on: scaling by a power of two loses no bits, so the points
            // must be identical. For other k only the near comparisons below apply.
            if ((k & (k - 1)) == 0) {
                EXPECT_EQ(fine.x, coarse.x) << k;
                EXPECT_EQ(fine.y, coarse.y) << k;
                EXPECT_EQ(fine.z, coarse.z) << k;
            }
            EXPECT_NEAR(fine.x, coarse.x, 1e-6) << k;
            EXPECT_NEAR(fine.z, coarse.z, 1e-6) << k;
            // The preview's cell of that pixel begins at most 7 fine pixels above and to its left.
            EXPECT_NEAR(cell.y, fine.y, 16 * 0.37 / (320.0 * k)) << k;
        }
    }
}

TEST_F(ViewPlane, ZeroZoomMapsEverySampleToTheViewPoint) {
    params::SceneParams.Zoom = 0.0f;
    const auto p = synth::planePoint(0, 479, synth::pixelGrid);
    EXPECT_EQ(p.x, 0.3f);
    EXPECT_EQ(p.y, 0.7f);
    EXPECT_EQ(p.z, 0.45f);
}

TEST_F(ViewPlane, FieldBoundsAreInclusiveAndNaNIsOutside) {
    // The smallest float above 1.5, so the upper bound is tested without any tolerance. Negative
    // zero counts as inside because it compares equal to 0, while -1e-30 is already outside.
    const float above = std::nextafter(1.5f, 2.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y, z;
        bool inside;
    };
    const Case cases[] = {
        {-0.5f, 0.5f, 0.5f, true},    {1.5f, 0.5f, 0.5f, true},
        {0.5f, -0.5f, 0.5f, true},    {0.5f, 1.5f, 0.5f, true},
        {0.5f, 0.5f, 0.0f, true},     {0.5f, 0.5f, 1.0f, true},
        {0.5f, 0.5f, -0.0f, true},    {above, 0.5f, 0.5f, false},
        {0.5f, above, 0.5f, false},   {-0.50001f, 0.5f, 0.5f, false},
        {0.5f, 0.5f, -1e-30f, false}, {0.5f, 0.5f, 1.0000001f, false},
        {nan, 0.5f, 0.5f, false},     {0.5f, nan, 0.5f, false},
        {0.5f, 0.5f, nan, false},     {inf, 0.5f, 0.5f, false},
        {0.5f, -inf, 0.5f, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(synth::insideField(c.x, c.y, c.z), c.inside) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(ViewPlane, DotWeights) {
    EXPECT_EQ(synth::dotWeight(0.5f, 0.5f, 0.5f, 10), 0.0f); // no dots
    oneDot(0.2f, 0.2f, 0.2f, 1.0f);
    EXPECT_EQ(synth::dotWeight(0.2f, 0.2f, 0.2f, 10), 1.0f); // at the centre
    EXPECT_EQ(synth::dotWeight(1.4f, 1.4f, 0.9f, 10), 0.0f); // far away
    // Scaled distance 1.5 along x: exp(-0.001 * 1.5^10) and exp(-0.001 * 1.5^16).
    const float x = 0.2f + 0.15f;
    const double d = static_cast<float>((static_cast<double>(x) - 0.2f) / 0.1f);
    // Exact equality needs d rounded to float before the power, as above. The next check uses a
    // plain 1.5 and so allows a tolerance. The weights are about 0.944 for power 10 and 0.518 for
    // power 16: beyond distance 1 the higher power falls faster.
    EXPECT_EQ(synth::dotWeight(x, 0.2f, 0.2f, 10),
              static_cast<float>(std::exp(-0.001 * std::pow(d, 10))));
    EXPECT_NEAR(synth::dotWeight(x, 0.2f, 0.2f, 16), std::exp(-0.001 * std::pow(1.5, 16)), 1e-5);
    EXPECT_GT(synth::dotWeight(x, 0.2f, 0.2f, 10), synth::dotWeight(x, 0.2f, 0.2f, 16));
}

TEST_F(ViewPlane, OverlappingDotsAreCappedAtOne) {
    // Each dot alone gives about 0.7 at the point between them.
    const double d = std::pow(-std::log(0.7) / 0.001, 0.1) * 0.1;
    // d solves exp(-0.001 s^10) = 0.7 for the scaled distance s, about 1.8, times the radius 0.1.
    // The dots therefore sit near x = 0.32 and x = 0.68.
    oneDot(0.5f - static_cast<float>(d), 0.5f, 0.5f, 1.0f);
    oneDot(0.5f + static_cast<float>(d), 0.5f, 0.5f, 1.0f);
    // Lowering the count hides the second dot without erasing it, and raising it again brings it
    // back. Two weights of 0.7 would add up to 1.4, so exactly 1 shows the cap.
    synth::DotTable.count = 1;
    EXPECT_NEAR(synth::dotWeight(0.5f, 0.5f, 0.5f, 10), 0.7, 1e-3);
    synth::DotTable.count = 2;
    EXPECT_EQ(synth::dotWeight(0.5f, 0.5f, 0.5f, 10), 1.0f);
}

TEST_F(ViewPlane, ZeroSharpnessWeighsOneEverywhere) {
    oneDot(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(synth::dotWeight(1.5f, 1.5f, 1.0f, 10), 1.0f);
    // Dividing by this radius gives infinity, and infinity times a zero sharpness would be NaN, so
    // the zero sharpness has to win.
    params::SceneParams.RX = 0.0f; // infinitely far along x, still weight 1
    EXPECT_EQ(synth::dotWeight(1.5f, 1.5f, 1.0f, 16), 1.0f);
}

TEST_F(ViewPlane, ZeroRadiusKeepsTheWeightANumberInRange) {
    oneDot(0.5f, 0.5f, 0.5f, 1.0f);
    // Off the dot, the y component becomes infinite and the weight 0. Level with it, 0 / 0 would
    // be NaN and must count as no distance.
    params::SceneParams.RY = 0.0f;
    EXPECT_EQ(synth::dotWeight(0.5f, 0.51f, 0.5f, 10), 0.0f); // off the dot along y
    EXPECT_EQ(synth::dotWeight(0.5f, 0.5f, 0.5f, 10), 1.0f);  // level with it: component 0
    // Only x contributes: the scaled distance is about 0.1, and its tenth power is so small that
    // the expected float rounds to 1.
    EXPECT_EQ(synth::dotWeight(0.51f, 0.5f, 0.5f, 10),
              static_cast<float>(
                  std::exp(-0.001 * std::pow(static_cast<double>(static_cast<float>(
                                                 (static_cast<double>(0.51f) - 0.5) / 0.1f)),
                                             10))));
    params::SceneParams.RX = params::SceneParams.RZ = 0.0f;
    EXPECT_EQ(synth::dotWeight(0.5f, 0.5f, 0.5f, 16), 1.0f);
}

TEST_F(ViewPlane, ShadesAndIndices) {
    struct Case {
        std::uint8_t neu, dot;
        float w;
        double shade;
        int index;
    };
    // The shade is neu - (neu - dot) * w, for example 200 - 150 * 0.25 = 162.5, and the index
    // drops the fraction to give 162. The cases also cover a dot lighter than the ground and two
    // equal shades, where the weight has no effect.
    const Case cases[] = {
        {200, 50, 0.0f, 200.0, 200},
        {200, 50, 1.0f, 50.0, 50},
        {200, 50, 0.5f, 125.0, 125},
        {200, 50, 0.25f, 162.5, 162},
        {200, 50, 0.3f, 200.0 - 150.0 * static_cast<double>(0.3f), 154},
        {50, 200, 0.5f, 125.0, 125},
        {255, 255, 0.77f, 255.0, 255},
    };
    for (const Case &c : cases) {
        params::SceneParams.Neu = c.neu;
        params::SceneParams.Dot = c.dot;
        EXPECT_EQ(synth::blendShade(c.w), c.shade);
        EXPECT_EQ(synth::toPaletteIndex(synth::blendShade(c.w)), c.index);
    }
    params::SceneParams.Neu = 200;
    params::SceneParams.Dot = 50;
    EXPECT_LT(synth::blendShade(0.3f), 155.0); // held as 0.30000001..., so just below 155
}

TEST_F(ViewPlane, PaletteIndexTruncatesThenClamps) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int index;
    };
    // Converting a double outside int's range, or NaN, to int is undefined in C++, so the huge,
    // infinite and NaN cases need handling before any such cast. NaN is expected to give 0.
    const Case cases[] = {{154.99, 154},    {255.9, 255}, {256.0, 255}, {300.0, 255},
                          {3442.9, 255},    {-0.5, 0},    {-1.0, 0},    {-1e300, 0},
                          {0.0, 0},         {0.99, 0},    {inf, 255},   {-inf, 0},
                          {std::nan(""), 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(synth::toPaletteIndex(c.value), c.index) << c.value;
    }
}

} // namespace
