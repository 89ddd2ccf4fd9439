// sdl_front_end.h -- the live host: the system on its own thread, the window, keys and sound on
// this
//
// The main thread owns SDL: it sleeps in the event wait, opens the window when the video BIOS sets
// 640x480x256 and closes it on any other mode, turns key events into scan codes for the keyboard
// controller, and shows display memory whenever the system changes it. Alt+Enter toggles full
// screen and is the one key the host keeps; the window's close button types Esc after letting go of
// every held key, so the program ends as it always does. Called by main(); tests call the form that
// runs a program of their own in place of the system's.
#pragma once

namespace host::sdl {

using Program = int (*)(int argc, char **argv);

// Runs the program to its end and returns its exit status (or ends the process with it, when the
// program ends through DOS).
int run(int argc, char **argv);
int run(int argc, char **argv, Program program);

} // namespace host::sdl
