// timer.cpp -- 8253/8254 channel 2 and port 0x61, the PC speaker's two gate bits
//
// Only channel 2 is emulated: channels 0 and 1 belong to the BIOS clock and memory refresh, which
// the program never programs. The divisor takes effect once its high byte is written, as the
// 8254 loads a new count in mode 3.
#include "pc/devices/timer.h"

#include <mutex>

#include "pc/devices.h"
#include "pc/front_end.h"

namespace pc {
namespace {

std::mutex lock;
SpeakerState state{};
bool expectHighByte = false;
std::uint8_t lowByte = 0;

void notifyHost() {
    if (frontEnd().speakerChanged != nullptr) {
        frontEnd().speakerChanged();
    }
}

} // namespace

void resetTimer() {
    std::lock_guard guard(lock);
    state = SpeakerState{};
    expectHighByte = false;
    lowByte = 0;
}

SpeakerState speakerState() {
    std::lock_guard guard(lock);
    return state;
}

void timerWrite(std::uint16_t port, std::uint8_t value) {
    {
        std::lock_guard guard(lock);
        switch (port) {
        case 0x43:
            // bits 7-6 channel, 5-4 access (3 = low then high byte), 3-1 mode, 0 BCD.
            if ((value >> 6) == 2) {
                expectHighByte = false;
                ++state.restarts;
            }
            break;
        case 0x42:
            if (!expectHighByte) {
                lowByte = value;
                expectHighByte = true;
            } else {
                state.divisor = static_cast<std::uint16_t>(lowByte | (value << 8));
                expectHighByte = false;
            }
            break;
        case 0x61:
            state.portB = value;
            break;
        default:
            return;
        }
        ++state.changes;
    }
    notifyHost();
}

std::uint8_t timerRead(std::uint16_t port) {
    std::lock_guard guard(lock);
    return port == 0x61 ? state.portB : 0xFF;
}

} // namespace pc
