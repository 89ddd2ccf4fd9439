// library_noise.h -- keeps the sound and display libraries' own complaints off the error stream
//
// The system writes nothing to standard error, and a missing sound card is to pass in silence;
// yet ALSA and the Wayland client print their failures there directly. The host hushes the stream
// around the calls that open devices, on the main thread while the system thread waits for it.
#pragma once

namespace host::sdl {

void hushLibraries();
void unhushLibraries();

} // namespace host::sdl
