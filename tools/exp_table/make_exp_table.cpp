// make_exp_table.cpp -- writes src/synth/exp_table.cpp, the exponential's table, to stdout
//
// Run once when the table's definition changes: build/release/quelbor_make_exp_table >
// src/synth/exp_table.cpp. The synth tests recompute the entries and compare them with the
// committed file.
#include <cinttypes>
#include <cstdio>

#include "exp_table_entries.h"

int main() {
    std::uint64_t entries[2 * exptable::tableHalves];
    exptable::computeEntries(entries);
    std::printf(
        "// exp_table.cpp -- the exponential's 128 pairs of tail and scale bits, generated\n"
        "//\n"
        "// Written by tools/exp_table/make_exp_table.cpp from the table's definition "
        "(see there);\n"
        "// do not edit by hand.\n"
        "#include \"synth/exp_table.h\"\n\n"
        "namespace synth {\n\n"
        "// clang-format off\n"
        "alignas(16) const std::uint64_t ExpTable[expTableEntries] = {\n");
    for (int k = 0; k < exptable::tableHalves; ++k) {
        std::printf("    0x%016" PRIx64 ", 0x%016" PRIx64 ",\n", entries[2 * k],
                    entries[2 * k + 1]);
    }
    std::printf("};\n"
                "// clang-format on\n\n"
                "} // namespace synth\n");
    return 0;
}
