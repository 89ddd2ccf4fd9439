// io_ports.cpp -- the port space: which device answers which port
#include "pc/devices/io_ports.h"

#include <mutex>

#include "pc/devices/interrupts.h"
#include "pc/devices/timer.h"
#include "pc/devices/vga_dac.h"

namespace pc {
namespace {

// Guards tracing and trace together. It is taken only for the trace's own bookkeeping and is never
// held across a device call made here.
std::mutex traceLock;
bool tracing = false;
std::vector<PortAccess> trace;

void record(std::uint16_t port, std::uint8_t value, bool write) {
    std::lock_guard guard(traceLock);
    if (tracing) {
        trace.push_back(PortAccess{port, value, write});
    }
}

std::uint8_t readDevice(std::uint16_t port) {
    switch (port) {
    case 0x60:
        return keyboardDataRead();
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x61:
        return timerRead(port);
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
        return dacRead(port);
    default:
        // Port 0x20 also lands here: it is mapped for writes only, so reading it gives 0xFF.
        return 0xFF;
    }
}

} // namespace

std::uint8_t inPort(std::uint16_t port) {
    // The device is read exactly once and the trace reuses the result, because a read can move
    // device state: each read of 0x3C9 steps the DAC on.
    const std::uint8_t value = readDevice(port);
    record(port, value, false);
    return value;
}

void startPortTrace() {
    std::lock_guard guard(traceLock);
    trace.clear();
    tracing = true;
}

std::vector<PortAccess> stopPortTrace() {
    std::lock_guard guard(traceLock);
    tracing = false;
    // Moving avoids copying the trace; what stays behind is unspecified, which is harmless since
    // startPortTrace clears it before recording again.
    return std::move(trace);
}

void outPort(std::uint16_t port, std::uint8_t value) {
    // Recorded before the dispatch, so writes that no device takes appear in the trace too.
    record(port, value, true);
    switch (port) {
    case 0x20:
        // OCW2 with only the EOI bit: non-specific end of interrupt. Other commands are not needed.
        if (value == 0x20) {
            endOfInterrupt();
        }
        break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x61:
        timerWrite(port, value);
        break;
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
        dacWrite(port, value);
        break;
    default:
        break;
    }
}

} // namespace pc
