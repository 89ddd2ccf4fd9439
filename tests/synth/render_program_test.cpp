// render_program_test.cpp -- the whole program: the stone of the tick count, Enter's full render
#include <gtest/gtest.h>

#include <array>

#include "host/scripted/scripted_front_end.h"
#include "support/temp_dir.h"
#include "synth/image_buffer.h"
#include "synth/renderers.h"
#include "synth/stone_field.h"

namespace {

using host::scripted::runProgram;
using host::scripted::Trigger;

TEST(RenderProgram, EnterRendersTheStoneOfTheTickCountWithThirtyTones) {
    testsupport::TempDir dir;
    testsupport::writeScene();
    const auto run = runProgram({"STONE.TGA"},
                                {{Trigger::halt, 1, {0x1C}}, // Enter down: one full render
                                 {Trigger::poll, 2, {0x9C}},
                                 {Trigger::halt, 1, {0x01}}}, // Esc
                                {.ticks = 1});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(run.output.rfind("Creating stone ...\n", 0), 0u) << run.output;
    EXPECT_EQ(synth::DotTable.count, 70); // the tick-1 stone
    ASSERT_EQ(run.tones.size(), 30u);
    for (const auto &tone : run.tones) {
        EXPECT_EQ(tone.divisor, 5965);
        EXPECT_EQ(tone.lengthMs, 10u);
    }
    // The records still hold the run's view: the same render again gives the same image.
    static std::array<std::uint8_t, synth::imageBytes> again;
    synth::computeFull(again.data());
    EXPECT_TRUE(again == synth::ImageBuffer);
}

TEST(RenderProgram, ANavigationKeyDrawsAPreviewWithOneTone) {
    testsupport::TempDir dir;
    testsupport::writeScene();
    const auto run = runProgram({"STONE.TGA"},
                                {{Trigger::halt, 1, {0xE0, 0x48}},
                                 {Trigger::poll, 2, {0xE0, 0xC8}}, // grey Up, once
                                 {Trigger::halt, 1, {0x01}}},
                                {.ticks = 71});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(synth::DotTable.count, 127);
    EXPECT_EQ(run.tones.size(), 1u);
    static std::array<std::uint8_t, synth::imageBytes> again;
    synth::computePreview(again.data());
    EXPECT_TRUE(again == synth::ImageBuffer);
}

} // namespace
