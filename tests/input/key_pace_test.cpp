// key_pace_test.cpp -- the keys at a person's pace: press lengths into steps, taps kept, the rows
// and the bindings in agreement; all in the scripted host's virtual time
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/scripted/scripted_front_end.h"
#include "input/bindings.h"
#include "input/key_pace.h"
#include "input/key_state.h"
#include "input/keyboard_harness.h"
#include "input/navigation_keys.h"
#include "params/scene_params.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "synth/image_buffer.h"

namespace {

using ScriptedRun = host::scripted::Run;
using host::scripted::runProgram;
using host::scripted::Step;
using host::scripted::Trigger;
using Bytes = std::vector<std::uint8_t>;
using testsupport::stepsUp;

int imageFiles() {
    return static_cast<int>(testsupport::imageFiles().size());
}

const Bytes escTap = {0x01, 0x81};
const Bytes upDown = {0xE0, 0x48};
const Bytes upUp = {0xE0, 0xC8};
const Bytes upTap = {0xE0, 0x48, 0xE0, 0xC8};

struct Press {
    const char *name;
    Bytes down, up;
};
const Press greyUp{"grey Up", upDown, upUp};
const Press ctrlLeft{"left Ctrl + grey Left", {0x1D, 0xE0, 0x4B}, {0xE0, 0xCB, 0x9D}};
const Press rightCtrl{"right Ctrl", {0xE0, 0x1D}, {0xE0, 0x9D}};

std::vector<std::uint64_t> toneStarts(const ScriptedRun &run) {
    std::vector<std::uint64_t> starts;
    for (const auto &tone : run.tones) {
        starts.push_back(tone.startMs);
    }
    return starts;
}

class KeyPace : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::writeScene(); }
    // Pressed at the first idle halt, let go ms of virtual time later, Esc at the next halt.
    static ScriptedRun hold(const Press &press, std::uint32_t ms) {
        return runProgram({"STONE.TGA"}, {{Trigger::halt, 1, press.down},
                                          {Trigger::elapsed, ms, press.up},
                                          {Trigger::halt, 1, escTap}});
    }
    testsupport::TempDir dir;
};

// One preview, with its one tone, follows every step: the tones count the steps. A step at once,
// the next after 350 ms, then one every 83 ms while held; none once let go.
TEST_F(KeyPace, PressLengthsGiveStepCountsForEveryKindOfBinding) {
    struct Case {
        std::uint32_t ms;
        std::size_t steps;
    };
    const Case cases[] = {{20, 1}, {100, 1}, {300, 1}, {1000, 9}, {2000, 21}};
    for (const Press *press : {&greyUp, &ctrlLeft, &rightCtrl}) {
        for (const Case &c : cases) {
            const ScriptedRun run = hold(*press, c.ms);
            EXPECT_FALSE(run.scriptRanOut) << press->name << " " << c.ms;
            EXPECT_EQ(run.tones.size(), c.steps) << press->name << " held " << c.ms << " ms";
        }
    }
    // Each step is exactly one pass of the rows: the values of the literal loop's steps.
    hold(greyUp, 1000);
    EXPECT_EQ(params::SceneParams.Y, stepsUp(9));
}

TEST_F(KeyPace, AHeldKeyStepsAtOnceThenAfterTheFirstRepeatThenSteadily) {
    const ScriptedRun run = hold(greyUp, 700);
    EXPECT_EQ(toneStarts(run), (std::vector<std::uint64_t>{0, 350, 433, 516, 599, 682}));
}

TEST_F(KeyPace, ReleaseStopsAtOnce) {
    // A second of virtual time after the release passes without a step.
    const ScriptedRun run = runProgram({"STONE.TGA"}, {{Trigger::halt, 1, upDown},
                                                       {Trigger::elapsed, 400, upUp},
                                                       {Trigger::elapsed, 1000, {}},
                                                       {Trigger::halt, 1, escTap}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(toneStarts(run), (std::vector<std::uint64_t>{0, 350}));
    EXPECT_GE(run.virtualMs, 1400u);
}

TEST_F(KeyPace, AChangeOfBindingIsANewPress) {
    // Left Ctrl and grey Up tilt; at 400 ms grey Up goes up and grey Down down: the new binding
    // steps at once and starts its own first-repeat delay.
    const ScriptedRun run =
        runProgram({"STONE.TGA"}, {{Trigger::halt, 1, {0x1D, 0xE0, 0x48}},
                                   {Trigger::elapsed, 400, {0xE0, 0xC8, 0xE0, 0x50}},
                                   {Trigger::elapsed, 500, {0xE0, 0xD0, 0x9D}},
                                   {Trigger::halt, 1, escTap}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(toneStarts(run), (std::vector<std::uint64_t>{0, 350, 400, 750, 833}));
    // Two steps up and three down from the scene's The of 1.2.
    float the = 1.2f;
    for (const double sign : {-1.0, -1.0, 1.0, 1.0, 1.0}) {
        the = static_cast<float>(double(the) + sign * double(0.4f) * 0.6);
    }
    EXPECT_EQ(params::SceneParams.The, the);
}

TEST_F(KeyPace, AKeyThatChangesNoBindingLeavesTheRepeatAlone) {
    // Left Ctrl behind a held grey Up sits in slotB, and grey Up in slotA still moves Y: the
    // repeat goes on in its rhythm.
    const ScriptedRun run = runProgram({"STONE.TGA"}, {{Trigger::halt, 1, upDown},
                                                       {Trigger::elapsed, 200, {0x1D}},
                                                       {Trigger::elapsed, 300, {0x9D, 0xE0, 0xC8}},
                                                       {Trigger::halt, 1, escTap}});
    EXPECT_EQ(toneStarts(run), (std::vector<std::uint64_t>{0, 350, 433}));
    EXPECT_EQ(params::SceneParams.Y, stepsUp(3));
    EXPECT_EQ(params::SceneParams.The, 1.2f);
}

TEST_F(KeyPace, ATapDuringAFullRenderStepsOnceAfterIt) {
    // Enter tapped faster than a pass (kept as a tap: one render), grey Up tapped at its fifth
    // tone: one step once the render is shown, and no second render.
    const ScriptedRun run = runProgram(
        {"STONE.TGA"},
        {{Trigger::halt, 1, {0x1C, 0x9C}}, {Trigger::delay, 5, upTap}, {Trigger::halt, 1, escTap}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(run.tones.size(), 30u + 1u);
    EXPECT_EQ(params::SceneParams.Y, stepsUp(1));
}

TEST_F(KeyPace, EnterTappedDuringARenderStartsOneMoreAtMost) {
    // Enter held into the render and let go; then tapped twice during it: one more render.
    const ScriptedRun run = runProgram({"STONE.TGA"}, {{Trigger::halt, 1, {0x1C}},
                                                       {Trigger::delay, 3, {0x9C}},
                                                       {Trigger::delay, 3, {0x1C, 0x9C}},
                                                       {Trigger::delay, 3, {0x1C, 0x9C}},
                                                       {Trigger::halt, 1, escTap}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(run.tones.size(), 60u);
}

TEST_F(KeyPace, F10TappedDuringARenderSavesTheRenderOnceAfterwards) {
    const ScriptedRun run = runProgram({"STONE.TGA"}, {{Trigger::halt, 1, {0x1C, 0x9C}},
                                                       {Trigger::delay, 5, {0x44, 0xC4}},
                                                       {Trigger::halt, 1, escTap}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(run.tones.size(), 30u);
    ASSERT_EQ(imageFiles(), 1);
    const std::string file = testsupport::readFile("STO00.TGA");
    ASSERT_EQ(file.size(), 307986u);
    EXPECT_EQ(file.compare(18 + 768, std::string::npos,
                           reinterpret_cast<const char *>(synth::ImageBuffer.data()),
                           synth::ImageBuffer.size()),
              0)
        << "the file holds the full render";
}

TEST_F(KeyPace, ATapDuringASaveStepsOnceAfterIt) {
    // F10 saves in the first pass; grey Up pressed and let go before the loop looks again.
    const ScriptedRun run =
        runProgram({"STONE.TGA"}, {{Trigger::halt, 1, {0x44}},
                                   {Trigger::poll, 2, {0xC4, 0xE0, 0x48, 0xE0, 0xC8}},
                                   {Trigger::halt, 1, escTap}});
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(imageFiles(), 1);
    EXPECT_EQ(run.tones.size(), 1u);
    EXPECT_EQ(params::SceneParams.Y, stepsUp(1));
}

// Only QUELBOR_PACING=off, exactly so, switches the repeat off: each pass is then one step and its
// 10 ms preview tone, so 100 ms held is ten steps; paced, it is one.
TEST_F(KeyPace, WithoutTheRepeatEveryPassSteps) {
    const struct {
        const char *setting; // nullptr: unset
        int steps;
    } cases[] = {{"off", 10}, {nullptr, 1}, {"", 1}, {"on", 1}, {"OFF", 1}, {"off ", 1}, {"0", 1}};
    for (const auto &c : cases) {
        const char *shown = c.setting == nullptr ? "unset" : c.setting;
        if (c.setting == nullptr) {
            unsetenv("QUELBOR_PACING");
        } else {
            setenv("QUELBOR_PACING", c.setting, 1);
        }
        const ScriptedRun run = hold(greyUp, 100);
        unsetenv("QUELBOR_PACING");
        EXPECT_FALSE(run.scriptRanOut) << shown;
        EXPECT_EQ(run.tones.size(), static_cast<std::size_t>(c.steps)) << shown;
        EXPECT_EQ(params::SceneParams.Y, stepsUp(c.steps)) << shown;
    }
}

// The keyboard's side: which presses are kept as taps.
class KeyLatch : public ::testing::Test {
  protected:
    void SetUp() override { keytest::installHandler(); }
    void TearDown() override { keytest::detach(); }
    static bool tapKept() { return input::KeyLatch.tapPending == 1; }
    static void loopLooks() { (void)input::takePassKeys(); }
};

TEST_F(KeyLatch, OnlyKeysTheLoopNeverSawMakeATap) {
    keytest::sendBytes(upTap);
    ASSERT_TRUE(tapKept());
    EXPECT_EQ(input::KeyLatch.tapSlotA, 0xC8);
    EXPECT_EQ(input::KeyLatch.tapOccupancy, 1);
    // The slots themselves are as the decoder always left them.
    EXPECT_EQ(keytest::snapshot(), (keytest::Snapshot{0, 0, 0, 0, 0}));
    loopLooks();
    EXPECT_FALSE(tapKept());

    // Held while the loop looked, then let go: no tap; typematic repeats are no new press.
    keytest::sendBytes(upDown);
    loopLooks();
    keytest::sendBytes({0xE0, 0x48, 0xE0, 0x48});
    keytest::sendBytes(upUp);
    EXPECT_FALSE(tapKept());
}

TEST_F(KeyLatch, ATapKeepsTheWholeChordAndTheFirstTapStands) {
    // Left Ctrl held and seen, grey Left tapped: the turn is kept whichever key goes up first.
    keytest::sendBytes({0x1D});
    loopLooks();
    keytest::sendBytes({0xE0, 0x4B, 0x9D, 0xE0, 0xCB});
    ASSERT_TRUE(tapKept());
    EXPECT_EQ(input::KeyLatch.tapSlotA, 0x1D);
    EXPECT_EQ(input::KeyLatch.tapSlotB, 0xCB);
    // A second tap before the loop takes the first is dropped, as a third key is.
    keytest::sendBytes({0x44, 0xC4});
    EXPECT_EQ(input::KeyLatch.tapSlotA, 0x1D);
}

TEST_F(KeyLatch, KeysThatAddNothingToTheHeldBindingMakeNoTap) {
    // Grey Up held and seen: grey Down or F10 tapped behind it bind nothing of their own.
    keytest::sendBytes(upDown);
    loopLooks();
    keytest::sendBytes({0xE0, 0x50, 0xE0, 0xD0, 0x44, 0xC4});
    EXPECT_FALSE(tapKept());
    // Unbound keys and Pause make none either.
    keytest::sendBytes(upUp);
    keytest::sendBytes({0x1E, 0x9E, 0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
    EXPECT_FALSE(tapKept());
}

// bindingOf asks the rows' own questions: over every slot state, the binding it names is the one
// parameter the rows change, and none when they change nothing.
TEST(Bindings, AgreeWithTheNavigationRowsOverEverySlotState) {
    using input::Binding;
    host::scripted::resetSystemState();
    auto &p = params::SceneParams;
    int disagreements = 0;
    for (int occupancy = 0; occupancy < 4; ++occupancy) {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                p.X = p.Y = p.Z = 0.5f;
                p.The = p.Phi = 0.0f;
                p.Zoom = 0.4f;
                input::KeyState.slotOccupancy = static_cast<std::uint8_t>(occupancy);
                input::KeyState.slotA = static_cast<std::uint8_t>(a);
                input::KeyState.slotB = static_cast<std::uint8_t>(b);
                input::LoopFlags.previewPending = 0;
                input::applyNavigationKeys();
                const Binding binding =
                    input::bindingOf(static_cast<std::uint8_t>(occupancy),
                                     static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
                Binding moved = Binding::none;
                if (p.Y != 0.5f) {
                    moved = p.Y > 0.5f ? Binding::moveUp : Binding::moveDown;
                } else if (p.X != 0.5f) {
                    moved = p.X < 0.5f ? Binding::moveLeft : Binding::moveRight;
                } else if (p.Z != 0.5f) {
                    moved = p.Z > 0.5f ? Binding::depthUp : Binding::depthDown;
                } else if (p.The != 0.0f) {
                    moved = p.The < 0.0f ? Binding::tiltUp : Binding::tiltDown;
                } else if (p.Phi != 0.0f) {
                    moved = p.Phi < 0.0f ? Binding::turnLeft : Binding::turnRight;
                } else if (p.Zoom != 0.4f) {
                    moved = p.Zoom < 0.4f ? Binding::zoomIn : Binding::zoomOut;
                }
                const bool loopBinding = binding == Binding::save || binding == Binding::render;
                if ((loopBinding ? Binding::none : binding) != moved ||
                    (moved != Binding::none) != (input::LoopFlags.previewPending == 1)) {
                    if (++disagreements <= 5) {
                        ADD_FAILURE()
                            << "occupancy " << occupancy << " slotA " << a << " slotB " << b;
                    }
                }
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}

} // namespace
