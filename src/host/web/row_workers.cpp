// row_workers.cpp -- the one-thread page's side of its row workers, and the workers' own entry
//
// The workers themselves are started by page/row_workers_pre.js and run page/row_worker.js. What
// a row reads is listed here once: the render's setup, the scene parameters, the dot table and
// the noise lattice (render_rows.h, sample_kernels.h); a row writes nothing but its own bytes of
// the target. The field is the same for the whole run, so it goes once: when the system first
// waits for a key, or with the first job.
#include "host/web/row_workers.h"

#include <emscripten.h>

#include <cstdint>

#include "params/scene_params.h"
#include "synth/render_rows.h"
#include "synth/stone_field.h"
#include "synth/view_plane.h"

namespace host::web {
namespace {

struct RecordSpan {
    std::uint32_t address, bytes;
};

RecordSpan span(const void *record, std::size_t bytes) {
    return RecordSpan{static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(record)),
                      static_cast<std::uint32_t>(bytes)};
}

bool fieldSent = false;
void (*rowPause)(double deadlineMs) = nullptr;

// clang-format off
EM_JS(int, rowWorkersStarted, (), {
    return Module.quelborRowWorkers ? Module.quelborRowWorkers.count : 0;
});

EM_JS(void, postRecords, (const RecordSpan *spans, int spanCount), {
    const records = [];
    for (let i = 0; i < spanCount; ++i) {
        const address = HEAPU32[(spans >> 2) + 2 * i];
        const bytes = HEAPU32[(spans >> 2) + 2 * i + 1];
        records.push([address, HEAPU8.slice(address, address + bytes)]);
    }
    Module.quelborRowWorkers.sendRecords(records);
});

EM_JS(void, postRowJob, (std::uint32_t job, int render, int rows, std::uint32_t target,
                         int rowBytes), {
    Module.quelborRowWorkers.sendJob({ job, render, rows, target, rowBytes });
});

EM_JS(void, postWarmUp, (), {
    Module.quelborRowWorkers.warmUp();
});

EM_JS(void, postRowCancel, (), {
    Module.quelborRowWorkers.cancel();
});

EM_ASYNC_JS(void, rowsOrDeadline, (double deadlineMs), {
    await new Promise((resolve) => {
        const left = deadlineMs - performance.now();
        const timer = setTimeout(resolve, left > 0 ? left : 0);
        Module.quelborRowWorkers.wake = () => {
            clearTimeout(timer);
            resolve();
        };
    });
    Module.quelborRowWorkers.wake = null;
});
// clang-format on

} // namespace

void setRowPause(void (*pause)(double deadlineMs)) {
    rowPause = pause;
}

int rowWorkerCount() {
    return rowPause == nullptr ? 0 : rowWorkersStarted();
}

void pauseForRows(double deadlineMs) {
    rowPause(deadlineMs);
}

void sendRowField() {
    if (fieldSent || rowWorkerCount() == 0) {
        return;
    }
    const RecordSpan spans[3] = {span(&synth::DotTable, sizeof synth::DotTable),
                                 span(synth::NoiseLattice.data(), synth::NoiseLattice.size()),
                                 span(&params::SceneParams, sizeof params::SceneParams)};
    postRecords(spans, 3);
    postWarmUp();
    fieldSent = true;
}

void sendRowJob(std::uint32_t job, void (*render)(int), int rows) {
    sendRowField();
    const synth::RenderSetupRecord &setup = synth::RenderSetup;
    const RecordSpan spans[2] = {span(&synth::RenderSetup, sizeof synth::RenderSetup),
                                 span(&params::SceneParams, sizeof params::SceneParams)};
    postRecords(spans, 2);
    postRowJob(job, static_cast<int>(reinterpret_cast<std::uintptr_t>(render)), rows,
               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(setup.target)),
               setup.rowBytes);
}

void cancelRowJobs() {
    postRowCancel();
}

void awaitRowsUntil(double deadlineMs) {
    rowsOrDeadline(deadlineMs);
}

} // namespace host::web

extern "C" {

// In a worker's instance, once the field is in: a row of the view as it stands, thrown away, so
// that the code rows run is compiled and warm before the first render (a first visit compiles
// the module's functions as they are first called, and optimises them once they run often).
EMSCRIPTEN_KEEPALIVE void quelbor_worker_warm_up() {
    static std::uint8_t row[synth::pixelGrid.columns];
    synth::RenderSetup.angles = synth::currentViewAngles();
    synth::shadeRow(synth::pixelGrid.centreRow, synth::pixelGrid, synth::fullExponent, true, 32,
                    row);
}

// In a worker's instance: one row of a job, by its row function's number.
EMSCRIPTEN_KEEPALIVE void quelbor_worker_row(int render, int row) {
    reinterpret_cast<void (*)(int)>(static_cast<std::uintptr_t>(render))(row);
}

} // extern "C"
