// bindings.h -- which binding the held keys form: the loop's save and render, the navigation rows
//
// The same conditions as the main loop's F10 and Enter tests and the navigation rows, asked of the
// slots as a whole: by the keyboard handler when a key is let go (is a tap to be kept?) and by the
// key repeat (is this the binding held at the last step?). Integer comparisons only.
#pragma once
#include <cstdint>

namespace input {

enum class Binding : std::uint8_t {
    none,
    moveUp,    // grey Up in slotA
    moveDown,  // grey Down in slotA
    moveLeft,  // grey Left in slotA
    moveRight, // grey Right in slotA
    depthUp,   // left Alt in slotA, grey Up in slotB
    depthDown, // left Alt in slotA, grey Down in slotB
    tiltUp,    // left Ctrl in slotA, grey Up in slotB
    tiltDown,  // left Ctrl in slotA, grey Down in slotB
    turnLeft,  // left Ctrl in slotA, grey Left in slotB
    turnRight, // left Ctrl in slotA, grey Right in slotB
    zoomIn,    // right Ctrl alone in slotA
    zoomOut,   // right Alt alone in slotA
    save,      // F10 alone in slotA
    render,    // Enter in slotA
};

Binding bindingOf(std::uint8_t occupancy, std::uint8_t slotA, std::uint8_t slotB);

// The slots whose keys make up the binding: bit 1 slotA, bit 2 slotB.
std::uint8_t slotsOf(Binding binding);

} // namespace input
