// screen.cpp -- window, renderer and the 640x480 texture fed from display memory and the DAC
#include "host/sdl/screen.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>

#include "host/common/dac_colours.h"
#include "host/sdl/display_watch.h"
#include "pc/devices/display_memory.h"
#include "pc/devices/vga_dac.h"

namespace host::sdl {
namespace {

constexpr int width = 640;
constexpr int height = 480;

SDL_Window *window = nullptr;
SDL_Renderer *renderer = nullptr;
SDL_Texture *texture = nullptr;
std::string ScreenTitle = "quelbor";
std::array<std::uint8_t, width * height> pixels{};
std::array<std::uint32_t, width * height> frame{};

std::mutex statsLock;
FrameStats stats{};

// The largest whole-number scale that leaves a tenth of the desktop free, at least 1.
int startingScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return 1;
    }
    const int scale = std::min(usable.w * 9 / 10 / width, usable.h * 9 / 10 / height);
    return std::max(scale, 1);
}

// 4:3 in the middle of the drawable area: a whole-number scale when 640x480 fits, else the
// largest that fits. Drawable pixels, not window points, so HiDPI screens are filled sharply.
SDL_Rect imageRect() {
    int outW = width;
    int outH = height;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    double scale = std::min(static_cast<double>(outW) / width, static_cast<double>(outH) / height);
    if (scale >= 1.0) {
        scale = std::floor(scale);
    }
    const int w = std::max(1, static_cast<int>(width * scale));
    const int h = std::max(1, static_cast<int>(height * scale));
    return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

void takeFrame() {
    const std::uint32_t changes = pc::displayChanges();
    pc::displaySnapshot(0, pixels.data(), width * height);
    const pc::DacRegisters dac = pc::dacSnapshot();
    const bool sixBits = pc::dacWidth() == 6;
    std::array<std::uint32_t, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        std::uint32_t argb = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t level = dac[i][c];
            const std::uint32_t value = host::colours::shownLevel(level, sixBits);
            argb |= value << (16 - 8 * c);
        }
        colours[i] = argb;
    }
    for (int i = 0; i < width * height; ++i) {
        frame[i] = colours[pixels[i]];
    }
    SDL_UpdateTexture(texture, nullptr, frame.data(), width * 4);
    std::lock_guard guard(statsLock);
    stats.displayChanges = changes;
}

// SDL falls back on drivers that show nothing (offscreen, dummy), where the program would run
// blind; only a driver asked for by name may be one of those.
bool startVideo() {
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) {
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    std::string reasons;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") {
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started) {
            return true;
        }
        reasons += (reasons.empty() ? "" : "; ") + name + ": " + SDL_GetError();
    }
    SDL_SetError("no display found (%s)", reasons.c_str());
    return false;
}

} // namespace

bool openScreen(void (*displayLost)(const char *reason)) {
    if (window != nullptr) {
        return true;
    }
    if (!startVideo()) {
        return false;
    }
    watchDisplay(displayLost);
    const int scale = startingScale();
    window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                              height * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window != nullptr) {
        SDL_SetWindowMinimumSize(window, width / 4, height / 4);
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer == nullptr) {
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (renderer != nullptr) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    width, height);
    }
    if (texture == nullptr) {
        // Keep SDL's reason for the message; closing may overwrite it.
        const std::string reason = SDL_GetError();
        closeScreen();
        SDL_SetError("%s", reason.c_str());
        return false;
    }
    // Sharp pixels at every scale, whole-number or not.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    // The first frame is taken while the window is hidden: once it shows, it takes keys, and the
    // host must be back at its events at once.
    takeFrame();
    // Shown and named only now: a renderer may have the window made anew for its own pixel
    // format, and whoever looks for the window by its title should find the one on the screen.
    SDL_ShowWindow(window);
    SDL_SetWindowTitle(window, ScreenTitle.c_str());
    return true;
}

void setScreenTitle(const char *title) {
    ScreenTitle = title;
    if (window != nullptr) {
        SDL_SetWindowTitle(window, ScreenTitle.c_str());
    }
}

void closeScreen() {
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool screenOpen() {
    return texture != nullptr;
}

void showFrame(bool contentsChanged) {
    if (!screenOpen()) {
        return;
    }
    if (contentsChanged) {
        takeFrame();
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect rect = imageRect();
    SDL_RenderCopy(renderer, texture, nullptr, &rect);
    SDL_RenderPresent(renderer);
    std::lock_guard guard(statsLock);
    ++stats.frames;
    stats.shownAt = std::chrono::steady_clock::now();
}

void toggleFullScreen() {
    if (window == nullptr) {
        return;
    }
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    std::lock_guard guard(statsLock);
    stats.fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

FrameStats frameStats() {
    std::lock_guard guard(statsLock);
    return stats;
}

} // namespace host::sdl
