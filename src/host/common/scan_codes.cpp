// scan_codes.cpp -- the emulated PC keyboard: the host's physical keys into scan code set 1 bytes
//
// A set-1 key sends its make code going down and the make code plus 0x80 coming up, some of them
// behind the 0xE0 prefix. The quirks of a real keyboard kept here: Pause (E1 ...) and Ctrl+Break
// send no break code; with Num Lock on, the grey cursor keys come wrapped in a fake left Shift
// (E0 2A before the make, E0 AA after the break), which the decoder drops. Shift-cancelling fake
// shifts (E0 AA before, E0 2A after, while Shift is held) are not sent: the decoder drops the byte
// that follows an E0 2A, and with the Shift release following it would leave Shift held for good.
#include "host/common/scan_codes.h"

#include <array>
#include <cstring>

namespace host::keys {
namespace {

constexpr std::uint8_t prefixExtended = 0xE0;
constexpr std::uint8_t breakFlag = 0x80;
constexpr std::uint8_t leftShiftMake = 0x2A;
constexpr std::uint8_t leftShiftBreak = 0xAA;

// The keys the rules below name, by their numbers.
constexpr KeyNumber printScreenKey = 70;
constexpr KeyNumber pauseKey = 72;
constexpr KeyNumber insertKey = 73;
constexpr KeyNumber homeKey = 74;
constexpr KeyNumber pageUpKey = 75;
constexpr KeyNumber deleteKey = 76;
constexpr KeyNumber endKey = 77;
constexpr KeyNumber pageDownKey = 78;
constexpr KeyNumber rightKey = 79;
constexpr KeyNumber leftKey = 80;
constexpr KeyNumber downKey = 81;
constexpr KeyNumber upKey = 82;

struct SetOneKey {
    std::uint8_t make; // 0: the key has no set-1 code
    bool extended;     // sent behind 0xE0
};

struct KeyRow {
    KeyNumber key;
    const char *code; // its KeyboardEvent.code name; null where the web has none of its own
    std::uint8_t make;
    bool extended;
};

// Every key with a set-1 code, by key number; Pause, which sends a sequence of its own, included.
constexpr KeyRow keyRows[] = {
    // clang-format off
    {4, "KeyA", 0x1E, false},
    {5, "KeyB", 0x30, false},
    {6, "KeyC", 0x2E, false},
    {7, "KeyD", 0x20, false},
    {8, "KeyE", 0x12, false},
    {9, "KeyF", 0x21, false},
    {10, "KeyG", 0x22, false},
    {11, "KeyH", 0x23, false},
    {12, "KeyI", 0x17, false},
    {13, "KeyJ", 0x24, false},
    {14, "KeyK", 0x25, false},
    {15, "KeyL", 0x26, false},
    {16, "KeyM", 0x32, false},
    {17, "KeyN", 0x31, false},
    {18, "KeyO", 0x18, false},
    {19, "KeyP", 0x19, false},
    {20, "KeyQ", 0x10, false},
    {21, "KeyR", 0x13, false},
    {22, "KeyS", 0x1F, false},
    {23, "KeyT", 0x14, false},
    {24, "KeyU", 0x16, false},
    {25, "KeyV", 0x2F, false},
    {26, "KeyW", 0x11, false},
    {27, "KeyX", 0x2D, false},
    {28, "KeyY", 0x15, false},
    {29, "KeyZ", 0x2C, false},
    {30, "Digit1", 0x02, false},
    {31, "Digit2", 0x03, false},
    {32, "Digit3", 0x04, false},
    {33, "Digit4", 0x05, false},
    {34, "Digit5", 0x06, false},
    {35, "Digit6", 0x07, false},
    {36, "Digit7", 0x08, false},
    {37, "Digit8", 0x09, false},
    {38, "Digit9", 0x0A, false},
    {39, "Digit0", 0x0B, false},
    {40, "Enter", 0x1C, false},
    {41, "Escape", 0x01, false},
    {42, "Backspace", 0x0E, false},
    {43, "Tab", 0x0F, false},
    {44, "Space", 0x39, false},
    {45, "Minus", 0x0C, false},
    {46, "Equal", 0x0D, false},
    {47, "BracketLeft", 0x1A, false},
    {48, "BracketRight", 0x1B, false},
    {49, "Backslash", 0x2B, false},
    {50, nullptr, 0x2B, false}, // the same key on ISO boards
    {51, "Semicolon", 0x27, false},
    {52, "Quote", 0x28, false},
    {53, "Backquote", 0x29, false},
    {54, "Comma", 0x33, false},
    {55, "Period", 0x34, false},
    {56, "Slash", 0x35, false},
    {57, "CapsLock", 0x3A, false},
    {58, "F1", 0x3B, false},
    {59, "F2", 0x3C, false},
    {60, "F3", 0x3D, false},
    {61, "F4", 0x3E, false},
    {62, "F5", 0x3F, false},
    {63, "F6", 0x40, false},
    {64, "F7", 0x41, false},
    {65, "F8", 0x42, false},
    {66, "F9", 0x43, false},
    {67, "F10", 0x44, false},
    {68, "F11", 0x57, false},
    {69, "F12", 0x58, false},
    {70, "PrintScreen", 0x37, true},
    {71, "ScrollLock", 0x46, false},
    {72, "Pause", 0x00, false}, // E1 1D 45 E1 9D C5, no break code
    {73, "Insert", 0x52, true},
    {74, "Home", 0x47, true},
    {75, "PageUp", 0x49, true},
    {76, "Delete", 0x53, true},
    {77, "End", 0x4F, true},
    {78, "PageDown", 0x51, true},
    {79, "ArrowRight", 0x4D, true},
    {80, "ArrowLeft", 0x4B, true},
    {81, "ArrowDown", 0x50, true},
    {82, "ArrowUp", 0x48, true},
    {83, "NumLock", 0x45, false},
    {84, "NumpadDivide", 0x35, true},
    {85, "NumpadMultiply", 0x37, false},
    {86, "NumpadSubtract", 0x4A, false},
    {87, "NumpadAdd", 0x4E, false},
    {88, "NumpadEnter", 0x1C, true},
    {89, "Numpad1", 0x4F, false},
    {90, "Numpad2", 0x50, false},
    {91, "Numpad3", 0x51, false},
    {92, "Numpad4", 0x4B, false},
    {93, "Numpad5", 0x4C, false},
    {94, "Numpad6", 0x4D, false},
    {95, "Numpad7", 0x47, false},
    {96, "Numpad8", 0x48, false},
    {97, "Numpad9", 0x49, false},
    {98, "Numpad0", 0x52, false},
    {99, "NumpadDecimal", 0x53, false},
    {100, "IntlBackslash", 0x56, false},
    {101, "ContextMenu", 0x5D, true},
    {102, "Power", 0x5E, true},
    {104, "F13", 0x64, false},
    {105, "F14", 0x65, false},
    {106, "F15", 0x66, false},
    {107, "F16", 0x67, false},
    {108, "F17", 0x68, false},
    {109, "F18", 0x69, false},
    {110, "F19", 0x6A, false},
    {111, "F20", 0x6B, false},
    {112, "F21", 0x6C, false},
    {113, "F22", 0x6D, false},
    {114, "F23", 0x6E, false},
    {115, "F24", 0x76, false},
    {127, "AudioVolumeMute", 0x20, true},
    {128, "AudioVolumeUp", 0x30, true},
    {129, "AudioVolumeDown", 0x2E, true},
    {133, "NumpadComma", 0x7E, false},
    {135, "IntlRo", 0x73, false},
    {136, "KanaMode", 0x70, false},
    {137, "IntlYen", 0x7D, false},
    {138, "Convert", 0x79, false},
    {139, "NonConvert", 0x7B, false},
    {224, "ControlLeft", 0x1D, false},
    {225, "ShiftLeft", 0x2A, false},
    {226, "AltLeft", 0x38, false},
    {227, "MetaLeft", 0x5B, true},
    {228, "ControlRight", 0x1D, true},
    {229, "ShiftRight", 0x36, false},
    {230, "AltRight", 0x38, true}, // where the layout makes right Alt AltGr
    {231, "MetaRight", 0x5C, true},
    {257, nullptr, 0x38, true}, // where the layout makes right Alt AltGr
    {258, "MediaTrackNext", 0x19, true},
    {259, "MediaTrackPrevious", 0x10, true},
    {260, "MediaStop", 0x24, true},
    {261, "MediaPlayPause", 0x22, true},
    {262, nullptr, 0x20, true}, // the mute key of the consumer page
    {263, "MediaSelect", 0x6D, true},
    {265, "LaunchMail", 0x6C, true},
    {266, "LaunchApp2", 0x21, true},
    {267, "LaunchApp1", 0x6B, true},
    {268, "BrowserSearch", 0x65, true},
    {269, "BrowserHome", 0x32, true},
    {270, "BrowserBack", 0x6A, true},
    {271, "BrowserForward", 0x69, true},
    {272, "BrowserStop", 0x68, true},
    {273, "BrowserRefresh", 0x67, true},
    {274, "BrowserFavorites", 0x66, true},
    {282, "Sleep", 0x5F, true},
    // clang-format on
};

enum class Kind : std::uint8_t { plain, greyCursor, printScreen, pause };

SetOneKey setOneKey(KeyNumber key) {
    for (const KeyRow &row : keyRows) {
        if (row.key == key) {
            return {row.make, row.extended};
        }
    }
    return {0, false};
}

Kind kindOf(KeyNumber key) {
    switch (key) {
    case insertKey:
    case deleteKey:
    case homeKey:
    case endKey:
    case pageUpKey:
    case pageDownKey:
    case upKey:
    case downKey:
    case leftKey:
    case rightKey:
        return Kind::greyCursor;
    case printScreenKey:
        return Kind::printScreen;
    case pauseKey:
        return Kind::pause;
    default:
        return Kind::plain;
    }
}

// What the keyboard sent when each key went down, so that its release matches its press.
enum class Down : std::uint8_t { no, plain, fakeShifted, sysRq };
std::array<Down, keyNumbers> keysDown{};

bool isDown(KeyNumber key) {
    return keysDown[key] != Down::no;
}
bool ctrlDown() {
    return isDown(leftCtrlKey) || isDown(rightCtrlKey);
}
bool altDown() {
    return isDown(leftAltKey) || isDown(rightAltKey) || isDown(modeKey);
}
bool shiftDown() {
    return isDown(leftShiftKey) || isDown(rightShiftKey);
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

void scanBytes(KeyNumber key, bool down, bool repeat, bool numLock,
               std::vector<std::uint8_t> &out) {
    if (key >= keyNumbers) {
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
        // A key already down repeats in the form it went down in, whatever the host calls the
        // event.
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
    for (KeyNumber key = 0; key < keyNumbers; ++key) {
        if (isDown(key)) {
            sendBreak(setOneKey(key), keysDown[key], out);
            keysDown[key] = Down::no;
        }
    }
}

void forgetKeys() {
    keysDown.fill(Down::no);
}

KeyNumber keyForCode(const char *code) {
    for (const KeyRow &row : keyRows) {
        if (row.code != nullptr && std::strcmp(row.code, code) == 0) {
            return row.key;
        }
    }
    return 0;
}

} // namespace host::keys
