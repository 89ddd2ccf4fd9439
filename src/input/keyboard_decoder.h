// keyboard_decoder.h -- the keyboard interrupt handler: scan code set 1 into KeyState
//
// keyboardInterrupt is what the system gives the PC: installKeyboardHandler (keyboard_vector.h)
// puts it on interrupt 9.
#pragma once
#include <cstdint>

namespace input {

void keyboardInterrupt();
void decodeScanByte();
void storeKey(std::uint8_t k);
void releaseKey(std::uint8_t k);
// Part of releaseKey: the slots as they stand kept as a tap, when an unseen key is part of their
// binding and no tap is kept yet (KeyLatch, key_state.h).
void keepTap();

} // namespace input
