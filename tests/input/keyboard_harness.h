// keyboard_harness.h -- a bare emulated PC with the keyboard handler on interrupt 9, for key tests
//
// No program runs: bytes go in through the keyboard controller as the host sends them, and the
// handler's IRQs run on the calling thread. The emergency exit comes back as an exception instead
// of ending the test process.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "host/scripted/scripted_front_end.h"
#include "input/key_state.h"
#include "input/keyboard_decoder.h"
#include "input/keyboard_vector.h"
#include "machine/machine.h"
#include "pc/devices/interrupts.h"
#include "pc/front_end.h"

namespace keytest {

struct ProgramExited {
    int status;
};

inline std::vector<std::uint16_t> videoModes;

[[noreturn]] inline void throwOnExit(int status) {
    throw ProgramExited{status};
}
inline void recordVideoMode(std::uint16_t mode) {
    videoModes.push_back(mode);
}

// Zeroed records, a freshly powered-on PC, the BIOS vector saved and the handler installed.
inline void installHandler() {
    host::scripted::resetSystemState();
    pc::powerOn();
    videoModes.clear();
    pc::FrontEnd frontEnd{};
    frontEnd.terminate = throwOnExit;
    frontEnd.videoModeSet = recordVideoMode;
    pc::attachFrontEnd(frontEnd);
    input::savedKeyboardVector = machine::getInterruptVector(9);
    machine::setInterruptVector(9, input::keyboardInterrupt);
}

inline void detach() {
    pc::attachFrontEnd(pc::FrontEnd{});
}

// Sends the bytes one by one; true when the emergency exit ended the program on one of them.
inline bool sendBytes(const std::vector<std::uint8_t> &bytes) {
    try {
        for (const std::uint8_t b : bytes) {
            pc::keyboardSend(b);
        }
    } catch (const ProgramExited &) {
        return true;
    }
    return false;
}

struct Snapshot {
    std::uint8_t prefixState, slotOccupancy, slotA, slotB, modifierBits;
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

inline Snapshot snapshot() {
    const auto &k = input::KeyState;
    return Snapshot{k.prefixState, k.slotOccupancy, k.slotA, k.slotB, k.modifierBits};
}

} // namespace keytest
