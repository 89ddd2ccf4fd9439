// fuzz_output_name.cpp -- any argument as the output name: a refusal, or a name whose two counter
// digits stand before the first dot of its file-name part and nothing else of it changes
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "params/output_name.h"
#include "pc/front_end.h"

namespace {

struct Refused {};

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void refuse(int) {
    throw Refused{};
}

// The classic rule for a bare name of up to 12 characters, written out independently.
std::string classicName(const std::string &argument) {
    std::string text = argument;
    const std::size_t dot = text.find('.');
    if (dot >= 2) {
        text[dot - 2] = '0';
        text[dot - 1] = '0';
        return text;
    }
    return ("00" + text.substr(dot)).substr(0, 12);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    pc::attachFrontEnd(pc::FrontEnd{.terminate = refuse});
    const std::string argument(reinterpret_cast<const char *>(data),
                               strnlen(reinterpret_cast<const char *>(data), size));
    params::OutputName = {};
    try {
        params::setOutputName(argument.c_str());
    } catch (const Refused &) {
        return 0;
    }
    const auto &name = params::OutputName;
    const std::string text(name.text);
    check(text.size() < static_cast<std::size_t>(params::outputNameCapacity));
    check(name.suffixPos + 1u < text.size());
    check(text.substr(name.suffixPos, 2) == "00");
    const bool bare = argument.size() <= 12 && argument.find('/') == std::string::npos;
    if (bare) {
        check(text == classicName(argument));
    } else {
        // The folder part stays as it is; the digits stand in the file-name part.
        const std::size_t slash = argument.rfind('/');
        if (slash != std::string::npos) {
            check(text.compare(0, slash + 1, argument, 0, slash + 1) == 0);
            check(name.suffixPos > slash);
        }
    }
    for (int counter : {0x0A, 0xFF, 0x5C}) {
        params::OutputName.saveCounter = static_cast<std::uint8_t>(counter);
        params::advanceOutputName();
        const char *digits = "0123456789ABCDEF";
        check(name.text[name.suffixPos] == digits[counter >> 4]);
        check(name.text[name.suffixPos + 1] == digits[counter & 15]);
        check(std::strlen(name.text) == text.size());
    }
    return 0;
}
