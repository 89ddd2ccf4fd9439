// video_bios.h -- the video BIOS on INT 10h: VBE mode set, current mode, window control, DAC paging
//
//   AX=4F02h  set VBE mode BX: bits 0-13 mode, bit 14 linear frame buffer (not offered: fails),
//             bit 15 keep display memory (else it is cleared); the DAC gets its default colours
//             and its 6-bit width back
//   AX=4F03h  current VBE mode into BX, flag bits as the last mode set gave them
//   AX=4F05h  BH=0: set window BL (0 = A) to position DX in 64 KB units; BH=1: get it into DX
//   AX=4F08h  BL=0: set DAC width BH (6 or 8 bits); BL=1: get it; BH returns the width
//   AH=10h AL=13h  BL=0: DAC paging mode BH (0 = four blocks of 64, 1 = sixteen of 16);
//             BL=1: select page BH
// A VBE function returns AX=004Fh on success and 014Fh when it fails (a mode or window it lacks);
// other functions leave the registers as they were. Modes offered: 0x0003 (80x25 text, the mode
// at power-on) and 0x101 (640x480, 256 colours, windowed). The host hears of every mode set.
// Called by the display output on the system thread, and on the emergency exit from the keyboard
// handler on the host thread.
#pragma once
#include <cstdint>

#include "pc/cpu.h"

namespace pc {

inline constexpr std::uint16_t textMode = 0x0003;
inline constexpr std::uint16_t graphicsMode640x480 = 0x101;
// The mode number within BX of function 02h and 03h, without the flag bits 14 and 15.
inline constexpr std::uint16_t modeNumberBits = 0x3FFF;

void videoBiosCall(Registers &regs);

// Power-on: text mode, no mode set yet.
void resetVideoBios();

// What the screen is in now, for hosts and tests: the mode number as function 03h returns it,
// and the DAC paging state of function 10h/13h.
struct VideoState {
    std::uint16_t mode;
    std::uint8_t dacPagingMode;
    std::uint8_t dacPage;
    std::uint32_t modeSets; // how many mode sets succeeded since power-on
};
VideoState videoState();

} // namespace pc
