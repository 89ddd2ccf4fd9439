// display_watch.h -- the X server's connection watched, so that losing it ends the run at once
//
// Xlib meets a broken connection wherever a thread next talks to the server (the host's event
// wait, a present, the system thread's wake-up event) and then calls exit(), which runs the exit
// handlers under threads still at work and leaves no message of the program's own. The host gives
// Xlib its own answer in place of that one, once SDL's video runs on X11.
#pragma once

namespace host::sdl {

// Called right after SDL's video has started. From then on a broken connection calls lost, on
// whichever thread met it, with the reason in words; lost must not return. No effect on other
// video drivers.
void watchDisplay(void (*lost)(const char *reason));

} // namespace host::sdl
