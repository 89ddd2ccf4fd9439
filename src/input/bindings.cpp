// bindings.cpp -- the binding the held keys form, found in the table of bindings
#include "input/bindings.h"

namespace input {

Binding bindingOf(std::uint8_t occupancy, std::uint8_t slotA, std::uint8_t slotB) {
    for (const BindingRow &row : bindingRows) {
        if (holds(row, occupancy, slotA, slotB)) {
            return row.binding;
        }
    }
    return Binding::none;
}

std::uint8_t slotsOf(Binding binding) {
    if (binding == Binding::none) {
        return 0;
    }
    return rowOf(binding).hold == Hold::withModifier ? 3 : 1;
}

} // namespace input
