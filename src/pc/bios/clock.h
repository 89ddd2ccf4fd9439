// clock.h -- DOS's clock: the millisecond wait and the millisecond count
#pragma once
#include <cstdint>

namespace pc {

// Returns after about ms milliseconds measured on a monotonic clock; 0 returns at once. A
// scripted host takes the processor here instead and no time passes.
void waitMs(std::uint32_t ms);

// Milliseconds since power-on on the same monotonic clock, or the virtual time a host holds.
std::uint64_t clockMs();

// Power-on: the count starts again from 0 and follows the monotonic clock.
void resetClock();

// Host side: the count stops following the monotonic clock and reads ms until the next call
// (a scripted host keeps virtual time: it moves the count on as waits pass).
void holdClock(std::uint64_t ms);

} // namespace pc
