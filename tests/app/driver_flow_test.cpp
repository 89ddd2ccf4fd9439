// driver_flow_test.cpp -- start-up order, the idle main loop and shut-down, seen from outside
#include <gtest/gtest.h>

#include <filesystem>

#include "host/scripted/scripted_front_end.h"
#include "params/palette_file.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/vga_dac.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

using host::scripted::runProgram;
using host::scripted::Trigger;
using testsupport::TempDir;

using testsupport::banner;
// Drives one run from start-up to shut-down and looks at the emulated machine both from inside the
// run, through a callback at a halt, and after it has ended. The keyboard vector, the palette
// registers, the list of modes and the halt count serve as evidence. The bytes are the press of
// Esc and its release, which is the same code with the top bit set: 0x01, then 0x81.
const std::vector<std::uint8_t> escTap = {0x01, 0x81};

TEST(DriverFlow, StartUpRunsInOrderAndEscEndsWithTheMachineRestored) {
    TempDir dir;
    testsupport::writeScene();
    // These are recorded during the run because shut-down puts the keyboard vector back. All start
    // false, so a callback that never ran fails the test.
    struct AtFirstHalt {
        bool handlerInstalled = false;
        bool echoWritten = false;
        bool paletteOnScreen = false;
    } seen;
    const auto run =
        runProgram({"STONE.TGA"},
                   {{Trigger::halt, 1, escTap, [&] {
                         seen.handlerInstalled = pc::readVector(9) != pc::biosKeyboardHandler;
                         seen.echoWritten = std::filesystem::exists("STONE.ERR");
                         const pc::DacRegisters dac = pc::dacSnapshot();
                         // Set to true only here, then and-ed over all 768 components, so a single
                         // mismatch leaves it false.
                         seen.paletteOnScreen = true;
                         for (int i = 0; i < 256; ++i) {
                             for (int c = 0; c < 3; ++c) {
                                 // Component c of colour i lies at 3 * i + c, so colour 2's second
                                 // component is entry 7. The mask keeps the six bits that a DAC
                                 // register holds.
                                 seen.paletteOnScreen =
                                     seen.paletteOnScreen &&
                                     dac[i][c] == (params::PaletteTable.levels6[3 * i + c] & 0x3F);
                             }
                         }
                     }}});
    EXPECT_TRUE(seen.handlerInstalled);
    EXPECT_TRUE(seen.echoWritten);
    EXPECT_TRUE(seen.paletteOnScreen);
    // The run ended through Esc, not for want of further script steps.
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_FALSE(run.exited); // main returned
    EXPECT_EQ(run.status, 0);
    // The field message in text mode, nothing else until the banner at the end.
    EXPECT_EQ(run.output, std::string("Creating stone ...\n") + banner);
    // Exactly two mode changes, in this order: one into the picture at start-up, one back to text
    // at the end.
    EXPECT_EQ(run.modesSet, (std::vector<std::uint16_t>{0x101, 0x0003}));
    EXPECT_EQ(pc::readVector(9), pc::biosKeyboardHandler);
    // No image before a key asks for one, and no tone.
    EXPECT_TRUE(run.tones.empty());
}

TEST(DriverFlow, TheIdleLoopHaltsOncePerInterrupt) {
    TempDir dir;
    testsupport::writeScene();
    // Unbound keys tapped: each tap wakes the loop for a pass or two, then it halts again.
    const auto run = runProgram({"STONE.TGA"}, {{Trigger::halt, 1, {0x1E, 0x9E}},
                                                {Trigger::halt, 1, {0x1F, 0x9F}},
                                                {Trigger::halt, 1, {0x30, 0xB0}},
                                                {Trigger::halt, 1, escTap}});
    EXPECT_EQ(run.status, 0);
    // One halt for each script step: Esc wakes the fourth, and the loop ends without a fifth.
    EXPECT_EQ(run.halts, 4u);
    EXPECT_LE(run.polls, 10u);
}

TEST(DriverFlow, AMissingPaletteEndsInTextModeWithTheVectorUntouched) {
    TempDir dir;
    // Only the configuration is written, so the run gets past reading it and fails at the palette.
    testsupport::writeFile("STONE.CFG", testsupport::configText({}));
    const auto run = runProgram({"STONE.TGA"}, {});
    EXPECT_EQ(run.status, 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.output.rfind("Creating stone ...\n", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("STONE.PAL"), std::string::npos) << run.output;
    // The palette failure comes before any mode change, so the message stays readable on the text
    // screen.
    EXPECT_TRUE(run.modesSet.empty());
    EXPECT_EQ(pc::readVector(9), pc::biosKeyboardHandler);
    EXPECT_FALSE(std::filesystem::exists("STONE.ERR"));
}

} // namespace
