// render_pool.cpp -- the pool's threads and the hand-over of rows and results
//
// Everything shared lives in one static record of atomics: they need no destruction, so the
// detached threads may sleep in them until the process ends. The generation count starts a job;
// each thread takes part once per generation and then counts itself out.
#include "synth/render_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace synth {
namespace {

constexpr int maxRows = 480;
constexpr int maxThreads = 256;

struct PoolRecord {
    std::atomic<std::uint32_t> generation;
    std::atomic<int> nextRow;
    std::atomic<int> busyThreads;
    std::atomic<std::uint32_t> rowsFinished;
    std::atomic<std::uint8_t> cancelled;
    std::atomic<std::uint8_t> rowFinished[maxRows];
    // Written by the main thread before a generation starts, read by the threads after it.
    RowFunction render;
    int rows;
    int participants;
    int threadCount;
    int wanted;
};

PoolRecord Pool;
std::once_flag poolStarted;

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
        Pool.rowFinished[row].store(1, std::memory_order_release);
        Pool.rowsFinished.fetch_add(1, std::memory_order_release);
        Pool.rowsFinished.notify_all();
    }
}

void poolThread(int index) {
    std::uint32_t seen = 0;
    for (;;) {
        Pool.generation.wait(seen, std::memory_order_acquire);
        seen = Pool.generation.load(std::memory_order_acquire);
        if (index < Pool.participants) {
            runRows();
        }
        if (Pool.busyThreads.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            Pool.busyThreads.notify_all();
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
    for (auto &finished : Pool.rowFinished) {
        finished.store(0, std::memory_order_relaxed);
    }
    Pool.busyThreads.store(Pool.threadCount, std::memory_order_relaxed);
    Pool.generation.fetch_add(1, std::memory_order_release);
    Pool.generation.notify_all();
}

void waitForRow(int row) {
    for (;;) {
        const std::uint32_t finished = Pool.rowsFinished.load(std::memory_order_acquire);
        if (Pool.rowFinished[row].load(std::memory_order_acquire) != 0) {
            return;
        }
        Pool.rowsFinished.wait(finished, std::memory_order_acquire);
    }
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
        Pool.busyThreads.wait(busy, std::memory_order_acquire);
    }
}

} // namespace synth
