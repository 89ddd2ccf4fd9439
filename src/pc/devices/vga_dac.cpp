// vga_dac.cpp -- the colour DAC behind ports 0x3C7-0x3C9
#include "pc/devices/vga_dac.h"

#include <mutex>

#include "pc/devices.h"
#include "pc/front_end.h"

namespace pc {
namespace {

std::mutex lock;
DacRegisters registers{};
std::uint8_t writeIndex = 0;
std::uint8_t writeComponent = 0;
std::uint8_t readIndex = 0;
std::uint8_t readComponent = 0;
std::uint8_t levelMask = 0x3F;

void notifyHost() {
    if (frontEnd().displayChanged != nullptr) {
        frontEnd().displayChanged();
    }
}

} // namespace

void resetDac() {
    std::lock_guard guard(lock);
    registers = DacRegisters{};
    writeIndex = writeComponent = readIndex = readComponent = 0;
    levelMask = 0x3F;
}

void dacWrite(std::uint16_t port, std::uint8_t value) {
    std::unique_lock guard(lock);
    switch (port) {
    case 0x3C7:
        readIndex = value;
        readComponent = 0;
        break;
    case 0x3C8:
        writeIndex = value;
        writeComponent = 0;
        break;
    case 0x3C9:
        registers[writeIndex][writeComponent] = value & levelMask;
        if (++writeComponent == 3) {
            writeComponent = 0;
            ++writeIndex; // wraps from 255 to 0 in its byte
        }
        guard.unlock();
        notifyHost();
        break;
    default:
        break;
    }
}

std::uint8_t dacRead(std::uint16_t port) {
    std::lock_guard guard(lock);
    switch (port) {
    case 0x3C8:
        return writeIndex;
    case 0x3C9: {
        const std::uint8_t level = registers[readIndex][readComponent];
        if (++readComponent == 3) {
            readComponent = 0;
            ++readIndex;
        }
        return level;
    }
    default:
        return 0xFF;
    }
}

DacRegisters dacSnapshot() {
    std::lock_guard guard(lock);
    return registers;
}

void dacLoad(const DacRegisters &table) {
    {
        std::lock_guard guard(lock);
        for (int i = 0; i < 256; ++i) {
            for (int c = 0; c < 3; ++c) {
                registers[i][c] = table[i][c] & levelMask;
            }
        }
    }
    notifyHost();
}

void dacSetWidth(std::uint8_t bits) {
    {
        std::lock_guard guard(lock);
        const std::uint8_t mask = bits == 8 ? 0xFF : 0x3F;
        if (mask == levelMask) {
            return;
        }
        // Switching widths leaves the stored levels as they are, as the hardware does.
        levelMask = mask;
    }
    notifyHost();
}

std::uint8_t dacWidth() {
    std::lock_guard guard(lock);
    return levelMask == 0xFF ? 8 : 6;
}

} // namespace pc
