// clock.cpp -- DOS's clock: the millisecond wait
#include "pc/bios/clock.h"

#include <chrono>
#include <thread>

#include "pc/front_end.h"

namespace pc {

void waitMs(std::uint32_t ms) {
    if (ms == 0) {
        return;
    }
    if (frontEnd().cpuEvent != nullptr) {
        frontEnd().cpuEvent(CpuEvent::delay, ms);
        return;
    }
    // A deadline on the monotonic clock: an early wake-up sleeps again for the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_until(deadline);
    }
}

} // namespace pc
