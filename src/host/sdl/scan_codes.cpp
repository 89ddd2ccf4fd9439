// scan_codes.cpp -- the emulated PC keyboard: SDL key events into scan code set 1 bytes
//
// A set-1 key sends its make code going down and the make code plus 0x80 coming up, some of them
// behind the 0xE0 prefix. The quirks of a real keyboard kept here: Pause (E1 ...) and Ctrl+Break
// send no break code; with Num Lock on, the grey cursor keys come wrapped in a fake left Shift
// (E0 2A before the make, E0 AA after the break), which the decoder drops. Shift-cancelling fake
// shifts (E0 AA before, E0 2A after, while Shift is held) are not sent: the decoder drops the byte
// that follows an E0 2A, and with the Shift release following it would leave Shift held for good.
#include "host/sdl/scan_codes.h"

#include <array>

namespace host::sdl {
namespace {

constexpr std::uint8_t prefixExtended = 0xE0;
constexpr std::uint8_t breakFlag = 0x80;
constexpr std::uint8_t leftShiftMake = 0x2A;
constexpr std::uint8_t leftShiftBreak = 0xAA;

struct SetOneKey {
    std::uint8_t make; // 0: the key has no set-1 code
    bool extended;     // sent behind 0xE0
};

enum class Kind : std::uint8_t { plain, greyCursor, printScreen, pause };

SetOneKey setOneKey(SDL_Scancode key) {
    switch (key) {
    // clang-format off
    case SDL_SCANCODE_ESCAPE: return {0x01, false};
    case SDL_SCANCODE_1: return {0x02, false};
    case SDL_SCANCODE_2: return {0x03, false};
    case SDL_SCANCODE_3: return {0x04, false};
    case SDL_SCANCODE_4: return {0x05, false};
    case SDL_SCANCODE_5: return {0x06, false};
    case SDL_SCANCODE_6: return {0x07, false};
    case SDL_SCANCODE_7: return {0x08, false};
    case SDL_SCANCODE_8: return {0x09, false};
    case SDL_SCANCODE_9: return {0x0A, false};
    case SDL_SCANCODE_0: return {0x0B, false};
    case SDL_SCANCODE_MINUS: return {0x0C, false};
    case SDL_SCANCODE_EQUALS: return {0x0D, false};
    case SDL_SCANCODE_BACKSPACE: return {0x0E, false};
    case SDL_SCANCODE_TAB: return {0x0F, false};
    case SDL_SCANCODE_Q: return {0x10, false};
    case SDL_SCANCODE_W: return {0x11, false};
    case SDL_SCANCODE_E: return {0x12, false};
    case SDL_SCANCODE_R: return {0x13, false};
    case SDL_SCANCODE_T: return {0x14, false};
    case SDL_SCANCODE_Y: return {0x15, false};
    case SDL_SCANCODE_U: return {0x16, false};
    case SDL_SCANCODE_I: return {0x17, false};
    case SDL_SCANCODE_O: return {0x18, false};
    case SDL_SCANCODE_P: return {0x19, false};
    case SDL_SCANCODE_LEFTBRACKET: return {0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {0x1B, false};
    case SDL_SCANCODE_RETURN: return {0x1C, false};
    case SDL_SCANCODE_LCTRL: return {0x1D, false};
    case SDL_SCANCODE_A: return {0x1E, false};
    case SDL_SCANCODE_S: return {0x1F, false};
    case SDL_SCANCODE_D: return {0x20, false};
    case SDL_SCANCODE_F: return {0x21, false};
    case SDL_SCANCODE_G: return {0x22, false};
    case SDL_SCANCODE_H: return {0x23, false};
    case SDL_SCANCODE_J: return {0x24, false};
    case SDL_SCANCODE_K: return {0x25, false};
    case SDL_SCANCODE_L: return {0x26, false};
    case SDL_SCANCODE_SEMICOLON: return {0x27, false};
    case SDL_SCANCODE_APOSTROPHE: return {0x28, false};
    case SDL_SCANCODE_GRAVE: return {0x29, false};
    case SDL_SCANCODE_LSHIFT: return {0x2A, false};
    case SDL_SCANCODE_BACKSLASH: return {0x2B, false};
    case SDL_SCANCODE_NONUSHASH: return {0x2B, false}; // the same key on ISO boards
    case SDL_SCANCODE_Z: return {0x2C, false};
    case SDL_SCANCODE_X: return {0x2D, false};
    case SDL_SCANCODE_C: return {0x2E, false};
    case SDL_SCANCODE_V: return {0x2F, false};
    case SDL_SCANCODE_B: return {0x30, false};
    case SDL_SCANCODE_N: return {0x31, false};
    case SDL_SCANCODE_M: return {0x32, false};
    case SDL_SCANCODE_COMMA: return {0x33, false};
    case SDL_SCANCODE_PERIOD: return {0x34, false};
    case SDL_SCANCODE_SLASH: return {0x35, false};
    case SDL_SCANCODE_RSHIFT: return {0x36, false};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x37, false};
    case SDL_SCANCODE_LALT: return {0x38, false};
    case SDL_SCANCODE_SPACE: return {0x39, false};
    case SDL_SCANCODE_CAPSLOCK: return {0x3A, false};
    case SDL_SCANCODE_F1: return {0x3B, false};
    case SDL_SCANCODE_F2: return {0x3C, false};
    case SDL_SCANCODE_F3: return {0x3D, false};
    case SDL_SCANCODE_F4: return {0x3E, false};
    case SDL_SCANCODE_F5: return {0x3F, false};
    case SDL_SCANCODE_F6: return {0x40, false};
    case SDL_SCANCODE_F7: return {0x41, false};
    case SDL_SCANCODE_F8: return {0x42, false};
    case SDL_SCANCODE_F9: return {0x43, false};
    case SDL_SCANCODE_F10: return {0x44, false};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45, false};
    case SDL_SCANCODE_SCROLLLOCK: return {0x46, false};
    case SDL_SCANCODE_KP_7: return {0x47, false};
    case SDL_SCANCODE_KP_8: return {0x48, false};
    case SDL_SCANCODE_KP_9: return {0x49, false};
    case SDL_SCANCODE_KP_MINUS: return {0x4A, false};
    case SDL_SCANCODE_KP_4: return {0x4B, false};
    case SDL_SCANCODE_KP_5: return {0x4C, false};
    case SDL_SCANCODE_KP_6: return {0x4D, false};
    case SDL_SCANCODE_KP_PLUS: return {0x4E, false};
    case SDL_SCANCODE_KP_1: return {0x4F, false};
    case SDL_SCANCODE_KP_2: return {0x50, false};
    case SDL_SCANCODE_KP_3: return {0x51, false};
    case SDL_SCANCODE_KP_0: return {0x52, false};
    case SDL_SCANCODE_KP_PERIOD: return {0x53, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return {0x56, false};
    case SDL_SCANCODE_F11: return {0x57, false};
    case SDL_SCANCODE_F12: return {0x58, false};
    case SDL_SCANCODE_F13: return {0x64, false};
    case SDL_SCANCODE_F14: return {0x65, false};
    case SDL_SCANCODE_F15: return {0x66, false};
    case SDL_SCANCODE_F16: return {0x67, false};
    case SDL_SCANCODE_F17: return {0x68, false};
    case SDL_SCANCODE_F18: return {0x69, false};
    case SDL_SCANCODE_F19: return {0x6A, false};
    case SDL_SCANCODE_F20: return {0x6B, false};
    case SDL_SCANCODE_F21: return {0x6C, false};
    case SDL_SCANCODE_F22: return {0x6D, false};
    case SDL_SCANCODE_F23: return {0x6E, false};
    case SDL_SCANCODE_INTERNATIONAL2: return {0x70, false};
    case SDL_SCANCODE_INTERNATIONAL1: return {0x73, false};
    case SDL_SCANCODE_F24: return {0x76, false};
    case SDL_SCANCODE_INTERNATIONAL4: return {0x79, false};
    case SDL_SCANCODE_INTERNATIONAL5: return {0x7B, false};
    case SDL_SCANCODE_INTERNATIONAL3: return {0x7D, false};
    case SDL_SCANCODE_KP_COMMA: return {0x7E, false};

    case SDL_SCANCODE_AUDIOPREV: return {0x10, true};
    case SDL_SCANCODE_AUDIONEXT: return {0x19, true};
    case SDL_SCANCODE_KP_ENTER: return {0x1C, true};
    case SDL_SCANCODE_RCTRL: return {0x1D, true};
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_AUDIOMUTE: return {0x20, true};
    case SDL_SCANCODE_CALCULATOR: return {0x21, true};
    case SDL_SCANCODE_AUDIOPLAY: return {0x22, true};
    case SDL_SCANCODE_AUDIOSTOP: return {0x24, true};
    case SDL_SCANCODE_VOLUMEDOWN: return {0x2E, true};
    case SDL_SCANCODE_VOLUMEUP: return {0x30, true};
    case SDL_SCANCODE_AC_HOME: return {0x32, true};
    case SDL_SCANCODE_KP_DIVIDE: return {0x35, true};
    case SDL_SCANCODE_PRINTSCREEN: return {0x37, true};
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_MODE: return {0x38, true}; // where the layout makes right Alt AltGr
    case SDL_SCANCODE_HOME: return {0x47, true};
    case SDL_SCANCODE_UP: return {0x48, true};
    case SDL_SCANCODE_PAGEUP: return {0x49, true};
    case SDL_SCANCODE_LEFT: return {0x4B, true};
    case SDL_SCANCODE_RIGHT: return {0x4D, true};
    case SDL_SCANCODE_END: return {0x4F, true};
    case SDL_SCANCODE_DOWN: return {0x50, true};
    case SDL_SCANCODE_PAGEDOWN: return {0x51, true};
    case SDL_SCANCODE_INSERT: return {0x52, true};
    case SDL_SCANCODE_DELETE: return {0x53, true};
    case SDL_SCANCODE_LGUI: return {0x5B, true};
    case SDL_SCANCODE_RGUI: return {0x5C, true};
    case SDL_SCANCODE_APPLICATION: return {0x5D, true};
    case SDL_SCANCODE_POWER: return {0x5E, true};
    case SDL_SCANCODE_SLEEP: return {0x5F, true};
    case SDL_SCANCODE_AC_SEARCH: return {0x65, true};
    case SDL_SCANCODE_AC_BOOKMARKS: return {0x66, true};
    case SDL_SCANCODE_AC_REFRESH: return {0x67, true};
    case SDL_SCANCODE_AC_STOP: return {0x68, true};
    case SDL_SCANCODE_AC_FORWARD: return {0x69, true};
    case SDL_SCANCODE_AC_BACK: return {0x6A, true};
    case SDL_SCANCODE_COMPUTER: return {0x6B, true};
    case SDL_SCANCODE_MAIL: return {0x6C, true};
    case SDL_SCANCODE_MEDIASELECT: return {0x6D, true};
    // clang-format on
    default:
        return {0, false};
    }
}

Kind kindOf(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
        return Kind::greyCursor;
    case SDL_SCANCODE_PRINTSCREEN:
        return Kind::printScreen;
    case SDL_SCANCODE_PAUSE:
        return Kind::pause;
    default:
        return Kind::plain;
    }
}

// What the keyboard sent when each key went down, so that its release matches its press.
enum class Down : std::uint8_t { no, plain, fakeShifted, sysRq };
std::array<Down, SDL_NUM_SCANCODES> keysDown{};

bool isDown(SDL_Scancode key) {
    return keysDown[key] != Down::no;
}
bool ctrlDown() {
    return isDown(SDL_SCANCODE_LCTRL) || isDown(SDL_SCANCODE_RCTRL);
}
bool altDown() {
    return isDown(SDL_SCANCODE_LALT) || isDown(SDL_SCANCODE_RALT) || isDown(SDL_SCANCODE_MODE);
}
bool shiftDown() {
    return isDown(SDL_SCANCODE_LSHIFT) || isDown(SDL_SCANCODE_RSHIFT);
}

void sendCode(std::uint8_t code, bool extended, std::vector<std::uint8_t> &out) {
    if (extended) {
        out.push_back(prefixExtended);
    }
    out.push_back(code);
}

// Pause has no typematic and no break; with Ctrl down the keyboard sends Break instead.
void sendPause(std::vector<std::uint8_t> &out) {
    if (ctrlDown()) {
        out.insert(out.end(), {0xE0, 0x46, 0xE0, 0xC6});
    } else {
        out.insert(out.end(), {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
    }
}

// How a key goes down now: Num Lock wraps the grey cursor keys in a fake Shift unless a real
// Shift is already down; Print Screen is the same key as Alt+SysRq.
Down pressForm(Kind kind, bool numLock) {
    if (kind == Kind::greyCursor && numLock && !shiftDown()) {
        return Down::fakeShifted;
    }
    if (kind == Kind::printScreen && altDown()) {
        return Down::sysRq;
    }
    if (kind == Kind::printScreen && !shiftDown() && !ctrlDown()) {
        return Down::fakeShifted;
    }
    return Down::plain;
}

void sendMake(SetOneKey code, Down form, bool repeat, std::vector<std::uint8_t> &out) {
    if (form == Down::sysRq) {
        out.push_back(0x54);
        return;
    }
    // A typematic repeat is the last make code alone, without the fake shift in front.
    if (form == Down::fakeShifted && !repeat) {
        sendCode(leftShiftMake, true, out);
    }
    sendCode(code.make, code.extended, out);
}

void sendBreak(SetOneKey code, Down form, std::vector<std::uint8_t> &out) {
    if (form == Down::sysRq) {
        out.push_back(0x54 | breakFlag);
        return;
    }
    sendCode(static_cast<std::uint8_t>(code.make | breakFlag), code.extended, out);
    if (form == Down::fakeShifted) {
        sendCode(leftShiftBreak, true, out);
    }
}

} // namespace

void scanBytes(SDL_Scancode key, bool down, bool repeat, bool numLock,
               std::vector<std::uint8_t> &out) {
    if (key < 0 || key >= SDL_NUM_SCANCODES) {
        return;
    }
    const Kind kind = kindOf(key);
    if (kind == Kind::pause) {
        if (down && !repeat) {
            sendPause(out);
        }
        return;
    }
    const SetOneKey code = setOneKey(key);
    if (code.make == 0) {
        return;
    }
    if (down) {
        // A key already down repeats in the form it went down in, whatever SDL calls the event.
        const bool again = isDown(key);
        if (!again) {
            keysDown[key] = pressForm(kind, numLock);
        }
        sendMake(code, keysDown[key], again, out);
        return;
    }
    // A key-up for a key the keyboard never sent down (it went down before the window had the
    // focus, or was already released on focus loss) sends nothing.
    if (isDown(key)) {
        sendBreak(code, keysDown[key], out);
        keysDown[key] = Down::no;
    }
}

void releaseAllKeys(std::vector<std::uint8_t> &out) {
    for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
        const auto scancode = static_cast<SDL_Scancode>(key);
        if (isDown(scancode)) {
            sendBreak(setOneKey(scancode), keysDown[key], out);
            keysDown[key] = Down::no;
        }
    }
}

void forgetKeys() {
    keysDown.fill(Down::no);
}

} // namespace host::sdl
