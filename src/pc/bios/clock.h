// clock.h -- DOS's clock: the millisecond wait
#pragma once
#include <cstdint>

namespace pc {

// Returns after about ms milliseconds measured on a monotonic clock; 0 returns at once. A
// scripted host takes the processor here instead and no time passes.
void waitMs(std::uint32_t ms);

} // namespace pc
