// keyboard_vector.cpp -- installing and removing the keyboard handler through DOS's vector calls
#include "input/keyboard_vector.h"

#include <cstdint>

#include "input/keyboard_decoder.h"

namespace input {

machine::FarPointer savedKeyboardVector{};

namespace {
constexpr std::uint8_t keyboardInterruptNumber = 9;
}

void installKeyboardHandler() {
    savedKeyboardVector = machine::getInterruptVector(keyboardInterruptNumber);
    machine::setInterruptVector(keyboardInterruptNumber, keyboardInterrupt);
}

void restoreKeyboardVector() {
    machine::setInterruptVector(keyboardInterruptNumber, savedKeyboardVector);
}

void resetKeyboardVector() {
    savedKeyboardVector = {};
}

} // namespace input
