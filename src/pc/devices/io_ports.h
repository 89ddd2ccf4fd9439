// io_ports.h -- the emulated PC's I/O port space
//
// The port map (each device keeps its own state record and lock, see its file in pc/devices):
//   0x20        8259 PIC command: 0x20 = non-specific end of interrupt   (interrupts.cpp)
//   0x40-0x43   8253/8254 timer: 0x42 channel 2 data, 0x43 control word  (timer.cpp)
//   0x60        keyboard controller data: the scan byte of the current IRQ 1
//               (interrupts.cpp: the controller's buffer shares the PIC's lock)
//   0x61        system control port B: bit 0 timer 2 gate, bit 1 speaker data (timer.cpp)
//   0x3C7-0x3C9 VGA DAC read index / write index / data (vga_dac.cpp)
// Unmapped ports read 0xFF and ignore writes, as on an open bus.
// Called by the machine services and the display output; safe from any thread.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

std::uint8_t inPort(std::uint16_t port);
void outPort(std::uint16_t port, std::uint8_t value);

// A bus analyser for tests: while on, every access is recorded in order (off at power-on).
struct PortAccess {
    std::uint16_t port;
    std::uint8_t value;
    bool write;
    friend bool operator==(const PortAccess &, const PortAccess &) = default;
};
void startPortTrace();
std::vector<PortAccess> stopPortTrace();

} // namespace pc
