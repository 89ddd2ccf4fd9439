// progress_tone.cpp -- the progress tone through the speaker services
#include "synth/progress_tone.h"

#include "machine/machine.h"

namespace synth {

void soundProgressTone() {
    machine::toneOn(progressToneHz);
    machine::delayMs(progressToneMs);
    machine::toneOff();
}

} // namespace synth
