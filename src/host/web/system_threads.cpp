// system_threads.cpp -- the system on a thread of its own, as in the window
//
// A cross-origin isolated page has shared memory and Web Workers as threads: the system thread
// and the render pool are then ordinary threads. The browser's main thread stays the host's: it
// delivers the keyboard interrupts and draws the screen; the system's file calls are carried out
// there for it. The waits block as natively; the host takes them over only to tell the page when
// the system halts for want of a key (the page shows it, and its tests wait for it).
#include <emscripten.h>
#include <emscripten/threading.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "app/driver.h"
#include "host/web/web_front_end.h"

namespace host::web {
namespace {

std::mutex lock;
std::condition_variable keysArrived;
std::uint32_t deliveries = 0;     // batches of keys sent, counted after their interrupts ran
std::uint32_t deliveriesSeen = 0; // as the last halt saw it

void onCpuEvent(pc::CpuEvent event, std::uint32_t value) {
    switch (event) {
    case pc::CpuEvent::delay: {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(value);
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_until(deadline);
        }
        break;
    }
    case pc::CpuEvent::halt: {
        // Every interrupt is counted in deliveries after it was taken: a halt that began after
        // the PC found no new interrupt cannot miss the count moving.
        // A halt with a bound (value, in ms) is a timed wait of a busy program: it ends early on a
        // key, and the page is not told of it.
        std::unique_lock guard(lock);
        const auto keyCame = [] { return deliveries != deliveriesSeen; };
        if (value != 0) {
            keysArrived.wait_for(guard, std::chrono::milliseconds(value), keyCame);
        } else if (!keyCame()) {
            systemIdle(true, deliveriesSeen);
            keysArrived.wait(guard, keyCame);
            systemIdle(false, deliveries);
        }
        deliveriesSeen = deliveries;
        break;
    }
    case pc::CpuEvent::poll:
        break;
    }
}

} // namespace

pc::FrontEnd frontEndHooks() {
    {
        std::lock_guard guard(lock);
        deliveries = deliveriesSeen = 0;
    }
    pc::FrontEnd hooks{};
    hooks.cpuEvent = onCpuEvent;
    return hooks;
}

void startSystem(char **argv) {
    std::thread([argv] { programReturned(app::main(2, argv)); }).detach();
}

bool onHostSide() {
    return emscripten_is_main_browser_thread() != 0;
}

void parkSystem() {
    std::unique_lock guard(lock);
    for (;;) {
        keysArrived.wait(guard);
    }
}

void keysDelivered() {
    std::lock_guard guard(lock);
    ++deliveries;
    keysArrived.notify_all();
}

} // namespace host::web
