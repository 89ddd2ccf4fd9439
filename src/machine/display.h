// display.h -- display output: video mode, the DAC palette and the copy of the image to the screen
//
// Called by the driver (start-up, main loop, shut-down) and by the keyboard handler's emergency
// exit (leaveGraphicsMode). Works through the video BIOS (INT 10h), the DAC ports and the display
// window at linear 0xA0000.
#pragma once
#include <cstdint>

namespace machine {

extern std::uint16_t savedVideoMode;

void enterGraphicsMode();
void leaveGraphicsMode();
void loadScreenPalette();
void presentImage();

} // namespace machine
