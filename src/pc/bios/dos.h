// dos.h -- the DOS services the program calls through INT 21h, and the register block they use
//
//   AH=25h  set interrupt vector AL to DS:EDX
//   AH=35h  get interrupt vector AL into ES:EBX
//   AH=4Ch  end the program with exit status AL: every open file flushed and closed
// Other functions are not provided and leave the registers as they were.
#pragma once
#include "pc/cpu.h"

namespace pc {

void dosCall(Registers &regs);

// Function 4Ch's own work, for a host that ends the run: flush every stream and end it with this
// status.
[[noreturn]] void endProgram(int status);

} // namespace pc
