// window_title_test.cpp -- the window's title: the stone, the view after every step, "rendering"
#include <gtest/gtest.h>

#include <string>

#include "host/scripted/scripted_front_end.h"
#include "support/temp_dir.h"

namespace {

using host::scripted::runProgram;
using host::scripted::Trigger;

const std::string start = "quelbor - stone 31337 - X=0.500 Y=0.500 Z=0.500 Phi=0.300 "
                          "The=1.200 Zoom=0.400";
// One step of grey Up: Y + 0.4 * 0.15.
const std::string stepped = "quelbor - stone 31337 - X=0.500 Y=0.560 Z=0.500 Phi=0.300 "
                            "The=1.200 Zoom=0.400";

TEST(WindowTitle, NamesTheStoneAndTheViewAfterEveryStepAndTheFullRender) {
    testsupport::TempDir dir;
    testsupport::writeScene();
    const auto run = runProgram({"STONE.TGA"},
                                {{Trigger::halt, 1, {0xE0, 0x48}},
                                 {Trigger::poll, 2, {0xE0, 0xC8}}, // grey Up, one step
                                 {Trigger::halt, 1, {0x1C}},       // Enter: one full render
                                 {Trigger::poll, 2, {0x9C}},
                                 {Trigger::halt, 1, {0x01, 0x81}}},
                                {.ticks = 31337});
    ASSERT_FALSE(run.scriptRanOut);
    EXPECT_EQ(run.titles,
              (std::vector<std::string>{start, stepped, stepped + " - rendering", stepped}));
}

// Held Enter renders again and again: each render says so, and a view that did not change sends
// no title between them but the one without "rendering".
TEST(WindowTitle, EachFullRenderIsShownAsRendering) {
    testsupport::TempDir dir;
    testsupport::writeScene();
    const auto run = runProgram({"STONE.TGA"},
                                {{Trigger::halt, 1, {0x1C}},
                                 {Trigger::poll, 3, {0x9C}}, // two passes with Enter held
                                 {Trigger::halt, 1, {0x01, 0x81}}},
                                {.ticks = 31337});
    ASSERT_FALSE(run.scriptRanOut);
    const std::string rendering = start + " - rendering";
    EXPECT_EQ(run.titles, (std::vector<std::string>{start, rendering, start, rendering, start}));
}

} // namespace
