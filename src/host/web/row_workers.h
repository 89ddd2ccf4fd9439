// row_workers.h -- the one-thread page's Web Workers: rows of a full render computed elsewhere
//
// A page without cross-origin isolation has no shared memory, but it may still start Web Workers.
// Each holds an instance of the same module (page/row_worker.js), so the records a row reads sit
// at the same addresses there and its row function has the same number: a job is those records'
// bytes, the function and the rows, and every row comes back by message, its bytes moved. Called
// on the system thread (the page's own thread, the only one of this build).
#pragma once

#include <cstdint>

namespace host::web {

// The system's pause around a wait for rows (system_one_thread.cpp gives it before the run: keys
// are delivered while the system is paused). Without it no row is sent.
void setRowPause(void (*pause)(double deadlineMs));

// How many workers the page runs (0: none, none could start, or no pause was given).
int rowWorkerCount();

// Sends the stone field to the workers, once a run: it is the same for every render. Called when
// the system first waits for a key, so that the first render need not wait for it.
void sendRowField();

// Sends job number `job` to the workers: rows 0 to rows - 1 of render, row r's bytes at
// target + r * rowBytes. The records rows read (the scene parameters and the render's setup, and
// the stone field if it has not gone yet) go before it. The page hands out the rows in order, a
// few at a time to each worker as it sends rows back, so that a busy worker takes fewer.
void sendRowJob(std::uint32_t job, void (*render)(int), int rows);

// Tells the workers to drop the rows of every job they hold.
void cancelRowJobs();

// The system paused, through the pause given, until a row comes back or deadlineMs passes.
void pauseForRows(double deadlineMs);

// Gives way to the browser until a row comes back or deadlineMs passes (performance.now): the
// pause's own wait.
void awaitRowsUntil(double deadlineMs);

} // namespace host::web
