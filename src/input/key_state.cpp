// key_state.cpp -- storage of the held-key state
#include "input/key_state.h"

namespace input {

KeyStateRecord KeyState{};

} // namespace input
