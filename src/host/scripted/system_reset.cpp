// system_reset.cpp -- every static record back to its start value between scripted runs
#include "host/scripted/scripted_front_end.h"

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

namespace host::scripted {

void resetSystemState() {
    input::resetKeyState();
    input::savedKeyboardVector = {};
    machine::savedVideoMode = 0;
    params::SceneParams = {};
    params::configText.fill(0);
    params::PaletteTable = {};
    params::OutputName = {};
    params::resetUnfinishedSave();
    machine::atProgramEnd(nullptr);
    synth::randomState = 1;
    synth::DotTable = {};
    synth::NoiseLattice.fill(0);
    synth::ImageBuffer.fill(0);
}

} // namespace host::scripted
