// fuzz_printable.cpp -- any bytes as a name in a message: nothing a terminal acts on gets through,
// and readable text comes out as it went in
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "params/printable.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char *>(data), size);
    const std::string shown = params::printable(name);
    bool plainAscii = true;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        plainAscii = plainAscii && byte >= 0x20 && byte < 0x7F;
    }
    if (plainAscii) {
        check(shown == name);
    }
    // The output is well-formed UTF-8 without a single control character, C0, DEL or C1.
    std::size_t i = 0;
    while (i < shown.size()) {
        const auto lead = static_cast<unsigned char>(shown[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        check(lead < 0x80 || lead >= 0xC2);
        check(i + length <= shown.size());
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(shown[i + k]);
            check((next & 0xC0) == 0x80);
            code = (code << 6) | (next & 0x3F);
        }
        check(code >= 0x20 && code != 0x7F && (code < 0x80 || code > 0x9F));
        i += length;
    }
    return 0;
}
