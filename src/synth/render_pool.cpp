// render_pool.cpp -- the pool's threads and the hand-over of rows and results
//
// Everything shared lives in one static record of atomics: they need no destruction, so the
// detached threads may sleep in them until the process ends. The generation count starts a job;
// each thread takes part once per generation and then counts itself out. A finished row wakes
// the main thread only when it is the row the main thread sleeps for (a wake is a system call,
// and the main thread takes the rows in order, so most rows finish while it waits for another).
#include "synth/render_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "synth/view_plane.h"

namespace synth {
namespace {

constexpr int maxRows = 480 * maxRenderScale; // the rows of the finest grid
constexpr int maxThreads = 256;

struct PoolRecord {
    std::atomic<std::uint32_t> generation;
    std::atomic<int> nextRow;
    std::atomic<int> busyThreads;
    std::atomic<std::uint32_t> rowsFinished;
    std::atomic<std::uint8_t> cancelled;
    std::atomic<std::uint8_t> rowFinished[maxRows];
    std::atomic<int> awaitedRow; // the row the main thread sleeps for, or -1
    // Written by the main thread before a generation starts, read by the threads after it.
    RowFunction render;
    int rows;
    int participants;
    int threadCount;
    int wanted;
};

PoolRecord Pool;
std::once_flag poolStarted;

// Sleeping until a word of the record changes, and waking its sleepers. Linux's C++ library
// sleeps on the word itself (a futex). Windows has none: its library (GCC 12's) stands in with a
// table of locks that can lose a wake-up, and renders under wine hung in about one run in four.
// There one lock and one condition variable serve every word; a waker takes the lock after its
// store, so a sleeper either sees the new value or is asleep when the wake comes. They are never
// destroyed, as the detached threads sleep in them until the process ends.
#ifdef _WIN32
struct WakeRecord {
    std::mutex lock;
    std::condition_variable woken;
};
WakeRecord &Wake = *new WakeRecord;

template <class T> void sleepWhile(const std::atomic<T> &word, T old) {
    std::unique_lock guard(Wake.lock);
    Wake.woken.wait(guard, [&] { return word.load(std::memory_order_acquire) != old; });
}
template <class T> void wakeAll(std::atomic<T> &) {
    { const std::lock_guard guard(Wake.lock); }
    Wake.woken.notify_all();
}
#else
template <class T> void sleepWhile(const std::atomic<T> &word, T old) {
    word.wait(old, std::memory_order_acquire);
}
template <class T> void wakeAll(std::atomic<T> &word) {
    word.notify_all();
}
#endif

void runRows() {
    for (;;) {
        if (Pool.cancelled.load(std::memory_order_relaxed) != 0) {
            return;
        }
        const int row = Pool.nextRow.fetch_add(1, std::memory_order_relaxed);
        if (row >= Pool.rows) {
            return;
        }
        Pool.render(row);
        // Sequentially consistent with waitForRow's store and load: either this thread sees the
        // main thread waiting for the row, or the main thread sees the row finished.
        Pool.rowFinished[row].store(1, std::memory_order_seq_cst);
        Pool.rowsFinished.fetch_add(1, std::memory_order_seq_cst);
        if (Pool.awaitedRow.load(std::memory_order_seq_cst) == row) {
            wakeAll(Pool.rowsFinished);
        }
    }
}

void poolThread(int index) {
    std::uint32_t seen = 0;
    for (;;) {
        sleepWhile(Pool.generation, seen);
        seen = Pool.generation.load(std::memory_order_acquire);
        if (index < Pool.participants) {
            runRows();
        }
        if (Pool.busyThreads.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            wakeAll(Pool.busyThreads);
        }
    }
}

} // namespace

void startRenderPool() {
    std::call_once(poolStarted, [] {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        Pool.threadCount = std::clamp(cores, 1, maxThreads);
        for (int i = 0; i < Pool.threadCount; ++i) {
            std::thread(poolThread, i).detach();
        }
    });
}

void setRenderThreads(int count) {
    Pool.wanted = count;
}

int renderThreads() {
    startRenderPool();
    return Pool.wanted <= 0 ? Pool.threadCount : std::min(Pool.wanted, Pool.threadCount);
}

void startRows(RowFunction render, int rows) {
    startRenderPool();
    Pool.render = render;
    Pool.rows = std::min(rows, maxRows);
    Pool.participants = renderThreads();
    Pool.nextRow.store(0, std::memory_order_relaxed);
    Pool.cancelled.store(0, std::memory_order_relaxed);
    Pool.rowsFinished.store(0, std::memory_order_relaxed);
    Pool.awaitedRow.store(-1, std::memory_order_relaxed);
    for (auto &finished : Pool.rowFinished) {
        finished.store(0, std::memory_order_relaxed);
    }
    Pool.busyThreads.store(Pool.threadCount, std::memory_order_relaxed);
    Pool.generation.fetch_add(1, std::memory_order_release);
    wakeAll(Pool.generation);
}

void waitForRow(int row) {
    if (Pool.rowFinished[row].load(std::memory_order_acquire) != 0) {
        return;
    }
    Pool.awaitedRow.store(row, std::memory_order_seq_cst);
    for (;;) {
        const std::uint32_t finished = Pool.rowsFinished.load(std::memory_order_seq_cst);
        if (Pool.rowFinished[row].load(std::memory_order_seq_cst) != 0) {
            break;
        }
        // Returns at once if a row has finished since `finished` was read.
        sleepWhile(Pool.rowsFinished, finished);
    }
    Pool.awaitedRow.store(-1, std::memory_order_relaxed);
}

void finishRows(bool cancel) {
    if (cancel) {
        Pool.cancelled.store(1, std::memory_order_relaxed);
    }
    for (;;) {
        const int busy = Pool.busyThreads.load(std::memory_order_acquire);
        if (busy == 0) {
            return;
        }
        sleepWhile(Pool.busyThreads, busy);
    }
}

} // namespace synth
