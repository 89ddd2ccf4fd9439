// vga_dac.h -- the VGA colour DAC: 256 registers of three 6-bit levels
//
// Port 0x3C8 takes the write index; each three bytes to 0x3C9 (red, green, blue) fill one register
// and advance the index, wrapping after 255. Port 0x3C7 takes the read index, and reads of 0x3C9
// return the levels from there on. The DAC keeps only the low six bits of each byte, as the
// hardware does in its default 6-bit width; a card that offers VBE function 08h can widen it to 8.
// The host hears of every change (FrontEnd::displayChanged), since the screen shows through it.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

using DacRegisters = std::array<std::array<std::uint8_t, 3>, 256>;

// Power-on: every register black, both indexes 0, 6-bit width.
void resetDac();

void dacWrite(std::uint16_t port, std::uint8_t value);
std::uint8_t dacRead(std::uint16_t port);

// Host side: the registers as they stand.
DacRegisters dacSnapshot();
// Video BIOS side: load a whole table at once (a mode set loads the default colours).
void dacLoad(const DacRegisters &registers);
// Video BIOS side: the width of each register, 6 (the VGA's) or 8 bits.
void dacSetWidth(std::uint8_t bits);
std::uint8_t dacWidth();

} // namespace pc
