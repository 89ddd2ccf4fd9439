// render_pool.cpp -- the pool's threads and the hand-over of rows and results
//
// Everything shared lives in one static record of atomics: they need no destruction, so the
// threads may sleep in them until the process ends (the window program never stops them; the
// batch renderer joins them before it returns, so that nothing of theirs outlives main). The
// generation count starts a job; each thread takes part once per generation and then counts itself
// out. A finished row wakes the main thread only when it is the row the main thread sleeps for (a
// wake is a system call, and the main thread takes the rows in order, so most rows finish while it
// waits for another).
#include "synth/render_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace synth {
namespace {

constexpr int maxThreads = 256;

struct PoolRecord {
    std::atomic<std::uint32_t> generation;
    std::atomic<int> nextRow;
    std::atomic<int> busyThreads;
    std::atomic<std::uint32_t> rowsFinished;
    std::atomic<std::uint8_t> cancelled;
    std::atomic<std::uint8_t> rowFinished[maxPoolRows];
    std::atomic<int> awaitedRow;        // the row the main thread sleeps for, or -1
    std::atomic<std::uint8_t> stopping; // set before the last generation: the threads return
    // Written by the main thread before a generation starts, read by the threads after it.
    RowFunction render;
    int rows;
    int participants;
    int threadCount;
    int wanted;
};

PoolRecord Pool;
// Never destroyed: a joinable thread's destructor would end the window program at its exit.
std::vector<std::thread> &PoolThreads = *new std::vector<std::thread>;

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

// seen: the generation when the thread was made, which it takes no part in.
void poolThread(int index, std::uint32_t seen) {
    for (;;) {
        sleepWhile(Pool.generation, seen);
        seen = Pool.generation.load(std::memory_order_acquire);
        if (Pool.stopping.load(std::memory_order_relaxed) != 0) {
            return;
        }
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
    // Between jobs only (every thread has counted out): a new thread waits for the next one.
    const int wanted = renderThreads();
    const std::uint32_t now = Pool.generation.load(std::memory_order_relaxed);
    while (Pool.threadCount < wanted) {
        PoolThreads.emplace_back(poolThread, Pool.threadCount, now);
        ++Pool.threadCount;
    }
}

void setRenderThreads(int count) {
    Pool.wanted = count;
}

int renderThreads() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(Pool.wanted <= 0 ? cores : Pool.wanted, 1, maxThreads);
}

void stopRenderPool() {
    Pool.stopping.store(1, std::memory_order_relaxed);
    Pool.generation.fetch_add(1, std::memory_order_release);
    wakeAll(Pool.generation);
    for (std::thread &thread : PoolThreads) {
        thread.join();
    }
    PoolThreads.clear();
    PoolThreads.shrink_to_fit();
    Pool.threadCount = 0;
    Pool.stopping.store(0, std::memory_order_relaxed);
}

void startRows(RowFunction render, int rows) {
    startRenderPool();
    Pool.render = render;
    Pool.rows = std::min(rows, maxPoolRows);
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
