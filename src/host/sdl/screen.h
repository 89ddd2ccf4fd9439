// screen.h -- the window that shows display memory through the DAC
//
// Opened when the video BIOS sets 640x480 with 256 colours, closed on any other mode. The image
// keeps its 4:3 shape at any window size, scaled by a whole number whenever that fits, with sharp
// pixels; frames go out at the display's refresh, whole. All calls on the host's main thread.
#pragma once
#include <chrono>
#include <cstdint>

namespace host::sdl {

// The window shows with display memory as it stands; false, with SDL_GetError saying why, when no
// window can be had (no display at all).
// displayLost: what a display that goes away from now on calls (display_watch.h); never returns.
bool openScreen(void (*displayLost)(const char *reason));
void closeScreen();
bool screenOpen();

// Shows the frame; takes display memory and the DAC afresh first when they changed.
void showFrame(bool contentsChanged);
void toggleFullScreen();

// The window's title from now on ("quelbor" until the program names it), also for a window
// opened later.
void setScreenTitle(const char *title);

// For measurements: the frames shown, and the display memory change count that the last one
// showed, with the time its present returned.
struct FrameStats {
    std::uint32_t frames;
    std::uint32_t displayChanges;
    std::chrono::steady_clock::time_point shownAt;
    bool fullScreen; // as SDL holds it after the last toggle
};
FrameStats frameStats();

} // namespace host::sdl
