// driver.h -- the program driver: command line, start-up, main loop and shut-down
//
// Owns the two flags the main loop shares with the keyboard interrupt handler and the saved
// interrupt 9 vector. The flags are single bytes the handler may change between any two
// instructions of the loop, hence atomics; each test reads its byte afresh.
#pragma once
#include <atomic>
#include <cstdint>

#include "machine/machine.h"

namespace app {

extern std::atomic<std::uint8_t> quitRequested;
extern std::atomic<std::uint8_t> previewPending;
// Written once before the handler is installed; read by shut-down and the emergency exit.
extern machine::FarPointer savedKeyboardVector;

// The program's entry, called by the host on the system thread; returns the exit status.
int main(int argc, char **argv);

void printBanner();
void printUsage();

} // namespace app
