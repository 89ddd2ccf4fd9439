// front_end.cpp -- the host attached to the emulated PC, and power-on of every device
#include "pc/front_end.h"

#include "pc/devices.h"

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
    resetDac();
    resetVideoBios();
    resetDisplayMemory();
}

} // namespace pc
