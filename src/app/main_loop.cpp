// main_loop.cpp -- the main loop: save, navigation, preview, full render, quit test
//
// Every byte the keyboard handler shares is read afresh at each test; the only value carried from
// one test to another is the occupancy that the first step reads once and tests twice. A pass
// reads the slots it acts on from takePassKeys: KeyState's own, or a tap the loop never saw; and
// a held binding acts only when its repeat is due.
#include "app/main_loop.h"

#include <cstdint>

#include "app/window_title.h"
#include "input/bindings.h"
#include "input/key_pace.h"
#include "input/key_state.h"
#include "input/navigation_keys.h"
#include "machine/display.h"
#include "machine/machine.h"
#include "params/output_name.h"
#include "params/palette_file.h"
#include "params/stone_log.h"
#include "params/targa_writer.h"
#include "synth/image_buffer.h"
#include "synth/renderers.h"
#include "synth/stone_field.h"

namespace app {
namespace {

// With the keys' repeat switched off a pass takes microseconds, so a tap of F10 held one pass per
// file would write hundreds of images and wrap the counter over every earlier save. Each save
// then takes at least as long as a disk of the program's time needed for it. Paced, the repeat
// gives saves their rhythm instead (key_pace.h).
constexpr std::uint32_t saveTimeMs = 400;

// Only an interrupt can change the slots and the flags, so a pass that found nothing to do waits
// for one (as a HLT would) instead of spinning a core. Paced, held keys that bind nothing (a
// modifier held before its arrow) count as nothing to do; the literal loop spins on them as it
// always did.
bool nothingToDo() {
    const bool keysIdle = input::KeyPace.paced == 1 ? !input::keysWaiting()
                                                    : input::KeyState.slotOccupancy == 0 &&
                                                          input::KeyLatch.tapPending == 0;
    return keysIdle && input::LoopFlags.previewPending == 0 && input::LoopFlags.quitRequested == 0;
}

// What the ImageBuffer shows, for the save log.
params::SavedImageRecord savedImage() {
    const synth::ImageSourceRecord &s = synth::ImageSource;
    return params::SavedImageRecord{s.kind != synth::ImageKind::none,
                                    s.kind == synth::ImageKind::preview, synth::stoneNumber,
                                    s.view};
}

} // namespace

void runMainLoop() {
    for (;;) {
        const std::uint32_t interruptsSeen = machine::interruptsTaken();
        const input::PassKeys keys = input::takePassKeys();
        const input::SlotBytes &slots = keys.slots;
        const std::uint8_t occupancy = slots.slotOccupancy;
        if (occupancy != 0 && keys.act) {
            if (input::holds(input::rowOf(input::Binding::save), occupancy, slots.slotA,
                             slots.slotB)) {
                if (params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8)) {
                    params::recordSave(params::OutputName.text, savedImage());
                }
                params::nextOutputName();
                if (input::KeyPace.paced == 0) {
                    machine::delayMs(saveTimeMs);
                }
            }
            input::applyNavigationKeys(slots);
            showTitle(false);
        }
        if (input::LoopFlags.previewPending == 1) {
            synth::renderPreview();
            machine::presentImage(synth::ImageBuffer);
            input::LoopFlags.previewPending = 0;
        }
        if (input::holds(input::rowOf(input::Binding::render), occupancy, slots.slotA,
                         slots.slotB)) {
            showTitle(true);
            synth::renderFull();
            machine::presentImage(synth::ImageBuffer);
            showTitle(false);
        }
        if (input::LoopFlags.quitRequested != 0) {
            return;
        }
        if (!keys.act) {
            // The held binding's next repeat: a release, a new key or Esc ends the wait at once.
            machine::waitForInterrupt(interruptsSeen, keys.untilMs);
        } else if (nothingToDo()) {
            machine::waitForInterrupt(interruptsSeen);
        }
    }
}

} // namespace app
