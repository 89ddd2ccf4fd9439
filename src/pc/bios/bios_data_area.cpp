// bios_data_area.cpp -- the BIOS data area and the timer tick count at 0x46C
#include "pc/bios/bios_data_area.h"

#include <array>
#include <chrono>
#include <ctime>
#include <mutex>

namespace pc {
namespace {

// Backs the 256 bytes from linear 0x400 with an array and serves little-endian dword reads from
// it. No thread advances the tick count: a read that touches its bytes first recomputes it from
// local time, unless a host holds it. One mutex covers the bytes and the flag, so a held count and
// a wall-clock count never mix within one read.
constexpr std::uint32_t areaStart = 0x400;
constexpr std::uint32_t areaSize = 0x100;
constexpr std::uint64_t msPerDay = 86'400'000;

struct BiosDataAreaRecord {
    std::mutex lock;
    std::array<std::uint8_t, areaSize> area{};
    bool timerRunning = true; // false while a host holds the tick count
};

BiosDataAreaRecord BiosDataArea;

// The caller holds the lock and passes an address whose four bytes all lie in the area; neither is
// checked here.
void storeDword(std::uint32_t address, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        BiosDataArea.area[address - areaStart + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint64_t msSinceLocalMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    const std::uint64_t daySeconds =
        static_cast<std::uint64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec;
    // The remainder is negative for times before the epoch, hence the added 1000. A leap second at
    // 23:59:60 would give 86,400,000, which the modulo wraps to 0.
    return (daySeconds * 1000 + static_cast<std::uint64_t>(ms < 0 ? ms + 1000 : ms)) % msPerDay;
}

} // namespace

std::uint32_t ticksForMilliseconds(std::uint64_t msSinceMidnight) {
    // Multiplying before dividing keeps the precision, and the product stays below 1.4e14, well
    // within 64 bits. Noon, 43,200,000 ms, gives 786,520 ticks.
    return static_cast<std::uint32_t>((msSinceMidnight % msPerDay) * ticksPerDay / msPerDay);
}

void resetBiosDataArea() {
    std::lock_guard guard(BiosDataArea.lock);
    BiosDataArea.area.fill(0);
    BiosDataArea.timerRunning = true;
}

std::uint32_t readLinear32(std::uint32_t address) {
    if (address < areaStart || address > areaStart + areaSize - 4) {
        return 0;
    }
    std::lock_guard guard(BiosDataArea.lock);
    // True for any overlap with the count's four bytes, so an unaligned read from 0x469 to 0x46F
    // also gets a fresh count.
    if (BiosDataArea.timerRunning && address <= tickCountAddress + 3 &&
        address + 3 >= tickCountAddress) {
        storeDword(tickCountAddress, ticksForMilliseconds(msSinceLocalMidnight()));
    }
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | BiosDataArea.area[address - areaStart + i];
    }
    return value;
}

void holdTickCount(std::uint32_t ticks) {
    std::lock_guard guard(BiosDataArea.lock);
    BiosDataArea.timerRunning = false;
    storeDword(tickCountAddress, ticks);
}

void releaseTickCount() {
    std::lock_guard guard(BiosDataArea.lock);
    // The held value stays in the area until the next overlapping read replaces it.
    BiosDataArea.timerRunning = true;
}

} // namespace pc
