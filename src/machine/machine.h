// machine.h -- the machine services: the platform operations the system calls
//
// Services the PC gives the system (each synchronous; none reports an error):
//   readTickCount            BIOS tick count, the dword at linear 0x46C (field seeding)
//   getInterruptVector       DOS function 35h                        (keyboard vector)
//   setInterruptVector       DOS function 25h                        (keyboard vector)
//   readKeyboardPort         port 0x60                               (keyboard handler only)
//   sendEndOfInterrupt       0x20 to port 0x20                       (keyboard handler only)
//   disableInterrupts/enableInterrupts  CLI / STI                    (keyboard handler only)
//   toneOn, toneOff          channel 2 of the timer and port 0x61    (renders, emergency exit)
//   delayMs                  a wait on DOS's clock                   (renders)
//   readClockMs              DOS's clock, milliseconds since power-on (the keys' repeat)
//   exit, atProgramEnd       DOS function 4Ch, after one clean-up    (driver, emergency exit)
//   interruptsTaken, waitForInterrupt  the idle loop's HLT, with or without a deadline (main loop)
//   setWindowTitle           the emulator's host title service       (window title)
// What the system gives the PC: the keyboard interrupt handler (input/keyboard_decoder.h).
#pragma once
#include <cstdint>

#include "pc/cpu.h"

namespace machine {

using FarPointer = pc::FarPointer;
using InterruptHandler = pc::InterruptHandler;

std::uint32_t readTickCount();

FarPointer getInterruptVector(std::uint8_t number);
void setInterruptVector(std::uint8_t number, FarPointer handler);
void setInterruptVector(std::uint8_t number, InterruptHandler handler);

std::uint8_t readKeyboardPort();
void sendEndOfInterrupt();
void disableInterrupts();
void enableInterrupts();

void toneOn(std::uint32_t frequencyHz);
void toneOff();
void delayMs(std::uint32_t ms);
std::uint64_t readClockMs();

[[noreturn]] void exit(int status);
// A clean-up that exit runs first, from whichever thread ends the program: the image writer
// removes a save it had not finished. One hook; set once at start-up.
void atProgramEnd(void (*cleanUp)());
// No clean-up hook.
void resetMachine();

// The idle loop: read the count at the start of a pass; when the pass found nothing to do, wait
// for the next interrupt after that reading (returns at once if one has come since).
std::uint32_t interruptsTaken();
void waitForInterrupt(std::uint32_t seen);
// The same wait, ended also when readClockMs() reaches untilMs (at once if it has).
void waitForInterrupt(std::uint32_t seen, std::uint64_t untilMs);

// The title of the window the host shows the screen in (a service of the emulator, which a PC of
// the time did not have; nothing changes on the screen). text: zero-terminated, copied.
void setWindowTitle(const char *text);

} // namespace machine
