// cpu.h -- the processor's side of the emulated PC: registers, far pointers, the interrupt flag
//
// What BIOS and DOS calls pass (Registers), what interrupt vectors hold (FarPointer) and what the
// program's handlers are (plain functions, InterruptHandler). Nothing here reaches a device.
#pragma once
#include <cstdint>

namespace pc {

// The register block of an INT 10h or INT 21h call, in and out.
struct Registers {
    std::uint32_t eax, ebx, ecx, edx, esi, edi;
    std::uint16_t ds, es;
};

using InterruptHandler = void (*)();

struct FarPointer {
    std::uint32_t offset;
    std::uint16_t selector;
    friend bool operator==(const FarPointer &, const FarPointer &) = default;
};

// CLI and STI of the processor running the handler. While the flag is clear no further IRQ is
// taken; the PIC's in-service bit already keeps IRQ 1 from nesting until the end of interrupt.
void disableInterrupts();
void enableInterrupts();

} // namespace pc
