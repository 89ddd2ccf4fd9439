// speaker.cpp -- square wave synthesis of timer channel 2 behind the speaker gate
//
// Timing: an event's place in the stream is worked out when the sound callback first sees it. A
// tone's start is placed one callback period plus a safety margin after the moment it happened,
// reckoned from the callback's own clock reading; every later event until the gate closes is
// placed relative to that start by the time between them. So a 10 ms tone is 10 ms of samples
// even when the device's clock runs apart from the system clock, and only the gaps between tones
// absorb the callbacks' jitter.
#include "host/sdl/speaker.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>

#include "pc/devices/timer.h"

namespace host::sdl {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int sampleRate = 48000;
constexpr int periodSamples = 480; // 10 ms: the disk driver's pacing is whole milliseconds
constexpr int marginSamples = sampleRate * 5 / 1000;
constexpr std::int16_t amplitude = 9000;
constexpr std::size_t queueLimit = 4096;

struct PortEvent {
    Clock::time_point when;
    bool gateOpen;          // bits 0 and 1 of port 0x61 both set
    std::uint32_t divisor;  // 1..65536
    std::uint32_t restarts; // control words so far: a change restarts the wave
};

struct Placed {
    std::int64_t sample;
    PortEvent event;
};

std::mutex lock;
SDL_AudioDeviceID device = 0;
std::deque<PortEvent> arrived;  // written by the system, taken by the callback
std::deque<Placed> scheduled;   // the callback's own, in stream order
std::int64_t samplesMade = 0;   // stream position of the next sample the callback makes
bool scheduledGateOpen = false; // the gate as the last scheduled event leaves it
std::int64_t anchorSample = 0;  // where the current tone's start was placed
Clock::time_point anchorTime{}; // and when it happened
std::int64_t lastPlaced = 0;
std::int64_t closedAt = -1; // where the gate last closed

// The sound as the stream stands at samplesMade.
bool gateOpen = false;
std::uint32_t divisor = 65536;
std::uint32_t restartsSeen = 0;
double phaseTicks = 0; // timer input ticks into the current period

std::int64_t samplesBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count() * sampleRate /
           1'000'000'000;
}

void place(const PortEvent &event, Clock::time_point callbackTime) {
    std::int64_t at;
    if (event.gateOpen && !scheduledGateOpen) {
        // A tone starts: placed from the callback's clock, never before what is already placed,
        // and at least one sample after a close, so that even a gate closed for a moment leaves
        // its gap in the stream. The rest of the tone is placed from here.
        at = samplesMade + periodSamples + marginSamples - samplesBetween(event.when, callbackTime);
        at = std::max({at, samplesMade, lastPlaced, closedAt + 1});
        anchorTime = event.when;
        anchorSample = at;
    } else {
        at = anchorSample + samplesBetween(anchorTime, event.when);
        at = std::max({at, samplesMade, lastPlaced});
    }
    lastPlaced = at;
    if (scheduledGateOpen && !event.gateOpen) {
        closedAt = at;
    }
    scheduledGateOpen = event.gateOpen;
    scheduled.push_back(Placed{at, event});
}

void apply(const PortEvent &event) {
    // In mode 3 both a control word and a rising gate reload the count: a new wave starts high,
    // also when the program is held up between opening the gate and writing the control word.
    if (event.restarts != restartsSeen || (event.gateOpen && !gateOpen)) {
        restartsSeen = event.restarts;
        phaseTicks = 0;
    }
    gateOpen = event.gateOpen;
    divisor = event.divisor;
}

void SDLCALL fill(void *, Uint8 *stream, int bytes) {
    const Clock::time_point now = Clock::now();
    auto *out = reinterpret_cast<std::int16_t *>(stream);
    const int count = bytes / static_cast<int>(sizeof(std::int16_t));
    std::lock_guard guard(lock);
    while (!arrived.empty()) {
        place(arrived.front(), now);
        arrived.pop_front();
    }
    constexpr double ticksPerSample = static_cast<double>(pc::timerInputHz) / sampleRate;
    for (int i = 0; i < count; ++i) {
        while (!scheduled.empty() && scheduled.front().sample <= samplesMade) {
            apply(scheduled.front().event);
            scheduled.pop_front();
        }
        std::int16_t value = 0;
        // Above half the sample rate the cone cannot follow in this stream: silence.
        if (gateOpen && divisor * 2 * static_cast<std::uint64_t>(sampleRate) > pc::timerInputHz) {
            value = phaseTicks < divisor / 2.0 ? amplitude : static_cast<std::int16_t>(-amplitude);
            phaseTicks = std::fmod(phaseTicks + ticksPerSample, static_cast<double>(divisor));
        }
        out[i] = value;
        ++samplesMade;
    }
}

} // namespace

void openSpeaker() {
    if (device != 0) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = periodSamples;
    want.callback = fill;
    SDL_AudioSpec have{};
    {
        std::lock_guard guard(lock);
        arrived.clear();
        scheduled.clear();
        samplesMade = 0;
        scheduledGateOpen = gateOpen = false;
        lastPlaced = anchorSample = 0;
        closedAt = -1;
        const pc::SpeakerState speaker = pc::speakerState();
        restartsSeen = speaker.restarts;
        divisor = speaker.divisor == 0 ? 65536 : speaker.divisor;
    }
    // The stream is made in the format asked for; SDL converts it for the device if need be.
    const SDL_AudioDeviceID opened = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (opened == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    {
        std::lock_guard guard(lock);
        device = opened;
    }
    SDL_PauseAudioDevice(opened, 0);
}

void closeSpeaker() {
    if (device == 0) {
        return;
    }
    // Whatever the system has sounded still plays to its end, but an open gate is not waited for.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(200);
    while (Clock::now() < deadline) {
        {
            std::lock_guard guard(lock);
            if (arrived.empty() && scheduled.empty()) {
                break;
            }
        }
        SDL_Delay(2);
    }
    SDL_AudioDeviceID closing = 0;
    {
        std::lock_guard guard(lock);
        closing = device;
        device = 0;
    }
    SDL_CloseAudioDevice(closing);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void speakerChanged() {
    const Clock::time_point now = Clock::now();
    const pc::SpeakerState speaker = pc::speakerState();
    std::lock_guard guard(lock);
    if (device == 0 || arrived.size() >= queueLimit) {
        return;
    }
    arrived.push_back(PortEvent{now, pc::speakerSounding(speaker),
                                speaker.divisor == 0 ? 65536u : speaker.divisor, speaker.restarts});
}

} // namespace host::sdl
