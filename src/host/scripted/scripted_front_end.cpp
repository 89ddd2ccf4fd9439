// scripted_front_end.cpp -- the test host: scripted keys, virtual time, captured output
#include "host/scripted/scripted_front_end.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/driver.h"
#include "host/common/line_output.h"
#include "pc/bios/bios_data_area.h"
#include "pc/bios/clock.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/timer.h"
#include "pc/front_end.h"

namespace host::scripted {
namespace {

// Unwinds the system thread out of the program when it has ended (the run is over).
struct ProgramEnded {};
// Unwinds the host thread out of a handler that ended the program.
struct HandlerEnded {};

enum class Turn : std::uint8_t { system, host };

std::mutex lock;
std::condition_variable turnTaken;
Turn turn = Turn::system;
pc::CpuEvent pendingEvent = pc::CpuEvent::poll;
std::uint32_t pendingValue = 0;
bool systemDone = false;
bool endRequested = false;
std::thread::id systemThread;
Run *run = nullptr;
bool sounding = false;

void onCpuEvent(pc::CpuEvent event, std::uint32_t value) {
    std::unique_lock guard(lock);
    pendingEvent = event;
    pendingValue = value;
    turn = Turn::host;
    turnTaken.notify_all();
    turnTaken.wait(guard, [] { return turn == Turn::system; });
    if (endRequested) {
        throw ProgramEnded{};
    }
}

[[noreturn]] void onTerminate(int status) {
    {
        std::lock_guard guard(lock);
        run->status = status;
        run->exited = true;
    }
    if (std::this_thread::get_id() == systemThread) {
        throw ProgramEnded{};
    }
    throw HandlerEnded{};
}

void onVideoModeSet(std::uint16_t mode) {
    std::lock_guard guard(lock);
    run->modesSet.push_back(mode);
}

void onTitleChanged(const char *title) {
    std::lock_guard guard(lock);
    run->titles.emplace_back(title);
}

void onSpeakerChanged() {
    const pc::SpeakerState speaker = pc::speakerState();
    const bool nowSounding = pc::speakerSounding(speaker);
    std::lock_guard guard(lock);
    if (nowSounding && !sounding) {
        run->tones.push_back(Tone{speaker.divisor, run->virtualMs, 0});
    } else if (nowSounding) {
        run->tones.back().divisor = speaker.divisor;
    } else if (sounding) {
        run->tones.back().lengthMs = run->virtualMs - run->tones.back().startMs;
    }
    sounding = nowSounding;
}

// Sends one step's bytes; false when a handler ended the program.
bool sendStep(const Step &step) {
    if (step.inspect) {
        step.inspect();
    }
    try {
        for (const std::uint8_t byte : step.bytes) {
            pc::keyboardSend(byte);
        }
    } catch (const HandlerEnded &) {
        return false;
    }
    return true;
}

// Where the script stands: the next step, the events of each kind and in all since the last step
// was sent, and the virtual time it was sent at.
struct ScriptPlace {
    std::size_t next = 0;
    std::uint32_t since[3] = {0, 0, 0};
    std::uint32_t eventsSinceStep = 0;
    std::uint64_t lastStepMs = 0;
};

// The next step, if it waits for virtual time to pass; else nullptr.
const Step *elapsedStep(const std::vector<Step> &script, const ScriptPlace &place) {
    return place.next < script.size() && script[place.next].when == Trigger::elapsed
               ? &script[place.next]
               : nullptr;
}

// Counts the system's event and moves virtual time on by what it took. A halt idles the machine
// until the next elapsed step or the halt's own bound, if either. Under the lock.
void advanceTime(Run &result, pc::CpuEvent event, std::uint32_t value, const Step *elapsed,
                 std::uint64_t lastStepMs) {
    switch (event) {
    case pc::CpuEvent::poll:
        ++result.polls;
        break;
    case pc::CpuEvent::delay:
        ++result.delays;
        result.virtualMs += value;
        break;
    case pc::CpuEvent::halt:
        ++result.halts;
        if (elapsed != nullptr) {
            const std::uint64_t due = lastStepMs + elapsed->count;
            const std::uint64_t bound = value == 0 ? due : result.virtualMs + value;
            result.virtualMs = std::max(result.virtualMs, std::min(due, bound));
        } else {
            result.virtualMs += value;
        }
        break;
    }
    pc::holdClock(result.virtualMs);
}

struct Sent {
    bool fired; // at least one step was sent
    bool ended; // a step's keys ended the program
};

// Counts the event, then sends every step now due, in order; a step with a count of 0 goes with
// the one before it.
Sent sendDueSteps(const std::vector<Step> &script, ScriptPlace &place, pc::CpuEvent event,
                  std::uint64_t nowMs) {
    ++place.since[static_cast<int>(event)];
    ++place.eventsSinceStep;
    Sent sent{false, false};
    while (place.next < script.size() && !sent.ended) {
        const Step &step = script[place.next];
        const bool due = step.count == 0 ? sent.fired
                         : step.when == Trigger::elapsed
                             ? nowMs >= place.lastStepMs + step.count
                             : (static_cast<int>(step.when) == static_cast<int>(event) &&
                                place.since[static_cast<int>(step.when)] >= step.count);
        if (!due) {
            break;
        }
        ++place.next;
        sent.fired = true;
        place.since[0] = place.since[1] = place.since[2] = 0;
        place.eventsSinceStep = 0;
        place.lastStepMs = nowMs;
        sent.ended = !sendStep(step);
    }
    return sent;
}

class OutputCapture {
  public:
    OutputCapture() : file_(std::tmpfile()) {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        dup2(fileno(file_), STDOUT_FILENO);
        lineBufferedOutput(); // as every host has it
    }
    std::string finish() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        std::string text;
        std::rewind(file_);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(file_);
        return text;
    }

  private:
    std::FILE *file_;
    int saved_ = -1;
};

} // namespace

Run runProgram(const std::vector<std::string> &args, const std::vector<Step> &script,
               const Options &options) {
    Run result;
    resetSystemState();
    pc::powerOn();
    pc::holdTickCount(options.ticks);
    pc::holdClock(0);
    {
        std::lock_guard guard(lock);
        run = &result;
        turn = Turn::system;
        systemDone = false;
        endRequested = false;
        sounding = false;
    }
    pc::attachFrontEnd(pc::FrontEnd{onCpuEvent, onTerminate, onVideoModeSet, onSpeakerChanged,
                                    nullptr, onTitleChanged});

    std::vector<std::string> words = args;
    words.insert(words.begin(), "quelbor");
    std::vector<char *> argv;
    for (auto &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    OutputCapture capture;
    std::thread system([&] {
        {
            std::lock_guard guard(lock);
            systemThread = std::this_thread::get_id();
        }
        int status = 0;
        bool returned = false;
        try {
            status = app::main(static_cast<int>(words.size()), argv.data());
            returned = true;
        } catch (const ProgramEnded &) {
        }
        std::fflush(stdout);
        std::lock_guard guard(lock);
        if (returned) {
            result.status = status;
        }
        systemDone = true;
        turn = Turn::host;
        turnTaken.notify_all();
    });

    // One turn of the host for each event of the system: time first, then the steps it makes due.
    ScriptPlace place;
    for (;;) {
        pc::CpuEvent event;
        {
            std::unique_lock guard(lock);
            turnTaken.wait(guard, [] { return turn == Turn::host; });
            if (systemDone) {
                break;
            }
            event = pendingEvent;
            advanceTime(result, event, pendingValue, elapsedStep(script, place), place.lastStepMs);
        }
        const Sent sent = sendDueSteps(script, place, event, result.virtualMs);
        std::lock_guard guard(lock);
        if (sent.ended) {
            endRequested = true;
        } else if ((event == pc::CpuEvent::halt && !sent.fired &&
                    (pendingValue == 0 || place.next == script.size())) ||
                   place.eventsSinceStep > options.eventLimit) {
            // Halted with nothing to send, or running on and on: the script is used up.
            result.scriptRanOut = true;
            endRequested = true;
        }
        turn = Turn::system;
        turnTaken.notify_all();
    }
    system.join();
    result.output = capture.finish();
    pc::attachFrontEnd(pc::FrontEnd{});
    {
        std::lock_guard guard(lock);
        run = nullptr;
    }
    return result;
}

} // namespace host::scripted
