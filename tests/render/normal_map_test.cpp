// normal_map_test.cpp -- normal map rows from small height fixtures: flat, a bump in either
// convention, a tile's wrap and the strength
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/render/normal_map.h"

namespace {

using host::render::normalRow;
using host::render::NormalRulesRecord;

constexpr int side = 5;
using Height = std::array<std::array<std::uint16_t, side>, side>;

struct Rgb {
    int r, g, b;
};

// The normal at (row, column) of a side x side height, with the edge rule of the rules: rows
// wrap like columns in a tile, else the edge rows differ one-sidedly.
Rgb normalAt(const Height &h, int row, int column, const NormalRulesRecord &rules) {
    int above = row - 1;
    int below = row + 1;
    int span = 2;
    if (rules.wrap) {
        above = (above + side) % side;
        below %= side;
    } else if (row == 0 || row == side - 1) {
        above = std::max(above, 0);
        below = std::min(below, side - 1);
        span = 1;
    }
    std::array<std::uint8_t, 3 * side> rgb{};
    normalRow(h[above].data(), h[row].data(), h[below].data(), span, side, rules, rgb.data());
    return {rgb[3 * column], rgb[3 * column + 1], rgb[3 * column + 2]};
}

Height flat(std::uint16_t level) {
    Height h;
    for (auto &row : h) {
        row.fill(level);
    }
    return h;
}

// A bump in the middle: 10 palette steps above its surroundings.
Height bump() {
    Height h = flat(1000);
    h[2][2] = 1000 + 10 * 256;
    return h;
}

TEST(NormalMap, Cases) {
    const NormalRulesRecord gl{1.0, false, false};
    const NormalRulesRecord dx{1.0, true, false};
    const NormalRulesRecord tile{1.0, false, true};
    const NormalRulesRecord weak{0.05, false, false};
    struct Case {
        const char *what;
        Height height;
        NormalRulesRecord rules;
        int row, column;
        Rgb expected;
    };
    // The bump's slope beside it is 5 steps a pixel (10 steps over the two pixels): n = (0, 5, 1) /
    // sqrt(26) above it, so green floor(127.5 * 0.98058 + 128) = 253 and blue floor(127.5 * 0.19612
    // + 128) = 153.
    Height ramp = flat(0);
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            ramp[r][c] = static_cast<std::uint16_t>(256 * 3 * c); // rises to the right
        }
    }
    Height seam = flat(0);
    seam[0][side - 1] = 256 * 4; // beside column 0 only in a tile
    const Case cases[] = {
        {"flat", flat(31337), gl, 2, 2, {128, 128, 255}},
        {"flat at an edge", flat(0), gl, 0, 4, {128, 128, 255}},
        {"above the bump, OpenGL: faces up", bump(), gl, 1, 2, {128, 253, 153}},
        {"below the bump, OpenGL: faces down", bump(), gl, 3, 2, {128, 2, 153}},
        {"above the bump, DirectX: green flipped", bump(), dx, 1, 2, {128, 2, 153}},
        {"left of the bump: faces left", bump(), gl, 2, 1, {2, 128, 153}},
        {"right of the bump, DirectX: red as OpenGL", bump(), dx, 2, 3, {253, 128, 153}},
        // slope 3: n = (-3, 0, 1) / sqrt(10); one-sided at the edge, the same slope.
        {"ramp inside", ramp, gl, 2, 2, {7, 128, 168}},
        {"ramp at its left edge", ramp, gl, 2, 0, {7, 128, 168}},
        {"ramp at its right edge", ramp, gl, 2, 4, {7, 128, 168}},
        // In a tile column 4 is beside column 0, and row 4 beside row 0.
        {"a tile wraps its columns", seam, tile, 0, 0, {242, 128, 185}},
        {"an image does not", seam, gl, 0, 0, {128, 128, 255}},
        {"a tile wraps its rows", seam, tile, 4, 4, {128, 242, 185}},
        {"an image's last row does not", seam, gl, 4, 4, {128, 128, 255}},
        // strength 0.05: the bump's slope 0.25, n = (0, 0.25, 1) / sqrt(1.0625).
        {"the strength scales the slope", bump(), weak, 1, 2, {128, 158, 251}},
    };
    for (const Case &c : cases) {
        const Rgb got = normalAt(c.height, c.row, c.column, c.rules);
        EXPECT_EQ(got.r, c.expected.r) << c.what;
        EXPECT_EQ(got.g, c.expected.g) << c.what;
        EXPECT_EQ(got.b, c.expected.b) << c.what;
    }
}

} // namespace
