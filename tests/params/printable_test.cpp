// printable_test.cpp -- names in messages: control bytes escaped, readable text as it stands
#include <gtest/gtest.h>

#include <string>

#include "params/printable.h"

namespace {

TEST(Printable, BytesATerminalWouldActOnAreEscapedAndTextIsKept) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"STO00.TGA", "STO00.TGA"},
        {"renders/My Stone (2).TGA", "renders/My Stone (2).TGA"},
        {"\x1B]0;owned\x07.TGA", "\\x1B]0;owned\\x07.TGA"},
        {"\x1B[2J\r\n\t", "\\x1B[2J\\x0D\\x0A\\x09"},
        {"A\x7F"
         "B",
         "A\\x7FB"},
        {std::string("A\0B", 3), "A\\x00B"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xAA\xA8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xAA\xA8"},
        {"\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"}, // CSI as a UTF-8 C1 control
        {"\x9B"
         "31m",
         "\\x9B31m"},                                 // CSI as a lone 8-bit byte
        {"\xC3", "\\xC3"},                            // a sequence cut short by the end
        {"\xC3(", "\\xC3("},                          // a lead byte without its follower
        {"\xC0\xAF", "\\xC0\\xAF"},                   // an overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // past the last code point
        {"\\x1B", "\\x1B"},                           // a backslash stays a backslash
    };
    for (const auto &c : cases) {
        EXPECT_EQ(params::printable(c.name), c.shown) << c.shown;
    }
}

} // namespace
