// keys_program_test.cpp -- the whole program driven by scripted keys: saves, views, ways out
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/scripted/scripted_front_end.h"
#include "params/scene_params.h"
#include "pc/devices/timer.h"
#include "support/literal_loop.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

using host::scripted::runProgram;
using host::scripted::Step;
using host::scripted::Trigger;
using testsupport::TempDir;

constexpr const char *bannerStart = "quelbor 1.00";
constexpr std::uintmax_t targaBytes = 307986;

const std::vector<std::uint8_t> escDown = {0x01};
const std::vector<std::uint8_t> greyUpDown = {0xE0, 0x48};
const std::vector<std::uint8_t> greyUpUp = {0xE0, 0xC8};
const std::vector<std::uint8_t> ctrlAltDelete = {0x1D, 0x38, 0xE0, 0x53};

bool hasBanner(const host::scripted::Run &run) {
    return run.output.find(bannerStart) != std::string::npos;
}

// The saved images, each checked whole.
std::vector<std::string> imageFiles() {
    const std::vector<std::string> names = testsupport::imageFiles();
    for (const std::string &name : names) {
        EXPECT_EQ(std::filesystem::file_size(name), targaBytes) << name;
    }
    return names;
}

float stepsUp(float y, float zoom, int passes) {
    return testsupport::stepsUp(passes, y, zoom);
}

// The loop's own rules, one act per pass: the keys' repeat is switched off (key_pace_test.cpp
// has the paced loop).
class KeysProgram : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::writeScene(); }
    testsupport::LiteralLoop literal;
    TempDir dir;
};

// The road of one save: F10 down at the first idle halt, up at the start of the next pass but
// one; the pass between writes the first file and moves the name on.
TEST_F(KeysProgram, OneSaveFromF10ToFile) {
    const auto run = runProgram(
        {"STONE.TGA"},
        {{Trigger::halt, 1, {0x44}}, {Trigger::poll, 2, {0xC4}}, {Trigger::halt, 1, escDown}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(hasBanner(run));
    EXPECT_EQ(imageFiles(), std::vector<std::string>{"STO00.TGA"});
}

TEST_F(KeysProgram, F10SavesOnlyAloneInSlotA) {
    // F10 behind grey Up sits in slotB; F10 in slotA saves nothing while a second key is held.
    const auto run = runProgram({"STONE.TGA"}, {{Trigger::halt, 1, greyUpDown},
                                                {Trigger::poll, 1, {0x44}},
                                                {Trigger::poll, 4, greyUpUp},
                                                {Trigger::poll, 4, {0xC4}},
                                                {Trigger::halt, 1, {0x44}},
                                                {Trigger::poll, 2, {0x1D}},
                                                {Trigger::poll, 4, {0x9D}},
                                                {Trigger::poll, 1, {0xC4}},
                                                {Trigger::halt, 1, escDown}});
    EXPECT_FALSE(run.scriptRanOut);
    // Only the pass before left Ctrl went down and the one after it came up saved.
    EXPECT_EQ(imageFiles(), (std::vector<std::string>{"STO00.TGA", "STO01.TGA"}));
}

// The road of one view change: one step of Y per pass while grey Up is held.
TEST_F(KeysProgram, GreyUpHeldStepsTheViewOncePerPass) {
    const auto run = runProgram({"STONE.TGA"}, {{Trigger::halt, 1, greyUpDown},
                                                {Trigger::poll, 6, greyUpUp},
                                                {Trigger::halt, 1, escDown}});
    EXPECT_FALSE(run.scriptRanOut);
    // Zoom 0.4 and Y 0.5 from the scene file; the pass of the release makes no step.
    EXPECT_EQ(params::SceneParams.Y, stepsUp(0.5f, 0.4f, 5));
    EXPECT_EQ(params::SceneParams.X, 0.5f);
    // One preview, with its one tone, after every step.
    EXPECT_EQ(run.tones.size(), 5u);
}

TEST_F(KeysProgram, EnterBehindAViewKeyRendersNothing) {
    const auto run = runProgram({"STONE.TGA"}, {{Trigger::halt, 1, greyUpDown},
                                                {Trigger::poll, 1, {0x1C}},
                                                {Trigger::poll, 4, greyUpUp},
                                                {Trigger::poll, 2, {0x9C}},
                                                {Trigger::halt, 1, escDown}});
    EXPECT_FALSE(run.scriptRanOut);
    // The view goes on moving with Enter in slotB: four previews and no full render's 30 tones.
    EXPECT_EQ(params::SceneParams.Y, stepsUp(0.5f, 0.4f, 4));
    EXPECT_EQ(run.tones.size(), 4u);
}

TEST_F(KeysProgram, EscDuringAFullRenderEndsAfterItIsShown) {
    // Enter up and Esc down at the render's fifth tone: the render runs to its last row.
    const auto run =
        runProgram({"STONE.TGA"}, {{Trigger::halt, 1, {0x1C}}, {Trigger::delay, 5, {0x9C, 0x01}}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_FALSE(run.exited);
    EXPECT_TRUE(hasBanner(run));
    EXPECT_EQ(run.tones.size(), 30u);
    EXPECT_EQ(run.delays, 30u);
}

TEST_F(KeysProgram, CtrlAltDeleteMidRenderEndsAtOnceWithTheSpeakerSilent) {
    const auto run = runProgram({"STONE.TGA"},
                                {{Trigger::halt, 1, {0x1C}}, {Trigger::delay, 10, ctrlAltDelete}});
    EXPECT_TRUE(run.exited);
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(hasBanner(run));
    // No row after the tenth tone's wait: the render never came back.
    EXPECT_EQ(run.delays, 10u);
    ASSERT_EQ(run.tones.size(), 10u);
    EXPECT_GT(run.tones.back().lengthMs, 0u); // the last tone was stopped
    EXPECT_EQ(pc::speakerState().portB & 0x03, 0);
    ASSERT_FALSE(run.modesSet.empty());
    EXPECT_NE(run.modesSet.back(), 0x101);
}

TEST_F(KeysProgram, EscInSlotBDoesNotEnd) {
    const auto run = runProgram({"STONE.TGA"}, {{Trigger::halt, 1, greyUpDown},
                                                {Trigger::poll, 1, escDown},
                                                {Trigger::poll, 3, escDown}, // repeats, in slotB
                                                {Trigger::poll, 1, greyUpUp},
                                                {Trigger::poll, 1, {0x81}},
                                                {Trigger::halt, 1, {0x44}},
                                                {Trigger::poll, 2, {0xC4}},
                                                {Trigger::halt, 1, escDown}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_FALSE(run.exited);
    EXPECT_TRUE(hasBanner(run));
    // Still running after Esc in slotB: the later F10 saved.
    EXPECT_EQ(imageFiles(), std::vector<std::string>{"STO00.TGA"});
    EXPECT_EQ(params::SceneParams.Y, stepsUp(0.5f, 0.4f, 4));
}

TEST_F(KeysProgram, EscInSlotAEndsAtTheEndOfThePass) {
    // F10 saves once; Esc behind it sits in slotB (and F10 no longer saves). F10 up: Esc's repeats
    // stay in slotB. Esc up and down again: in slotA, and that pass is the last.
    const auto run = runProgram({"STONE.TGA"}, {{Trigger::halt, 1, {0x44}},
                                                {Trigger::poll, 2, {0x01}},
                                                {Trigger::poll, 1, {0xC4, 0x01}},
                                                {Trigger::poll, 3, {0x01}},
                                                {Trigger::poll, 1, {0x81, 0x01}}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(hasBanner(run));
    EXPECT_EQ(imageFiles(), std::vector<std::string>{"STO00.TGA"});
    ASSERT_FALSE(run.modesSet.empty());
    EXPECT_NE(run.modesSet.back(), 0x101);
}

TEST_F(KeysProgram, PauseHoldsNoSlot) {
    // Pause while grey Up is held leaves its code in the free slotB and the view goes on moving;
    // a second Pause is dropped against that code; F10 then lands alone in slotA and saves.
    const auto run =
        runProgram({"STONE.TGA"}, {{Trigger::halt, 1, greyUpDown},
                                   {Trigger::poll, 1, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
                                   {Trigger::poll, 2, greyUpUp},
                                   {Trigger::halt, 1, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
                                   {Trigger::halt, 1, {0x44}},
                                   {Trigger::poll, 2, {0xC4}},
                                   {Trigger::halt, 1, escDown}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(params::SceneParams.Y, stepsUp(0.5f, 0.4f, 2));
    EXPECT_EQ(imageFiles(), std::vector<std::string>{"STO00.TGA"});
}

TEST_F(KeysProgram, CtrlAltDeleteEndsFromTheHandlerWithoutBanner) {
    const auto run = runProgram(
        {"STONE.TGA"}, {{Trigger::halt, 1, greyUpDown}, {Trigger::poll, 2, ctrlAltDelete}});
    EXPECT_TRUE(run.exited);
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(hasBanner(run));
    ASSERT_FALSE(run.modesSet.empty());
    EXPECT_EQ(run.modesSet.front(), 0x101);
    EXPECT_NE(run.modesSet.back(), 0x101);
    EXPECT_TRUE(std::filesystem::exists("STONE.ERR"));
}

} // namespace
