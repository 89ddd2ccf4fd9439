// navigation_keys.h -- the bindings that move, turn and zoom the view plane
//
// Called by the main loop in a pass whose held keys may act (key_pace.h).
#pragma once
#include "input/key_state.h"

namespace input {

// One step from KeyState's slots, each row reading them afresh.
void applyNavigationKeys();
// The same rows on other slot bytes: a tap the loop acts on after its keys were let go.
void applyNavigationKeys(const SlotBytes &slots);

} // namespace input
