// display_memory.h -- the video card's display memory and the 64 KB window A at linear 0xA0000
//
// 512 KB of display memory, one byte per pixel in the 256-colour modes, a scan line of 640 bytes.
// The processor sees 64 KB of it at a time through window A (linear 0xA0000-0xAFFFF); the video
// BIOS's VBE function 05h moves the window in 64 KB steps. Writes that fall outside the window
// are lost, as on the bus. Called by the display output (block moves), the video BIOS (window
// position, clearing on a mode set) and the host (what the screen shows). Safe from any thread.
#pragma once
#include <cstdint>

namespace pc {

inline constexpr std::uint32_t displayMemoryBytes = 512 * 1024;
inline constexpr std::uint32_t windowAAddress = 0xA0000;
inline constexpr std::uint32_t windowBytes = 0x10000;
inline constexpr std::uint32_t windowPositions = displayMemoryBytes / windowBytes;

// Power-on: every byte 0, the window at position 0.
void resetDisplayMemory();

// "rep movsd": dwordCount 32-bit units from source to linear address upwards, in ascending order.
void writeLinear32Block(std::uint32_t address, const void *source, std::uint32_t dwordCount);
// One byte at a linear address, through the window (0xFF outside it, as an open bus reads).
std::uint8_t readLinear8(std::uint32_t address);
void writeLinear8(std::uint32_t address, std::uint8_t value);

// Video BIOS side.
void setWindowPosition(std::uint32_t position);
std::uint32_t windowPosition();
void clearDisplayMemory();

// Host side: copies display memory from offset on, and how often it has changed (to redraw only
// then).
void displaySnapshot(std::uint32_t offset, std::uint8_t *out, std::uint32_t bytes);
std::uint32_t displayChanges();

} // namespace pc
