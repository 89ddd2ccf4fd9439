// window_title.h -- the window's title: the program, its stone and where the view stands
//
// "quelbor - stone 31337 - X=0.500 Y=0.680 Z=0.500 Phi=-0.119 The=1.200 Zoom=0.233", the view as
// STONE.ERR prints it, and " - rendering" at its end while a full render runs. Called by the
// driver at the end of start-up and by the main loop after every step and around each full
// render; a title equal to the one shown is not sent again. Main thread only.
#pragma once

namespace app {

void showTitle(bool rendering);

// Forgets the title shown (a new run of the program in the same process).
void resetTitle();

} // namespace app
