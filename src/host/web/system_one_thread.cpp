// system_one_thread.cpp -- the system on the browser's own thread, giving way at every wait
//
// Without cross-origin isolation a page has no shared memory, so no threads: the system runs on
// the page's main thread and each of its blocking waits becomes a pause of the whole call stack
// (Asyncify) that lets the browser run. The PC offers itself at three points: the millisecond
// wait (the render's rows run meanwhile, here or on the page's row workers), the idle halt
// (nothing runs until a key arrives, or its bound has passed) and the main loop's poll (the
// browser gets a turn at least every few milliseconds, so that a pass that finds a key held but
// nothing to do cannot lock the tab). A render waiting for a row from the workers pauses too. Keys
// reach the keyboard controller only while the system is paused, which is between two of its
// instructions, as an interrupt would.
#include <emscripten.h>

#include "app/driver.h"
#include "host/web/render_pool_one_thread.h"
#include "host/web/row_workers.h"
#include "host/web/web_front_end.h"

namespace host::web {
namespace {

// The longest the system keeps the browser waiting between two pauses at a poll.
constexpr double pollTurnMs = 8;

// True while the system's stack is paused: whatever runs then runs on the host's side.
bool systemPaused = true;
double lastTurnMs = 0;

// A turn for the browser until the deadline: timers for the long waits, message events (which
// browsers do not clamp to 4 ms as they do nested timers) for the short ones.
// clang-format off
EM_ASYNC_JS(void, browserTurnUntil, (double deadlineMs), {
    const yieldOnce = () => new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
    });
    do {
        const left = deadlineMs - performance.now();
        if (left > 5) {
            await new Promise((resolve) => setTimeout(resolve, left - 1));
        } else {
            await yieldOnce();
        }
    } while (performance.now() < deadlineMs);
});

// Until a key comes, or (a bound other than 0) until the bound has passed.
EM_ASYNC_JS(void, awaitKeys, (double boundMs), {
    await new Promise((resolve) => {
        Module.quelborWake = resolve;
        if (boundMs > 0) setTimeout(resolve, boundMs);
    });
    Module.quelborWake = null;
});

EM_ASYNC_JS(void, awaitNothing, (), {
    await new Promise(() => {});
});

EM_JS(void, wakeForKeys, (), {
    const wake = Module.quelborWake;
    if (wake) {
        Module.quelborWake = null;
        wake();
    }
});
// clang-format on

double nowMs() {
    return emscripten_get_now();
}

void pauseSystemForRows(double deadlineMs) {
    systemPaused = true;
    awaitRowsUntil(deadlineMs);
    systemPaused = false;
    lastTurnMs = nowMs();
}

void onCpuEvent(pc::CpuEvent event, std::uint32_t value) {
    if (event == pc::CpuEvent::poll && nowMs() - lastTurnMs < pollTurnMs) {
        return;
    }
    systemPaused = true;
    switch (event) {
    case pc::CpuEvent::delay: {
        const double deadline = nowMs() + value;
        systemPaused = false;
        runRowsUntil(deadline, nowMs);
        systemPaused = true;
        browserTurnUntil(deadline);
        break;
    }
    case pc::CpuEvent::halt:
        // A halt with a bound is a timed wait of a busy program; only one without waits for the
        // user. Keys come only while the system is paused, and any that came since the pass read
        // the interrupt count would have kept it from halting: it has seen every one of them.
        if (value == 0) {
            sendRowField();
            systemIdle(true, keyBatchesSent());
        }
        awaitKeys(value);
        if (value == 0) {
            systemIdle(false, keyBatchesSent());
        }
        break;
    case pc::CpuEvent::poll:
        browserTurnUntil(0);
        break;
    }
    systemPaused = false;
    lastTurnMs = nowMs();
}

} // namespace

pc::FrontEnd frontEndHooks() {
    pc::FrontEnd hooks{};
    hooks.cpuEvent = onCpuEvent;
    return hooks;
}

void startSystem(char **argv) {
    setRowPause(pauseSystemForRows);
    systemPaused = false;
    lastTurnMs = nowMs();
    const int status = app::main(2, argv);
    systemPaused = true;
    programReturned(status);
}

bool onHostSide() {
    return systemPaused;
}

void parkSystem() {
    awaitNothing();
    __builtin_unreachable();
}

void keysDelivered() {
    wakeForKeys();
}

} // namespace host::web
