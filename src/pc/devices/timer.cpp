// timer.cpp -- 8253/8254 channel 2 and port 0x61, the PC speaker's two gate bits
//
// Only channel 2 is emulated: channels 0 and 1 belong to the BIOS clock and memory refresh, which
// the program never programs. The divisor takes effect once its high byte is written, as the
// 8254 loads a new count in mode 3.
#include "pc/devices/timer.h"

#include <mutex>

#include "pc/front_end.h"

namespace pc {
namespace {

constexpr std::uint16_t channel2DataPort = 0x42;
constexpr std::uint16_t controlPort = 0x43;
constexpr std::uint16_t portBPort = 0x61;

struct TimerRecord {
    std::mutex lock;
    SpeakerState speaker{};
    bool expectHighByte = false; // the next byte to 0x42 is the divisor's high byte
    std::uint8_t lowByte = 0;
};

TimerRecord Timer;

void notifyHost() {
    if (frontEnd().speakerChanged != nullptr) {
        frontEnd().speakerChanged();
    }
}

} // namespace

void resetTimer() {
    std::lock_guard guard(Timer.lock);
    Timer.speaker = SpeakerState{};
    Timer.expectHighByte = false;
    Timer.lowByte = 0;
}

SpeakerState speakerState() {
    std::lock_guard guard(Timer.lock);
    return Timer.speaker;
}

void timerWrite(std::uint16_t port, std::uint8_t value) {
    {
        std::lock_guard guard(Timer.lock);
        switch (port) {
        case controlPort:
            // bits 7-6 channel, 5-4 access (3 = low then high byte), 3-1 mode, 0 BCD.
            if ((value >> 6) == 2) {
                Timer.expectHighByte = false;
                ++Timer.speaker.restarts;
            }
            break;
        case channel2DataPort:
            if (!Timer.expectHighByte) {
                Timer.lowByte = value;
                Timer.expectHighByte = true;
            } else {
                Timer.speaker.divisor = static_cast<std::uint16_t>(Timer.lowByte | (value << 8));
                Timer.expectHighByte = false;
            }
            break;
        case portBPort:
            Timer.speaker.portB = value;
            break;
        default:
            return;
        }
        ++Timer.speaker.changes;
    }
    notifyHost();
}

std::uint8_t timerRead(std::uint16_t port) {
    std::lock_guard guard(Timer.lock);
    return port == portBPort ? Timer.speaker.portB : 0xFF;
}

} // namespace pc
