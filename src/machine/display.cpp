// display.cpp -- display output through the video BIOS, the DAC ports and window A
#include "machine/display.h"

#include "pc/bios/dos.h"
#include "pc/bios/video_bios.h"
#include "pc/devices/display_memory.h"
#include "pc/devices/io_ports.h"

namespace machine {

std::uint16_t savedVideoMode = 0;

namespace {

constexpr std::uint16_t vbeGetMode = 0x4F03;
constexpr std::uint16_t vbeSetMode = 0x4F02;
constexpr std::uint16_t vbeWindowControl = 0x4F05;
constexpr std::uint16_t selectDacPaging = 0x1013;
constexpr std::uint16_t mode640x480x256 = 0x101; // bit 15 clear: cleared; bit 14 clear: banked
constexpr std::uint16_t dacWriteIndexPort = 0x3C8;
constexpr std::uint16_t dacDataPort = 0x3C9;
constexpr std::uint32_t windowA = 0xA0000;
constexpr std::uint32_t bankBytes = 65536; // the window granularity this copy relies on
constexpr int banks = 5;

void int10(pc::Registers &regs) {
    pc::videoBiosCall(regs);
}

} // namespace

void enterGraphicsMode() {
    pc::Registers regs{};
    regs.eax = vbeGetMode;
    int10(regs);
    savedVideoMode = static_cast<std::uint16_t>(regs.ebx);

    regs = {};
    regs.eax = vbeSetMode;
    regs.ebx = mode640x480x256;
    int10(regs);

    regs = {};
    regs.eax = selectDacPaging;
    regs.ebx = 0x0000; // BH = 0: four blocks of 64 registers; BL = 0: select paging mode
    int10(regs);
}

void leaveGraphicsMode() {
    pc::Registers regs{};
    regs.eax = vbeSetMode;
    regs.ebx = savedVideoMode;
    int10(regs);
}

void loadScreenPalette(std::span<const std::uint8_t, screenColours * 3> levels) {
    // The DAC's own 6-bit width takes the bytes as they are: nothing is masked or scaled here.
    for (int i = 0; i < screenColours; ++i) {
        pc::outPort(dacWriteIndexPort, static_cast<std::uint8_t>(i));
        pc::outPort(dacDataPort, levels[i * 3 + 0]);
        pc::outPort(dacDataPort, levels[i * 3 + 1]);
        pc::outPort(dacDataPort, levels[i * 3 + 2]);
    }
}

void presentImage(std::span<const std::uint8_t, screenWidth * screenHeight> image) {
    for (int bank = 0; bank < banks; ++bank) {
        pc::Registers regs{};
        regs.eax = vbeWindowControl;
        regs.ebx = 0x0000; // BH = 0: set the window; BL = 0: window A
        regs.edx = static_cast<std::uint32_t>(bank);
        int10(regs);
        const std::uint32_t start = static_cast<std::uint32_t>(bank) * bankBytes;
        const std::uint32_t bytes = bank < banks - 1 ? bankBytes : image.size() - start;
        pc::writeLinear32Block(windowA, image.data() + start, bytes / 4);
    }
}

void resetDisplay() {
    savedVideoMode = 0;
}

} // namespace machine
