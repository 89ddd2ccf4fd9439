// video_bios.cpp -- INT 10h: the VBE functions the program uses and the DAC paging call
#include "pc/bios/video_bios.h"

#include <mutex>

#include "pc/devices/display_memory.h"
#include "pc/devices/vga_dac.h"
#include "pc/front_end.h"

namespace pc {
namespace {

constexpr std::uint16_t vbeSuccess = 0x004F;
constexpr std::uint16_t vbeFailed = 0x014F;
constexpr std::uint16_t keepMemoryBit = 0x8000;
constexpr std::uint16_t linearBufferBit = 0x4000;

// The card's state: written by the system's INT 10h calls, read by the host's thread as it
// shows the screen, hence the lock.
struct VideoBiosRecord {
    std::mutex lock;
    VideoState state{textMode, 0, 0, 0};
};

VideoBiosRecord VideoBios;

// The colours a VGA BIOS loads with a 256-colour mode: the 16 text colours, 16 greys, then 24
// hues at three intensities and three saturations each, and 8 black entries.
DacRegisters defaultColours() {
    DacRegisters dac{};
    for (int i = 0; i < 16; ++i) {
        const int low = (i & 8) != 0 ? 21 : 0;
        const int high = low + 42;
        dac[i][0] = static_cast<std::uint8_t>((i & 4) != 0 ? high : low);
        dac[i][1] = static_cast<std::uint8_t>((i & 2) != 0 ? high : low);
        dac[i][2] = static_cast<std::uint8_t>((i & 1) != 0 ? high : low);
    }
    dac[6][1] = 21; // brown rather than dark yellow
    constexpr std::uint8_t greys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                        28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) {
        dac[16 + i] = {greys[i], greys[i], greys[i]};
    }
    // Each block runs its five levels from the lowest (saturation) to the full intensity.
    constexpr std::uint8_t blocks[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    for (int block = 0; block < 9; ++block) {
        const std::uint8_t *level = blocks[block];
        // The hue circle from blue over magenta, red, yellow and green to cyan, in 24 steps: one
        // component rises or falls through the five levels while the others stay put.
        int rgb[3] = {0, 0, 4};
        constexpr int moving[6] = {0, 2, 1, 0, 2, 1};
        constexpr int direction[6] = {1, -1, 1, -1, 1, -1};
        int entry = 32 + block * 24;
        for (int leg = 0; leg < 6; ++leg) {
            for (int step = 0; step < 4; ++step) {
                dac[entry++] = {level[rgb[0]], level[rgb[1]], level[rgb[2]]};
                rgb[moving[leg]] += direction[leg];
            }
        }
    }
    return dac;
}

bool modeOffered(std::uint16_t number) {
    return number == textMode || number == graphicsMode640x480;
}

// Returns the status word; the host hears of the mode once the lock is released.
std::uint16_t setMode(std::uint16_t requested) {
    const std::uint16_t number = requested & modeNumberBits;
    if ((requested & linearBufferBit) != 0 || !modeOffered(number)) {
        return vbeFailed;
    }
    {
        std::lock_guard guard(VideoBios.lock);
        VideoBios.state.mode = requested;
        VideoBios.state.dacPagingMode = 0;
        VideoBios.state.dacPage = 0;
        ++VideoBios.state.modeSets;
    }
    setWindowPosition(0);
    if ((requested & keepMemoryBit) == 0) {
        clearDisplayMemory();
    }
    dacSetWidth(6);
    dacLoad(defaultColours());
    if (frontEnd().videoModeSet != nullptr) {
        frontEnd().videoModeSet(requested);
    }
    return vbeSuccess;
}

std::uint16_t windowControl(Registers &regs) {
    const std::uint8_t operation = static_cast<std::uint8_t>(regs.ebx >> 8);
    const std::uint8_t window = static_cast<std::uint8_t>(regs.ebx);
    if (window != 0) {
        return vbeFailed; // the card has window A alone
    }
    if (operation == 0) {
        const std::uint16_t position = static_cast<std::uint16_t>(regs.edx);
        if (position >= windowPositions) {
            return vbeFailed;
        }
        setWindowPosition(position);
        return vbeSuccess;
    }
    if (operation == 1) {
        regs.edx = (regs.edx & 0xFFFF0000u) | windowPosition();
        return vbeSuccess;
    }
    return vbeFailed;
}

std::uint16_t dacWidthControl(Registers &regs) {
    const std::uint8_t operation = static_cast<std::uint8_t>(regs.ebx);
    if (operation == 0) {
        const std::uint8_t bits = static_cast<std::uint8_t>(regs.ebx >> 8);
        dacSetWidth(bits >= 8 ? 8 : 6);
    } else if (operation != 1) {
        return vbeFailed;
    }
    regs.ebx = (regs.ebx & 0xFFFF00FFu) | (std::uint32_t{dacWidth()} << 8);
    return vbeSuccess;
}

void vbeCall(Registers &regs) {
    std::uint16_t status = vbeFailed;
    switch (static_cast<std::uint8_t>(regs.eax)) {
    case 0x02:
        status = setMode(static_cast<std::uint16_t>(regs.ebx));
        break;
    case 0x03: {
        std::lock_guard guard(VideoBios.lock);
        regs.ebx = (regs.ebx & 0xFFFF0000u) | VideoBios.state.mode;
        status = vbeSuccess;
        break;
    }
    case 0x05:
        status = windowControl(regs);
        break;
    case 0x08:
        status = dacWidthControl(regs);
        break;
    default:
        return; // AL stays apart from 4Fh: function not supported
    }
    regs.eax = (regs.eax & 0xFFFF0000u) | status;
}

void dacPaging(const Registers &regs) {
    const std::uint8_t operation = static_cast<std::uint8_t>(regs.ebx);
    const std::uint8_t value = static_cast<std::uint8_t>(regs.ebx >> 8);
    std::lock_guard guard(VideoBios.lock);
    if (operation == 0) {
        VideoBios.state.dacPagingMode = value & 1;
    } else if (operation == 1) {
        VideoBios.state.dacPage = value;
    }
}

} // namespace

void resetVideoBios() {
    std::lock_guard guard(VideoBios.lock);
    VideoBios.state = VideoState{textMode, 0, 0, 0};
}

void videoBiosCall(Registers &regs) {
    const std::uint8_t function = static_cast<std::uint8_t>(regs.eax >> 8);
    const std::uint8_t subfunction = static_cast<std::uint8_t>(regs.eax);
    if (function == 0x4F) {
        vbeCall(regs);
    } else if (function == 0x10 && subfunction == 0x13) {
        dacPaging(regs);
    }
}

VideoState videoState() {
    std::lock_guard guard(VideoBios.lock);
    return VideoBios.state;
}

} // namespace pc
