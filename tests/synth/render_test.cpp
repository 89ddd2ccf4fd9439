// render_test.cpp -- the fast renders against the literal reference, byte for byte, and tones
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "params/scene_params.h"
#include "pc/devices/timer.h"
#include "pc/front_end.h"
#include "support/literal_render.h"
#include "support/scenes.h"
#include "synth/image_buffer.h"
#include "synth/render_pool.h"
#include "synth/renderers.h"
#include "synth/sample_kernels.h"
#include "synth/stone_exp.h"
#include "synth/stone_field.h"

namespace {

using Image = std::array<std::uint8_t, synth::imageBytes>;

Image fast;
Image literal;

// A view anywhere near the field (often partly or wholly outside), any angles, zooms from close
// to far, radii from fine to coarse, either colour above the other.
testsupport::Scene randomScene(std::mt19937 &rng) {
    auto real = [&](double lo, double hi) {
        return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
    };
    auto byte = [&] { return static_cast<std::uint8_t>(rng() & 0xFF); };
    testsupport::Scene s{};
    s.X = real(-0.8, 1.8);
    s.Y = real(-0.8, 1.8);
    s.Z = real(-0.3, 1.3);
    s.Phi = real(-7.0, 7.0);
    s.The = real(-7.0, 7.0);
    s.Zoom = static_cast<float>(std::pow(10.0, real(-2.5, 0.4)));
    s.RX = real(0.01, 0.35);
    s.RY = real(0.01, 0.35);
    s.RZ = real(0.01, 0.35);
    s.Neu = byte();
    s.Dot = byte();
    s.ticks = static_cast<std::uint32_t>(rng());
    return s;
}

std::string describe(const testsupport::Scene &s) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "X=%.9g Y=%.9g Z=%.9g Phi=%.9g The=%.9g Zoom=%.9g R=%.9g,%.9g,%.9g Neu=%d "
                  "Dot=%d tick=%u",
                  s.X, s.Y, s.Z, s.Phi, s.The, s.Zoom, s.RX, s.RY, s.RZ, s.Neu, s.Dot, s.ticks);
    return text;
}

// The first differing byte as "row r column c: fast f, literal l", or "" when the rows agree.
std::string firstDifference(int rowBegin, int rowEnd) {
    for (int r = rowBegin; r < rowEnd; ++r) {
        for (int c = 0; c < synth::imageWidth; ++c) {
            const int at = r * synth::imageWidth + c;
            if (fast[at] != literal[at]) {
                return "row " + std::to_string(r) + " column " + std::to_string(c) + ": fast " +
                       std::to_string(fast[at]) + ", literal " + std::to_string(literal[at]);
            }
        }
    }
    return "";
}

void expectPreviewsAgree(const std::string &what) {
    synth::computePreview(fast.data());
    reference::renderPreview(literal.data());
    EXPECT_EQ(firstDifference(0, synth::imageHeight), "") << what;
}

// The fast whole image against the literal one on a few rows (the literal full render takes
// seconds): the first, the last, the centre and some at random.
void expectFullRowsAgree(const std::string &what, std::mt19937 &rng, int randomRows) {
    synth::computeFull(fast.data());
    std::vector<int> rows{0, 239, 240, 479};
    for (int i = 0; i < randomRows; ++i) {
        rows.push_back(static_cast<int>(rng() % synth::imageHeight));
    }
    for (const int r : rows) {
        reference::renderFullRect(literal.data(), r, r + 1, 0, synth::imageWidth);
        EXPECT_EQ(firstDifference(r, r + 1), "") << what;
    }
}

class FastRender : public testing::Test {
  protected:
    void TearDown() override {
        synth::useWideKernels(true);
        synth::useExpLanes(true);
    }
};

TEST_F(FastRender, PreviewsMatchTheLiteralPreviewOnRandomScenes) {
    std::mt19937 rng(20240611);
    for (int stone = 0; stone < 30; ++stone) {
        const testsupport::Scene first = randomScene(rng);
        testsupport::loadScene(first);
        for (int view = 0; view < 10; ++view) {
            const testsupport::Scene s = view == 0 ? first : randomScene(rng);
            testsupport::applyView(s);
            synth::useWideKernels(view != 9); // the narrow kernels too, now and then
            synth::useExpLanes(view != 8);    // and wide kernels with the scalar exponential
            expectPreviewsAgree(describe(s) + " (stone of tick " + std::to_string(first.ticks) +
                                ")");
        }
    }
}

TEST_F(FastRender, FullRowsMatchTheLiteralRenderOnRandomScenes) {
    std::mt19937 rng(77031);
    for (int scene = 0; scene < 24; ++scene) {
        testsupport::Scene s = randomScene(rng);
        // Keep most views close enough that the rows cross the field.
        if (scene % 3 != 0) {
            s.Zoom = std::min(s.Zoom, 0.6f);
            s.X = std::clamp(s.X, -0.2f, 1.2f);
            s.Y = std::clamp(s.Y, -0.2f, 1.2f);
            s.Z = std::clamp(s.Z, 0.1f, 0.9f);
        }
        testsupport::loadScene(s);
        synth::useWideKernels(scene % 8 != 7);
        synth::useExpLanes(scene % 8 != 6);
        expectFullRowsAgree(describe(s), rng, 3);
    }
}

TEST_F(FastRender, DenseSceneWholeImageMatches) {
    testsupport::loadScene(testsupport::denseScene);
    synth::computeFull(fast.data());
    reference::renderFull(literal.data());
    EXPECT_EQ(firstDifference(0, synth::imageHeight), "");
}

int threadsOfThisProcess() {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// The pool has the threads asked for, no more; a higher count adds threads; stopped, it has
// none, and it starts again where a render needs it.
TEST_F(FastRender, ThePoolHasTheThreadsAskedFor) {
    testsupport::loadScene(testsupport::denseScene);
    synth::stopRenderPool();
    const int before = threadsOfThisProcess();
    synth::setRenderThreads(2);
    synth::startRenderPool();
    EXPECT_EQ(threadsOfThisProcess(), before + 2);
    expectPreviewsAgree("2 threads");
    synth::setRenderThreads(5);
    expectPreviewsAgree("5 threads");
    EXPECT_EQ(threadsOfThisProcess(), before + 5);
    synth::setRenderThreads(1);
    expectPreviewsAgree("1 of 5 threads");
    synth::stopRenderPool();
    EXPECT_EQ(threadsOfThisProcess(), before);
    synth::setRenderThreads(0);
    expectPreviewsAgree("a pool started again");
}

TEST_F(FastRender, ExampleSceneWithTheCentreOnALatticePoint) {
    testsupport::loadScene(testsupport::exampleScene); // X = Y = Z = 0.5, The = 0
    std::mt19937 rng(5);
    expectFullRowsAgree("example", rng, 4);
    expectPreviewsAgree("example");
    params::SceneParams.Phi = 0.0f; // the whole centre column on lattice points every 25 rows
    synth::computeFull(fast.data());
    for (int r = 215; r <= 265; r += 25) {
        reference::renderFullRect(literal.data(), r, r + 1, 0, synth::imageWidth);
        EXPECT_EQ(firstDifference(r, r + 1), "") << "row " << r;
    }
}

// Level and square on to the field at Zoom 1: column 0 lies on y = 1.5, rows 80 and 400 on z = 1
// and z = 0 (cell rows 10 and 50 in the preview). Bounds are inside; the next sample out is not.
TEST_F(FastRender, SamplesOnTheFieldsBounds) {
    testsupport::Scene s = testsupport::exampleScene;
    s.Phi = 0.0f;
    s.Zoom = 1.0f;
    testsupport::loadScene(s);
    synth::computeFull(fast.data());
    for (const int r : {79, 80, 81, 399, 400, 401}) {
        reference::renderFullRect(literal.data(), r, r + 1, 0, synth::imageWidth);
        EXPECT_EQ(firstDifference(r, r + 1), "") << "row " << r;
    }
    EXPECT_NE(fast[80 * synth::imageWidth], 0);
    EXPECT_NE(fast[400 * synth::imageWidth], 0);
    EXPECT_EQ(fast[401 * synth::imageWidth], 0);
    expectPreviewsAgree("bounds");
}

TEST_F(FastRender, RareDotsAndRadii) {
    testsupport::loadScene(testsupport::denseScene);
    std::mt19937 rng(99);
    synth::DotTable.sharpness[17] = 0.0f; // weight 1 everywhere, even at infinite distance
    params::SceneParams.RY = 0.0f;
    expectFullRowsAgree("zero sharpness, zero radius", rng, 2);
    expectPreviewsAgree("zero sharpness, zero radius");
    testsupport::loadScene(testsupport::denseScene);
    params::SceneParams.RX = params::SceneParams.RZ = 0.0f;
    params::SceneParams.RY = 1e-30f; // powers overflow to infinity
    expectFullRowsAgree("zero and tiny radii", rng, 2);
    expectPreviewsAgree("zero and tiny radii");
    params::SceneParams.RX = params::SceneParams.RY = params::SceneParams.RZ = 30.0f;
    expectPreviewsAgree("huge radii");
}

TEST_F(FastRender, NonFiniteViewsGiveIndexZero) {
    testsupport::loadScene(testsupport::exampleScene);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    params::SceneParams.Zoom = 3e38f; // only the centre sample stays inside
    expectPreviewsAgree("huge zoom");
    for (const float zoom : {inf, nan}) {
        params::SceneParams.Zoom = zoom;
        synth::computePreview(fast.data());
        reference::renderPreview(literal.data());
        EXPECT_EQ(firstDifference(0, synth::imageHeight), "") << zoom;
        synth::computeFull(fast.data());
        for (const std::uint8_t index : fast) {
            ASSERT_EQ(index, 0) << zoom;
        }
    }
    params::SceneParams.Zoom = 0.4f;
    params::SceneParams.The = nan;
    synth::computeFull(fast.data());
    for (const std::uint8_t index : fast) {
        ASSERT_EQ(index, 0);
    }
}

TEST_F(FastRender, EqualColoursFillTheInsideWithOneIndex) {
    testsupport::loadScene(testsupport::denseScene);
    params::SceneParams.Neu = params::SceneParams.Dot = 255;
    params::SceneParams.Zoom = 1.5f; // edges outside the field
    synth::computeFull(fast.data());
    synth::computePreview(literal.data());
    int inside = 0, outside = 0;
    for (int at = 0; at < synth::imageBytes; ++at) {
        ASSERT_TRUE(fast[at] == 255 || fast[at] == 0);
        ASSERT_TRUE(literal[at] == 255 || literal[at] == 0);
        (fast[at] == 255 ? inside : outside) += 1;
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
}

// [SECTION] Finer grids: the batch renderer's scales against the literal render on the same grid

using Pixels = std::vector<std::uint8_t>;

// The first differing byte of rows [rowBegin, rowEnd) of two images of the grid's width.
std::string firstDifference(const Pixels &a, const Pixels &b, int width, int rowBegin, int rowEnd) {
    for (int r = rowBegin; r < rowEnd; ++r) {
        for (int c = 0; c < width; ++c) {
            const std::size_t at = static_cast<std::size_t>(r) * width + c;
            if (a[at] != b[at]) {
                return "row " + std::to_string(r) + " column " + std::to_string(c) + ": fast " +
                       std::to_string(a[at]) + ", literal " + std::to_string(b[at]);
            }
        }
    }
    return "";
}

// Rows the full render at this scale must agree on: the edges, the centre and some at random.
void expectScaledRowsAgree(int scale, const std::string &what, std::mt19937 &rng, int randomRows) {
    const reference::Grid grid = reference::pixelGrid(scale);
    Pixels scaled(static_cast<std::size_t>(grid.columns) * grid.rows, 0xEE);
    Pixels literalRows(scaled.size(), 0x11);
    int finishedRows = 0;
    static int *counter = nullptr;
    counter = &finishedRows;
    synth::computeFullScaled(scaled.data(), scale, [](int rowsDone, int rows) {
        *counter = rowsDone;
        ASSERT_LE(rowsDone, rows);
    });
    EXPECT_EQ(finishedRows, grid.rows) << what;
    std::vector<int> rows{0, grid.centreRow - 1, grid.centreRow, grid.rows - 1};
    for (int i = 0; i < randomRows; ++i) {
        rows.push_back(static_cast<int>(rng() % static_cast<unsigned>(grid.rows)));
    }
    for (const int r : rows) {
        reference::renderFullRect(literalRows.data(), r, r + 1, 0, grid.columns, grid);
        EXPECT_EQ(firstDifference(scaled, literalRows, grid.columns, r, r + 1), "")
            << what << " scale " << scale;
    }
}

void expectScaledPreviewsAgree(int scale, const std::string &what) {
    const reference::Grid cells = reference::cellGrid(scale);
    const int width = cells.columns * 8;
    const int height = cells.rows * 8;
    Pixels scaled(static_cast<std::size_t>(width) * height, 0xEE);
    Pixels literalImage(scaled.size(), 0x11);
    synth::computePreviewScaled(scaled.data(), scale);
    reference::renderPreview(literalImage.data(), cells);
    EXPECT_EQ(firstDifference(scaled, literalImage, width, 0, height), "")
        << what << " scale " << scale;
}

TEST_F(FastRender, ScaleOneIsTheProgramsOwnImage) {
    testsupport::loadScene(testsupport::exampleScene);
    Pixels scaled(synth::imageBytes);
    synth::computeFull(fast.data());
    synth::computeFullScaled(scaled.data(), 1, nullptr);
    EXPECT_EQ(std::memcmp(scaled.data(), fast.data(), synth::imageBytes), 0);
    synth::computePreview(fast.data());
    synth::computePreviewScaled(scaled.data(), 1);
    EXPECT_EQ(std::memcmp(scaled.data(), fast.data(), synth::imageBytes), 0);
}

TEST_F(FastRender, ScaleTwoMatchesTheLiteralRenderOnItsGridOnRandomScenes) {
    std::mt19937 rng(4417);
    for (int scene = 0; scene < 5; ++scene) {
        testsupport::Scene s = randomScene(rng);
        s.Zoom = std::min(s.Zoom, 0.6f);
        s.X = std::clamp(s.X, -0.2f, 1.2f);
        s.Y = std::clamp(s.Y, -0.2f, 1.2f);
        s.Z = std::clamp(s.Z, 0.1f, 0.9f);
        testsupport::loadScene(s);
        synth::useWideKernels(scene != 4);
        expectScaledRowsAgree(2, describe(s), rng, 4);
        expectScaledPreviewsAgree(2, describe(s));
    }
}

// The finest grid: 3840 rows through the pool. A far view keeps the field (and the work) small.
TEST_F(FastRender, ScaleEightReachesEveryRowOfItsGrid) {
    testsupport::Scene s = testsupport::denseScene;
    s.Zoom = 6.0f;
    s.The = 0.4f;
    testsupport::loadScene(s);
    std::mt19937 rng(8);
    expectScaledRowsAgree(8, describe(s), rng, 3);
    expectScaledPreviewsAgree(8, describe(s));
}

// [SECTION] Tones: a front end that looks at the ImageBuffer at every wait

struct ToneWatch {
    const Image *expected = nullptr;
    std::vector<int> rowsWritten; // rows equal to the expected image at each wait
    std::vector<std::uint16_t> divisors;
    int throwAt = -1; // end the program at this wait, as Ctrl+Alt+Delete would
};
ToneWatch watch;

struct ProgramEnded {};

int rowsInPlace() {
    int rows = 0;
    while (rows < synth::imageHeight &&
           std::memcmp(synth::ImageBuffer.data() + rows * synth::imageWidth,
                       watch.expected->data() + rows * synth::imageWidth, synth::imageWidth) == 0) {
        ++rows;
    }
    // Nothing beyond the rows in place may have been written yet.
    for (int at = rows * synth::imageWidth; at < synth::imageBytes; ++at) {
        if (synth::ImageBuffer[at] == (*watch.expected)[at]) {
            return -1;
        }
    }
    return rows;
}

void onCpuEvent(pc::CpuEvent event, std::uint32_t) {
    if (event != pc::CpuEvent::delay) {
        return;
    }
    watch.divisors.push_back(pc::speakerState().divisor);
    watch.rowsWritten.push_back(rowsInPlace());
    if (static_cast<int>(watch.rowsWritten.size()) == watch.throwAt) {
        throw ProgramEnded{};
    }
}

class Tones : public testing::Test {
  protected:
    void SetUp() override {
        pc::powerOn();
        pc::attachFrontEnd(pc::FrontEnd{onCpuEvent, nullptr, nullptr, nullptr, nullptr});
        testsupport::loadScene(testsupport::denseScene);
        params::SceneParams.Zoom = 0.9f; // some outside too
        watch = ToneWatch{};
        watch.expected = &fast;
    }
    void TearDown() override { pc::attachFrontEnd(pc::FrontEnd{}); }
    // Every byte of the buffer unlike the image to come, so that each write shows.
    static void scramble() {
        for (int at = 0; at < synth::imageBytes; ++at) {
            synth::ImageBuffer[at] = static_cast<std::uint8_t>(fast[at] ^ 0xFF);
        }
    }
};

TEST_F(Tones, FullRenderSoundsThirtyTonesBetweenTheRows) {
    synth::computeFull(fast.data());
    scramble();
    synth::renderFull();
    std::vector<int> expected;
    for (int r = 15; r < synth::imageHeight; r += 16) {
        expected.push_back(r);
    }
    EXPECT_EQ(watch.rowsWritten, expected);
    EXPECT_EQ(watch.divisors, std::vector<std::uint16_t>(30, 5965)); // 200 Hz
    EXPECT_TRUE(synth::ImageBuffer == fast);
    EXPECT_EQ(pc::speakerState().portB & 0x03, 0); // silent afterwards
}

TEST_F(Tones, PreviewSoundsOneToneAfterTheWholeBuffer) {
    synth::computePreview(fast.data());
    scramble();
    synth::renderPreview();
    EXPECT_EQ(watch.rowsWritten, std::vector<int>{synth::imageHeight});
    EXPECT_TRUE(synth::ImageBuffer == fast);
}

TEST_F(Tones, ARenderEndedDuringAToneLeavesThePoolReady) {
    synth::computeFull(fast.data());
    scramble();
    watch.throwAt = 3;
    EXPECT_THROW(synth::renderFull(), ProgramEnded);
    EXPECT_EQ(watch.rowsWritten.back(), 47);
    watch.throwAt = -1;
    watch.rowsWritten.clear();
    scramble();
    synth::renderFull();
    EXPECT_EQ(watch.rowsWritten.size(), 30u);
    EXPECT_TRUE(synth::ImageBuffer == fast);
}

} // namespace
