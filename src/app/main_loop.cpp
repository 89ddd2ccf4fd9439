// main_loop.cpp -- the main loop: save, navigation, preview, full render, quit test
//
// Every byte the keyboard handler shares is read afresh at each test; the only value carried from
// one test to another is the occupancy that the first step reads once and tests twice.
#include "app/main_loop.h"

#include <cstdint>

#include "input/key_state.h"
#include "input/navigation_keys.h"
#include "machine/display.h"
#include "machine/machine.h"
#include "params/output_name.h"
#include "params/palette_file.h"
#include "params/targa_writer.h"
#include "synth/image_buffer.h"
#include "synth/renderers.h"

namespace app {
namespace {

// A pass takes microseconds on today's machines, so a tap of F10 held one pass per file would write
// hundreds of images and wrap the counter over every earlier save. Each save therefore takes at
// least as long as a disk of the program's time needed for it: a tap writes one file, and F10 held
// still writes one file per pass under consecutive numbers.
constexpr std::uint32_t saveTimeMs = 400;

// Only an interrupt can change the slots and the flags, so a pass that found nothing to do waits
// for one (as a HLT would) instead of spinning a core.
bool nothingToDo() {
    return input::KeyState.slotOccupancy == 0 && input::LoopFlags.previewPending == 0 &&
           input::LoopFlags.quitRequested == 0;
}

} // namespace

void runMainLoop() {
    for (;;) {
        const std::uint32_t interruptsSeen = machine::interruptsTaken();
        const std::uint8_t occupancy = input::KeyState.slotOccupancy;
        if (occupancy != 0) {
            if (input::KeyState.slotA == input::keyF10 && occupancy == 1) {
                params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
                params::nextOutputName();
                machine::delayMs(saveTimeMs);
            }
            input::applyNavigationKeys();
        }
        if (input::LoopFlags.previewPending == 1) {
            synth::renderPreview();
            machine::presentImage(synth::ImageBuffer);
            input::LoopFlags.previewPending = 0;
        }
        if (input::KeyState.slotA == input::keyEnter) {
            synth::renderFull();
            machine::presentImage(synth::ImageBuffer);
        }
        if (input::LoopFlags.quitRequested != 0) {
            return;
        }
        if (nothingToDo()) {
            machine::waitForInterrupt(interruptsSeen);
        }
    }
}

} // namespace app
