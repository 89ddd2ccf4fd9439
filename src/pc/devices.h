// devices.h -- the devices' own entry points inside the emulated PC (not for the system's code)
//
// The port space and power-on call these; the system reaches the devices only through ports,
// BIOS and DOS calls.
#pragma once
#include <cstdint>

namespace pc {

void resetInterrupts();
void resetTimer();
void resetBiosDataArea();
void resetDac();
void resetVideoBios();
void resetDisplayMemory();

// Keyboard controller data port 0x60: the byte of the IRQ now being served.
std::uint8_t keyboardDataRead();

// DOS function 4Ch: flush every stream and end the run with this status.
[[noreturn]] void endProgram(int status);

} // namespace pc
