// display.h -- display output: video mode, the DAC palette and the copy of the image to the screen
//
// Called by the driver (start-up, main loop, shut-down) and by the keyboard handler's emergency
// exit (leaveGraphicsMode). Works through the video BIOS (INT 10h), the DAC ports and the display
// window at linear 0xA0000.
#pragma once
#include <cstdint>
#include <span>

namespace machine {

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 480;
inline constexpr int screenColours = 256;

extern std::uint16_t savedVideoMode;
// savedVideoMode back to 0.
void resetDisplay();

void enterGraphicsMode();
void leaveGraphicsMode();
// levels: red, green, blue of each colour in turn, as the DAC's 6-bit levels.
void loadScreenPalette(std::span<const std::uint8_t, screenColours * 3> levels);
// image: one colour index per pixel, rows from the top; 4-byte aligned, as it is moved in dwords.
void presentImage(std::span<const std::uint8_t, screenWidth * screenHeight> image);

} // namespace machine
