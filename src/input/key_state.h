// key_state.h -- the held keys and the loop's two flags, as the keyboard interrupt handler keeps
// them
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

// Every byte of both records back to 0.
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

} // namespace input
