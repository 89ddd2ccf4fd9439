// targa_writer_test.cpp -- the saved TGA file: its bytes, and what an independent reader sees
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "files_fixture.h"
#include "params/output_name.h"
#include "params/palette_file.h"
#include "params/targa_writer.h"
#include "support/child_process.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"
#include "synth/image_buffer.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;

std::uint8_t byteAt(const std::string &file, std::size_t offset) {
    return static_cast<std::uint8_t>(file.at(offset));
}

TEST(TargaFile, HeaderColourMapAndPixelsStandAtTheirOffsets) {
    TempDir dir;
    filestest::loadTestPalette();
    filestest::paintTestImage();
    params::setOutputName("STONE.TGA");
    params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
    const std::string file = readFile("STO00.TGA");
    ASSERT_EQ(file.size(), 307986u);
    const std::uint8_t header[18] = {0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x18, 0x00,
                                     0x00, 0x00, 0x00, 0x80, 0x02, 0xE0, 0x01, 0x08, 0x20};
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(byteAt(file, i), header[i]) << "header byte " << i;
    }
    // Entry 0 is (0, 17, 63) in the palette file: blue first.
    EXPECT_EQ(byteAt(file, 18), 252);
    EXPECT_EQ(byteAt(file, 19), 68);
    EXPECT_EQ(byteAt(file, 20), 0);
    // Entry 3, red 63, green 0, blue 0.
    EXPECT_EQ(byteAt(file, 18 + 9), 0);
    EXPECT_EQ(byteAt(file, 18 + 10), 0);
    EXPECT_EQ(byteAt(file, 18 + 11), 252);
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(byteAt(file, 18 + 3 * i + c), params::PaletteTable.levels8[3 * i + 2 - c])
                << "entry " << i << " byte " << c;
        }
    }
    EXPECT_EQ(file.compare(786, std::string::npos,
                           reinterpret_cast<const char *>(synth::ImageBuffer.data()), 307200),
              0);
    EXPECT_EQ(byteAt(file, 786), 1);                  // top left: blue
    EXPECT_EQ(byteAt(file, 786 + 40 * 640 + 100), 2); // the F's top left corner
    EXPECT_EQ(byteAt(file, 786 + 479 * 640 + 255), 255);
    // Writing leaves the name and counter alone; the driver moves them on.
    EXPECT_STREQ(params::OutputName.text, "STO00.TGA");
    EXPECT_EQ(params::OutputName.saveCounter, 0);
}

TEST(TargaFile, StbImageDecodesTheImageBufferTopRowFirst) {
    TempDir dir;
    filestest::loadTestPalette();
    filestest::paintTestImage();
    params::setOutputName("F.TGA");
    params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
    std::string why;
    EXPECT_TRUE(filestest::decodesToImageBuffer("00.TGA", why)) << why;
    // The same facts in the reader's own terms: the F's top bar near the top, red; blue around.
    const filestest::Decoded decoded = filestest::decodeWithStb("00.TGA");
    ASSERT_EQ(decoded.rgb.size(), 640u * 480u * 3u);
    const auto rgb = [&](int x, int y) {
        const unsigned char *p = &decoded.rgb[3 * (y * 640 + x)];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(400, 50), (std::vector<int>{252, 0, 0}));  // top bar, right end
    EXPECT_EQ(rgb(400, 430), (std::vector<int>{0, 0, 252})); // no bar at the bottom
    EXPECT_EQ(rgb(110, 430), (std::vector<int>{252, 0, 0})); // the stem reaches down
    EXPECT_EQ(rgb(530, 50), (std::vector<int>{0, 0, 252}));  // nothing on the right
}

// What an ordinary user may write decides, whoever runs the tests: a file the user may write is
// replaced by exactly one image, a 0444 file is refused and stays as it was.
TEST(TargaFile, AnExistingFileIsReplacedWhereTheUserMayWriteIt) {
    const struct {
        int mode;
        bool replaced;
    } cases[] = {{0644, true}, {0444, false}};
    const std::string old(500000, 'x');
    for (const auto &c : cases) {
        TempDir dir;
        testsupport::giveFolderToOrdinaryUser();
        filestest::loadTestPalette();
        filestest::paintTestImage();
        const auto end = testsupport::runInChild([&] {
            testsupport::becomeOrdinaryUser();
            testsupport::writeFile("STO00.TGA", old);
            chmod("STO00.TGA", static_cast<mode_t>(c.mode));
            params::setOutputName("STONE.TGA");
            const bool written =
                params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
            std::printf("%s", written ? "|written" : "|refused");
        });
        ASSERT_TRUE(end.exited) << c.mode;
        EXPECT_NE(end.output.find(c.replaced ? "|written" : "|refused"), std::string::npos)
            << c.mode << ": " << end.output;
        if (c.replaced) {
            std::string why;
            EXPECT_EQ(readFile("STO00.TGA").size(), 307986u);
            EXPECT_TRUE(filestest::decodesToImageBuffer("STO00.TGA", why)) << why;
        } else {
            EXPECT_EQ(readFile("STO00.TGA"), old);
        }
        EXPECT_EQ(testsupport::folderListing(), (std::vector<std::string>{"PAL.BIN", "STO00.TGA"}))
            << c.mode;
    }
}

TEST(TargaFile, SavesIntoFoldersUnderLongNames) {
    TempDir dir;
    filestest::loadTestPalette();
    filestest::paintTestImage();
    mkdir("renders", 0755);
    mkdir("renders/granite.v2", 0755);
    params::setOutputName("renders/granite.v2/TEXTURE_GRANITE.TGA");
    params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
    params::nextOutputName();
    params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
    EXPECT_EQ(testsupport::folderListing("renders/granite.v2"),
              (std::vector<std::string>{"TEXTURE_GRANI00.TGA", "TEXTURE_GRANI01.TGA"}));
    std::string why;
    EXPECT_TRUE(filestest::decodesToImageBuffer("renders/granite.v2/TEXTURE_GRANI01.TGA", why))
        << why;
    params::setOutputName((dir.path() / "ABS.TGA").c_str()); // an absolute name
    params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
    EXPECT_EQ(readFile(dir.path() / "A00.TGA").size(), 307986u);
}

} // namespace
