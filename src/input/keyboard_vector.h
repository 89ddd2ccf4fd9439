// keyboard_vector.h -- the keyboard handler put on interrupt 9, and the vector found there put back
//
// installKeyboardHandler keeps the vector it finds, as a resident handler keeps its predecessor,
// before pointing vector 9 at keyboardInterrupt; restoreKeyboardVector puts that vector back (at
// shut-down, and from the emergency exit on the host's thread).
#pragma once
#include "machine/machine.h"

namespace input {

// Written once before the handler is installed; read by shut-down and the emergency exit.
extern machine::FarPointer savedKeyboardVector;
// savedKeyboardVector back to 0:0.
void resetKeyboardVector();

void installKeyboardHandler();
void restoreKeyboardVector();

} // namespace input
