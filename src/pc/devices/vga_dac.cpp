// vga_dac.cpp -- the colour DAC behind ports 0x3C7-0x3C9
#include "pc/devices/vga_dac.h"

#include <mutex>

#include "pc/front_end.h"

namespace pc {
namespace {

constexpr std::uint16_t readIndexPort = 0x3C7;
constexpr std::uint16_t writeIndexPort = 0x3C8;
constexpr std::uint16_t dataPort = 0x3C9;

// Writing and reading keep separate positions, so a read of the palette does not disturb a
// half-finished write. Every access takes the lock, reads included, since a data read advances its
// position.
struct DacRecord {
    std::mutex lock;
    DacRegisters registers{};
    std::uint8_t writeIndex = 0;
    std::uint8_t writeComponent = 0; // 0 red, 1 green, 2 blue
    std::uint8_t readIndex = 0;
    std::uint8_t readComponent = 0;
    std::uint8_t levelMask = 0x3F; // 6-bit width; 0xFF once widened to 8
};

DacRecord Dac;

void notifyHost() {
    if (frontEnd().displayChanged != nullptr) {
        frontEnd().displayChanged();
    }
}

} // namespace

void resetDac() {
    std::lock_guard guard(Dac.lock);
    Dac.registers = DacRegisters{};
    Dac.writeIndex = Dac.writeComponent = Dac.readIndex = Dac.readComponent = 0;
    Dac.levelMask = 0x3F;
}

void dacWrite(std::uint16_t port, std::uint8_t value) {
    std::unique_lock guard(Dac.lock);
    switch (port) {
    case readIndexPort:
        Dac.readIndex = value;
        // A new index starts again at red; components already stored for an unfinished register
        // stay as written.
        Dac.readComponent = 0;
        break;
    case writeIndexPort:
        Dac.writeIndex = value;
        Dac.writeComponent = 0;
        break;
    case dataPort:
        // Each byte takes effect at once, without waiting for its triple. In 6-bit width the top
        // two bits are dropped, not scaled: 0xFF is stored as 0x3F, 0x40 as 0.
        Dac.registers[Dac.writeIndex][Dac.writeComponent] = value & Dac.levelMask;
        if (++Dac.writeComponent == 3) {
            Dac.writeComponent = 0;
            ++Dac.writeIndex; // wraps from 255 to 0 in its byte
        }
        // The host is called with the lock released, because its handler may call dacSnapshot,
        // which takes this same non-recursive mutex.
        guard.unlock();
        notifyHost();
        break;
    default:
        break;
    }
}

std::uint8_t dacRead(std::uint16_t port) {
    std::lock_guard guard(Dac.lock);
    switch (port) {
    case writeIndexPort:
        return Dac.writeIndex;
    case dataPort: {
        const std::uint8_t level = Dac.registers[Dac.readIndex][Dac.readComponent];
        if (++Dac.readComponent == 3) {
            Dac.readComponent = 0;
            ++Dac.readIndex;
        }
        return level;
    }
    default:
        // Port 0x3C7 ends here: the read index can be set but not read back.
        return 0xFF;
    }
}

DacRegisters dacSnapshot() {
    std::lock_guard guard(Dac.lock);
    return Dac.registers;
}

void dacLoad(const DacRegisters &table) {
    {
        std::lock_guard guard(Dac.lock);
        for (int i = 0; i < 256; ++i) {
            for (int c = 0; c < 3; ++c) {
                // The table is masked like port writes, so the width must be set before loading
                // 8-bit levels.
                Dac.registers[i][c] = table[i][c] & Dac.levelMask;
            }
        }
    }
    notifyHost();
}

void dacSetWidth(std::uint8_t bits) {
    {
        std::lock_guard guard(Dac.lock);
        // Any width other than 8 selects 6 bits.
        const std::uint8_t mask = bits == 8 ? 0xFF : 0x3F;
        if (mask == Dac.levelMask) {
            // An unchanged width returns before the host is notified.
            return;
        }
        // Switching widths leaves the stored levels as they are, as the hardware does.
        Dac.levelMask = mask;
    }
    notifyHost();
}

std::uint8_t dacWidth() {
    std::lock_guard guard(Dac.lock);
    return Dac.levelMask == 0xFF ? 8 : 6;
}

} // namespace pc
