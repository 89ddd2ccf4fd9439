// navigation_keys.h -- the bindings that move, turn and zoom the view plane
//
// Called by the main loop once per pass while a slot is held.
#pragma once

namespace input {

void applyNavigationKeys();

} // namespace input
