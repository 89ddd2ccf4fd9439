// display_watch.cpp -- Xlib's I/O error handler, set in the copy of Xlib that SDL has loaded
//
// SDL loads Xlib itself when it picks the X11 driver; the host takes that very copy (never loading
// one of its own, so a machine without X still runs on another driver) and uses only Xlib's types
// and its handler setting.
#include "host/sdl/display_watch.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace host::sdl {
namespace {

std::atomic<void (*)(const char *)> lostCall{nullptr};

// Xlib (over XCB) leaves no telling errno behind here: the server ended, or the link to it did.
int connectionBroken(Display *display) {
    const char *name = display != nullptr ? DisplayString(display) : nullptr;
    char reason[256];
    std::snprintf(reason, sizeof reason, "the connection to the X server %s broke",
                  name != nullptr && name[0] != '\0' ? name : "(unnamed)");
    lostCall.load()(reason);
    return 0; // not reached
}

} // namespace

void watchDisplay(void (*lost)(const char *reason)) {
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    const auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (setHandler != nullptr) {
        lostCall = lost;
        setHandler(connectionBroken);
    }
    dlclose(xlib); // SDL keeps its own hold on the library
}

} // namespace host::sdl
