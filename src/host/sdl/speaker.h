// speaker.h -- the PC speaker on the host's sound device: channel 2's square wave, gated by port
// 0x61
//
// The system's port writes are stamped with the time they happened (speakerChanged, on the writing
// thread) and replayed in the sound stream at the same distances from one another, a little
// later, so each tone lasts exactly as long as its gate stayed open. Opened and closed by the
// front end on the host's main thread. No sound device: silence, and nothing is said.
#pragma once

namespace host::sdl {

void openSpeaker();
// Plays out what has been scheduled (bounded wait), then closes the device.
void closeSpeaker();

// FrontEnd::speakerChanged: called right after each write to ports 0x42, 0x43 and 0x61.
void speakerChanged();

} // namespace host::sdl
