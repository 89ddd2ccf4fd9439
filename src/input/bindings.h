// bindings.h -- the key bindings: which keys in which slots save, render and move the view
//
// One table, bindingRows, says how each binding's keys sit in the slots. The navigation rows step
// the view by it, the main loop tests F10 and Enter by it, and bindingOf names the binding the
// slots hold as a whole for the keyboard handler (is a tap to be kept when a key is let go?) and
// for the key repeat (is this the binding held at the last step?). Integer comparisons only.
#pragma once
#include <cstdint>

#include "input/key_state.h"

namespace input {

enum class Binding : std::uint8_t {
    none,
    moveUp,
    moveDown,
    moveLeft,
    moveRight,
    depthUp,
    depthDown,
    tiltUp,
    tiltDown,
    turnLeft,
    turnRight,
    zoomIn,
    zoomOut,
    save,
    render,
};

// How a binding's keys sit in the slots. Only the left Alt and left Ctrl act as modifiers, and
// only from slotA; slotB is compared without its occupancy bit (a free slotB holds 0 or the
// Pause/Break code, neither of them bound).
enum class Hold : std::uint8_t {
    inSlotA,      // slotA holds the key, whatever slotB holds
    aloneInSlotA, // slotA holds the key and slotB is free
    withModifier, // slotA holds the modifier, slotB the key
};

struct BindingRow {
    Binding binding;
    Hold hold;
    std::uint8_t slotA, slotB; // slotB: for withModifier only
};

// In the order the navigation rows act. No two rows are held at once by the same slot bytes.
inline constexpr BindingRow bindingRows[] = {
    {Binding::moveUp, Hold::inSlotA, keyGreyUp, 0},
    {Binding::moveDown, Hold::inSlotA, keyGreyDown, 0},
    {Binding::moveLeft, Hold::inSlotA, keyGreyLeft, 0},
    {Binding::moveRight, Hold::inSlotA, keyGreyRight, 0},
    {Binding::depthUp, Hold::withModifier, keyLeftAlt, keyGreyUp},
    {Binding::depthDown, Hold::withModifier, keyLeftAlt, keyGreyDown},
    {Binding::tiltUp, Hold::withModifier, keyLeftCtrl, keyGreyUp},
    {Binding::tiltDown, Hold::withModifier, keyLeftCtrl, keyGreyDown},
    {Binding::turnLeft, Hold::withModifier, keyLeftCtrl, keyGreyLeft},
    {Binding::turnRight, Hold::withModifier, keyLeftCtrl, keyGreyRight},
    {Binding::zoomIn, Hold::aloneInSlotA, keyRightCtrl, 0},
    {Binding::zoomOut, Hold::aloneInSlotA, keyRightAlt, 0},
    {Binding::save, Hold::aloneInSlotA, keyF10, 0},
    {Binding::render, Hold::inSlotA, keyEnter, 0},
};

// The row of a binding other than none.
constexpr const BindingRow &rowOf(Binding binding) {
    for (const BindingRow &row : bindingRows) {
        if (row.binding == binding) {
            return row;
        }
    }
    return bindingRows[0]; // not reached: every binding but none has its row
}

// Whether the slots hold the row's keys. Each argument is a byte or the atomic byte it is read
// from, read only when the test comes to it and afresh at every call, in the order slotA, then
// the occupancy or slotB.
template <typename Occupancy, typename SlotA, typename SlotB>
bool holds(const BindingRow &row, const Occupancy &occupancy, const SlotA &slotA,
           const SlotB &slotB) {
    switch (row.hold) {
    case Hold::inSlotA:
        return slotA == row.slotA;
    case Hold::aloneInSlotA:
        return slotA == row.slotA && occupancy == 1;
    case Hold::withModifier:
        return slotA == row.slotA && slotB == row.slotB;
    }
    return false;
}

Binding bindingOf(std::uint8_t occupancy, std::uint8_t slotA, std::uint8_t slotB);

// The slots whose keys make up the binding: bit 1 slotA, bit 2 slotB.
std::uint8_t slotsOf(Binding binding);

} // namespace input
