// video_bios_test.cpp -- the emulated video card: VBE calls, display memory window, DAC
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/bios/video_bios.h"
#include "pc/devices/display_memory.h"
#include "pc/devices/io_ports.h"
#include "pc/devices/vga_dac.h"
#include "pc/front_end.h"

namespace {

// Shared by onModeSet, which appends to it, and the tests, which compare it as an ordered list.
// SetUp empties it, so a test sees just the mode sets it made itself.
std::vector<std::uint16_t> modesHeard;

void onModeSet(std::uint16_t mode) {
    modesHeard.push_back(mode);
}

class VideoBios : public ::testing::Test {
  protected:
    // The front end is attached after powerOn, so a mode that power-on itself sets is not recorded
    // in modesHeard.
    void SetUp() override {
        pc::powerOn();
        modesHeard.clear();
        pc::FrontEnd host{};
        host.videoModeSet = onModeSet;
        pc::attachFrontEnd(host);
    }
    void TearDown() override { pc::attachFrontEnd(pc::FrontEnd{}); }

    // The BIOS answers in the same registers it was called with, so regs is changed in place and
    // handed back. A known VBE call leaves 4Fh in AL, with AH 0 for success and 1 for failure:
    // 0x004F or 0x014F.
    static pc::Registers call(std::uint32_t eax, std::uint32_t ebx = 0, std::uint32_t edx = 0) {
        pc::Registers regs{};
        regs.eax = eax;
        regs.ebx = ebx;
        regs.edx = edx;
        pc::videoBiosCall(regs);
        return regs;
    }
};

TEST_F(VideoBios, PowersOnInTextModeAndReportsIt) {
    const pc::Registers regs = call(0x4F03);
    EXPECT_EQ(regs.eax, 0x004Fu);
    EXPECT_EQ(regs.ebx, 0x0003u);
    EXPECT_TRUE(modesHeard.empty());
}

TEST_F(VideoBios, StatusWordsOfEachFunction) {
    struct Case {
        const char *what;
        std::uint32_t eax, ebx, edx, status;
    };
    // Bit 14 of a mode number asks for a linear frame buffer: 0x4101 is 0x4000 + 0x0101. Window
    // positions count 64 KB steps, so with 7 accepted and 8 refused there are eight of them. The
    // DAC width travels in BH, so 0x0800 asks for 8 bits.
    const Case cases[] = {
        {"set 640x480x256", 0x4F02, 0x0101, 0, 0x004F},
        {"set text mode", 0x4F02, 0x0003, 0, 0x004F},
        {"set a mode the card lacks", 0x4F02, 0x0105, 0, 0x014F},
        {"set 0x101 with a linear frame buffer", 0x4F02, 0x4101, 0, 0x014F},
        {"window A to the last 64 KB", 0x4F05, 0x0000, 7, 0x004F},
        {"window A past display memory", 0x4F05, 0x0000, 8, 0x014F},
        {"window B, which the card lacks", 0x4F05, 0x0001, 0, 0x014F},
        {"DAC width to 8 bits", 0x4F08, 0x0800, 0, 0x004F},
    };
    for (const Case &c : cases) {
        // Each row starts from a fresh power-on, so no row depends on the mode or window an
        // earlier one left.
        pc::powerOn();
        EXPECT_EQ(call(c.eax, c.ebx, c.edx).eax, c.status) << c.what;
    }
    // A function the BIOS lacks leaves AL apart from 4Fh.
    EXPECT_EQ(call(0x4F0A).eax, 0x4F0Au);
}

TEST_F(VideoBios, FailedModeSetChangesNothing) {
    call(0x4F02, 0x0101);
    // The marker would be lost if the refused set cleared memory before it checked the mode
    // number.
    pc::writeLinear8(0xA0010, 0x77);
    call(0x4F02, 0x0105);
    EXPECT_EQ(call(0x4F03).ebx, 0x0101u);
    EXPECT_EQ(pc::readLinear8(0xA0010), 0x77);
    EXPECT_EQ(modesHeard, (std::vector<std::uint16_t>{0x0101}));
}

TEST_F(VideoBios, ModeSetClearsDisplayMemoryUnlessBit15AndLoadsDefaultColours) {
    call(0x4F02, 0x0101);
    call(0x4F05, 0x0000, 7);
    // With the window at 7 this address is byte 7 * 65536 + 65535 = 524287, the last one of
    // display memory.
    pc::writeLinear8(0xAFFFF, 0x42);
    // Entry 1 is spoiled first, so that the default colour found there later proves a reload.
    pc::outPort(0x3C8, 1);
    pc::outPort(0x3C9, 9);

    // 0x8101 is mode 0x0101 with bit 15 set.
    call(0x4F02, 0x8101);
    EXPECT_EQ(call(0x4F03).ebx, 0x8101u) << "function 03h keeps the flag bits of the set";
    EXPECT_EQ(call(0x4F05, 0x0100).edx, 0u) << "a mode set puts the window back at 0";
    std::uint8_t last = 0;
    // The snapshot takes an offset into display memory itself, so it reaches the last byte though
    // the window is back at 0.
    pc::displaySnapshot(pc::displayMemoryBytes - 1, &last, 1);
    EXPECT_EQ(last, 0x42) << "bit 15 keeps display memory";

    call(0x4F02, 0x0101);
    pc::displaySnapshot(pc::displayMemoryBytes - 1, &last, 1);
    EXPECT_EQ(last, 0) << "bit 15 clear clears all of display memory";

    const pc::DacRegisters dac = pc::dacSnapshot();
    // Components are six bits wide: 63 is full intensity and 42 two thirds of it. Entry 6 has its
    // green halved to 21, which makes it brown.
    EXPECT_EQ(dac[1], (std::array<std::uint8_t, 3>{0, 0, 42})) << "dark blue, not the 9 written";
    EXPECT_EQ(dac[6], (std::array<std::uint8_t, 3>{42, 21, 0}));
    EXPECT_EQ(dac[15], (std::array<std::uint8_t, 3>{63, 63, 63}));
    EXPECT_EQ(dac[31], (std::array<std::uint8_t, 3>{63, 63, 63}));
    EXPECT_EQ(dac[32], (std::array<std::uint8_t, 3>{0, 0, 63}));
    EXPECT_EQ(dac[40], (std::array<std::uint8_t, 3>{63, 0, 0}));
    EXPECT_EQ(dac[56], (std::array<std::uint8_t, 3>{31, 31, 63}));
    EXPECT_EQ(dac[247], (std::array<std::uint8_t, 3>{11, 12, 16}));
    EXPECT_EQ(dac[255], (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(modesHeard, (std::vector<std::uint16_t>{0x0101, 0x8101, 0x0101}));
}

TEST_F(VideoBios, WindowShowsDisplayMemoryInSixtyFourKilobyteSteps) {
    call(0x4F02, 0x0101);
    // Each bank gets a mark of its own, 0x10 for bank 0 upwards. If two positions showed the same
    // memory, the later mark would overwrite the earlier.
    for (std::uint32_t bank = 0; bank < pc::windowPositions; ++bank) {
        call(0x4F05, 0x0000, bank);
        pc::writeLinear8(0xA0000, static_cast<std::uint8_t>(0x10 + bank));
    }
    std::vector<std::uint8_t> memory(pc::displayMemoryBytes);
    pc::displaySnapshot(0, memory.data(), pc::displayMemoryBytes);
    for (std::uint32_t bank = 0; bank < pc::windowPositions; ++bank) {
        EXPECT_EQ(memory[bank * 65536], 0x10 + bank) << "bank " << bank;
    }
    EXPECT_EQ(call(0x4F05, 0x0100).edx, pc::windowPositions - 1);
}

TEST_F(VideoBios, BlockMoveReachesOnlyTheWindow) {
    call(0x4F02, 0x0101);
    call(0x4F05, 0x0000, 1);
    // Stored low byte first, these four words are the bytes 1 to 16 in order, so a byte's value
    // tells its place in the block.
    const std::uint32_t dwords[4] = {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D};
    pc::writeLinear32Block(0xAFFF8, dwords, 4); // the last 8 bytes fall past the window
    pc::writeLinear32Block(0x9FFFC, dwords, 2); // the first 4 bytes fall before it
    std::vector<std::uint8_t> memory(3 * 65536);
    pc::displaySnapshot(0, memory.data(), static_cast<std::uint32_t>(memory.size()));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(memory[2 * 65536 - 8 + i], i + 1);
    }
    EXPECT_EQ(memory[2 * 65536], 0) << "nothing spills into the next bank";
    // The block from 0x9FFFC puts bytes 1 to 4 below 0xA0000, so byte 5 is the first to land, at
    // offset 0 of bank 1.
    EXPECT_EQ(memory[65536], 5);
    EXPECT_EQ(memory[65536 + 3], 8);
    EXPECT_EQ(memory[65536 + 4], 0);
    EXPECT_EQ(pc::readLinear8(0xB0000), 0xFF) << "outside the window the bus floats";
}

TEST_F(VideoBios, DacKeepsSixBitsUntilWidenedAndModeSetNarrowsItAgain) {
    call(0x4F02, 0x0101);
    pc::outPort(0x3C8, 200);
    // Just the low six bits are kept: 0x7F becomes 0x3F, 0xC0 becomes 0 and 0x41 becomes 1. Three
    // writes fill an entry, so six fill 200 and 201 and leave the index at 202.
    for (std::uint8_t byte : {0x7F, 0xC0, 0x41, 0x80, 0xFF, 0x3F}) {
        pc::outPort(0x3C9, byte);
    }
    pc::DacRegisters dac = pc::dacSnapshot();
    EXPECT_EQ(dac[200], (std::array<std::uint8_t, 3>{0x3F, 0x00, 0x01}));
    EXPECT_EQ(dac[201], (std::array<std::uint8_t, 3>{0x00, 0x3F, 0x3F})) << "index advanced";
    EXPECT_EQ(pc::inPort(0x3C8), 202);

    // The shift binds tighter than the mask, so this is BH, the width now in force.
    EXPECT_EQ(call(0x4F08, 0x0800).ebx >> 8 & 0xFF, 8u);
    pc::outPort(0x3C8, 200);
    pc::outPort(0x3C9, 0xC0);
    EXPECT_EQ(pc::dacSnapshot()[200][0], 0xC0);
    call(0x4F02, 0x0101);
    // BL = 1 asks for the width without setting it.
    EXPECT_EQ(call(0x4F08, 0x0001).ebx >> 8 & 0xFF, 6u);
}

TEST_F(VideoBios, DacPagingCall) {
    call(0x1013, 0x0100); // BL=0 select paging mode, BH=1: sixteen blocks of 16
    call(0x1013, 0x0301); // BL=1 select page, BH=3
    EXPECT_EQ(pc::videoState().dacPagingMode, 1);
    EXPECT_EQ(pc::videoState().dacPage, 3);
    // BL = 0 with BH = 0 selects paging mode 0 again.
    call(0x1013, 0x0000);
    EXPECT_EQ(pc::videoState().dacPagingMode, 0);
}

} // namespace
