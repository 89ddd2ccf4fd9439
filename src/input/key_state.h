// key_state.h -- the held keys, the loop's two flags and the tap kept for the loop, as the
// keyboard interrupt handler keeps them
//
// The handler runs on the host's thread, between any two instructions of the main loop: every
// byte here is one it may change at any moment, hence atomics, each test reading its byte afresh.
// KeyState is written only by the handler and read by the main loop and the navigation keys.
#pragma once
#include <atomic>
#include <cstdint>

namespace input {

struct KeyStateRecord {
    std::atomic<std::uint8_t> prefixState;   // 0, 1, 2, 4, 5, 6, 7, 8; other values act as 0
    std::atomic<std::uint8_t> slotOccupancy; // bit 1: slotA held, bit 2: slotB held
    std::atomic<std::uint8_t> slotA;
    std::atomic<std::uint8_t> slotB;
    std::atomic<std::uint8_t> modifierBits; // 1 Ctrl, 2 Alt, 4 Delete (either side)
};

extern KeyStateRecord KeyState;

// The flags the main loop shares with the handler: the handler sets quitRequested on Esc and
// clears previewPending on Pause/Break; the navigation keys set previewPending and the main loop
// clears it once the preview is shown.
struct LoopFlagsRecord {
    std::atomic<std::uint8_t> quitRequested;
    std::atomic<std::uint8_t> previewPending;
};

extern LoopFlagsRecord LoopFlags;

// Presses the main loop has not yet seen, so that a key pressed and let go while the loop is busy
// still acts once. The handler marks each key it stores into a slot as unseen; the loop takes the
// marks at the start of each pass. When a key is let go while the slots hold a binding that an
// unseen key is part of, the handler keeps the slots as they were (the tap) unless a tap is
// already kept; the loop acts on the tap in its next pass and then frees it. The slots themselves
// behave exactly as before: keys that stay down across passes never make a tap.
struct KeyLatchRecord {
    std::atomic<std::uint8_t> unseenSlots; // bit 1: slotA, bit 2: slotB stored since last seen
    std::atomic<std::uint8_t> tapPending;  // 1: the three bytes below hold a tap (handler sets)
    std::atomic<std::uint8_t> tapOccupancy;
    std::atomic<std::uint8_t> tapSlotA;
    std::atomic<std::uint8_t> tapSlotB;
};

extern KeyLatchRecord KeyLatch;

// Where a pass and the navigation rows read the slots: KeyState itself, or a tap's copy.
struct SlotBytes {
    const std::atomic<std::uint8_t> &slotOccupancy;
    const std::atomic<std::uint8_t> &slotA;
    const std::atomic<std::uint8_t> &slotB;
};

// KeyState's own slots.
SlotBytes liveSlots();

// Every byte of the three records back to 0.
void resetKeyState();

// Key codes: set-1 make code, plus 0x80 for keys sent after the 0xE0 prefix.
inline constexpr std::uint8_t keyEsc = 0x01;
inline constexpr std::uint8_t keyEnter = 0x1C;
inline constexpr std::uint8_t keyF10 = 0x44;
inline constexpr std::uint8_t keyLeftCtrl = 0x1D;
inline constexpr std::uint8_t keyLeftAlt = 0x38;
inline constexpr std::uint8_t keyRightCtrl = 0x9D;
inline constexpr std::uint8_t keyRightAlt = 0xB8;
inline constexpr std::uint8_t keyGreyUp = 0xC8;
inline constexpr std::uint8_t keyGreyDown = 0xD0;
inline constexpr std::uint8_t keyGreyLeft = 0xCB;
inline constexpr std::uint8_t keyGreyRight = 0xCD;
inline constexpr std::uint8_t keyPauseBreak = 0xC6;
inline constexpr std::uint8_t keyKeypadDelete = 0x53;
inline constexpr std::uint8_t keyGreyDelete = 0xD3;

} // namespace input
