// bios_data_area.h -- low memory the program reads: the BIOS data area at linear 0x400
//
// The dword at linear 0x46C is the BIOS tick count, ticks since local midnight at 1,573,040 ticks
// a day (about 18.2065 a second), kept by the timer interrupt of a real PC. Here it is brought up
// to date from the wall clock whenever it is read, unless a host has stopped the timer and set the
// count itself (tests fix it so a run builds a known stone).
#pragma once
#include <cstdint>

namespace pc {

inline constexpr std::uint32_t tickCountAddress = 0x46C;
inline constexpr std::uint32_t ticksPerDay = 1573040;

// Little-endian dword at a linear address in the BIOS data area (0x400-0x4FF); 0 elsewhere.
std::uint32_t readLinear32(std::uint32_t address);

// Power-on: the area zeroed, the tick count following the wall clock.
void resetBiosDataArea();

// Host side: stop the timer and hold the tick count at a fixed value; or let it run again.
void holdTickCount(std::uint32_t ticks);
void releaseTickCount();

// Ticks since local midnight for a given count of milliseconds since midnight.
std::uint32_t ticksForMilliseconds(std::uint64_t msSinceMidnight);

} // namespace pc
