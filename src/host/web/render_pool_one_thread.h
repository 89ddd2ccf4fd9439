// render_pool_one_thread.h -- what the one-thread page's waits ask of its render pool
//
// Called by the page's millisecond wait on the system thread (the only thread of that build).
#pragma once

namespace host::web {

// Computes rows of the running job ahead of the render's own waits while each one is expected to
// be done before deadlineMs (on the clock nowMs reads); true when rows are left.
bool runRowsUntil(double deadlineMs, double (*nowMs)());

} // namespace host::web
