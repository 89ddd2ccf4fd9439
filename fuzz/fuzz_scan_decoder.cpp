// fuzz_scan_decoder.cpp -- any stream of scan bytes through the keyboard interrupt: the held-key
// invariants hold after every byte, and Ctrl+Alt+Delete ends the program from the handler
#include <cstdint>
#include <cstdlib>

#include "input/key_state.h"
#include "input/keyboard_decoder.h"
#include "input/keyboard_vector.h"
#include "machine/machine.h"
#include "pc/devices/interrupts.h"
#include "pc/front_end.h"

namespace {

struct Ended {};

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void ended(int status) {
    check(status == 0);
    throw Ended{};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    pc::attachFrontEnd(pc::FrontEnd{.terminate = ended});
    pc::powerOn();
    auto &keys = input::KeyState;
    for (auto *byte :
         {&keys.prefixState, &keys.slotOccupancy, &keys.slotA, &keys.slotB, &keys.modifierBits}) {
        *byte = 0;
    }
    input::LoopFlags.quitRequested = 0;
    input::savedKeyboardVector = machine::getInterruptVector(9);
    machine::setInterruptVector(9, input::keyboardInterrupt);
    for (std::size_t i = 0; i < size; ++i) {
        try {
            pc::keyboardSend(data[i]);
        } catch (const Ended &) {
            // Only all three of Ctrl, Alt and Delete down ends the program, with vector 9 back.
            check(keys.modifierBits == 7);
            check(pc::readVector(9) == input::savedKeyboardVector);
            return 0;
        }
        const std::uint8_t occupancy = keys.slotOccupancy;
        const std::uint8_t state = keys.prefixState;
        check((occupancy & ~3) == 0);
        check(occupancy != 3 || keys.slotA != keys.slotB);
        check(state <= 8 && state != 3);
        check(keys.modifierBits != 7);
        check(pc::keyboardBytesWaiting() == 0); // every byte acknowledged
    }
    return 0;
}
