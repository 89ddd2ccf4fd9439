// scripted_front_end.h -- runs the whole program in-process, deterministically, for tests
//
// The program runs on a system thread as on the live host; the calling thread plays the host. At
// each point where the processor offers itself (the main loop's once-a-pass poll, each millisecond
// wait, each halt of an idle loop) the system thread stops and the host runs the script: a step
// fires at the count-th event of its kind after the previous step and sends its scan bytes, whose
// interrupts run on the host thread while the system thread waits. Time is virtual: DOS's clock is
// held by the host and moves on only by waits (a delay's milliseconds, a bounded halt up to its
// bound or the next elapsed step); the tick count is fixed. When the script is used up and the
// program halts, or runs eventLimit events past the last step, the run is ended (scriptRanOut) so
// that no test can hang.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/front_end.h"

namespace host::scripted {

// poll, delay or halt: the count-th such event; elapsed: count milliseconds of virtual time.
enum class Trigger : std::uint8_t { poll, delay, halt, elapsed };

struct Step {
    Trigger when;
    // 1 = the next such event; 0 = at the same event as the previous step. For elapsed: the step
    // fires once virtual time is count ms past the previous step (at a poll, at the end of a
    // delay, or at a halt, which the host lets last until then if it may).
    std::uint32_t count;
    std::vector<std::uint8_t> bytes;
    // Runs on the host thread when the step fires, before its bytes go out, while the system
    // thread stands still: a test looks at files, the screen or the records at that moment.
    std::function<void()> inspect = nullptr;
};

struct Tone {
    std::uint16_t divisor;
    std::uint64_t startMs; // virtual time
    std::uint64_t lengthMs;
};

struct Run {
    int status = 0;
    bool exited = false; // machine::exit ended the run (rather than a return from main)
    bool scriptRanOut = false;
    std::string output; // everything written to standard output
    std::uint32_t polls = 0, delays = 0, halts = 0;
    std::uint64_t virtualMs = 0;
    std::vector<std::uint16_t> modesSet;
    std::vector<std::string> titles; // every window title the program set, in order
    std::vector<Tone> tones;
};

struct Options {
    std::uint32_t ticks = 1;
    std::uint32_t eventLimit = 20000;
};

// Runs main(args) in the current directory from a freshly powered-on PC and zeroed records.
Run runProgram(const std::vector<std::string> &args, const std::vector<Step> &script,
               const Options &options = {});

// Every static record of the system back to its start value (zero, the generator's 1).
void resetSystemState();

} // namespace host::scripted
