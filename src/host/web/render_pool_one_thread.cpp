// render_pool_one_thread.cpp -- the render pool of a page without shared memory
//
// A page that is not cross-origin isolated has no shared memory and so no threads. A full
// render's rows (jobs whose rows are whole image rows, big enough to be worth a message) go to
// the page's row workers (row_workers.h) when it has any: they are all sent at the start, and
// come back while the system waits, in its tones and in waitForRow, which gives way to the browser
// until its row is in. Other jobs, or every job on a page without workers, run here on the system
// thread itself, in increasing order, when they are waited for; the page's waits may also run them
// early (runRowsUntil), so the tones and the rows between them overlap as on the threaded pool.
// Every row is computed by the same row function from the same records, so the image is byte for
// byte the threaded pool's. Should a row keep the system waiting long (a worker lost), every row
// not yet in is computed here.
#include "host/web/render_pool_one_thread.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "host/web/row_workers.h"
#include "synth/render_pool.h"
#include "synth/render_rows.h"

namespace synth {
namespace {

constexpr int maxRows = 480;
// A preview's 60 rows take a few milliseconds here: less than sending them out and back.
constexpr int minSentSamples = 640 * 48;
// Longer than a row could take a worker on any machine that runs the page, even a busy one.
constexpr double lostRowMs = 1000;

struct SerialJobRecord {
    RowFunction render;
    int rows;
    int nextRow; // the first row not yet computed here
    std::uint32_t job;
    bool sent; // the rows were sent to the workers
    bool lost; // a worker holding some of them failed
};

SerialJobRecord SerialJob{nullptr, 0, 0, 0, false, false};
std::uint8_t RowIn[maxRows]; // rows of a sent job that are in the target

void runNextRow() {
    SerialJob.render(SerialJob.nextRow);
    ++SerialJob.nextRow;
}

// A sent row that is not in: wait for it, then compute every row still out here, in order.
void waitForSentRow(int row) {
    const double deadline = emscripten_get_now() + lostRowMs;
    while (RowIn[row] == 0 && !SerialJob.lost && emscripten_get_now() < deadline) {
        host::web::pauseForRows(deadline);
    }
    if (RowIn[row] != 0) {
        return;
    }
    SerialJob.sent = false;
    host::web::cancelRowJobs();
    for (int r = row; r < SerialJob.rows; ++r) {
        if (RowIn[r] == 0) {
            SerialJob.render(r);
        }
    }
    SerialJob.nextRow = SerialJob.rows;
}

} // namespace

void startRenderPool() {}

void setRenderThreads(int) {}

void stopRenderPool() {}

int renderThreads() {
    return 1;
}

void startRows(RowFunction render, int rows) {
    ++SerialJob.job;
    SerialJob.render = render;
    SerialJob.rows = std::min(rows, maxRows);
    SerialJob.nextRow = 0;
    SerialJob.lost = false;
    const RenderSetupRecord &setup = RenderSetup;
    SerialJob.sent = setup.rowBytes == setup.grid.columns &&
                     SerialJob.rows * setup.grid.columns >= minSentSamples &&
                     host::web::rowWorkerCount() > 0;
    if (SerialJob.sent) {
        std::fill(RowIn, RowIn + SerialJob.rows, 0);
        host::web::sendRowJob(SerialJob.job, render, SerialJob.rows);
    }
}

void waitForRow(int row) {
    if (SerialJob.sent) {
        if (row < SerialJob.rows && RowIn[row] == 0) {
            waitForSentRow(row);
        }
        return;
    }
    while (SerialJob.nextRow <= row && SerialJob.nextRow < SerialJob.rows) {
        runNextRow();
    }
}

void finishRows(bool cancel) {
    if (cancel) {
        SerialJob.rows = SerialJob.nextRow;
        if (SerialJob.sent) {
            SerialJob.sent = false;
            host::web::cancelRowJobs();
        }
        return;
    }
    for (int r = 0; r < SerialJob.rows; ++r) {
        waitForRow(r);
    }
}

} // namespace synth

namespace host::web {

bool runRowsUntil(double deadlineMs, double (*nowMs)()) {
    if (synth::SerialJob.sent) {
        return false; // the workers have them
    }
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

extern "C" {

// A row of job `job` came back: where its bytes go, or 0 when the job is over or the row is in.
EMSCRIPTEN_KEEPALIVE std::uint8_t *quelbor_row_target(std::uint32_t job, int row) {
    const synth::SerialJobRecord &j = synth::SerialJob;
    if (job != j.job || !j.sent || row < 0 || row >= j.rows || synth::RowIn[row] != 0) {
        return nullptr;
    }
    const synth::RenderSetupRecord &setup = synth::RenderSetup;
    return setup.target + static_cast<std::ptrdiff_t>(row) * setup.rowBytes;
}

// Its bytes are there.
EMSCRIPTEN_KEEPALIVE void quelbor_row_in(std::uint32_t job, int row) {
    if (quelbor_row_target(job, row) != nullptr) {
        synth::RowIn[row] = 1;
    }
}

// A worker failed: the rows it held will not come.
EMSCRIPTEN_KEEPALIVE void quelbor_row_worker_lost() {
    synth::SerialJob.lost = true;
}

} // extern "C"
