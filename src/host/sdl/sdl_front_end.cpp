// sdl_front_end.cpp -- the live host: thread hand-over, event loop, mode changes and the way out
//
// The system thread asks the host for four things, through a small mailbox: a mode change (it
// waits until the window is open or closed, so nothing is drawn into a window not yet there), the
// end of the run (it never comes back), a redraw and a new window title (it waits for neither).
// While a window is open the host sleeps in SDL_WaitEvent and is woken by an SDL user event;
// without one it sleeps on a condition variable, so that no display is touched before the first
// mode set.
#include "host/sdl/sdl_front_end.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/driver.h"
#include "host/common/line_output.h"
#include "host/sdl/library_noise.h"
#include "host/sdl/scan_codes.h"
#include "host/sdl/screen.h"
#include "host/sdl/speaker.h"
#include "machine/machine.h"
#include "params/printable.h"
#include "pc/bios/dos.h"
#include "pc/bios/video_bios.h"
#include "pc/devices/interrupts.h"
#include "pc/front_end.h"

namespace host::sdl {
namespace {

constexpr std::uint8_t escapeMake = 0x01;

// What the system thread and the host thread pass each other. Every field but redrawPending,
// displayLost, wakeEvent and hostThread is guarded by lock; the last two are set by the host
// thread alone.
struct MailboxRecord {
    std::mutex lock;
    std::condition_variable mailboxChanged;
    std::uint32_t modeRequests = 0;
    std::uint32_t modeRequestsDone = 0;
    std::uint16_t requestedMode = 0;
    bool endRequested = false;
    int endStatus = 0;
    bool programReturned = false;
    int programStatus = 0;
    std::string title; // the latest title the program set, while titlePending
    bool titlePending = false;
    bool wakeBySdlEvent = false; // the window is open: the host waits in SDL_WaitEvent
    Uint32 wakeEvent = 0;
    std::thread::id hostThread;
    std::atomic<bool> redrawPending{false};
    std::atomic<bool> displayLost{false}; // the X server went away: no more of SDL's video
};

// Built in place and never destroyed: the system thread may be asleep on the condition variable
// when the process ends, and destroying one that has a waiter blocks for ever.
alignas(MailboxRecord) unsigned char mailboxStorage[sizeof(MailboxRecord)];
MailboxRecord &Mailbox = *new (mailboxStorage) MailboxRecord;

// Every field touched here is guarded by Mailbox.lock, held by the caller.
void wakeHost() {
    Mailbox.mailboxChanged.notify_all();
    if (Mailbox.wakeBySdlEvent) {
        SDL_Event event{};
        event.type = Mailbox.wakeEvent;
        SDL_PushEvent(&event);
    }
}

[[noreturn]] void endProcess(int status) {
    // With the display gone, every video call would meet the broken connection again; ending the
    // process closes the window's connection and the sound device with it.
    if (!Mailbox.displayLost) {
        closeScreen();
        closeSpeaker();
        SDL_Quit();
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

// The display went away under the window, met by this thread (the host's, or the system's while
// it wakes the host). The system may be anywhere, asleep in its halt or in the middle of a save:
// the run ends through the program's own exit, which discards an unfinished save, and the end of
// the process then leaves the display alone.
[[noreturn]] void displayLost(const char *reason) {
    if (Mailbox.displayLost.exchange(true)) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1)); // the other thread is ending it
        }
    }
    std::printf("The display was lost: %s\n", params::printable(reason).c_str());
    machine::exit(1);
}

void setMode(std::uint16_t mode) {
    if ((mode & pc::modeNumberBits) != pc::graphicsMode640x480) {
        {
            std::lock_guard guard(Mailbox.lock);
            Mailbox.wakeBySdlEvent = false;
        }
        closeScreen();
        return;
    }
    const bool opening = !screenOpen();
    if (opening) {
        hushLibraries();
        // The sound device before the window: opening it can take a tenth of a second, and a key
        // tapped while the window is up but this thread not yet back at its events would reach
        // the keyboard as press and release at once, too close together for a pass to see it.
        openSpeaker();
        const bool opened = openScreen(displayLost);
        unhushLibraries();
        if (!opened) {
            // The reason may quote DISPLAY as the user set it: no control byte reaches the
            // terminal.
            std::printf("The window could not be opened: %s\n",
                        params::printable(SDL_GetError()).c_str());
            // DOS's end of program: files flushed, then terminate, which ends the process here.
            pc::endProgram(1);
        }
        if (Mailbox.wakeEvent == 0) {
            Mailbox.wakeEvent = SDL_RegisterEvents(1);
        }
        std::lock_guard guard(Mailbox.lock);
        Mailbox.wakeBySdlEvent = true;
    }
    Mailbox.redrawPending = false;
    showFrame(!opening); // a window just opened already holds the frame
}

void onVideoModeSet(std::uint16_t mode) {
    // The emergency exit sets the mode from inside the keyboard handler, on this very thread.
    if (std::this_thread::get_id() == Mailbox.hostThread) {
        setMode(mode);
        return;
    }
    std::unique_lock guard(Mailbox.lock);
    Mailbox.requestedMode = mode;
    const std::uint32_t ticket = ++Mailbox.modeRequests;
    wakeHost();
    Mailbox.mailboxChanged.wait(guard, [ticket] { return Mailbox.modeRequestsDone >= ticket; });
}

void onTerminate(int status) {
    // A lost display may end the run from the system thread in the middle of waking the host,
    // with the mailbox's lock held: the process ends right here then.
    if (std::this_thread::get_id() == Mailbox.hostThread || Mailbox.displayLost) {
        endProcess(status);
    }
    std::unique_lock guard(Mailbox.lock);
    Mailbox.endRequested = true;
    Mailbox.endStatus = status;
    wakeHost();
    // The host ends the process; this thread goes no further.
    Mailbox.mailboxChanged.wait(guard, [] { return false; });
}

// Only the latest title counts: one set while the host is busy replaces the one before.
void onTitleChanged(const char *title) {
    std::lock_guard guard(Mailbox.lock);
    Mailbox.title = title;
    Mailbox.titlePending = true;
    wakeHost();
}

void onDisplayChanged() {
    if (!Mailbox.redrawPending.exchange(true)) {
        std::lock_guard guard(Mailbox.lock);
        wakeHost();
    }
}

void sendBytes(const std::vector<std::uint8_t> &bytes) {
    for (const std::uint8_t byte : bytes) {
        pc::keyboardSend(byte);
    }
}

// The close button types Esc: every held key first goes up, so that Esc lands in the first slot.
void closeRequested() {
    std::vector<std::uint8_t> bytes;
    releaseAllKeys(bytes);
    bytes.push_back(escapeMake);
    sendBytes(bytes);
}

SDL_Scancode keptKey = SDL_SCANCODE_UNKNOWN; // the Enter of an Alt+Enter, held back until it is up

void handleKey(const SDL_KeyboardEvent &key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool down = key.type == SDL_KEYDOWN;
    const bool isEnter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    if (isEnter && down && key.repeat == 0 && (key.keysym.mod & KMOD_ALT) != 0) {
        keptKey = code;
        toggleFullScreen();
        return;
    }
    if (code == keptKey) {
        if (!down) {
            keptKey = SDL_SCANCODE_UNKNOWN;
        }
        return;
    }
    std::vector<std::uint8_t> bytes;
    scanBytes(code, down, key.repeat != 0, (SDL_GetModState() & KMOD_NUM) != 0, bytes);
    sendBytes(bytes);
}

void handleEvent(const SDL_Event &event, bool &repaint) {
    switch (event.type) {
    case SDL_QUIT:
        closeRequested();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(event.key);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            std::vector<std::uint8_t> bytes;
            releaseAllKeys(bytes);
            sendBytes(bytes);
            keptKey = SDL_SCANCODE_UNKNOWN;
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            repaint = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// Answers the mailbox; returns true when the program has returned (the run is over).
bool serveMailbox(int &status) {
    std::unique_lock guard(Mailbox.lock);
    if (Mailbox.endRequested) {
        const int exitStatus = Mailbox.endStatus;
        guard.unlock();
        endProcess(exitStatus);
    }
    while (Mailbox.modeRequestsDone != Mailbox.modeRequests) {
        const std::uint16_t mode = Mailbox.requestedMode;
        const std::uint32_t ticket = Mailbox.modeRequests;
        guard.unlock();
        setMode(mode);
        guard.lock();
        Mailbox.modeRequestsDone = ticket;
        Mailbox.mailboxChanged.notify_all();
    }
    if (Mailbox.titlePending) {
        const std::string title = Mailbox.title;
        Mailbox.titlePending = false;
        guard.unlock();
        setScreenTitle(title.c_str());
        guard.lock();
    }
    if (Mailbox.programReturned) {
        status = Mailbox.programStatus;
        return true;
    }
    return false;
}

bool mailboxFull() {
    return Mailbox.endRequested || Mailbox.modeRequestsDone != Mailbox.modeRequests ||
           Mailbox.titlePending || Mailbox.programReturned;
}

} // namespace

int run(int argc, char **argv) {
    return run(argc, argv, app::main);
}

int run(int argc, char **argv, Program program) {
    lineBufferedOutput();
    Mailbox.hostThread = std::this_thread::get_id();
    {
        std::lock_guard guard(Mailbox.lock);
        Mailbox.modeRequests = Mailbox.modeRequestsDone = 0;
        Mailbox.endRequested = Mailbox.programReturned = Mailbox.wakeBySdlEvent = false;
        Mailbox.titlePending = false;
    }
    setScreenTitle("quelbor");
    Mailbox.redrawPending = false;
    Mailbox.displayLost = false;
    forgetKeys();
    keptKey = SDL_SCANCODE_UNKNOWN;
    // Interrupt and termination signals end the process as they would any other program; the
    // window's close button is the way to leave as Esc does.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    pc::powerOn();
    pc::FrontEnd host{};
    host.terminate = onTerminate;
    host.videoModeSet = onVideoModeSet;
    host.speakerChanged = speakerChanged;
    host.displayChanged = onDisplayChanged;
    host.titleChanged = onTitleChanged;
    pc::attachFrontEnd(host);

    std::thread system([argc, argv, program] {
        const int status = program(argc, argv);
        std::fflush(nullptr);
        std::lock_guard guard(Mailbox.lock);
        Mailbox.programReturned = true;
        Mailbox.programStatus = status;
        wakeHost();
    });

    int status = 0;
    for (;;) {
        if (serveMailbox(status)) {
            break;
        }
        if (!screenOpen()) {
            std::unique_lock guard(Mailbox.lock);
            Mailbox.mailboxChanged.wait(guard, mailboxFull);
            continue;
        }
        bool repaint = false;
        SDL_Event event;
        if (SDL_WaitEvent(&event) != 0) {
            handleEvent(event, repaint);
            while (SDL_PollEvent(&event) != 0) {
                handleEvent(event, repaint);
            }
        }
        if (Mailbox.redrawPending.exchange(false)) {
            showFrame(true);
        } else if (repaint) {
            showFrame(false);
        }
    }
    system.join();
    pc::attachFrontEnd(pc::FrontEnd{});
    closeScreen();
    closeSpeaker();
    SDL_Quit();
    return status;
}

} // namespace host::sdl
