// key_state.cpp -- storage of the held-key state and the loop's flags
#include "input/key_state.h"

#include <initializer_list>

namespace input {

KeyStateRecord KeyState{};
LoopFlagsRecord LoopFlags{};
KeyLatchRecord KeyLatch{};

// Copies no bytes: the members are references into KeyState, so a key the handler stores after
// this returns still shows through the result.
SlotBytes liveSlots() {
    return SlotBytes{KeyState.slotOccupancy, KeyState.slotA, KeyState.slotB};
}

// KeyPace is not touched here; its repeat state and tap copy go back through resetKeyPace.
void resetKeyState() {
    // The list holds pointers because atomics cannot be copied into it.
    for (auto *byte : {&KeyState.prefixState, &KeyState.slotOccupancy, &KeyState.slotA,
                       &KeyState.slotB, &KeyState.modifierBits, &LoopFlags.quitRequested,
                       &LoopFlags.previewPending, &KeyLatch.unseenSlots, &KeyLatch.tapPending,
                       &KeyLatch.tapOccupancy, &KeyLatch.tapSlotA, &KeyLatch.tapSlotB}) {
        *byte = 0;
    }
}

} // namespace input
