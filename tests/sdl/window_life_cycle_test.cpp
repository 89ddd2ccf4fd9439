// window_life_cycle_test.cpp -- the quelbor binary in a real window under a private X server, keys
// sent with xdotool, the screen read with ImageMagick and the sound captured by SDL's disk driver
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "sound_analysis.h"
#include "support/temp_dir.h"
#include "x_display.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char *const banner = "quelbor 1.00";

class Window : public sdltest::XServerTest {
  protected:
    void TearDown() override {
        if (child_.pid > 0) {
            sdltest::waitFor(child_, 0ms); // kills it: a test that failed midway
        }
    }

    sdltest::XServer &x() { return *xserver_; }
    std::string display() const { return std::string("DISPLAY=") + xserver_->name(); }

    // Starts the binary on the private display with a scene in the current directory.
    void start(const std::vector<std::string> &args, std::vector<std::string> env = {}) {
        env.push_back(display());
        if (std::none_of(env.begin(), env.end(), [](const std::string &e) {
                return e.rfind("SDL_AUDIODRIVER=", 0) == 0;
            })) {
            env.push_back("SDL_AUDIODRIVER=dummy");
        }
        child_ = sdltest::startQuelbor(args, env, {"WAYLAND_DISPLAY"}, dir_.path() / "stdout.txt");
    }
    unsigned long waitForWindow() {
        const unsigned long window = x().waitForWindow("quelbor", 20s);
        EXPECT_NE(window, 0u) << "no window titled quelbor";
        // Let start-up finish: a key tapped while the main loop is not yet polling goes down
        // and up before any pass sees it held, as on the original machine.
        std::this_thread::sleep_for(500ms);
        return window;
    }
    void xdotool(unsigned long window, const std::string &keys) {
        const std::string id = std::to_string(window);
        sdltest::runWithDisplay(x().name(),
                                std::string("xdotool windowfocus --sync ") + id + " " + keys);
    }
    // A press as a person makes it: a key held for a moment, so that a pass of the main loop sees
    // it held even on a busy machine (an instantaneous tap can fall between two passes).
    void press(unsigned long window, const std::string &key, const char *hold = "0.08") {
        xdotool(window, "keydown " + key + " sleep " + hold + " keyup " + key);
    }
    int finish(std::chrono::milliseconds timeout = 30s) {
        return sdltest::waitFor(child_, timeout);
    }
    std::string output() const { return testsupport::readFile(dir_.path() / "stdout.txt"); }

    testsupport::TempDir dir_;
    sdltest::Child child_;
};

TEST_F(Window, NothingOpensForTheUsageTheErrorOrAMissingConfiguration) {
    struct Case {
        std::vector<std::string> args;
        bool scene;
        int status;
        std::string text; // expected at the end of the output
    };
    const Case cases[] = {
        {{}, true, 0, "Usage: quelbor [outfile.TGA] \n"},
        {{"A.TGA", "B.TGA"}, true, 0, "Error in parameter! \n"},
        {{"OUT.TGA"},
         false,
         1,
         "Cannot read STONE.CFG in " + fs::current_path().string() +
             ": No such file or directory\n"},
    };
    const int before = x().windowsCreated();
    for (const Case &c : cases) {
        fs::remove("STONE.CFG");
        if (c.scene) {
            testsupport::writeScene();
        }
        start(c.args);
        const int status = finish(10s);
        EXPECT_EQ(status, c.status) << c.text;
        const std::string text = output();
        ASSERT_GE(text.size(), c.text.size()) << text;
        EXPECT_EQ(text.substr(text.size() - c.text.size()), c.text);
    }
    EXPECT_EQ(x().windowsCreated(), before) << "no window, not even for a moment";
}

TEST_F(Window, OpensOnClearedMemoryAtStartUpAndEscEndsTheProgramWithTheWindowGone) {
    testsupport::writeScene();
    start({"OUT.TGA"});
    const unsigned long window = waitForWindow();
    ASSERT_NE(window, 0u);
    std::this_thread::sleep_for(300ms);
    const sdltest::Picture shot = sdltest::screenshot(x().name(), window, "start.ppm");
    ASSERT_EQ(shot.width, 1280) << "twice 640x480 on a 1600x1200 screen";
    ASSERT_EQ(shot.height, 960);
    // Cleared display memory is index 0 everywhere: one colour, palette entry 0's.
    const std::string palette = testsupport::rampPalette();
    int wrong = 0;
    for (int i = 0; i < shot.width * shot.height; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int level = palette[c] & 0x3F;
            wrong += shot.rgb[i * 3 + c] != level * 4 + level / 16 ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "no image before the first render";

    xdotool(window, "key Escape");
    EXPECT_EQ(finish(), 0);
    const std::string text = output();
    EXPECT_NE(text.find(banner), std::string::npos) << text;
    EXPECT_TRUE(x().windowsTitled("quelbor").empty());
    EXPECT_TRUE(fs::exists("STONE.ERR"));
}

TEST_F(Window, CloseButtonEndsTheProgramAsEscWouldEvenWithAKeyHeld) {
    testsupport::writeScene();
    start({"OUT.TGA"});
    const unsigned long window = waitForWindow();
    ASSERT_NE(window, 0u);
    // Left Ctrl held sits in the first slot, where an Esc behind it would be ignored.
    xdotool(window, "keydown Control_L");
    std::this_thread::sleep_for(300ms);
    x().sendClose(window);
    const int status = finish(15s);
    sdltest::runWithDisplay(x().name(), "xdotool keyup Control_L");
    EXPECT_EQ(status, 0);
    EXPECT_NE(output().find(banner), std::string::npos) << output();
    EXPECT_TRUE(x().windowsTitled("quelbor").empty());
}

TEST_F(Window, WithoutAnyDisplayOneLineSaysWhyAndTheStatusIsOne) {
    testsupport::writeScene();
    child_ = sdltest::startQuelbor({"OUT.TGA"}, {}, {"DISPLAY", "WAYLAND_DISPLAY"},
                                   dir_.path() / "stdout.txt");
    EXPECT_EQ(finish(15s), 1);
    const std::string text = output();
    const std::string prefix = "The window could not be opened: ";
    const std::size_t at = text.find(prefix);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at);
    EXPECT_GT(line.size(), prefix.size() + 1) << "SDL's reason follows";
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line, and the last";
}

struct Targa {
    std::vector<std::uint8_t> indices; // top row first
};

// The colour-mapped TGA as its header describes it (origin bit honoured).
Targa readTarga(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    Targa targa;
    if (bytes.size() < 18) {
        return targa;
    }
    const std::size_t mapEntries = bytes[5] | bytes[6] << 8;
    const std::size_t mapBytes = mapEntries * ((bytes[7] + 7) / 8);
    const int width = bytes[12] | bytes[13] << 8;
    const int height = bytes[14] | bytes[15] << 8;
    const bool topFirst = (bytes[17] & 0x20) != 0;
    const std::size_t start = 18 + bytes[0] + mapBytes;
    if (bytes[2] != 1 || width != 640 || height != 480 || bytes.size() < start + 307200) {
        return targa;
    }
    targa.indices.resize(307200);
    for (int row = 0; row < 480; ++row) {
        const int from = topFirst ? row : 479 - row;
        std::copy_n(bytes.begin() + static_cast<long>(start) + from * 640, 640,
                    targa.indices.begin() + row * 640);
    }
    return targa;
}

TEST_F(Window, ShownFrameIsTheSavedImageThroughThePalette) {
    testsupport::writeScene();
    const std::string palette = testsupport::rampPalette();
    start({"SHOT.TGA"});
    const unsigned long window = waitForWindow();
    ASSERT_NE(window, 0u);
    press(window, "Up", "0.02");
    std::this_thread::sleep_for(500ms);
    press(window, "Return");
    std::this_thread::sleep_for(500ms);
    // F10 stays down until its file is there: a key that goes down and up while the render still
    // runs is never seen held (a slow build may still be rendering).
    xdotool(window, "keydown F10");
    fs::path saved;
    for (int i = 0; i < 600 && saved.empty(); ++i) {
        for (const auto &entry : fs::directory_iterator(".")) {
            if (entry.path().extension() == ".TGA" && entry.file_size() == 307986) {
                saved = entry.path();
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    xdotool(window, "keyup F10");
    ASSERT_FALSE(saved.empty()) << "no image was saved";
    std::this_thread::sleep_for(500ms);
    const sdltest::Picture shot = sdltest::screenshot(x().name(), window, "frame.ppm");
    xdotool(window, "key Escape");
    EXPECT_EQ(finish(), 0);

    const Targa targa = readTarga(saved);
    ASSERT_EQ(targa.indices.size(), 307200u);
    EXPECT_GT(std::set<std::uint8_t>(targa.indices.begin(), targa.indices.end()).size(), 8u)
        << "a stone, not a blank";
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 960);
    int wrong = 0;
    for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const int index = targa.indices[(y / 2) * 640 + x / 2];
            for (int c = 0; c < 3; ++c) {
                const int level = static_cast<std::uint8_t>(palette[index * 3 + c]) & 0x3F;
                if (shot.at(x, y)[c] != level * 4 + level / 16) {
                    ++wrong;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "screen pixels unlike the saved image through the palette";
}

TEST_F(Window, EachPreviewSoundsOneToneAndAFullRenderThirty) {
    testsupport::writeScene();
    const fs::path capture = dir_.path() / "sound.raw";
    start({"OUT.TGA"},
          {"SDL_AUDIODRIVER=disk", std::string("SDL_DISKAUDIOFILE=") + capture.string()});
    const unsigned long window = waitForWindow();
    ASSERT_NE(window, 0u);
    const auto burstsAfterQuiet = [&] {
        // The sound settles: no new tone for half a second.
        std::size_t count = 0;
        int quiet = 0;
        for (int i = 0; i < 300 && quiet < 5; ++i) {
            std::this_thread::sleep_for(100ms);
            const std::size_t now =
                sdltest::analyseSound(sdltest::readSamples(capture)).bursts.size();
            quiet = (now == count && now > 0) ? quiet + 1 : 0;
            count = now;
        }
        return count;
    };
    // A short press of Up: a preview on every pass that sees it held, one tone each.
    press(window, "Up", "0.02");
    const std::size_t previews = burstsAfterQuiet();
    ASSERT_GE(previews, 1u) << "no preview tone";
    // Enter held for less than a render: one full render, thirty tones.
    press(window, "Return");
    const std::size_t all = burstsAfterQuiet();
    xdotool(window, "key Escape");
    EXPECT_EQ(finish(), 0);
    const sdltest::SoundReport report = sdltest::analyseSound(sdltest::readSamples(capture));
    std::string seen;
    for (const sdltest::Burst &burst : report.bursts) {
        seen += std::string(" ") + std::to_string(burst.start) + "+" + std::to_string(burst.length);
    }
    ASSERT_EQ(all, previews + 30) << "thirty tones of the full render; heard (sample+length):"
                                  << seen;
    ASSERT_EQ(report.bursts.size(), all);
    double totalMs = 0;
    for (std::size_t i = 0; i < report.bursts.size(); ++i) {
        const double ms = report.bursts[i].length * 1000.0 / sdltest::captureRate;
        totalMs += ms;
        // None lost or shortened. A loaded machine may hold a gate open well past its 10 ms (the
        // wait ends late); two tones run together would already have failed the count.
        EXPECT_GE(ms, 9.0) << "tone " << i;
        EXPECT_LE(ms, 100.0) << "tone " << i;
    }
    EXPECT_NEAR(report.frequencyHz, 200.03, 1.0);
    std::printf("%zu tones, %.1f ms of sound, %.2f Hz\n", report.bursts.size(), totalMs,
                report.frequencyHz);
}

} // namespace

namespace {

TEST_F(Window, CtrlAltDeleteLeavesAtOnceFromTheHostThread) {
    testsupport::writeScene();
    start({"OUT.TGA"});
    const unsigned long window = waitForWindow();
    ASSERT_NE(window, 0u);
    xdotool(window, "key ctrl+alt+Delete");
    EXPECT_EQ(finish(15s), 0);
    EXPECT_EQ(output().find(banner), std::string::npos) << "no banner on the emergency exit";
    EXPECT_TRUE(x().windowsTitled("quelbor").empty());
}

} // namespace
