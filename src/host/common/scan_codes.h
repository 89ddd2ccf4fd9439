// scan_codes.h -- the host's physical keys as a PC keyboard sends them: scan code set 1
//
// Owns the record of which keys the emulated keyboard has sent down. Called by a host's event
// handling (key events, focus loss, window close) on the host's thread only; each byte appended
// to out goes to the PC with pc::keyboardSend, in order. Keys are physical keys, whatever the
// layout, by key number: the USB HID usage of the keyboard page (the window's SDL scancodes are
// these numbers), with the few keys outside that page numbered from 257 as SDL numbers them. The
// web page names its keys by KeyboardEvent.code and finds their numbers with keyForCode.
#pragma once
#include <cstdint>
#include <vector>

namespace host::keys {

using KeyNumber = std::uint16_t;
inline constexpr KeyNumber keyNumbers = 512;

// The modifiers, whose state the rules of Pause and the fake shifts look at.
inline constexpr KeyNumber leftCtrlKey = 224;
inline constexpr KeyNumber leftShiftKey = 225;
inline constexpr KeyNumber leftAltKey = 226;
inline constexpr KeyNumber rightCtrlKey = 228;
inline constexpr KeyNumber rightShiftKey = 229;
inline constexpr KeyNumber rightAltKey = 230;
inline constexpr KeyNumber modeKey = 257; // right Alt where the layout makes it AltGr

// One key event. down: key-down (repeat: the typematic repeat of a key already down, sent again as
// its make code) or key-up. numLock: the host's Num Lock state, which decides the fake shifts
// around the grey cursor keys. Pause sends its six bytes on key-down and nothing on key-up; with
// a Ctrl key down it is Ctrl+Break. Keys without a set-1 code send nothing.
void scanBytes(KeyNumber key, bool down, bool repeat, bool numLock, std::vector<std::uint8_t> &out);

// A break code for every key still down, so that no key stays held when the host loses focus
// or closes.
void releaseAllKeys(std::vector<std::uint8_t> &out);

// No key down (a new run of the program).
void forgetKeys();

// The key number of a KeyboardEvent.code name; 0 for a name that has no set-1 key.
KeyNumber keyForCode(const char *code);

} // namespace host::keys
