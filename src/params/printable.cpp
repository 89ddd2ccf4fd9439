// printable.cpp -- escaping the bytes of a name that a terminal would act on
#include "params/printable.h"

#include <cstddef>

namespace params {
namespace {

void escapeByte(std::string &out, unsigned char byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

// The length of the well-formed UTF-8 sequence of a printable character at text[at], or 0.
std::size_t printableSequence(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0x20 && lead < 0x7F) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates, code points past Unicode and the C1 controls are not shown raw.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool wellFormed =
        code >= least[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return wellFormed && code > 0x9F ? length : 0;
}

} // namespace

std::string printable(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t length = printableSequence(name, at);
        if (length == 0) {
            escapeByte(out, static_cast<unsigned char>(name[at]));
            ++at;
        } else {
            out.append(name, at, length);
            at += length;
        }
    }
    return out;
}

} // namespace params
