// render_pool.h -- the render threads: rows of one render spread over a pool made once
//
// Called by renderFull and renderPreview on the main thread; the row functions they hand over run
// on the pool's threads and must touch nothing but the records they render from and their own
// rows of the target image. One job at a time.
#pragma once

namespace synth {

using RowFunction = void (*)(int row);

// The most rows one job may have: the finest grid's, 480 rows at the batch renderer's largest
// scale (the renders check their grids against it).
inline constexpr int maxPoolRows = 3840;

// Makes the pool's threads, as many as renderThreads() says, where it has fewer; never during a
// job. startRows calls it too, for a count raised since.
void startRenderPool();

// How many threads render (the benchmark compares one with all); 0, the default, means one per
// core. The pool is made with this many threads, and a higher count adds threads to it.
void setRenderThreads(int count);
int renderThreads();

// Ends and joins every pool thread (the batch renderer, before it returns); between jobs only.
// A later startRenderPool makes new ones.
void stopRenderPool();

// Starts rows 0 to rows - 1 in increasing order on the pool and returns at once.
void startRows(RowFunction render, int rows);

// Returns once the row is finished (its function has returned).
void waitForRow(int row);

// Returns once every pool thread has left the job; with cancel, rows not yet begun are dropped.
void finishRows(bool cancel);

} // namespace synth
