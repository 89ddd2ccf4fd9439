// scan_codes.h -- the host's keys as a PC keyboard sends them: scan code set 1
//
// Owns the record of which keys the emulated keyboard has sent down. Called by the SDL front end's
// event loop (key events, focus loss, window close) on the host's thread only; each byte appended
// to out goes to the PC with pc::keyboardSend, in order. Keys are the keyboard's physical keys (SDL
// scancodes), whatever the layout.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace host::sdl {

// One key event. down: key-down (repeat: the typematic repeat of a key already down, sent again as
// its make code) or key-up. numLock: the host's Num Lock state, which decides the fake shifts
// around the grey cursor keys. Pause sends its six bytes on key-down and nothing on key-up; with
// a Ctrl key down it is Ctrl+Break. Keys without a set-1 code send nothing.
void scanBytes(SDL_Scancode key, bool down, bool repeat, bool numLock,
               std::vector<std::uint8_t> &out);

// A break code for every key still down, so that no key stays held when the window loses focus
// or closes.
void releaseAllKeys(std::vector<std::uint8_t> &out);

// No key down (a new run of the program).
void forgetKeys();

} // namespace host::sdl
