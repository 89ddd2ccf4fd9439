// bindings.cpp -- the binding the held keys form, read from the three slot bytes
#include "input/bindings.h"

#include "input/key_state.h"

namespace input {

Binding bindingOf(std::uint8_t occupancy, std::uint8_t slotA, std::uint8_t slotB) {
    switch (slotA) {
    case keyGreyUp:
        return Binding::moveUp;
    case keyGreyDown:
        return Binding::moveDown;
    case keyGreyLeft:
        return Binding::moveLeft;
    case keyGreyRight:
        return Binding::moveRight;
    case keyEnter:
        return Binding::render;
    case keyRightCtrl:
        return occupancy == 1 ? Binding::zoomIn : Binding::none;
    case keyRightAlt:
        return occupancy == 1 ? Binding::zoomOut : Binding::none;
    case keyF10:
        return occupancy == 1 ? Binding::save : Binding::none;
    case keyLeftAlt:
        // As the rows do, slotB is compared without its occupancy bit.
        return slotB == keyGreyUp     ? Binding::depthUp
               : slotB == keyGreyDown ? Binding::depthDown
                                      : Binding::none;
    case keyLeftCtrl:
        return slotB == keyGreyUp      ? Binding::tiltUp
               : slotB == keyGreyDown  ? Binding::tiltDown
               : slotB == keyGreyLeft  ? Binding::turnLeft
               : slotB == keyGreyRight ? Binding::turnRight
                                       : Binding::none;
    default:
        return Binding::none;
    }
}

std::uint8_t slotsOf(Binding binding) {
    switch (binding) {
    case Binding::none:
        return 0;
    case Binding::depthUp:
    case Binding::depthDown:
    case Binding::tiltUp:
    case Binding::tiltDown:
    case Binding::turnLeft:
    case Binding::turnRight:
        return 3;
    default:
        return 1;
    }
}

} // namespace input
