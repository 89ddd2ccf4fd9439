// display_memory.cpp -- display memory behind window A
#include "pc/devices/display_memory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "pc/front_end.h"

namespace pc {
namespace {

// Keeps display memory as a flat array that the processor's side reaches through one movable 64 KB
// window, while the host copies from the array directly, whatever the window position. One lock
// covers the bytes, the position and the change count. Writes that land and clears raise the count
// under the lock, then call the host after releasing it; a reset zeroes the count and calls
// nobody.
struct DisplayMemoryRecord {
    std::mutex lock;
    std::array<std::uint8_t, displayMemoryBytes> memory{};
    std::uint32_t position = 0; // of window A, in 64 KB units
    std::uint32_t changes = 0;
};

DisplayMemoryRecord DisplayMemory;

// Call this with the lock released: the mutex is not recursive, and a host that takes a snapshot
// from its callback locks it again.
void notifyHost() {
    if (frontEnd().displayChanged != nullptr) {
        frontEnd().displayChanged();
    }
}

// The display memory offset a window address reaches, or displayMemoryBytes when none.
std::uint32_t offsetOf(std::uint32_t address) {
    if (address < windowAAddress || address >= windowAAddress + windowBytes) {
        return displayMemoryBytes;
    }
    // Reads the position, so the caller holds the lock. At position 2, address 0xA0010 reaches
    // offset 0x20010.
    return DisplayMemory.position * windowBytes + (address - windowAAddress);
}

} // namespace

void resetDisplayMemory() {
    std::lock_guard guard(DisplayMemory.lock);
    DisplayMemory.memory.fill(0);
    DisplayMemory.position = 0;
    DisplayMemory.changes = 0;
}

void writeLinear32Block(std::uint32_t address, const void *source, std::uint32_t dwordCount) {
    const auto *bytes = static_cast<const std::uint8_t *>(source);
    // Computed in 64 bits because 0x40000000 dwords would wrap to a length of 0 in 32.
    const std::uint64_t length = std::uint64_t{dwordCount} * 4;
    {
        std::lock_guard guard(DisplayMemory.lock);
        // Only the part of the move that lands inside the window reaches display memory.
        const std::uint64_t first = std::max<std::uint64_t>(address, windowAAddress);
        // Four dwords sent to 0x9FFF8 are clipped to 0xA0000-0xA0007: the first 8 source bytes are
        // skipped and the last 8 stored.
        const std::uint64_t end =
            std::min<std::uint64_t>(std::uint64_t{address} + length, windowAAddress + windowBytes);
        // Also catches a count of 0; nothing is counted as changed and the host is not called.
        if (first >= end) {
            return;
        }
        std::memcpy(&DisplayMemory.memory[offsetOf(static_cast<std::uint32_t>(first))],
                    bytes + (first - address), static_cast<std::size_t>(end - first));
        ++DisplayMemory.changes;
    }
    notifyHost();
}

std::uint8_t readLinear8(std::uint32_t address) {
    std::lock_guard guard(DisplayMemory.lock);
    const std::uint32_t offset = offsetOf(address);
    return offset < displayMemoryBytes ? DisplayMemory.memory[offset] : 0xFF;
}

void writeLinear8(std::uint32_t address, std::uint8_t value) {
    {
        std::lock_guard guard(DisplayMemory.lock);
        const std::uint32_t offset = offsetOf(address);
        if (offset >= displayMemoryBytes) {
            return;
        }
        DisplayMemory.memory[offset] = value;
        ++DisplayMemory.changes;
    }
    notifyHost();
}

// The position must be below windowPositions; the video BIOS refuses others before calling. Moving
// the window alters no byte, so it does not count as a change.
void setWindowPosition(std::uint32_t windowPosition) {
    std::lock_guard guard(DisplayMemory.lock);
    DisplayMemory.position = windowPosition;
}

std::uint32_t windowPosition() {
    std::lock_guard guard(DisplayMemory.lock);
    return DisplayMemory.position;
}

void clearDisplayMemory() {
    {
        std::lock_guard guard(DisplayMemory.lock);
        DisplayMemory.memory.fill(0);
        ++DisplayMemory.changes;
    }
    notifyHost();
}

void displaySnapshot(std::uint32_t offset, std::uint8_t *out, std::uint32_t bytes) {
    std::lock_guard guard(DisplayMemory.lock);
    const std::uint32_t start = std::min(offset, displayMemoryBytes);
    // Clamping the start first keeps this subtraction from wrapping. With offset 0x7FFF0 and 32
    // bytes asked for, 16 are copied and the other 16 are zeroed, so the whole output is always
    // written.
    const std::uint32_t count = std::min(bytes, displayMemoryBytes - start);
    std::memcpy(out, &DisplayMemory.memory[start], count);
    std::memset(out + count, 0, bytes - count);
}

std::uint32_t displayChanges() {
    std::lock_guard guard(DisplayMemory.lock);
    return DisplayMemory.changes;
}

} // namespace pc
