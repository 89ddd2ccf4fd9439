// palette_file_test.cpp -- loading the palette file: both scales, short and long files, failures
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "files_fixture.h"
#include "host/scripted/scripted_front_end.h"
#include "params/palette_file.h"
#include "params/scene_params.h"
#include "support/temp_dir.h"

namespace {

using params::PaletteTable;
using testsupport::TempDir;

// The array reference accepts a literal of exactly twelve characters plus its null, so a column
// that is not padded to full width does not compile.
void nameColumn(const char (&column)[13]) {
    std::memcpy(params::SceneParams.Palette, column, 13);
}

// Writes into the current folder, so the caller needs a live TempDir. The file must exist and be
// named before the load, which overwrites the shared PaletteTable.
void loadBytes(const std::string &bytes) {
    testsupport::writeFile("P.PAL", bytes);
    nameColumn("P.PAL       ");
    params::loadPalette();
}

TEST(PaletteLoad, SixBitLevelsAsReadAndEightBitLevelsShifted) {
    TempDir dir;
    loadBytes(std::string(768, '\x3F'));
    for (int i = 0; i < 768; ++i) {
        ASSERT_EQ(PaletteTable.levels6[i], 63) << i;
        // Image levels are the six-bit ones times four, so full brightness is 63 * 4 = 252 and not
        // 255.
        ASSERT_EQ(PaletteTable.levels8[i], 252) << i;
    }
    // Out-of-range levels keep their bytes for the DAC; the image scale loses the high bits.
    std::string bytes = filestest::testPalette();
    // Times four, kept to one byte: 0x40 gives 256, which leaves 0; 0xFF gives 1020 and 0x7F gives
    // 508, which both leave 252.
    bytes[0] = '\x40';
    bytes[1] = '\xFF';
    bytes[2] = '\x7F';
    loadBytes(bytes);
    EXPECT_EQ(PaletteTable.levels6[0], 0x40);
    EXPECT_EQ(PaletteTable.levels6[1], 0xFF);
    EXPECT_EQ(PaletteTable.levels8[0], 0);
    EXPECT_EQ(PaletteTable.levels8[1], 252);
    EXPECT_EQ(PaletteTable.levels8[2], 252);
    EXPECT_EQ(PaletteTable.levels8[6], 252); // entry 2 is pure red
    EXPECT_EQ(PaletteTable.levels8[7], 0);
    // Skips the three bytes changed above. The rest are at most 63, so four times their value fits
    // in a byte and can be compared without masking.
    for (int i = 3; i < 768; ++i) {
        ASSERT_EQ(PaletteTable.levels6[i], static_cast<std::uint8_t>(bytes[i])) << i;
        ASSERT_EQ(PaletteTable.levels8[i], static_cast<std::uint8_t>(bytes[i]) * 4) << i;
    }
}

TEST(PaletteLoad, ShortFilesLeaveTheRestBlackAndLongOnesAreCut) {
    TempDir dir;
    const std::string full = filestest::testPalette();
    // Covers an empty file, cuts inside an entry and both sides of the full 768 bytes. A short
    // file is not an error.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100},
                                   std::size_t{767}, std::size_t{768}, std::size_t{5000}}) {
        std::string bytes = full;
        // Cuts the palette for sizes below 768 and pads it above.
        bytes.resize(size, '\x15'); // past 768: bytes that must not be seen
        // A table left over from an earlier load must not show through the black.
        PaletteTable.levels6.fill(0x2A);
        PaletteTable.levels8.fill(0x2A);
        loadBytes(bytes);
        for (std::size_t i = 0; i < 768; ++i) {
            const std::uint8_t level = i < size ? static_cast<std::uint8_t>(full[i]) : 0;
            ASSERT_EQ(PaletteTable.levels6[i], level) << "size " << size << " byte " << i;
            ASSERT_EQ(PaletteTable.levels8[i], level * 4) << "size " << size << " byte " << i;
        }
    }
    // 100 bytes: entries 0 to 32 and the red of entry 33.
    loadBytes(full.substr(0, 100));
    EXPECT_EQ(PaletteTable.levels6[99], static_cast<std::uint8_t>(full[99]));
    // Without this the check before it would prove little: a zero in the test palette could not be
    // told from the black that fills the rest.
    EXPECT_NE(PaletteTable.levels6[99], 0);
    EXPECT_EQ(PaletteTable.levels6[100], 0);
}

TEST(PaletteName, BlanksAndControlBytesAfterTheNameAreDropped) {
    // The name ends at the first null, so XYZW is not seen, and then loses trailing blanks and
    // control bytes. A blank inside stays, as in "A B.PAL". TWELVECHARS1 fills the column, hence
    // the 13 bytes for the result.
    const struct {
        char column[13];
        const char *name;
    } cases[] = {
        {"STONE.PAL   ", "STONE.PAL"},  {"STONE.PAL\r\n ", "STONE.PAL"},
        {"STONE.PAL\r\n", "STONE.PAL"}, {"AB.PAL\0XYZW", "AB.PAL"},
        {"A B.PAL \t  ", "A B.PAL"},    {"TWELVECHARS1", "TWELVECHARS1"},
        {"            ", ""},           {"\r\n", ""},
    };
    for (const auto &c : cases) {
        nameColumn(c.column);
        char name[13];
        params::paletteFileName(name);
        EXPECT_STREQ(name, c.name) << "column \"" << c.column << "\"";
    }
    TempDir dir;
    testsupport::writeFile("STONE.PAL", std::string(768, '\x01'));
    nameColumn("STONE.PAL\r\n ");
    params::loadPalette();
    // Loading works through the shortened name: with the carriage return and line feed still on
    // it, STONE.PAL would not be found. The last byte, 1 * 4, shows that the whole file arrived.
    EXPECT_EQ(PaletteTable.levels8[767], 4);
}

TEST(PaletteLoad, AFileThatCannotBeReadEndsTheProgramInTextMode) {
    const struct {
        const char *column;
        const char *message;
    } cases[] = {
        {"NOSUCH.PAL", "Palette file \"NOSUCH.PAL\" cannot be read: No such file or directory \n"},
        {"FOLDER.PAL", "Palette file \"FOLDER.PAL\" cannot be read: Is a directory \n"},
        {"", "Palette file \"\" cannot be read: No such file or directory \n"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        testsupport::ConfigValues values;
        values.Palette = c.column;
        // The configuration is written here by itself, without a palette beside it, so that the
        // named one cannot be found.
        testsupport::writeFile("STONE.CFG", testsupport::configText(values));
        // Made in all rows, though one names it, so that the same listing can be expected at the
        // end of each.
        mkdir("FOLDER.PAL", 0755);
        const auto run = host::scripted::runProgram({"STONE.TGA"}, {});
        EXPECT_TRUE(run.exited) << c.column;
        EXPECT_EQ(run.status, 1) << c.column;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_TRUE(run.modesSet.empty()) << c.column; // the screen never left text mode
        EXPECT_EQ(testsupport::folderListing(),
                  (std::vector<std::string>{"FOLDER.PAL", "STONE.CFG"}));
    }
}

} // namespace
