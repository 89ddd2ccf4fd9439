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

    std::size_t next = 0;
    std::uint32_t since[3] = {0, 0, 0};
    std::uint32_t eventsSinceStep = 0;
    std::uint64_t lastStepMs = 0;
    const auto elapsedDue = [&](std::uint64_t now) {
        return next < script.size() && script[next].when == Trigger::elapsed &&
               now >= lastStepMs + script[next].count;
    };
    for (;;) {
        pc::CpuEvent event;
        {
            std::unique_lock guard(lock);
            turnTaken.wait(guard, [] { return turn == Turn::host; });
            if (systemDone) {
                break;
            }
            event = pendingEvent;
            switch (event) {
            case pc::CpuEvent::poll:
                ++result.polls;
                break;
            case pc::CpuEvent::delay:
                ++result.delays;
                result.virtualMs += pendingValue;
                break;
            case pc::CpuEvent::halt:
                ++result.halts;
                // The machine idles until the next elapsed step or the halt's bound, if either.
                if (next < script.size() && script[next].when == Trigger::elapsed) {
                    const std::uint64_t due = lastStepMs + script[next].count;
                    const std::uint64_t bound =
                        pendingValue == 0 ? due : result.virtualMs + pendingValue;
                    result.virtualMs = std::max(result.virtualMs, std::min(due, bound));
                } else {
                    result.virtualMs += pendingValue;
                }
                break;
            }
            pc::holdClock(result.virtualMs);
        }
        ++since[static_cast<int>(event)];
        ++eventsSinceStep;
        bool fired = false;
        bool ended = false;
        while (next < script.size() && !ended) {
            const Step &step = script[next];
            const bool due = step.count == 0 ? fired
                             : step.when == Trigger::elapsed
                                 ? elapsedDue(result.virtualMs)
                                 : (static_cast<int>(step.when) == static_cast<int>(event) &&
                                    since[static_cast<int>(step.when)] >= step.count);
            if (!due) {
                break;
            }
            ++next;
            fired = true;
            since[0] = since[1] = since[2] = 0;
            eventsSinceStep = 0;
            lastStepMs = result.virtualMs;
            ended = !sendStep(step);
        }
        std::lock_guard guard(lock);
        if (ended) {
            endRequested = true;
        } else if ((event == pc::CpuEvent::halt && !fired &&
                    (pendingValue == 0 || next == script.size())) ||
                   eventsSinceStep > options.eventLimit) {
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
