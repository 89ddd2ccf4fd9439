// machine.cpp -- the machine services, written against the PC's ports, BIOS and DOS
#include "machine/machine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "pc/bios/bios_data_area.h"
#include "pc/bios/clock.h"
#include "pc/bios/dos.h"
#include "pc/bios/host_title.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/io_ports.h"

namespace machine {
namespace {

// Each service here turns one request into register values for a DOS call, a port access or a call
// into the pc layer, and keeps no state of its own beyond the clean-up hook. Vector calls pack the
// DOS function into AH and the vector number into AL. The tone services share port 0x61: its two
// low bits tell toneOn whether the timer channel still has to be set up. Ending the program goes
// through exit, which runs the hook before DOS takes over.
constexpr std::uint16_t picCommandPort = 0x20;
constexpr std::uint8_t nonSpecificEoi = 0x20;
constexpr std::uint16_t keyboardDataPort = 0x60;
constexpr std::uint16_t timer2DataPort = 0x42;
constexpr std::uint16_t timerControlPort = 0x43;
constexpr std::uint16_t speakerPort = 0x61;
constexpr std::uint8_t speakerGateBits = 0x03;  // bit 0 timer 2 gate, bit 1 speaker data
constexpr std::uint8_t timer2SquareWave = 0xB6; // channel 2, low then high byte, mode 3, binary
constexpr std::uint32_t timerInputHz = 1193180;

// Written once before the keyboard handler is installed, read by whichever thread ends the run.
std::atomic<void (*)()> programEndHook{nullptr};

} // namespace

std::uint32_t readTickCount() {
    return pc::readLinear32(pc::tickCountAddress);
}

FarPointer getInterruptVector(std::uint8_t number) {
    pc::Registers regs{};
    regs.eax = 0x3500u | number;
    pc::dosCall(regs);
    // DOS answers function 35h in ES:BX, so the selector comes from es and the offset from ebx.
    return FarPointer{regs.ebx, regs.es};
}

void setInterruptVector(std::uint8_t number, FarPointer handler) {
    pc::Registers regs{};
    regs.eax = 0x2500u | number;
    regs.edx = handler.offset;
    regs.ds = handler.selector;
    pc::dosCall(regs);
}

void setInterruptVector(std::uint8_t number, InterruptHandler handler) {
    setInterruptVector(number, pc::codeAddress(handler));
}

std::uint8_t readKeyboardPort() {
    return pc::inPort(keyboardDataPort);
}

void sendEndOfInterrupt() {
    // Until this command arrives, the interrupt controller holds back further interrupts of the
    // same or lower priority.
    pc::outPort(picCommandPort, nonSpecificEoi);
}

void disableInterrupts() {
    pc::disableInterrupts();
}

void enableInterrupts() {
    pc::enableInterrupts();
}

void toneOn(std::uint32_t frequencyHz) {
    // At 18 Hz and below the divisor would not fit the timer's 16 bits.
    if (frequencyHz <= 18) {
        return;
    }
    // 440 Hz gives 1193180 / 440 = 2711, or 0x0A97, sent below as 0x97 and then 0x0A. At 19 Hz the
    // divisor is 62798, which still fits 16 bits.
    const std::uint32_t divisor = timerInputHz / frequencyHz;
    const std::uint8_t portB = pc::inPort(speakerPort);
    // With the speaker already on, only the divisor is rewritten, so the pitch changes without
    // setting the timer's mode again.
    if ((portB & speakerGateBits) == 0) {
        pc::outPort(speakerPort, portB | speakerGateBits);
        pc::outPort(timerControlPort, timer2SquareWave);
    }
    pc::outPort(timer2DataPort, static_cast<std::uint8_t>(divisor & 0xFF));
    pc::outPort(timer2DataPort, static_cast<std::uint8_t>((divisor >> 8) & 0xFF));
}

void toneOff() {
    // Only the two speaker bits are cleared, since the port's other bits belong to other hardware.
    // Clearing them also makes the next toneOn program the timer mode afresh.
    pc::outPort(speakerPort, pc::inPort(speakerPort) & static_cast<std::uint8_t>(~speakerGateBits));
}

void delayMs(std::uint32_t ms) {
    pc::waitMs(ms);
}

std::uint64_t readClockMs() {
    return pc::clockMs();
}

void atProgramEnd(void (*cleanUp)()) {
    programEndHook = cleanUp;
}

void exit(int status) {
    if (void (*cleanUp)() = programEndHook.load(); cleanUp != nullptr) {
        cleanUp();
    }
    pc::Registers regs{};
    // DOS takes the exit code in AL, so only the low 8 bits of status get through.
    regs.eax = 0x4C00u | static_cast<std::uint8_t>(status);
    pc::dosCall(regs);
    std::_Exit(status); // not reached: DOS does not come back from function 4Ch
}

std::uint32_t interruptsTaken() {
    return pc::interruptsTaken();
}

void waitForInterrupt(std::uint32_t seen) {
    pc::haltUntilInterrupt(seen);
}

void waitForInterrupt(std::uint32_t seen, std::uint64_t untilMs) {
    const std::uint64_t now = pc::clockMs();
    // Returning here also keeps the unsigned subtraction below from wrapping.
    if (now >= untilMs) {
        return;
    }
    const std::uint64_t left = untilMs - now;
    // The cap, applied before narrowing, keeps a distant deadline within 32 bits. One call asks
    // for at most 60000, so a caller with a later deadline must be ready to wait again.
    pc::haltUntilInterrupt(seen, static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 60000)));
}

void resetMachine() {
    programEndHook = nullptr;
}

void setWindowTitle(const char *text) {
    pc::setHostTitle(text);
}

} // namespace machine
