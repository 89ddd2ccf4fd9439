// front_end.cpp -- the host attached to the emulated PC, and power-on of every device
#include "pc/front_end.h"

#include "pc/bios/bios_data_area.h"
#include "pc/bios/clock.h"
#include "pc/bios/video_bios.h"
#include "pc/devices/display_memory.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/timer.h"
#include "pc/devices/vga_dac.h"

namespace pc {
namespace {
FrontEnd attached{};
}

void attachFrontEnd(const FrontEnd &frontEnd) {
    attached = frontEnd;
}

const FrontEnd &frontEnd() {
    return attached;
}

void powerOn() {
    resetInterrupts();
    resetTimer();
    resetBiosDataArea();
    resetClock();
    resetDac();
    resetVideoBios();
    resetDisplayMemory();
}

} // namespace pc
