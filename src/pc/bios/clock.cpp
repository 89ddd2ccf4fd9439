// clock.cpp -- DOS's clock: the millisecond wait and the millisecond count
#include "pc/bios/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "pc/front_end.h"

namespace pc {
namespace {

using Monotonic = std::chrono::steady_clock;

struct ClockRecord {
    std::atomic<Monotonic::rep> powerOnAt{0}; // Monotonic ticks at power-on
    std::atomic<bool> held{false};
    std::atomic<std::uint64_t> heldMs{0};
};

ClockRecord Clock;

} // namespace

void waitMs(std::uint32_t ms) {
    if (ms == 0) {
        return;
    }
    if (frontEnd().cpuEvent != nullptr) {
        frontEnd().cpuEvent(CpuEvent::delay, ms);
        return;
    }
    // A deadline on the monotonic clock: an early wake-up sleeps again for the rest.
    const auto deadline = Monotonic::now() + std::chrono::milliseconds(ms);
    while (Monotonic::now() < deadline) {
        std::this_thread::sleep_until(deadline);
    }
}

std::uint64_t clockMs() {
    if (Clock.held) {
        return Clock.heldMs;
    }
    const Monotonic::duration since{Monotonic::now().time_since_epoch().count() - Clock.powerOnAt};
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void resetClock() {
    Clock.powerOnAt = Monotonic::now().time_since_epoch().count();
    Clock.held = false;
    Clock.heldMs = 0;
}

void holdClock(std::uint64_t ms) {
    Clock.heldMs = ms;
    Clock.held = true;
}

} // namespace pc
