// keyboard_fuzz_test.cpp -- random byte streams and random key sessions through interrupt 9
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "input/keyboard_harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class DecoderFuzz : public ::testing::Test {
  protected:
    void SetUp() override { keytest::installHandler(); }
    void TearDown() override { keytest::detach(); }
};

// What must hold after every interrupt, whatever the bytes were.
void expectInvariants(std::uint64_t at) {
    const keytest::Snapshot s = keytest::snapshot();
    const std::uint8_t states[] = {0, 1, 2, 4, 5, 6, 7, 8};
    ASSERT_NE(std::find(std::begin(states), std::end(states), s.prefixState), std::end(states))
        << "prefix state " << int(s.prefixState) << " at byte " << at;
    ASSERT_LE(s.slotOccupancy, 3) << at;
    ASSERT_LE(s.modifierBits, 7) << at;
    if (s.slotOccupancy == 3) {
        ASSERT_NE(s.slotA, s.slotB) << at;
    }
    if ((s.slotOccupancy & 1) == 0) {
        ASSERT_TRUE(s.slotA == 0 || s.slotA == 0xC6) << at;
    }
    if ((s.slotOccupancy & 2) == 0) {
        ASSERT_TRUE(s.slotB == 0 || s.slotB == 0xC6) << at;
    }
    // Pause/Break never stays held.
    if (s.slotA == 0xC6) {
        ASSERT_EQ(s.slotOccupancy & 1, 0) << at;
    }
    if (s.slotB == 0xC6) {
        ASSERT_EQ(s.slotOccupancy & 2, 0) << at;
    }
    if (s.slotA == 0x01) {
        ASSERT_EQ(input::LoopFlags.quitRequested, 1) << at;
    }
}

TEST_F(DecoderFuzz, RandomBytesKeepTheInvariants) {
    // Half the bytes come from the ones the table treats specially, so that the prefix states are
    // walked often; the rest are uniform.
    const std::uint8_t special[] = {0xE0, 0xE1, 0x2A, 0xAA, 0xC6, 0x46, 0x1D, 0x9D, 0x38, 0xB8,
                                    0x53, 0xD3, 0x01, 0x81, 0x44, 0xC4, 0x48, 0xC8, 0x00, 0x80};
    std::mt19937 random(20240601);
    std::uint64_t exits = 0;
    for (std::uint64_t i = 0; i < 200000; ++i) {
        const std::uint8_t b = (random() & 1) != 0 ? special[random() % std::size(special)]
                                                   : static_cast<std::uint8_t>(random());
        const bool exited = keytest::sendBytes({b});
        if (exited) {
            // The exit runs on the interrupt that completes Ctrl+Alt+Delete, not before or after.
            ASSERT_EQ(input::KeyState.modifierBits, 7) << i;
            ASSERT_EQ(machine::getInterruptVector(9), input::savedKeyboardVector) << i;
            ++exits;
            keytest::installHandler();
            continue;
        }
        ASSERT_NE(input::KeyState.modifierBits, 7) << i;
        expectInvariants(i);
    }
    EXPECT_GT(exits, 0u); // the stream did reach the emergency exit
}

// A physical key and the set-1 bytes it sends.
struct Key {
    std::uint8_t make;
    bool extended;
    bool greyCursor; // wrapped in fake shifts while Num Lock is on
    std::uint8_t modifier;
};

const Key keys[] = {
    {0x44, false, false, 0}, {0x1C, false, false, 0}, {0x01, false, false, 0},
    {0x1D, false, false, 1}, {0x38, false, false, 2}, {0x53, false, false, 4},
    {0x1D, true, false, 1},  {0x38, true, false, 2},  {0x53, true, true, 4},
    {0x48, true, true, 0},   {0x50, true, true, 0},   {0x4B, true, true, 0},
    {0x4D, true, true, 0},   {0x48, false, false, 0}, {0x1E, false, false, 0},
    {0x2A, false, false, 0}, {0x1C, true, false, 0},
};
constexpr std::size_t keyCount = std::size(keys);

std::uint8_t codeOf(const Key &k) {
    return static_cast<std::uint8_t>(k.extended ? k.make + 0x80 : k.make);
}

void appendMake(const Key &k, Bytes &out) {
    if (k.extended) {
        out.push_back(0xE0);
    }
    out.push_back(k.make);
}

void appendBreak(const Key &k, bool fakeShifted, Bytes &out) {
    if (k.extended) {
        out.push_back(0xE0);
    }
    out.push_back(static_cast<std::uint8_t>(k.make | 0x80));
    if (fakeShifted) {
        out.insert(out.end(), {0xE0, 0xAA});
    }
}

// Random sessions of whole key events, as a keyboard sends them: the modifier bits must follow the
// presses and releases, a key pressed while a slot is free must land in one, and once every key
// is up no slot is held.
TEST_F(DecoderFuzz, RandomKeySessionsNeverLeaveAKeyHeld) {
    std::mt19937 random(77);
    for (int session = 0; session < 400; ++session) {
        keytest::installHandler();
        bool down[keyCount] = {};
        bool fakeShifted[keyCount] = {};
        std::uint8_t bits = 0;
        int last = -1;
        const bool numLock = (session % 2) == 1;
        for (int event = 0; event < 200; ++event) {
            Bytes bytes;
            const unsigned kind = random() % 10;
            const std::size_t k = random() % keyCount;
            int pressed = -1;
            bool pause = false;
            if (kind < 4 && !down[k]) {
                const auto othersDown = std::count(down, down + keyCount, true);
                fakeShifted[k] = numLock && keys[k].greyCursor;
                if (fakeShifted[k]) {
                    bytes.insert(bytes.end(), {0xE0, 0x2A});
                }
                appendMake(keys[k], bytes);
                down[k] = true;
                bits |= keys[k].modifier;
                last = static_cast<int>(k);
                // With at most one other key down a slot is free: the key must be stored.
                pressed = othersDown <= 1 ? static_cast<int>(k) : -1;
            } else if (kind < 6 && last >= 0 && down[last]) {
                appendMake(keys[last], bytes); // typematic repeat: the make code alone
                bits |= keys[last].modifier;
            } else if (kind < 9) {
                if (std::count(down, down + keyCount, true) == 0) {
                    continue;
                }
                std::size_t r = random() % keyCount;
                while (!down[r]) {
                    r = (r + 1) % keyCount;
                }
                appendBreak(keys[r], fakeShifted[r], bytes);
                down[r] = false;
                bits &= static_cast<std::uint8_t>(~keys[r].modifier);
            } else {
                pause = true;
                if ((bits & 1) != 0) {
                    bytes = {0xE0, 0x46, 0xE0, 0xC6};
                } else {
                    bytes = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
                }
            }
            input::LoopFlags.previewPending = 1;
            // Pause is a key like any other: with both slots held it is dropped.
            const bool pauseStored = pause && input::KeyState.slotOccupancy != 3;
            const bool exited = keytest::sendBytes(bytes);
            ASSERT_EQ(exited, bits == 7) << "session " << session << " event " << event;
            if (exited) {
                keytest::installHandler();
                std::fill(down, down + keyCount, false);
                bits = 0;
                last = -1;
                continue;
            }
            ASSERT_EQ(input::KeyState.modifierBits, bits)
                << "session " << session << " event " << event;
            ASSERT_EQ(input::KeyState.prefixState, 0) << "session " << session;
            expectInvariants(static_cast<std::uint64_t>(event));
            if (pauseStored) {
                ASSERT_EQ(input::LoopFlags.previewPending, 0)
                    << "session " << session << " event " << event;
            }
            // Every held slot is a key that is down.
            for (const auto &[bit, code] : {std::pair{1, std::uint8_t(input::KeyState.slotA)},
                                            std::pair{2, std::uint8_t(input::KeyState.slotB)}}) {
                if ((input::KeyState.slotOccupancy & bit) == 0) {
                    continue;
                }
                bool found = false;
                for (std::size_t i = 0; i < keyCount; ++i) {
                    found = found || (down[i] && codeOf(keys[i]) == code);
                }
                ASSERT_TRUE(found) << "slot holds " << int(code) << ", no such key down";
            }
            if (pressed >= 0) {
                const std::uint8_t code = codeOf(keys[pressed]);
                ASSERT_TRUE(
                    ((input::KeyState.slotOccupancy & 1) && input::KeyState.slotA == code) ||
                    ((input::KeyState.slotOccupancy & 2) && input::KeyState.slotB == code))
                    << "key " << int(code) << " pressed with a slot free was not stored";
            }
        }
        // Let every key up: nothing may stay held.
        Bytes release;
        for (std::size_t i = 0; i < keyCount; ++i) {
            if (down[i]) {
                appendBreak(keys[i], fakeShifted[i], release);
            }
        }
        ASSERT_FALSE(keytest::sendBytes(release));
        ASSERT_EQ(input::KeyState.slotOccupancy, 0) << "session " << session;
        ASSERT_EQ(input::KeyState.modifierBits, 0) << "session " << session;
    }
}

} // namespace
