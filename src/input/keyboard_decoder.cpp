// keyboard_decoder.cpp -- interrupt 9: scan code set 1 into the two held-key slots
//
// Runs on the host's thread between any two instructions of the main loop, so it touches nothing
// but single atomic bytes and does no floating-point work. One byte per interrupt, straight-line
// code, no loop and no allocation.
#include "input/keyboard_decoder.h"

#include <cstdint>

#include "input/bindings.h"
#include "input/key_state.h"
#include "input/keyboard_vector.h"
#include "machine/display.h"
#include "machine/machine.h"

namespace input {
namespace {

// prefixState values. 3 is never entered; anything outside the list is taken as noPrefix.
constexpr std::uint8_t noPrefix = 0;
constexpr std::uint8_t afterExtended = 1;  // 0xE0 seen
constexpr std::uint8_t afterFakeShift = 2; // 0xE0 0x2A seen: the next byte is dropped
constexpr std::uint8_t pauseByte2 = 4;     // 0xE1 seen: the Pause sequence is six bytes long
constexpr std::uint8_t pauseByte3 = 5;
constexpr std::uint8_t pauseByte4 = 6;
constexpr std::uint8_t pauseByte5 = 7;
constexpr std::uint8_t pauseByte6 = 8;

constexpr std::uint8_t prefixExtended = 0xE0;
constexpr std::uint8_t prefixPause = 0xE1;
constexpr std::uint8_t releaseFlag = 0x80;
constexpr std::uint8_t fakeShiftMake = 0x2A;
constexpr std::uint8_t fakeShiftBreak = 0xAA;
constexpr std::uint8_t ctrlBreakBreak = 0xC6; // E0 C6: Ctrl+Break sends no real release

constexpr std::uint8_t slotAHeld = 1;
constexpr std::uint8_t slotBHeld = 2;

constexpr std::uint8_t ctrlBit = 1;
constexpr std::uint8_t altBit = 2;
constexpr std::uint8_t deleteBit = 4;
constexpr std::uint8_t ctrlAltDelete = ctrlBit | altBit | deleteBit;

// Left and right keys of a pair share one bit: only Ctrl+Alt+Delete as a whole is looked for.
std::uint8_t modifierBitOf(std::uint8_t k) {
    switch (k) {
    case keyLeftCtrl:
    case keyRightCtrl:
        return ctrlBit;
    case keyLeftAlt:
    case keyRightAlt:
        return altBit;
    case keyKeypadDelete:
    case keyGreyDelete:
        return deleteBit;
    default:
        return 0;
    }
}

// The bit follows the key before the slot operation, whatever it then does, so that it stays
// right when both slots are full.
void pressKey(std::uint8_t k) {
    KeyState.modifierBits |= modifierBitOf(k);
    storeKey(k);
}

void liftKey(std::uint8_t k) {
    KeyState.modifierBits &= static_cast<std::uint8_t>(~modifierBitOf(k));
    releaseKey(k);
}

[[noreturn]] void emergencyExit() {
    machine::leaveGraphicsMode();
    restoreKeyboardVector();
    machine::toneOff();
    machine::exit(0); // flushes and closes the open files; no banner
}

} // namespace

void storeKey(std::uint8_t k) {
    const std::uint8_t occupancy = KeyState.slotOccupancy;
    if (occupancy == (slotAHeld | slotBHeld)) {
        return; // a third key is dropped, not queued
    }
    if ((occupancy & slotAHeld) != 0) {
        if (k != KeyState.slotA) {
            KeyState.slotB = k;
            KeyState.slotOccupancy |= slotBHeld;
            KeyLatch.unseenSlots |= slotBHeld;
        }
        return;
    }
    // slotB is compared whether or not it is held: a free slotB holds 0 or the Pause/Break code.
    if (k != KeyState.slotB) {
        KeyState.slotA = k;
        KeyState.slotOccupancy |= slotAHeld;
        KeyLatch.unseenSlots |= slotAHeld;
    }
}

void keepTap() {
    if (KeyLatch.tapPending != 0) {
        return; // the loop has not yet taken the tap kept before: that one stands
    }
    const std::uint8_t occupancy = KeyState.slotOccupancy;
    const std::uint8_t a = KeyState.slotA;
    const std::uint8_t b = KeyState.slotB;
    if ((KeyLatch.unseenSlots & slotsOf(bindingOf(occupancy, a, b))) == 0) {
        return; // no binding, or the loop has seen every key of it
    }
    KeyLatch.tapOccupancy = occupancy;
    KeyLatch.tapSlotA = a;
    KeyLatch.tapSlotB = b;
    KeyLatch.tapPending = 1; // last: the loop reads the bytes only once this is set
}

void releaseKey(std::uint8_t k) {
    if (KeyState.slotA == k) {
        keepTap();
        KeyState.slotA = 0;
        KeyState.slotOccupancy &= static_cast<std::uint8_t>(~slotAHeld);
        KeyLatch.unseenSlots &= static_cast<std::uint8_t>(~slotAHeld);
    } else if (KeyState.slotB == k) {
        keepTap();
        KeyState.slotB = 0;
        KeyState.slotOccupancy &= static_cast<std::uint8_t>(~slotBHeld);
        KeyLatch.unseenSlots &= static_cast<std::uint8_t>(~slotBHeld);
    }
    // Otherwise the key was dropped when it went down.
}

void decodeScanByte() {
    machine::disableInterrupts();
    const std::uint8_t b = machine::readKeyboardPort();
    switch (KeyState.prefixState) {
    case afterExtended:
        if (b == fakeShiftMake) {
            KeyState.prefixState = afterFakeShift;
        } else if (b < releaseFlag) {
            pressKey(static_cast<std::uint8_t>(b + releaseFlag));
            KeyState.prefixState = noPrefix;
        } else if (b == fakeShiftBreak || b == ctrlBreakBreak) {
            KeyState.prefixState = noPrefix;
        } else {
            liftKey(b);
            KeyState.prefixState = noPrefix;
        }
        break;
    case afterFakeShift:
        KeyState.prefixState = afterExtended; // in E0 2A E0 xx this is the second 0xE0
        break;
    case pauseByte2:
        storeKey(keyPauseBreak); // the sequence's own 1D and 9D are never looked at
        KeyState.prefixState = pauseByte3;
        break;
    case pauseByte3:
        KeyState.prefixState = pauseByte4;
        break;
    case pauseByte4:
        KeyState.prefixState = pauseByte5;
        break;
    case pauseByte5:
        KeyState.prefixState = pauseByte6;
        break;
    case pauseByte6:
        KeyState.prefixState = noPrefix;
        break;
    default: // noPrefix, and any value that is not a state
        if (b == prefixPause) {
            KeyState.prefixState = pauseByte2;
        } else if (b == prefixExtended) {
            KeyState.prefixState = afterExtended;
        } else if (b >= releaseFlag) {
            liftKey(static_cast<std::uint8_t>(b - releaseFlag));
            KeyState.prefixState = noPrefix;
        } else {
            pressKey(b);
            KeyState.prefixState = noPrefix;
        }
        break;
    }
    machine::sendEndOfInterrupt();
    machine::enableInterrupts();
}

void keyboardInterrupt() {
    decodeScanByte();
    // Pause/Break sends no release: its slot is freed at once. The code stays in the slot, so this
    // repeats on every later interrupt until another key is stored there.
    if (KeyState.slotA == keyPauseBreak) {
        KeyState.slotOccupancy &= static_cast<std::uint8_t>(~slotAHeld);
        LoopFlags.previewPending = 0;
    }
    if (KeyState.slotB == keyPauseBreak) {
        KeyState.slotOccupancy &= static_cast<std::uint8_t>(~slotBHeld);
        LoopFlags.previewPending = 0;
    }
    if (KeyState.slotA == keyEsc) {
        LoopFlags.quitRequested = 1;
    }
    if (KeyState.modifierBits == ctrlAltDelete) {
        emergencyExit();
    }
}

} // namespace input
