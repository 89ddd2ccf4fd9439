// printable.h -- names as messages show them: a byte that could steer the terminal is escaped
//
// A name read from a file or given on the command line may hold control bytes, and printed as it
// stands it could move the cursor, retitle the window or worse. Every message that shows a name
// passes it through printable: control bytes (below 0x20, and 0x7F), the C1 controls encoded in
// UTF-8 and bytes that are not UTF-8 are shown as \xHH (\x1B for Esc); readable characters,
// accented letters included, stay as they are. The names themselves and the files are unchanged.
#pragma once
#include <string>
#include <string_view>

namespace params {

std::string printable(std::string_view name);

} // namespace params
