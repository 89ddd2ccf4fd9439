// fuzz_palette_file.cpp -- any bytes as the palette file: levels6 as read, levels8 the shifted
// bytes
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "params/palette_file.h"
#include "params/scene_params.h"

namespace {

// Each input is written as FUZZ.PAL in a temporary folder entered once per process, and
// loadPalette finds it through the name set in SceneParams. Both level tables are then compared
// with the input, entry by entry.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool ready = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quelbor-fuzz-XXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr);
        std::filesystem::current_path(pattern);
        return true;
    }();
    (void)ready;
    {
        std::ofstream out("FUZZ.PAL", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    params::SceneParams = {};
    // The name ends in a space and CR LF, so loadPalette has to open FUZZ.PAL in spite of them.
    std::memcpy(params::SceneParams.Palette, "FUZZ.PAL \r\n\0", 12);
    params::PaletteTable = {};
    params::loadPalette();

    const auto &table = params::PaletteTable;
    // A short file must leave the remaining entries zero; bytes beyond the table are ignored.
    const std::size_t used = size < table.levels6.size() ? size : table.levels6.size();
    for (std::size_t i = 0; i < table.levels6.size(); ++i) {
        check(table.levels6[i] == (i < used ? data[i] : 0));
        // The cast drops the top two bits: 0x41 shifts to 0x104 and is kept as 0x04.
        check(table.levels8[i] == static_cast<std::uint8_t>(table.levels6[i] << 2));
    }
    return 0;
}
