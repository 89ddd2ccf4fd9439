// io_ports.cpp -- the port space: which device answers which port
#include "pc/io_ports.h"

#include "pc/devices.h"
#include "pc/interrupts.h"
#include "pc/timer.h"
#include "pc/vga_dac.h"

namespace pc {

std::uint8_t inPort(std::uint16_t port) {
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
        return 0xFF;
    }
}

void outPort(std::uint16_t port, std::uint8_t value) {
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
