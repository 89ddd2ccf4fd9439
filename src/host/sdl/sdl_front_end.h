// sdl_front_end.h -- the live host: the system on its own thread, the window and keys on this one
#pragma once

namespace host::sdl {

// Runs the program to its end and returns its exit status.
int run(int argc, char** argv);

} // namespace host::sdl
