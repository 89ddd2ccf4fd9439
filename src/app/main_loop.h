// main_loop.h -- the main loop: one pass after another until the user asks to quit
//
// Called by the driver once start-up is complete.
#pragma once

namespace app {

void runMainLoop();

} // namespace app
