// output_name.cpp -- setOutputName and advanceOutputName: the counter digits in the file name
#include "params/output_name.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/machine.h"
#include "params/printable.h"

namespace params {

OutputNameRecord OutputName{};

namespace {

[[noreturn]] void refuseName(const char *argument, const char *reason) {
    std::printf("Output name \"%s\" refused: %s \n", printable(argument).c_str(), reason);
    machine::exit(refusedNameStatus);
}

} // namespace

void setOutputName(const char *argument) {
    const std::size_t length = std::strlen(argument);
    const char *const slash = std::strrchr(argument, '/');
    const std::size_t base = slash == nullptr ? 0 : static_cast<std::size_t>(slash - argument) + 1;
    const char *const dotAt = std::strchr(argument + base, '.');
    if (dotAt == nullptr) {
        refuseName(argument, "the file name needs an extension, as in STONE.TGA");
    }
    const std::size_t dot = static_cast<std::size_t>(dotAt - argument) - base;
    // With fewer than two characters before the dot the file-name part becomes the two digits and
    // the text from the dot on ("A.TGA" and ".TGA" give "00.TGA").
    const std::size_t built = dot >= 2 ? length : base + 2 + (length - base - dot);
    const bool classic = length <= classicNameLength && slash == nullptr;
    if (!classic && built >= sizeof OutputName.text) {
        char reason[96];
        std::snprintf(reason, sizeof reason,
                      "too long for the platform, whose paths have at most %zu characters",
                      sizeof OutputName.text - 1);
        refuseName(argument, reason);
    }
    // Every save would fail on a name the file system cannot hold; the folders are the system's
    // to judge when the first file is written.
    if (built - base > static_cast<std::size_t>(longestFileName)) {
        char reason[96];
        std::snprintf(reason, sizeof reason,
                      "too long for the platform, whose file names have at most %d characters",
                      longestFileName);
        refuseName(argument, reason);
    }
    // The classic rule keeps the name within 12 characters, even where that cuts the extension.
    const std::size_t limit = classic ? classicNameLength : sizeof OutputName.text - 1;
    std::memset(OutputName.text, 0, sizeof OutputName.text);
    if (dot >= 2) {
        std::memcpy(OutputName.text, argument, length);
        OutputName.suffixPos = static_cast<std::uint16_t>(base + dot - 2);
    } else {
        std::memcpy(OutputName.text, argument, base);
        std::memcpy(OutputName.text + base + 2, dotAt, std::min(built, limit) - base - 2);
        OutputName.suffixPos = static_cast<std::uint16_t>(base);
    }
    OutputName.saveCounter = 0;
    advanceOutputName();
}

void advanceOutputName() {
    static constexpr char digits[] = "0123456789ABCDEF";
    OutputName.text[OutputName.suffixPos] = digits[OutputName.saveCounter >> 4];
    OutputName.text[OutputName.suffixPos + 1] = digits[OutputName.saveCounter & 0x0F];
}

void nextOutputName() {
    ++OutputName.saveCounter;
    advanceOutputName();
}

void resetOutputName() {
    OutputName = {};
}

} // namespace params
