// interrupts.h -- interrupt vectors, the keyboard controller, the 8259's IRQ 1 and the HLT wait
//
// Code addresses: the program's handlers are plain functions; the PC gives each one a far address
// in its code segment (codeAddress) so that vectors hold far pointers as DOS's do. The vector of
// interrupt 9 starts out at the BIOS keyboard handler, which takes the byte, acknowledges it and
// keeps nothing (no BIOS keyboard buffer is emulated).
//
// IRQ 1 delivery: the host hands scan bytes to the keyboard controller (keyboardSend); the PIC
// raises IRQ 1 for one byte at a time and calls whatever handler vector 9 holds, on the calling
// host thread; the next byte is delivered only after the handler's end of interrupt (port 0x20).
// Only one thread delivers at a time; bytes sent meanwhile wait in the controller's buffer.
#pragma once
#include <cstdint>

#include "pc/cpu.h"

namespace pc {

inline constexpr FarPointer biosKeyboardHandler{0xE987, 0xF000};

// Far address of a program function, registered on first use (up to 16 entry points).
FarPointer codeAddress(InterruptHandler handler);

// The vector table, as DOS functions 35h and 25h read and write it.
FarPointer readVector(std::uint8_t number);
void writeVector(std::uint8_t number, FarPointer address);

// Host side: the keyboard sends one byte; IRQ 1 follows when the PIC allows it.
void keyboardSend(std::uint8_t scanByte);
// Host side: bytes sent but not yet delivered (the PIC waits for an end of interrupt).
int keyboardBytesWaiting();

// The interrupt flag of cpu.h (CLI, STI) is kept here, under the PIC's lock.

// Called by the PIC on a non-specific end of interrupt (port 0x20).
void endOfInterrupt();

// Keyboard controller data port 0x60: the byte of the IRQ now being served.
std::uint8_t keyboardDataRead();

// Power-on: the vectors as the BIOS leaves them, no byte waiting, IRQ 1 free, the flag set.
void resetInterrupts();

// How many hardware interrupts have been taken since power-on. The main loop reads it once per
// pass, and waits on it (as a HLT would) when nothing is left to do.
std::uint32_t interruptsTaken();
// Returns once interruptsTaken() differs from seen; at once if it already does. With a bound, also
// once about maxMs milliseconds have passed (as the timer's interrupt would end a HLT); 0: none.
void haltUntilInterrupt(std::uint32_t seen, std::uint32_t maxMs = 0);

} // namespace pc
