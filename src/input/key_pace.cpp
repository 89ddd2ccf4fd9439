// key_pace.cpp -- taking a tap or the held keys at the start of a pass, and the repeat's clock
#include "input/key_pace.h"

#include <cstdlib>
#include <cstring>

#include "input/bindings.h"
#include "machine/machine.h"

namespace input {

KeyPaceRecord KeyPace{};

void resetKeyPace() {
    KeyPace.paced = 1;
    KeyPace.repeating = 0;
    KeyPace.nextActMs = 0;
    KeyPace.tapOccupancy = 0;
    KeyPace.tapSlotA = 0;
    KeyPace.tapSlotB = 0;
}

void readPacingSetting() {
    const char *setting = std::getenv("QUELBOR_PACING");
    KeyPace.paced = setting != nullptr && std::strcmp(setting, "off") == 0 ? 0 : 1;
}

namespace {

std::uint32_t firstRepeatOf(Binding binding) {
    return binding == Binding::save ? saveRepeatMs : firstRepeatMs;
}
std::uint32_t repeatOf(Binding binding) {
    return binding == Binding::save ? saveRepeatMs : repeatMs;
}

SlotBytes tapSlots() {
    return SlotBytes{KeyPace.tapOccupancy, KeyPace.tapSlotA, KeyPace.tapSlotB};
}

} // namespace

PassKeys takePassKeys() {
    if (KeyLatch.tapPending == 1) {
        // Copied before the latch is freed, so that a tap during this very pass is kept as well.
        KeyPace.tapOccupancy = KeyLatch.tapOccupancy.load();
        KeyPace.tapSlotA = KeyLatch.tapSlotA.load();
        KeyPace.tapSlotB = KeyLatch.tapSlotB.load();
        KeyLatch.tapPending = 0;
        // The unseen marks stay for the next pass: keys pressed meanwhile are still news there.
        KeyPace.repeating = 0;
        return PassKeys{tapSlots(), true, 0};
    }
    // The marks are taken before the slots are read: a key stored in between is acted on now and
    // still counts as unseen, so that it acts once more at worst and is never lost.
    const std::uint8_t unseen = KeyLatch.unseenSlots.exchange(0);
    const Binding binding = bindingOf(KeyState.slotOccupancy, KeyState.slotA, KeyState.slotB);
    if (KeyPace.paced == 0 || binding == Binding::none || binding == Binding::render) {
        KeyPace.repeating = 0;
        return PassKeys{liveSlots(), true, 0};
    }
    const std::uint64_t now = machine::readClockMs();
    if (static_cast<std::uint8_t>(binding) != KeyPace.repeating ||
        (unseen & slotsOf(binding)) != 0) {
        KeyPace.repeating = static_cast<std::uint8_t>(binding);
        KeyPace.nextActMs = now + firstRepeatOf(binding);
        return PassKeys{liveSlots(), true, 0};
    }
    if (now < KeyPace.nextActMs) {
        return PassKeys{liveSlots(), false, KeyPace.nextActMs};
    }
    // A steady rate while the passes keep up; after a late pass the rhythm starts again from now
    // rather than catching up in a burst.
    KeyPace.nextActMs += repeatOf(binding);
    if (KeyPace.nextActMs <= now) {
        KeyPace.nextActMs = now + repeatOf(binding);
    }
    return PassKeys{liveSlots(), true, 0};
}

bool keysWaiting() {
    return KeyLatch.tapPending == 1 ||
           bindingOf(KeyState.slotOccupancy, KeyState.slotA, KeyState.slotB) != Binding::none;
}

} // namespace input
