// export_test.cpp -- the batch renderer's export rows against the literal reference: any size,
// preview cells, the periodic twin's tile, and the heights' high bytes against the window's images
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "params/scene_params.h"
#include "support/literal_export.h"
#include "support/literal_render.h"
#include "support/scenes.h"
#include "synth/export_rows.h"
#include "synth/renderers.h"
#include "synth/sample_kernels.h"

namespace {

using Heights = std::vector<std::uint16_t>;

// The whole export through the pool, in bands of a few rows, as the batch renderer runs it.
Heights exportHeights(const synth::ExportGridRecord &grid) {
    Heights heights(static_cast<std::size_t>(grid.columns) * grid.rows, 0xBEEF);
    synth::prepareExport(grid);
    constexpr int band = 7;
    for (int first = 0; first < grid.rows; first += band) {
        synth::startExportRows(first, std::min(band, grid.rows - first),
                               heights.data() + static_cast<std::size_t>(first) * grid.columns);
        synth::finishExportRows();
    }
    return heights;
}

std::string firstDifference(const Heights &fast, const Heights &literal, int columns) {
    for (std::size_t i = 0; i < fast.size(); ++i) {
        if (fast[i] != literal[i]) {
            return "row " + std::to_string(i / columns) + " column " + std::to_string(i % columns) +
                   ": fast " + std::to_string(fast[i]) + ", literal " + std::to_string(literal[i]);
        }
    }
    return "";
}

testsupport::Scene randomScene(std::mt19937 &rng) {
    auto real = [&](double lo, double hi) {
        return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
    };
    testsupport::Scene s{};
    s.X = real(-0.6, 1.6);
    s.Y = real(-0.6, 1.6);
    s.Z = real(-0.1, 1.1);
    s.Phi = real(-7.0, 7.0);
    s.The = real(-7.0, 7.0);
    s.Zoom = static_cast<float>(std::pow(10.0, real(-2.0, 0.3)));
    s.RX = real(0.01, 0.3);
    s.RY = real(0.01, 0.3);
    s.RZ = real(0.01, 0.3);
    s.Neu = static_cast<std::uint8_t>(rng());
    s.Dot = static_cast<std::uint8_t>(rng());
    s.ticks = static_cast<std::uint32_t>(rng() % 1573040);
    return s;
}

class Export : public ::testing::Test {
  protected:
    void TearDown() override { synth::useWideKernels(true); }
};

// Odd and even sizes, wide and narrow kernels, full and preview: every pixel as the literal
// reference has it, by its own arithmetic for the height.
TEST_F(Export, AnySizeMatchesTheLiteralReferenceOnRandomScenes) {
    std::mt19937 rng(2101);
    struct Size {
        int columns, rows, scale;
    };
    const Size sizes[] = {{97, 61, 1},  {128, 33, 3}, {1, 1, 2},
                          {75, 140, 8}, {64, 64, 1},  {203, 5, 5}};
    int scene = 0;
    for (const Size &size : sizes) {
        for (const bool preview : {false, true}) {
            const testsupport::Scene s = randomScene(rng);
            testsupport::loadScene(s);
            synth::useWideKernels(scene++ % 3 != 2);
            const synth::ExportGridRecord grid{preview ? synth::ExportKind::preview
                                                       : synth::ExportKind::full,
                                               size.columns, size.rows, size.scale};
            Heights literal(static_cast<std::size_t>(size.columns) * size.rows);
            reference::renderExportHeights(literal.data(), size.columns, size.rows, size.scale,
                                           preview);
            EXPECT_EQ(firstDifference(exportHeights(grid), literal, size.columns), "")
                << size.columns << "x" << size.rows << " scale " << size.scale
                << (preview ? " preview" : "") << " tick " << s.ticks;
        }
    }
}

// 640K x 480K is the --scale K image: the heights' high bytes are its indices, full and preview.
TEST_F(Export, TheHighBytesAreTheScaledImagesIndices) {
    std::mt19937 rng(77);
    for (int scale : {1, 2}) {
        testsupport::Scene s = randomScene(rng);
        s.X = std::clamp(s.X, 0.0f, 1.0f);
        s.Y = std::clamp(s.Y, 0.0f, 1.0f);
        s.Z = std::clamp(s.Z, 0.2f, 0.8f);
        s.Zoom = 0.3f;
        testsupport::loadScene(s);
        const synth::RenderGrid pixels = synth::scaledPixelGrid(scale);
        std::vector<std::uint8_t> image(static_cast<std::size_t>(pixels.columns) * pixels.rows);
        for (const bool preview : {false, true}) {
            if (preview) {
                synth::computePreviewScaled(image.data(), scale);
            } else {
                synth::computeFullScaled(image.data(), scale, nullptr);
            }
            const Heights heights =
                exportHeights({preview ? synth::ExportKind::preview : synth::ExportKind::full,
                               pixels.columns, pixels.rows, scale});
            std::size_t differing = 0;
            int distinct[256] = {};
            for (std::size_t i = 0; i < image.size(); ++i) {
                differing += (heights[i] >> 8) != image[i] ? 1 : 0;
                distinct[image[i]] = 1;
            }
            EXPECT_EQ(differing, 0u) << "scale " << scale << (preview ? " preview" : "");
            EXPECT_GT(std::count(distinct, distinct + 256, 1), 10);
        }
    }
}

TEST_F(Export, HeightsOfValues) {
    const double nan = std::nan("");
    const struct {
        double value;
        std::uint16_t height;
    } cases[] = {{nan, 0},       {-3.0, 0},          {0.0, 0},          {0.5 / 256, 0},
                 {1.0 / 256, 1}, {140.0, 140 * 256}, {140.999, 36095},  {255.99999, 65535},
                 {256.0, 65535}, {1.0e300, 65535},   {HUGE_VAL, 65535}, {12.25, 3136}};
    for (const auto &c : cases) {
        EXPECT_EQ(synth::heightOf(c.value), c.height) << c.value;
        EXPECT_EQ(reference::heightOfValue(c.value), c.height) << c.value;
    }
}

// The tile against a plain periodic-twin renderer, on random scenes and sizes (odd ones too),
// with both kernels.
TEST_F(Export, TilesMatchTheLiteralTwinOnRandomScenes) {
    std::mt19937 rng(1280);
    const int sides[] = {64, 33, 1, 2, 100, 47, 128, 9};
    int scene = 0;
    for (const int side : sides) {
        testsupport::Scene s = randomScene(rng);
        s.Z = std::clamp(s.Z, 0.0f, 1.0f);
        s.X = static_cast<float>(std::uniform_real_distribution<double>(-40.0, 40.0)(rng));
        testsupport::loadScene(s);
        synth::useWideKernels(scene++ % 4 != 3);
        Heights literal(static_cast<std::size_t>(side) * side);
        reference::renderTwinTile(literal.data(), side);
        EXPECT_EQ(
            firstDifference(exportHeights({synth::ExportKind::tile, side, side, 1}), literal, side),
            "")
            << side << " tick " << s.ticks << " X " << s.X << " Y " << s.Y << " Z " << s.Z;
    }
}

// The tile repeats: across its edges the heights change no more than between neighbouring
// pixels inside it. (The relief jumps where a point crosses a lattice plane, so the view is set
// off the planes: a point on one could land on either side once moved by a period.)
TEST_F(Export, ATilesEdgesJoin) {
    testsupport::Scene s = testsupport::exampleScene;
    s.X = 0.5031f;
    s.Y = 0.4977f;
    testsupport::loadScene(s);
    constexpr int side = 256;
    const Heights tile = exportHeights({synth::ExportKind::tile, side, side, 1});
    const auto at = [&](int r, int c) { return static_cast<double>(tile[r * side + c]); };
    double inside = 0;
    double acrossColumns = 0;
    double acrossRows = 0;
    for (int i = 0; i < side; ++i) {
        inside += std::fabs(at(i, side / 2) - at(i, side / 2 - 1)) +
                  std::fabs(at(side / 2, i) - at(side / 2 - 1, i));
        acrossColumns += std::fabs(at(i, 0) - at(i, side - 1));
        acrossRows += std::fabs(at(0, i) - at(side - 1, i));
    }
    EXPECT_GT(inside, 0.0);
    EXPECT_LT(acrossColumns, inside);
    EXPECT_LT(acrossRows, inside);
    // A tile one period along in x and y is the same tile but for rounding.
    params::SceneParams.X += 1.28f;
    params::SceneParams.Y -= 1.28f;
    const Heights moved = exportHeights({synth::ExportKind::tile, side, side, 1});
    std::size_t indexChanged = 0;
    for (std::size_t i = 0; i < tile.size(); ++i) {
        indexChanged += (tile[i] >> 8) != (moved[i] >> 8) ? 1 : 0;
    }
    EXPECT_LT(indexChanged, tile.size() / 100);
}

} // namespace
