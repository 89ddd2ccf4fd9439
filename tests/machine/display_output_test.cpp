// display_output_test.cpp -- the four display operations, seen through the emulated video card
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "machine/display.h"
#include "params/palette_file.h"
#include "pc/bios/video_bios.h"
#include "pc/devices/display_memory.h"
#include "pc/devices/io_ports.h"
#include "pc/devices/vga_dac.h"
#include "pc/front_end.h"
#include "synth/image_buffer.h"

namespace {

// Drives the display operations and then inspects the emulated card from outside: the BIOS mode,
// the DAC, the port trace and a snapshot of display memory. The front end hook onModeSet appends
// each mode it is told of to modesHeard, which the tests compare as a whole list, so an extra or
// missing mode set fails too. The fixture empties that list after power-on and before attaching
// the hook. The drawing tests enter graphics mode first, then fill synth::ImageBuffer and present
// it.
std::vector<std::uint16_t> modesHeard;

void onModeSet(std::uint16_t mode) {
    modesHeard.push_back(mode);
}

// The registers start at zero and are passed to the BIOS by reference, so the returned copy also
// holds the answers, such as ebx after function 0x4F03.
pc::Registers call(std::uint32_t eax, std::uint32_t ebx = 0, std::uint32_t edx = 0) {
    pc::Registers regs{};
    regs.eax = eax;
    regs.ebx = ebx;
    regs.edx = edx;
    pc::videoBiosCall(regs);
    return regs;
}

// The snapshot is linear from offset 0 and does not go through the banked window, so bank n starts
// at index n * 65536 whichever bank is selected.
std::vector<std::uint8_t> displayMemory() {
    std::vector<std::uint8_t> memory(pc::displayMemoryBytes);
    pc::displaySnapshot(0, memory.data(), pc::displayMemoryBytes);
    return memory;
}

class DisplayOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::powerOn();
        machine::savedVideoMode = 0;
        modesHeard.clear();
        pc::FrontEnd host{};
        host.videoModeSet = onModeSet;
        pc::attachFrontEnd(host);
    }
    // Replaces the hook with an empty front end, so that later mode sets no longer reach
    // onModeSet.
    void TearDown() override { pc::attachFrontEnd(pc::FrontEnd{}); }
};

TEST_F(DisplayOutput, EnterGraphicsModeSavesTextModeAndSetsBankedModeWithPagingZero) {
    call(0x1013, 0x0100); // a paging mode of 1 left over from before
    // Moves window A to bank 3, so the mode set starts from a window that is not at the beginning
    // of memory.
    call(0x4F05, 0x0000, 3);
    machine::enterGraphicsMode();
    EXPECT_EQ(machine::savedVideoMode, 0x0003);
    EXPECT_EQ(pc::videoState().mode, 0x0101);
    EXPECT_EQ(pc::videoState().dacPagingMode, 0);
    // Comparing the whole list proves that exactly one mode set took place.
    EXPECT_EQ(modesHeard, (std::vector<std::uint16_t>{0x0101}));
    const std::vector<std::uint8_t> memory = displayMemory();
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(DisplayOutput, LeaveGraphicsModeSetsTheVerySixteenBitsFunction03hReturned) {
    // Two of the values have bit 15 set. Code that masked the mode to its low bits would restore
    // 0x0101 for 0x8101 and fail here.
    for (const std::uint16_t before : {0x0003, 0x8101, 0x8003}) {
        // Powers the card on again for each value, so that no round inherits the mode or the saved
        // word of the one before.
        SetUp();
        call(0x4F02, before);
        // Forgets the mode set made by the test itself, leaving only those of enter and leave.
        modesHeard.clear();
        machine::enterGraphicsMode();
        machine::leaveGraphicsMode();
        EXPECT_EQ(machine::savedVideoMode, before);
        EXPECT_EQ(modesHeard, (std::vector<std::uint16_t>{0x0101, before}));
        EXPECT_EQ(call(0x4F03).ebx, before);
    }
}

TEST_F(DisplayOutput, PaletteGoesOutEntryByEntryWithTheBytesAsStored) {
    for (int i = 0; i < params::paletteBytes; ++i) {
        // The factor 7 is odd, so 64 neighbouring bytes all differ and a swapped component or a
        // shifted entry shows.
        params::PaletteTable.levels6[i] = static_cast<std::uint8_t>((i * 7) % 64);
    }
    // Bytes above 63, as a palette file may hold them: the DAC, not this code, drops the top.
    params::PaletteTable.levels6[3 * 5 + 0] = 0x7F;
    params::PaletteTable.levels6[3 * 5 + 1] = 0xC0;
    params::PaletteTable.levels6[3 * 255 + 2] = 0xFF;
    machine::enterGraphicsMode();
    // Tracing starts after the mode set, so the trace holds only the accesses of
    // loadScreenPalette.
    pc::startPortTrace();
    machine::loadScreenPalette(params::PaletteTable.levels6);
    const std::vector<pc::PortAccess> trace = pc::stopPortTrace();

    std::vector<pc::PortAccess> expected;
    for (int i = 0; i < 256; ++i) {
        // Each entry needs its own index write followed by three data writes, 1024 accesses in
        // all. Relying on the DAC to advance its index would give the same colours but fail this
        // comparison.
        expected.push_back({0x3C8, static_cast<std::uint8_t>(i), true});
        for (int c = 0; c < 3; ++c) {
            expected.push_back({0x3C9, params::PaletteTable.levels6[i * 3 + c], true});
        }
    }
    EXPECT_EQ(trace, expected);

    const pc::DacRegisters dac = pc::dacSnapshot();
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(dac[i][c], params::PaletteTable.levels6[i * 3 + c] & 0x3F) << i << "/" << c;
        }
    }
    // 0x7F & 0x3F is 0x3F, while 0xC0 & 0x3F is 0.
    EXPECT_EQ(dac[5][0], 0x3F);
    EXPECT_EQ(dac[5][1], 0x00);
}

// An image with no symmetry: every row and every column differs, and a bank boundary inside a
// row shows as a break in the row.
void fillAsymmetricImage() {
    for (int y = 0; y < synth::imageHeight; ++y) {
        for (int x = 0; x < synth::imageWidth; ++x) {
            // The result lies in 1 to 251, so no pixel can be mistaken for cleared memory. For x =
            // 639, y = 479 the sum is 1917 + 3353 + 4782 = 10052, which gives 12 + 1 = 13.
            synth::ImageBuffer[y * synth::imageWidth + x] =
                static_cast<std::uint8_t>((x * 3 + y * 7 + (x * y) / 64) % 251 + 1);
        }
    }
}

TEST_F(DisplayOutput, PresentImageFillsFiveBanksAndNothingBeyond) {
    machine::enterGraphicsMode();
    // Mark every byte of display memory, so that any stray write shows.
    const std::vector<std::uint32_t> marks(16384, 0xA5A5A5A5u);
    for (std::uint32_t bank = 0; bank < pc::windowPositions; ++bank) {
        call(0x4F05, 0x0000, bank);
        // 16384 words of four bytes fill the 65536 bytes of one window position.
        pc::writeLinear32Block(0xA0000, marks.data(), 16384);
    }
    fillAsymmetricImage();
    machine::presentImage(synth::ImageBuffer);

    const std::vector<std::uint8_t> memory = displayMemory();
    EXPECT_TRUE(std::equal(synth::ImageBuffer.begin(), synth::ImageBuffer.end(), memory.begin()));
    // The image has 640 * 480 = 307200 bytes: four full banks make 262144, and 45056 remain for
    // bank 4.
    const std::uint32_t lastBank = 4 * 65536;
    EXPECT_EQ(memory[lastBank + 45055], synth::ImageBuffer[307199]);
    EXPECT_EQ(memory[lastBank + 45056], 0xA5) << "the last bank takes exactly 45056 bytes";
    EXPECT_TRUE(std::all_of(memory.begin() + synth::imageBytes, memory.end(), [](std::uint8_t b) {
        return b == 0xA5;
    })) << "display memory beyond offset 307199 is left alone";
    EXPECT_EQ(call(0x4F05, 0x0100).edx, 4u) << "window A ends at bank 4";

    // Row 102 starts at offset 65280, so its first 256 pixels end bank 0 and the other 384 open
    // bank 1. The other three rows cross the next three borders.
    for (const int row : {102, 204, 307, 409}) {
        const auto first = synth::ImageBuffer.begin() + row * synth::imageWidth;
        EXPECT_TRUE(
            std::equal(first, first + synth::imageWidth, memory.begin() + row * synth::imageWidth))
            << "row " << row << " straddles a bank border and must show whole";
    }
}

TEST_F(DisplayOutput, PresentImageAgainShowsTheNewImage) {
    machine::enterGraphicsMode();
    fillAsymmetricImage();
    machine::presentImage(synth::ImageBuffer);
    // The first call leaves the window at bank 4, so the second shows the reversed image properly
    // only if it selects bank 0 again.
    std::reverse(synth::ImageBuffer.begin(), synth::ImageBuffer.end());
    machine::presentImage(synth::ImageBuffer);
    const std::vector<std::uint8_t> memory = displayMemory();
    EXPECT_TRUE(std::equal(synth::ImageBuffer.begin(), synth::ImageBuffer.end(), memory.begin()));
}

} // namespace
