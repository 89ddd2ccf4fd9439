// live_host_test.cpp -- the SDL host in this process, under a private X server: what the window
// shows, how fast a frame reaches it, and what the speaker sounds
//
// Each test runs a small program of its own on the system thread in place of the stone generator;
// it drives the machine services and display output as the generator does and looks at the X
// server from there while the host thread serves the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "host/sdl/screen.h"
#include "host/sdl/sdl_front_end.h"
#include "machine/display.h"
#include "machine/machine.h"
#include "params/palette_file.h"
#include "pc/devices/display_memory.h"
#include "sound_analysis.h"
#include "support/temp_dir.h"
#include "synth/image_buffer.h"
#include "x_display.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

sdltest::XServer *server = nullptr;
std::filesystem::path workDir;

class LiveHost : public sdltest::XServerTest {
  protected:
    void SetUp() override {
        XServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        server = xserver_.get();
        workDir = dir_.path();
        setenv("DISPLAY", xserver_->name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        server = nullptr;
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    testsupport::TempDir dir_;
};

int runProgram(host::sdl::Program program) {
    char name[] = "quelbor";
    char *argv[] = {name, nullptr};
    return host::sdl::run(1, argv, program);
}

// Waits until the window has shown display memory as it stands now; the time it did, or
// nothing if it did not within a second.
std::optional<Clock::time_point> waitUntilShown() {
    const std::uint32_t changes = pc::displayChanges();
    const auto deadline = Clock::now() + 1s;
    while (Clock::now() < deadline) {
        const host::sdl::FrameStats stats = host::sdl::frameStats();
        if (stats.displayChanges >= changes && stats.frames > 0) {
            return stats.shownAt;
        }
        std::this_thread::sleep_for(100us);
    }
    return std::nullopt;
}

// A palette of 256 distinct colours, with bytes above 63 that the DAC cuts to their low bits.
void loadTestPalette() {
    for (int i = 0; i < 256; ++i) {
        params::PaletteTable.levels6[i * 3 + 0] = static_cast<std::uint8_t>(i % 64);
        params::PaletteTable.levels6[i * 3 + 1] = static_cast<std::uint8_t>((i / 4) % 64);
        params::PaletteTable.levels6[i * 3 + 2] = static_cast<std::uint8_t>(63 - i % 64);
    }
    params::PaletteTable.levels6[7 * 3 + 0] = 0x47; // shows as level 7
    params::PaletteTable.levels6[9 * 3 + 2] = 0xFF; // shows as level 63
}

std::array<std::uint8_t, 3> shownColour(int index) {
    std::array<std::uint8_t, 3> rgb{};
    for (int c = 0; c < 3; ++c) {
        const int level = params::PaletteTable.levels6[index * 3 + c] & 0x3F;
        rgb[c] = static_cast<std::uint8_t>(level * 4 + level / 16);
    }
    return rgb;
}

// No symmetry, and neighbouring pixels differ, so a shift, a flip or a smeared scale shows.
void fillTestImage(int seed) {
    for (int y = 0; y < synth::imageHeight; ++y) {
        for (int x = 0; x < synth::imageWidth; ++x) {
            synth::ImageBuffer[y * synth::imageWidth + x] =
                static_cast<std::uint8_t>((x * 5 + y * 11 + (x / 40) * (y / 30) + seed) % 256);
        }
    }
}

// Compares the image region of a screenshot with the image through the palette. Only screen
// pixels whose centre falls well inside one image pixel are compared (a non-whole scale rounds
// at the borders); returns the number of mismatches, and counts the pixels compared.
int mismatches(const sdltest::Picture &shot, int left, int top, double scale, long &compared) {
    int wrong = 0;
    compared = 0;
    const int w = static_cast<int>(640 * scale);
    const int h = static_cast<int>(480 * scale);
    for (int sy = top; sy < top + h; ++sy) {
        const double fy = (sy - top + 0.5) / scale;
        if (fy - static_cast<int>(fy) < 0.1 || fy - static_cast<int>(fy) > 0.9) {
            continue;
        }
        for (int sx = left; sx < left + w; ++sx) {
            const double fx = (sx - left + 0.5) / scale;
            if (fx - static_cast<int>(fx) < 0.1 || fx - static_cast<int>(fx) > 0.9) {
                continue;
            }
            const int index = synth::ImageBuffer[static_cast<int>(fy) * 640 + static_cast<int>(fx)];
            const std::array<std::uint8_t, 3> want = shownColour(index);
            ++compared;
            if (!std::equal(want.begin(), want.end(), shot.at(sx, sy))) {
                ++wrong;
            }
        }
    }
    return wrong;
}

bool blackOutside(const sdltest::Picture &shot, int left, int top, int w, int h) {
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const bool inside = x >= left && x < left + w && y >= top && y < top + h;
            const std::uint8_t *p = shot.at(x, y);
            if (!inside && (p[0] | p[1] | p[2]) != 0) {
                return false;
            }
        }
    }
    return true;
}

struct ScreenRun {
    sdltest::Picture first, resized, small, enlarged;
    std::vector<double> latencyMs, latencyAfterCopyMs;
    std::uint32_t idleFrames = 99;
    bool windowBeforeModeSet = true;
    bool windowGoneAfterLeave = false;
    bool shown = false;
};
ScreenRun screenRun;

int screenProgram(int, char **) {
    ScreenRun &r = screenRun;
    r.windowBeforeModeSet = !server->windowsTitled("quelbor").empty();
    machine::enterGraphicsMode();
    loadTestPalette();
    machine::loadScreenPalette(params::PaletteTable.levels6);
    fillTestImage(0);
    machine::presentImage(synth::ImageBuffer);
    r.shown = waitUntilShown().has_value();
    const unsigned long window = server->waitForWindow("quelbor", 5s);
    // A busy machine may take the shot before the server has drawn the presented frame: look
    // again for a while before calling the frame wrong.
    for (int attempt = 0; attempt < 20; ++attempt) {
        r.first = sdltest::screenshot(server->name(), window, workDir / "first.ppm");
        long compared = 0;
        if (r.first.width == 1280 && mismatches(r.first, 0, 0, 2.0, compared) == 0) {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }

    for (int i = 1; i <= 30; ++i) {
        fillTestImage(i);
        const Clock::time_point begin = Clock::now();
        machine::presentImage(synth::ImageBuffer);
        const Clock::time_point copied = Clock::now();
        const auto shownAt = waitUntilShown();
        if (shownAt) {
            r.latencyMs.push_back(
                std::chrono::duration<double, std::milli>(*shownAt - begin).count());
            r.latencyAfterCopyMs.push_back(
                std::chrono::duration<double, std::milli>(*shownAt - copied).count());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 7));
    }

    // Nothing changes: nothing is drawn.
    std::this_thread::sleep_for(200ms);
    const std::uint32_t framesBefore = host::sdl::frameStats().frames;
    std::this_thread::sleep_for(1s);
    r.idleFrames = host::sdl::frameStats().frames - framesBefore;

    const std::string id = std::to_string(window);
    // The window is kept inside the 1600x1200 screen, since a shot shows only what is on it.
    const auto resize = [&](const char *size, sdltest::Picture &shot, const char *file) {
        sdltest::runWithDisplay(server->name(),
                                "xdotool windowmove " + id + " 0 0 windowsize " + id + " " + size);
        std::this_thread::sleep_for(700ms);
        shot = sdltest::screenshot(server->name(), window, workDir / file);
    };
    resize("1000 600", r.resized, "resized.ppm");
    resize("480 300", r.small, "small.ppm");
    resize("1400 1050", r.enlarged, "enlarged.ppm");

    machine::leaveGraphicsMode();
    r.windowGoneAfterLeave = server->windowsTitled("quelbor").empty();
    return 7;
}

TEST_F(LiveHost, WindowShowsDisplayMemoryThroughTheDacAtWholeScalesAndInFourByThree) {
    screenRun = ScreenRun{};
    ASSERT_EQ(runProgram(screenProgram), 7);
    const ScreenRun &r = screenRun;
    EXPECT_FALSE(r.windowBeforeModeSet) << "no window before the mode set";
    EXPECT_TRUE(r.windowGoneAfterLeave) << "text mode closes the window";
    ASSERT_TRUE(r.shown);

    // 1600x1200 desktop: the window opens at twice 640x480.
    ASSERT_EQ(r.first.width, 1280);
    ASSERT_EQ(r.first.height, 960);
    long compared = 0;
    fillTestImage(0); // the image of the first shot
    EXPECT_EQ(mismatches(r.first, 0, 0, 2.0, compared), 0);
    EXPECT_EQ(compared, 1280L * 960L);

    fillTestImage(30); // the image of the later shots
    // 1000x600: scale 1.25 would fit, but a whole scale is kept while one fits.
    ASSERT_EQ(r.resized.width, 1000);
    ASSERT_EQ(r.resized.height, 600);
    EXPECT_EQ(mismatches(r.resized, 180, 60, 1.0, compared), 0);
    EXPECT_EQ(compared, 640L * 480L);
    EXPECT_TRUE(blackOutside(r.resized, 180, 60, 640, 480));

    // 480x300 is smaller than the image: 4:3 at scale 0.625, 400x300, in the middle.
    ASSERT_EQ(r.small.width, 480);
    ASSERT_EQ(r.small.height, 300);
    EXPECT_EQ(mismatches(r.small, 40, 0, 0.625, compared), 0);
    EXPECT_GT(compared, 60000);
    EXPECT_TRUE(blackOutside(r.small, 40, 0, 400, 300));

    // 1400x1050, more than twice the image but short of three times: scale 2, a black frame.
    ASSERT_EQ(r.enlarged.width, 1400);
    ASSERT_EQ(r.enlarged.height, 1050);
    EXPECT_EQ(mismatches(r.enlarged, 60, 45, 2.0, compared), 0);
    EXPECT_TRUE(blackOutside(r.enlarged, 60, 45, 1280, 960));

    EXPECT_EQ(r.idleFrames, 0u) << "an unchanged screen is not redrawn";
    ASSERT_EQ(r.latencyMs.size(), 30u);
    std::vector<double> sorted = r.latencyMs;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> afterCopy = r.latencyAfterCopyMs;
    std::sort(afterCopy.begin(), afterCopy.end());
    std::printf("presentImage start to frame presented: median %.2f ms, max %.2f ms; "
                "from the end of the copy: median %.2f ms\n",
                sorted[15], sorted.back(), afterCopy[15]);
}

// How long each gate stayed open, as the system thread saw it: at least shortest, at most longest.
struct GateTimes {
    double shortestMs, longestMs;
};
std::vector<GateTimes> gateTimes;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

int toneProgram(int, char **) {
    machine::enterGraphicsMode();
    std::this_thread::sleep_for(100ms);
    // Tones as the renderers sound them, with gaps from a fraction of a millisecond up.
    const std::chrono::microseconds gaps[] = {300us, 1000us, 5000us, 20000us, 2000us};
    for (int i = 0; i < 31; ++i) {
        const Clock::time_point beforeOn = Clock::now();
        machine::toneOn(200);
        const Clock::time_point afterOn = Clock::now();
        machine::delayMs(10);
        const Clock::time_point beforeOff = Clock::now();
        machine::toneOff();
        const Clock::time_point afterOff = Clock::now();
        gateTimes.push_back({msBetween(afterOn, beforeOff), msBetween(beforeOn, afterOff)});
        std::this_thread::sleep_for(gaps[i % 5]);
    }
    std::this_thread::sleep_for(100ms);
    machine::leaveGraphicsMode();
    return 0;
}

TEST_F(LiveHost, SpeakerSoundsEachToneForAsLongAsItsGateStayedOpenAtTheTimersPitch) {
    const std::filesystem::path capture = workDir / "sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    gateTimes.clear();
    ASSERT_EQ(runProgram(toneProgram), 0);
    const sdltest::SoundReport report = sdltest::analyseSound(sdltest::readSamples(capture));
    ASSERT_EQ(report.bursts.size(), 31u);
    ASSERT_EQ(gateTimes.size(), 31u);
    double totalMs = 0;
    for (std::size_t i = 0; i < report.bursts.size(); ++i) {
        const sdltest::Burst &burst = report.bursts[i];
        const double ms = burst.length * 1000.0 / sdltest::captureRate;
        totalMs += ms;
        // Within a millisecond of the port writes; a loaded machine may hold a gate open longer
        // than the 10 ms asked for, and the sound then lasts as long.
        EXPECT_GE(ms, gateTimes[i].shortestMs - 1.0) << "tone " << i << " at " << burst.start;
        EXPECT_LE(ms, gateTimes[i].longestMs + 1.0) << "tone " << i << " at " << burst.start;
        EXPECT_GE(ms, 9.0) << "tone " << i << " shortened";
        EXPECT_TRUE(burst.startsHigh) << "tone " << i;
        // The control word restarts the wave: its first half period is never cut short. It may
        // run a little long when the gate opened a moment before the restart, on the old count.
        EXPECT_GE(burst.firstHalfPeriod, 119.0) << "tone " << i;
        EXPECT_LE(burst.firstHalfPeriod, 144.0) << "tone " << i;
    }
    // 1193180 / 5965
    EXPECT_NEAR(report.frequencyHz, 200.03, 1.0);
    std::printf("31 tones, %.1f ms of sound in all, %.2f Hz\n", totalMs, report.frequencyHz);
}

} // namespace

namespace {

// A keyboard handler of the test's own: keeps every byte the controller delivers.
std::vector<std::uint8_t> bytesSeen;
std::mutex bytesLock;

void recordingHandler() {
    const std::uint8_t byte = machine::readKeyboardPort();
    {
        std::lock_guard guard(bytesLock);
        bytesSeen.push_back(byte);
    }
    machine::sendEndOfInterrupt();
}

struct AltEnterRun {
    bool fullAfterFirst = false;
    bool fullAfterSecond = true;
    std::vector<std::uint8_t> bytes;
};
AltEnterRun altEnterRun;

int altEnterProgram(int, char **) {
    const machine::FarPointer saved = machine::getInterruptVector(9);
    machine::setInterruptVector(9, recordingHandler);
    machine::enterGraphicsMode();
    const unsigned long window = server->waitForWindow("quelbor", 5s);
    const std::string keys =
        std::string("xdotool windowfocus --sync ") + std::to_string(window) + " key ";
    sdltest::runWithDisplay(server->name(), keys + "alt+Return");
    std::this_thread::sleep_for(500ms);
    altEnterRun.fullAfterFirst = host::sdl::frameStats().fullScreen;
    sdltest::runWithDisplay(server->name(), keys + "alt+Return");
    std::this_thread::sleep_for(500ms);
    altEnterRun.fullAfterSecond = host::sdl::frameStats().fullScreen;
    sdltest::runWithDisplay(server->name(), keys + "Return");
    std::this_thread::sleep_for(300ms);
    machine::leaveGraphicsMode();
    machine::setInterruptVector(9, saved);
    std::lock_guard guard(bytesLock);
    altEnterRun.bytes = bytesSeen;
    return 0;
}

TEST_F(LiveHost, AltEnterTogglesFullScreenAndItsEnterNeverReachesTheKeyboard) {
    altEnterRun = AltEnterRun{};
    bytesSeen.clear();
    ASSERT_EQ(runProgram(altEnterProgram), 0);
    EXPECT_TRUE(altEnterRun.fullAfterFirst);
    EXPECT_FALSE(altEnterRun.fullAfterSecond);
    // Alt goes down and up both times; only the plain Enter at the end is typed.
    EXPECT_EQ(altEnterRun.bytes, (std::vector<std::uint8_t>{0x38, 0xB8, 0x38, 0xB8, 0x1C, 0x9C}));
}

} // namespace
