// key_pace.h -- the keys at a person's pace: a tap acts once, a held binding repeats steadily
//
// As a keyboard's own repeat does: a binding acts at once when it is pressed (a new binding, or
// one of its keys pressed again); while it stays held, it acts again after firstRepeatMs and then
// every repeatMs; let go, it stops. A tap the loop never saw (KeyLatch) acts once in the next pass.
// Saves repeat at their own, slower pace; Enter is not paced. Time is DOS's clock, so the repeat
// follows the emulated machine (a scripted host's virtual time in tests). QUELBOR_PACING=off in
// the environment at start-up switches the repeat off: every pass acts on the held binding.
#pragma once
#include <cstdint>

#include "input/key_state.h"

namespace input {

inline constexpr std::uint32_t firstRepeatMs = 350;
inline constexpr std::uint32_t repeatMs = 83; // 12 steps a second
inline constexpr std::uint32_t saveRepeatMs = 400;

// Loop-side state of the repeat; the main loop alone reads and writes it.
struct KeyPaceRecord {
    std::uint8_t paced;      // 1 unless QUELBOR_PACING=off
    std::uint8_t repeating;  // the Binding (bindings.h) held at the last act, 0 after a tap
    std::uint64_t nextActMs; // when repeating may act again
    std::atomic<std::uint8_t> tapOccupancy, tapSlotA, tapSlotB; // the tap this pass acts on
};

extern KeyPaceRecord KeyPace;

// Back to paced, nothing repeating, no tap.
void resetKeyPace();
// Start-up: reads QUELBOR_PACING.
void readPacingSetting();

// What one pass acts on.
struct PassKeys {
    SlotBytes slots;       // KeyState's, or the tap's copy
    bool act;              // false: the held binding waits for its next repeat
    std::uint64_t untilMs; // when !act: the time it may act
};

// Called once at the start of each pass: takes a kept tap if there is one, else the unseen marks,
// and decides whether the held binding acts now.
PassKeys takePassKeys();

// True when the loop has something to act on without a further interrupt: a kept tap, or held
// keys that form a binding.
bool keysWaiting();

} // namespace input
