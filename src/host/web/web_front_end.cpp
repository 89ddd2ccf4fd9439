// web_front_end.cpp -- the page's host: start, keys, screen, speaker and the end of a run
//
// Everything the page calls is exported with C names and runs on the browser's main thread. The
// PC's hooks run on the system thread; what they tell the page goes to the main thread as a queued
// call (at once where both are one thread), so the page never waits for the system.
#include "host/web/web_front_end.h"

#include <emscripten.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/common/dac_colours.h"
#include "host/common/line_output.h"
#include "host/common/scan_codes.h"
#include "params/view.h"
#include "pc/bios/bios_data_area.h"
#include "pc/bios/video_bios.h"
#include "pc/devices/display_memory.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/timer.h"
#include "pc/devices/vga_dac.h"
#include "synth/image_buffer.h"

namespace host::web {
namespace {

constexpr int width = 640;
constexpr int height = 480;

std::array<std::uint8_t, width * height> pixels{};
std::array<std::uint8_t, width * height * 4> frameRgba{};

// A view to apply when the screen opens (start-up has read STONE.CFG by then), and the view of
// the image last shown, kept by the system thread as it copies that image to the screen.
using params::ViewRecord;
std::mutex viewLock;
bool viewGiven = false;
ViewRecord givenView{};
ViewRecord shownView{};
std::uint32_t viewChanges = 0;

std::atomic<std::uint32_t> keyBatches{0};

char outputArgument[] = "STONE.TGA";
char programName[] = "quelbor";
char *arguments[] = {programName, outputArgument, nullptr};

// The view the image on the screen was rendered from (a preview cancelled by Pause leaves the
// view ahead of the image); before any render, the view as it stands.
ViewRecord imageView() {
    const synth::ImageSourceRecord &s = synth::ImageSource;
    if (s.kind == synth::ImageKind::none) {
        return params::sceneView();
    }
    return s.view;
}

void onVideoModeSet(std::uint16_t mode) {
    const bool open = (mode & pc::modeNumberBits) == pc::graphicsMode640x480;
    if (open) {
        std::lock_guard guard(viewLock);
        if (viewGiven) {
            params::setSceneView(givenView);
            viewGiven = false;
        }
        shownView = params::sceneView();
        ++viewChanges;
    }
    MAIN_THREAD_ASYNC_EM_ASM({ Module.quelborScreen($0); }, open ? 1 : 0);
}

// The speaker's gate and divisor, stamped with the time of the port write, so that the page
// plays every tone for exactly as long as its gate stayed open.
void onSpeakerChanged() {
    const pc::SpeakerState speaker = pc::speakerState();
    const bool sounding = pc::speakerSounding(speaker);
    const double hz = static_cast<double>(pc::timerInputHz) /
                      (speaker.divisor == 0 ? 65536.0 : static_cast<double>(speaker.divisor));
    MAIN_THREAD_ASYNC_EM_ASM({ Module.quelborSpeaker($0, $1, $2); }, emscripten_get_now(),
                             sounding ? 1 : 0, hz);
}

// Display memory changes only while the system copies an image to the screen, on its thread.
void onDisplayChanged() {
    const ViewRecord view = imageView();
    std::lock_guard guard(viewLock);
    if (std::memcmp(&view, &shownView, sizeof view) != 0) {
        shownView = view;
        ++viewChanges;
    }
}

// The window's title (the stone, the view, "rendering"): the page's title. The text lasts only
// for the call, so the page takes it before the system goes on.
void onTitleChanged(const char *title) {
    MAIN_THREAD_EM_ASM({ Module.quelborTitle(UTF8ToString($0)); }, title);
}

[[noreturn]] void onTerminate(int status) {
    std::fflush(nullptr);
    MAIN_THREAD_ASYNC_EM_ASM({ Module.quelborEnded($0, 1); }, status);
    if (onHostSide()) {
        // Out of the keyboard handler and back to the page, which drops the run.
        EM_ASM({ throw 'quelbor: the program has ended'; });
    }
    parkSystem();
}

void sendBytes(const std::vector<std::uint8_t> &bytes) {
    for (const std::uint8_t byte : bytes) {
        pc::keyboardSend(byte);
    }
    if (!bytes.empty()) {
        ++keyBatches;
        keysDelivered();
    }
}

} // namespace

void systemIdle(bool idle, std::uint32_t batchesSeen) {
    MAIN_THREAD_ASYNC_EM_ASM({ Module.quelborIdle($0, $1); }, idle ? 1 : 0, batchesSeen);
}

std::uint32_t keyBatchesSent() {
    return keyBatches.load();
}

void programReturned(int status) {
    std::fflush(nullptr);
    MAIN_THREAD_ASYNC_EM_ASM({ Module.quelborEnded($0, 0); }, status);
}

} // namespace host::web

using namespace host::web;

extern "C" {

// Before the run: the stone (the tick count that seeds the field; negative: the clock's count
// now, as the program would read it) and, if given, the view. Returns the stone number.
EMSCRIPTEN_KEEPALIVE std::uint32_t quelbor_prepare(int stone, int hasView, float x, float y,
                                                   float z, float phi, float the, float zoom) {
    host::lineBufferedOutput();
    pc::powerOn();
    std::uint32_t ticks = 0;
    if (stone < 0) {
        ticks = pc::readLinear32(pc::tickCountAddress);
    } else {
        ticks = static_cast<std::uint32_t>(stone);
    }
    pc::holdTickCount(ticks);
    {
        std::lock_guard guard(viewLock);
        viewGiven = hasView != 0;
        givenView = ViewRecord{x, y, z, phi, the, zoom};
    }
    host::keys::forgetKeys();
    keyBatches = 0;
    pc::FrontEnd hooks = frontEndHooks();
    hooks.terminate = onTerminate;
    hooks.videoModeSet = onVideoModeSet;
    hooks.speakerChanged = onSpeakerChanged;
    hooks.displayChanged = onDisplayChanged;
    hooks.titleChanged = onTitleChanged;
    pc::attachFrontEnd(hooks);
    return ticks;
}

EMSCRIPTEN_KEEPALIVE void quelbor_run() {
    startSystem(arguments);
}

// One key event by its KeyboardEvent.code; false when the code names no key of the PC.
EMSCRIPTEN_KEEPALIVE int quelbor_key(const char *code, int down, int repeat, int numLock) {
    const host::keys::KeyNumber key = host::keys::keyForCode(code);
    if (key == 0) {
        return 0;
    }
    std::vector<std::uint8_t> bytes;
    host::keys::scanBytes(key, down != 0, repeat != 0, numLock != 0, bytes);
    sendBytes(bytes);
    return 1;
}

// How many batches of key bytes have gone to the keyboard controller (the page compares it with
// what a halt reports, to know when the program has seen every key it sent).
EMSCRIPTEN_KEEPALIVE std::uint32_t quelbor_key_batches() {
    return keyBatches.load();
}

// The page lost the focus: no key stays held.
EMSCRIPTEN_KEEPALIVE void quelbor_release_keys() {
    std::vector<std::uint8_t> bytes;
    host::keys::releaseAllKeys(bytes);
    sendBytes(bytes);
}

// How often display memory or the DAC changed: the page draws a new frame when this moves.
EMSCRIPTEN_KEEPALIVE std::uint32_t quelbor_display_changes() {
    return pc::displayChanges();
}

// The screen as RGBA bytes, each pixel's DAC register at the brightness the window gives it.
EMSCRIPTEN_KEEPALIVE std::uint8_t *quelbor_frame() {
    pc::displaySnapshot(0, pixels.data(), width * height);
    const pc::DacRegisters dac = pc::dacSnapshot();
    const bool sixBits = pc::dacWidth() == 6;
    std::array<std::array<std::uint8_t, 4>, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            colours[i][c] =
                static_cast<std::uint8_t>(host::colours::shownLevel(dac[i][c], sixBits));
        }
        colours[i][3] = 255;
    }
    for (int i = 0; i < width * height; ++i) {
        std::memcpy(&frameRgba[4 * i], colours[pixels[i]].data(), 4);
    }
    return frameRgba.data();
}

// The view of the image on the screen into out[0..5] (X, Y, Z, Phi, The, Zoom); returns a count
// that moves whenever it changes.
EMSCRIPTEN_KEEPALIVE std::uint32_t quelbor_view(float *out) {
    std::lock_guard guard(viewLock);
    for (int i = 0; i < params::viewValueCount; ++i) {
        out[i] = shownView.*params::viewValues[i];
    }
    return viewChanges;
}

} // extern "C"
