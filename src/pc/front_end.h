// front_end.h -- what the emulated PC asks of the host it runs under
//
// The system runs on a thread of its own, as the PC's processor; the host (the SDL window, or the
// scripted front end of the tests) owns the other thread, sends keyboard bytes and watches the
// screen and the speaker. A host attaches once, before the system starts; every field may be null.
#pragma once
#include <cstdint>

namespace pc {

// Points at which the processor offers itself to a scripted host: the main loop's once-a-pass read
// of the interrupt count, every millisecond wait (value: its milliseconds), and every halt of an
// idle loop (value: the most milliseconds it may last, 0 for no bound).
enum class CpuEvent : std::uint8_t { poll, delay, halt };

struct FrontEnd {
    // For hosts that pace the processor themselves (the scripted front end, the web page):
    // called on the system thread; returns when the host lets it run on.
    void (*cpuEvent)(CpuEvent event, std::uint32_t value) = nullptr;
    // Ends the run with this status after the files are flushed; never returns. Null: the
    // process ends (std::_Exit after flushing every stream).
    void (*terminate)(int status) = nullptr;
    // The video BIOS set a mode (0x101 opens the window, any other closes it).
    void (*videoModeSet)(std::uint16_t mode) = nullptr;
    // The speaker's gate bits or the timer's channel 2 changed.
    void (*speakerChanged)() = nullptr;
    // Display memory or the DAC changed (called on the writing thread, often: keep it cheap).
    void (*displayChanged)() = nullptr;
    // The program named the window (pc/bios/host_title.h); the text lasts only for the call.
    void (*titleChanged)(const char *title) = nullptr;
};

void attachFrontEnd(const FrontEnd &frontEnd);
const FrontEnd &frontEnd();

// Puts every device back to its power-on state (the scripted host runs many programs in one
// process).
void powerOn();

} // namespace pc
