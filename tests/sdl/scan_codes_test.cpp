// scan_codes_test.cpp -- SDL key events into the bytes of a PC keyboard, and on into the slots
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "host/sdl/scan_codes.h"
#include "input/keyboard_harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using host::sdl::scanBytes;

// Writes each byte as two digits and a space, so a failed comparison prints readable codes and an
// event that sends nothing compares equal to "".
std::string hex(const Bytes &bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) {
        // Two digits, the space and the terminating zero fill the four characters exactly.
        char part[4];
        std::snprintf(part, sizeof part, "%02X ", b);
        text += part;
    }
    return text;
}

// Returns the bytes of one event alone, since out starts empty. scanBytes remembers which keys are
// down between calls, so a call whose result is dropped still matters. Mind the order: numLock
// comes before repeat here, but after it in scanBytes.
Bytes event(SDL_Scancode key, bool down, bool numLock = false, bool repeat = false) {
    Bytes out;
    scanBytes(key, down, repeat, numLock, out);
    return out;
}

class ScanCodes : public ::testing::Test {
  protected:
    // The record of held keys outlives a test, so a key left down by one test would change the
    // bytes of the next.
    void SetUp() override { host::sdl::forgetKeys(); }
};

// One row of the table: the bytes for going down and up, and the code that ends in a slot. A plain
// key is stored as its make byte; a key with the 0xE0 prefix is stored with the top bit set, which
// keeps look-alikes apart: left Ctrl gives 0x1D, right Ctrl 0x1D | 0x80 = 0x9D.
struct KeyCase {
    SDL_Scancode key;
    Bytes make, brk;
    std::uint8_t code; // what the decoder stores; 0: no key
};

// Every key the system uses, and the look-alikes that must stay apart.
const KeyCase systemKeys[] = {
    {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}, 0x01},
    {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}, 0x1C},
    {SDL_SCANCODE_F10, {0x44}, {0xC4}, 0x44},
    {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}, 0x1D},
    {SDL_SCANCODE_LALT, {0x38}, {0xB8}, 0x38},
    {SDL_SCANCODE_KP_PERIOD, {0x53}, {0xD3}, 0x53},
    {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}, 0x9D},
    {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}, 0xB8},
    {SDL_SCANCODE_MODE, {0xE0, 0x38}, {0xE0, 0xB8}, 0xB8},
    {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}, 0xD3},
    {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}, 0xC8},
    {SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}, 0xD0},
    {SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}, 0xCB},
    {SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}, 0xCD},
    {SDL_SCANCODE_KP_8, {0x48}, {0xC8}, 0x48},
    {SDL_SCANCODE_KP_2, {0x50}, {0xD0}, 0x50},
    {SDL_SCANCODE_KP_4, {0x4B}, {0xCB}, 0x4B},
    {SDL_SCANCODE_KP_6, {0x4D}, {0xCD}, 0x4D},
    {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}, 0x9C},
    {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}, 0xB5},
    {SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}, 0xD2},
    {SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}, 0xC7},
    {SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}, 0xCF},
    {SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}, 0xC9},
    {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}, 0xD1},
    {SDL_SCANCODE_A, {0x1E}, {0x9E}, 0x1E},
    {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}, 0x2A},
    {SDL_SCANCODE_F12, {0x58}, {0xD8}, 0x58},
    {SDL_SCANCODE_LGUI, {0xE0, 0x5B}, {0xE0, 0xDB}, 0xDB},
};

TEST_F(ScanCodes, MakeAndBreakOfEveryKeyTheSystemUses) {
    for (const KeyCase &c : systemKeys) {
        // Starting each row with no key held keeps one key from changing the next, as a held Ctrl
        // or Shift would.
        host::sdl::forgetKeys();
        EXPECT_EQ(hex(event(c.key, true)), hex(c.make)) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(hex(event(c.key, false)), hex(c.brk)) << SDL_GetScancodeName(c.key);
    }
}

// Sends the translated bytes through the keyboard handler and looks at the slots after the press,
// a repeat and the release, with Num Lock off and then on.
TEST_F(ScanCodes, EachKeyLandsInSlotAWithItsCodeAndLeavesNothingHeld) {
    for (const KeyCase &c : systemKeys) {
        keytest::installHandler();
        host::sdl::forgetKeys();
        for (const bool numLock : {false, true}) {
            keytest::sendBytes(event(c.key, true, numLock));
            // With Num Lock on, the grey cursor keys arrive wrapped in fake shifts. The code must
            // still land in slotA, so the decoder may not give the fake shift a slot of its own.
            EXPECT_EQ(input::KeyState.slotA, c.code) << SDL_GetScancodeName(c.key);
            EXPECT_EQ(input::KeyState.slotOccupancy, 1) << SDL_GetScancodeName(c.key);
            keytest::sendBytes(event(c.key, true, numLock, true));
            // A repeat must find the slot its key already has; taking a second one would leave a
            // slot occupied after the single release.
            EXPECT_EQ(input::KeyState.slotOccupancy, 1) << SDL_GetScancodeName(c.key);
            keytest::sendBytes(event(c.key, false, numLock));
            EXPECT_EQ(input::KeyState.slotOccupancy, 0) << SDL_GetScancodeName(c.key);
            // A prefix still pending here would make the decoder misread the first byte of the
            // next key.
            EXPECT_EQ(input::KeyState.prefixState, 0) << SDL_GetScancodeName(c.key);
        }
        keytest::detach();
    }
}

TEST_F(ScanCodes, NumLockWrapsTheGreyCursorKeysInFakeShifts) {
    const SDL_Scancode grey[] = {SDL_SCANCODE_UP,      SDL_SCANCODE_DOWN,   SDL_SCANCODE_LEFT,
                                 SDL_SCANCODE_RIGHT,   SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE,
                                 SDL_SCANCODE_HOME,    SDL_SCANCODE_END,    SDL_SCANCODE_PAGEUP,
                                 SDL_SCANCODE_PAGEDOWN};
    for (const SDL_Scancode key : grey) {
        host::sdl::forgetKeys();
        // The two bytes without Num Lock serve as the reference. The key is let go again at once,
        // so that the next event is a new press and not a repeat, which would come without the
        // fake shift.
        const Bytes plain = event(key, true);
        event(key, false);
        const Bytes make = event(key, true, true);
        ASSERT_EQ(make.size(), 4u);
        EXPECT_EQ(hex(make), hex({0xE0, 0x2A, plain[0], plain[1]})) << SDL_GetScancodeName(key);
        // Repeats are the make code alone, and the break is followed by the fake shift's break.
        EXPECT_EQ(hex(event(key, true, true, true)), hex(plain)) << SDL_GetScancodeName(key);
        // For Up the break is 0x48 | 0x80 = 0xC8 after its prefix, then E0 AA to let go of the
        // fake shift: E0 C8 E0 AA in all.
        EXPECT_EQ(hex(event(key, false, true)),
                  hex({0xE0, static_cast<std::uint8_t>(plain[1] | 0x80), 0xE0, 0xAA}))
            << SDL_GetScancodeName(key);
    }
    // Keys that are not grey cursor keys get none, and neither does a key pressed with Shift down.
    EXPECT_EQ(hex(event(SDL_SCANCODE_KP_8, true, true)), hex({0x48}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_RCTRL, true, true)), hex({0xE0, 0x1D}));
    // Shift stays down from here on, which is why Up below sends its two plain bytes although Num
    // Lock is on.
    EXPECT_EQ(hex(event(SDL_SCANCODE_LSHIFT, true, true)), hex({0x2A}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_UP, true, true)), hex({0xE0, 0x48}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_UP, false, true)), hex({0xE0, 0xC8}));
}

// Whether a break carries the fake shift's break is settled when the key goes down. Going by Num
// Lock at release would leave the fake shift held after the first pair, and release one that was
// never pressed after the second.
TEST_F(ScanCodes, FakeShiftFollowsThePressNotTheLockAtRelease) {
    EXPECT_EQ(hex(event(SDL_SCANCODE_UP, true, true)), hex({0xE0, 0x2A, 0xE0, 0x48}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_UP, false, false)), hex({0xE0, 0xC8, 0xE0, 0xAA}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_DOWN, true, false)), hex({0xE0, 0x50}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_DOWN, false, true)), hex({0xE0, 0xD0}));
}

// The make sequence of Pause already holds its own break codes (9D C5 after 1D 45), so the key's
// release has nothing left to send. With either Ctrl down the key becomes Ctrl+Break, E0 46 E0 C6,
// which is complete in the same way.
TEST_F(ScanCodes, PauseAndCtrlBreakSendNoBreakCode) {
    EXPECT_EQ(hex(event(SDL_SCANCODE_PAUSE, true)), hex({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_PAUSE, false)), "");
    EXPECT_EQ(hex(event(SDL_SCANCODE_PAUSE, true, false, true)), ""); // Pause has no typematic
    for (const SDL_Scancode ctrl : {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL}) {
        event(ctrl, true);
        EXPECT_EQ(hex(event(SDL_SCANCODE_PAUSE, true)), hex({0xE0, 0x46, 0xE0, 0xC6}));
        EXPECT_EQ(hex(event(SDL_SCANCODE_PAUSE, false)), "");
        event(ctrl, false);
    }
    // With both Ctrl keys up again, the key goes back to its six-byte form.
    EXPECT_EQ(hex(event(SDL_SCANCODE_PAUSE, true)), hex({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
}

TEST_F(ScanCodes, PauseAndBreakThroughTheDecoderCancelAPreviewAndHoldNothing) {
    keytest::installHandler();
    keytest::sendBytes(event(SDL_SCANCODE_UP, true));
    // The flag is raised by hand, so that its clearing below shows the effect of the Pause bytes.
    input::LoopFlags.previewPending = 1;
    keytest::sendBytes(event(SDL_SCANCODE_PAUSE, true));
    EXPECT_EQ(input::LoopFlags.previewPending, 0);
    // Up is still held in slotA, and Pause has released itself within its own sequence.
    EXPECT_EQ(input::KeyState.slotOccupancy, 1);
    keytest::sendBytes(event(SDL_SCANCODE_PAUSE, false));
    keytest::sendBytes(event(SDL_SCANCODE_LCTRL, true)); // lands in slotB over the Pause code
    input::LoopFlags.previewPending = 1;
    keytest::sendBytes(event(SDL_SCANCODE_UP, false));
    keytest::sendBytes(event(SDL_SCANCODE_PAUSE, true)); // Ctrl+Break into the freed slotA
    EXPECT_EQ(input::LoopFlags.previewPending, 0);
    // 0x46 with the prefix is stored as 0x46 | 0x80 = 0xC6. The code stays readable in slotA
    // although the key no longer counts as held.
    EXPECT_EQ(input::KeyState.slotA, 0xC6);
    // The value is a bit mask, not a count: 2 is slotB, where Ctrl is still held, and slotA's bit
    // is clear.
    EXPECT_EQ(input::KeyState.slotOccupancy, 2);
    EXPECT_EQ(input::KeyState.modifierBits, 1);
    keytest::detach();
}

TEST_F(ScanCodes, RepeatsAreMakeCodesAndUnknownKeysSendNothing) {
    EXPECT_EQ(hex(event(SDL_SCANCODE_F10, true)), hex({0x44}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_F10, true, false, true)), hex({0x44}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_F10, true, false, false)), hex({0x44})); // a doubled down
    EXPECT_EQ(hex(event(SDL_SCANCODE_F10, false)), hex({0xC4}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_F10, false)), ""); // already up
    EXPECT_EQ(hex(event(SDL_SCANCODE_UNKNOWN, true)), "");
    EXPECT_EQ(hex(event(SDL_SCANCODE_APP1, true)), "");
    EXPECT_EQ(hex(event(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5), true)), "");
    // A repeat of a key never seen going down (it went down before the window had the focus)
    // counts as its press.
    EXPECT_EQ(hex(event(SDL_SCANCODE_UP, true, true, true)), hex({0xE0, 0x2A, 0xE0, 0x48}));
    // The unseen press was taken with Num Lock on, so its fake shift is closed here like that of
    // an ordinary press.
    EXPECT_EQ(hex(event(SDL_SCANCODE_UP, false, true)), hex({0xE0, 0xC8, 0xE0, 0xAA}));
}

// Alone the key is wrapped in a fake shift even with Num Lock off, with Ctrl it loses the wrap,
// and with Alt it sends the single byte 0x54. Ctrl is let go before Alt goes down, so that each
// form is seen by itself.
TEST_F(ScanCodes, PrintScreenInItsThreeForms) {
    EXPECT_EQ(hex(event(SDL_SCANCODE_PRINTSCREEN, true)), hex({0xE0, 0x2A, 0xE0, 0x37}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_PRINTSCREEN, false)), hex({0xE0, 0xB7, 0xE0, 0xAA}));
    event(SDL_SCANCODE_LCTRL, true);
    EXPECT_EQ(hex(event(SDL_SCANCODE_PRINTSCREEN, true)), hex({0xE0, 0x37}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_PRINTSCREEN, false)), hex({0xE0, 0xB7}));
    event(SDL_SCANCODE_LCTRL, false);
    event(SDL_SCANCODE_LALT, true);
    EXPECT_EQ(hex(event(SDL_SCANCODE_PRINTSCREEN, true)), hex({0x54}));
    EXPECT_EQ(hex(event(SDL_SCANCODE_PRINTSCREEN, false)), hex({0xD4}));
}

TEST_F(ScanCodes, FocusLossReleasesEveryKeyStillDown) {
    keytest::installHandler();
    keytest::sendBytes(event(SDL_SCANCODE_LCTRL, true));
    keytest::sendBytes(event(SDL_SCANCODE_UP, true, true));
    keytest::sendBytes(event(SDL_SCANCODE_F10, true));
    keytest::sendBytes(event(SDL_SCANCODE_RALT, true));
    // Four keys are down, yet the mask can show no more than its two slots: 1 + 2 = 3. The
    // modifier bits are likewise 1 for Ctrl plus 2 for Alt.
    EXPECT_EQ(input::KeyState.slotOccupancy, 3);
    EXPECT_EQ(input::KeyState.modifierBits, 3);
    Bytes out;
    host::sdl::releaseAllKeys(out);
    // The releases do not follow the order of the presses: F10 and Up come first, then left Ctrl
    // and right Alt. Up was pressed with Num Lock on, so its break brings the fake shift's break
    // along.
    EXPECT_EQ(hex(out), hex({0xC4, 0xE0, 0xC8, 0xE0, 0xAA, 0x9D, 0xE0, 0xB8}));
    keytest::sendBytes(out);
    EXPECT_EQ(input::KeyState.slotOccupancy, 0);
    EXPECT_EQ(input::KeyState.modifierBits, 0);
    out.clear();
    // The first call has marked the keys as up, so a second focus loss finds nothing to release.
    host::sdl::releaseAllKeys(out);
    EXPECT_TRUE(out.empty());
    // Key-ups arriving after the focus loss (SDL may send them too) send nothing twice.
    EXPECT_EQ(hex(event(SDL_SCANCODE_UP, false, true)), "");
    // The window-close road: everything up, then Esc down and up ends the program.
    keytest::sendBytes(event(SDL_SCANCODE_LEFT, true));
    // The calls below add to out, so the old bytes must go first. Left's release and both Esc
    // codes then reach the handler as one run, in that order.
    out.clear();
    host::sdl::releaseAllKeys(out);
    scanBytes(SDL_SCANCODE_ESCAPE, true, false, false, out);
    scanBytes(SDL_SCANCODE_ESCAPE, false, false, false, out);
    keytest::sendBytes(out);
    EXPECT_EQ(input::LoopFlags.quitRequested, 1);
    EXPECT_EQ(input::KeyState.slotOccupancy, 0);
    keytest::detach();
}

// Tries 2 Ctrl keys, 3 Alt keys and 2 Delete keys with Num Lock off and on, 24 combinations in
// all. sendBytes must return false for the two modifiers and true once Delete goes down.
TEST_F(ScanCodes, CtrlAltDeleteFromHostKeysEndsTheProgram) {
    const SDL_Scancode ctrls[] = {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL};
    const SDL_Scancode alts[] = {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, SDL_SCANCODE_MODE};
    const SDL_Scancode deletes[] = {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD};
    for (const SDL_Scancode ctrl : ctrls) {
        for (const SDL_Scancode alt : alts) {
            for (const SDL_Scancode del : deletes) {
                for (const bool numLock : {false, true}) {
                    // Each combination starts with a newly installed handler and no key held, so
                    // modifiers left down by the last one cannot complete this one.
                    keytest::installHandler();
                    host::sdl::forgetKeys();
                    EXPECT_FALSE(keytest::sendBytes(event(ctrl, true, numLock)));
                    EXPECT_FALSE(keytest::sendBytes(event(alt, true, numLock)));
                    EXPECT_TRUE(keytest::sendBytes(event(del, true, numLock)))
                        << SDL_GetScancodeName(ctrl) << " " << SDL_GetScancodeName(alt) << " "
                        << SDL_GetScancodeName(del);
                }
            }
        }
    }
    keytest::detach();
}

// Random host key events, typematic repeats and focus losses: whatever the order, once the keys
// are up (or the focus is lost) the PC holds no key and no modifier.
TEST_F(ScanCodes, RandomHostSessionsLeaveNoKeyStuck) {
    const SDL_Scancode pool[] = {
        SDL_SCANCODE_F10,    SDL_SCANCODE_RETURN, SDL_SCANCODE_LCTRL,     SDL_SCANCODE_RCTRL,
        SDL_SCANCODE_LALT,   SDL_SCANCODE_UP,     SDL_SCANCODE_DOWN,      SDL_SCANCODE_LEFT,
        SDL_SCANCODE_RIGHT,  SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT,    SDL_SCANCODE_PAUSE,
        SDL_SCANCODE_HOME,   SDL_SCANCODE_KP_8,   SDL_SCANCODE_KP_ENTER,  SDL_SCANCODE_PRINTSCREEN,
        SDL_SCANCODE_INSERT, SDL_SCANCODE_A,      SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_MODE,
    };
    // The fixed seed gives the same sessions on each run, so a session number in a failure message
    // can be found again.
    std::mt19937 random(4242);
    for (int session = 0; session < 300; ++session) {
        keytest::installHandler();
        host::sdl::forgetKeys();
        // The test's own record of the host keys. It tells a repeat from a first press, and which
        // keys are left to release at the end.
        bool down[std::size(pool)] = {};
        for (int e = 0; e < 150; ++e) {
            const std::size_t k = random() % std::size(pool);
            const bool numLock = (random() % 4) == 0;
            const bool press = (random() % 2) == 0;
            Bytes out;
            // A press of a key already down is passed as a repeat. Releases are drawn for keys
            // that are up as well, and those must do no harm.
            scanBytes(pool[k], press, press && down[k], numLock, out);
            down[k] = press;
            // The pool holds Ctrl and Alt keys but neither Delete key, so no order of events may
            // end the program.
            ASSERT_FALSE(keytest::sendBytes(out));
            ASSERT_EQ(input::KeyState.prefixState, 0) << hex(out);
        }
        Bytes out;
        // Even sessions end with a focus loss. Odd ones release the held keys one by one, with Num
        // Lock drawn anew, so it may differ from its state at the press.
        if (session % 2 == 0) {
            host::sdl::releaseAllKeys(out);
        } else {
            for (std::size_t k = 0; k < std::size(pool); ++k) {
                if (down[k]) {
                    scanBytes(pool[k], false, false, (random() % 2) == 0, out);
                }
            }
        }
        ASSERT_FALSE(keytest::sendBytes(out));
        ASSERT_EQ(input::KeyState.slotOccupancy, 0) << "session " << session;
        ASSERT_EQ(input::KeyState.modifierBits, 0) << "session " << session;
        ASSERT_EQ(input::KeyState.prefixState, 0) << "session " << session;
    }
    keytest::detach();
}

} // namespace
