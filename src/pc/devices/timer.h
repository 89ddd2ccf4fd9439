// timer.h -- 8253/8254 channel 2 and the speaker gate of port 0x61
//
// Port 0x43 takes a control word; 0xB6 selects channel 2, low byte then high byte, mode 3 (square
// wave), binary, and restarts the channel's count. Port 0x42 then takes the divisor's low byte and
// high byte. Port 0x61: bit 0 = timer 2 gate, bit 1 = speaker data; the speaker sounds
// 1,193,180 / divisor Hz while both are set. Other bits of 0x61 are kept as written.
#pragma once
#include <cstdint>

namespace pc {

inline constexpr std::uint32_t timerInputHz = 1193180;

struct SpeakerState {
    std::uint8_t portB;     // last value written to port 0x61
    std::uint16_t divisor;  // channel 2 reload value (0 means 65536)
    std::uint32_t restarts; // how many times a control word restarted channel 2
    std::uint32_t changes;  // bumped on every write to 0x42, 0x43 or 0x61
};

SpeakerState speakerState();

// The speaker sounds while both gate bits of port B are set.
inline bool speakerSounding(const SpeakerState &state) {
    return (state.portB & 0x03) == 0x03;
}

// Power-on: gate bits clear, no divisor.
void resetTimer();

// Port handlers, called from the port space.
void timerWrite(std::uint16_t port, std::uint8_t value);
std::uint8_t timerRead(std::uint16_t port);

} // namespace pc
