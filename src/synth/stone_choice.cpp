// stone_choice.cpp -- parsing a stone number and reading QUELBOR_STONE
#include "synth/stone_choice.h"

#include <cstdio>
#include <cstdlib>

#include "machine/machine.h"
#include "params/printable.h"
#include "synth/stone_field.h"

namespace synth {

// Writes number only on success; after a refusal the caller's value is unchanged.
bool parseStoneNumber(const char *text, std::uint32_t &number) {
    // Without this test the loop would not run and an empty string would pass as stone 0.
    if (*text == '\0') {
        return false;
    }
    std::uint32_t value = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        // "407" builds up as 4, 40, 407; leading zeros leave value at 0, so "007" gives 7.
        value = value * 10 + static_cast<std::uint32_t>(*c - '0');
        // Stops long before the 32 bits could wrap.
        if (value >= stoneNumbers) {
            return false;
        }
    }
    number = value;
    return true;
}

void readStoneChoice() {
    const char *const text = std::getenv(stoneChoiceVariable);
    // Only an unset variable is skipped; one set to an empty string goes on to the parser and is
    // refused.
    if (text == nullptr) {
        return;
    }
    std::uint32_t number = 0;
    if (!parseStoneNumber(text, number)) {
        std::printf("%s=\"%s\" refused: %s \n", stoneChoiceVariable,
                    params::printable(text).c_str(), stoneNumberRule);
        machine::exit(refusedStoneStatus);
    }
    // The flag tells a chosen stone 0 from no choice.
    StoneChoice = {true, number};
}

} // namespace synth
