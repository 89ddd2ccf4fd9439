// records.cpp -- the resets of every module's records, platform first
#include "app/records.h"

#include "app/window_title.h"
#include "input/key_pace.h"
#include "input/key_state.h"
#include "input/keyboard_vector.h"
#include "machine/display.h"
#include "machine/machine.h"
#include "params/config_file.h"
#include "params/output_name.h"
#include "params/palette_file.h"
#include "params/scene_params.h"
#include "params/whole_file.h"
#include "synth/image_buffer.h"
#include "synth/random_source.h"
#include "synth/stone_field.h"

namespace app {

// Calls one reset after another, module by module: machine, params, synth, input and finally the
// title.
void resetRecords() {
    machine::resetMachine();
    machine::resetDisplay();
    params::resetSceneParams();
    params::resetConfigText();
    params::resetPaletteTable();
    params::resetOutputName();
    params::resetUnfinishedSave();
    synth::resetRandomSource();
    synth::resetStoneField();
    synth::resetImageBuffer();
    input::resetKeyState();
    input::resetKeyPace();
    input::resetKeyboardVector();
    // showTitle skips a text equal to the last one sent. Without this reset, a second run starting
    // with the same stone and view would send no title at all.
    resetTitle();
}

} // namespace app
