// dos.cpp -- INT 21h: interrupt vectors and the end of the program
#include "pc/bios/dos.h"

#include <cstdio>
#include <cstdlib>

#include "pc/devices/interrupts.h"
#include "pc/front_end.h"

namespace pc {

void endProgram(int status) {
    // Every stream is flushed; ending the process closes every descriptor with it.
    std::fflush(nullptr);
    if (frontEnd().terminate != nullptr) {
        frontEnd().terminate(status);
    }
    std::_Exit(status);
}

void dosCall(Registers &regs) {
    const std::uint8_t function = static_cast<std::uint8_t>(regs.eax >> 8);
    const std::uint8_t number = static_cast<std::uint8_t>(regs.eax);
    switch (function) {
    case 0x25:
        writeVector(number, FarPointer{regs.edx, regs.ds});
        break;
    case 0x35: {
        const FarPointer vector = readVector(number);
        regs.ebx = vector.offset;
        regs.es = vector.selector;
        break;
    }
    case 0x4C:
        endProgram(number);
    default:
        break;
    }
}

} // namespace pc
