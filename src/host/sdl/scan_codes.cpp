// scan_codes.cpp -- SDL key events into scan code set 1 bytes, through the hosts' shared key table
//
// SDL numbers its scancodes as the USB HID usages of the keyboard page and the few keys beyond it
// from 257, which is how the shared table numbers keys; the checks below hold SDL to that.
#include "host/sdl/scan_codes.h"

#include "host/common/scan_codes.h"

namespace host::sdl {

static_assert(SDL_NUM_SCANCODES == keys::keyNumbers);
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_UP == 82 &&
              SDL_SCANCODE_KP_COMMA == 133 && SDL_SCANCODE_AC_BOOKMARKS == 274);
static_assert(SDL_SCANCODE_LCTRL == keys::leftCtrlKey &&
              SDL_SCANCODE_LSHIFT == keys::leftShiftKey && SDL_SCANCODE_LALT == keys::leftAltKey &&
              SDL_SCANCODE_RCTRL == keys::rightCtrlKey &&
              SDL_SCANCODE_RSHIFT == keys::rightShiftKey &&
              SDL_SCANCODE_RALT == keys::rightAltKey && SDL_SCANCODE_MODE == keys::modeKey);

void scanBytes(SDL_Scancode key, bool down, bool repeat, bool numLock,
               std::vector<std::uint8_t> &out) {
    if (key < 0 || key >= SDL_NUM_SCANCODES) {
        return;
    }
    keys::scanBytes(static_cast<keys::KeyNumber>(key), down, repeat, numLock, out);
}

void releaseAllKeys(std::vector<std::uint8_t> &out) {
    keys::releaseAllKeys(out);
}

void forgetKeys() {
    keys::forgetKeys();
}

} // namespace host::sdl
