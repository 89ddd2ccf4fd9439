// render_pool_one_thread.cpp -- the render pool of a page without threads: rows run in order here
//
// A page that is not cross-origin isolated has no shared memory and so no threads. The rows of a
// job then run on the system thread itself, in increasing order, when they are waited for; the
// page's waits may also run them early (runRowsUntil), so the tones and the rows between them
// overlap as they do on the threaded pool. Every row is computed once by the same row function,
// so the image is byte for byte the threaded pool's.
#include "host/web/render_pool_one_thread.h"

#include <algorithm>

#include "synth/render_pool.h"

namespace synth {
namespace {

constexpr int maxRows = 480;

struct SerialJobRecord {
    RowFunction render;
    int rows;
    int nextRow; // the first row not yet computed
};

SerialJobRecord SerialJob{nullptr, 0, 0};

void runNextRow() {
    SerialJob.render(SerialJob.nextRow);
    ++SerialJob.nextRow;
}

} // namespace

void startRenderPool() {}

void setRenderThreads(int) {}

void stopRenderPool() {}

int renderThreads() {
    return 1;
}

void startRows(RowFunction render, int rows) {
    SerialJob = SerialJobRecord{render, std::min(rows, maxRows), 0};
}

void waitForRow(int row) {
    while (SerialJob.nextRow <= row && SerialJob.nextRow < SerialJob.rows) {
        runNextRow();
    }
}

void finishRows(bool cancel) {
    if (cancel) {
        SerialJob.rows = SerialJob.nextRow;
    }
    waitForRow(SerialJob.rows - 1);
}

} // namespace synth

namespace host::web {

bool runRowsUntil(double deadlineMs, double (*nowMs)()) {
    // A row takes a few milliseconds on one thread: start one only when it should end in time.
    double rowMs = 0;
    while (synth::SerialJob.nextRow < synth::SerialJob.rows) {
        const double started = nowMs();
        if (started + rowMs > deadlineMs) {
            return true;
        }
        synth::runNextRow();
        rowMs = nowMs() - started;
    }
    return false;
}

} // namespace host::web
