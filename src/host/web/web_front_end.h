// web_front_end.h -- the web page's host: what its two forms of the system thread share
//
// The page (page/quelbor.js) calls the exports of web_front_end.cpp on the browser's main thread,
// which plays the host: it sends keys, reads the screen and hears the speaker. The system runs
// either on that same thread, giving way to the browser at every wait (system_one_thread.cpp,
// for pages without cross-origin isolation), or on a thread of its own as in the window
// (system_threads.cpp). Each form provides the five procedures below.
#pragma once
#include <cstdint>

#include "pc/front_end.h"

namespace host::web {

// The hooks of the PC for this form: the shared ones are filled in by the caller.
pc::FrontEnd frontEndHooks();

// Runs the program (argument: the output name); the run is over when the page hears of it.
void startSystem(char **argv);

// True on the host's side of an interrupt (keys are being delivered), where an ending of the
// program must unwind to the page rather than stop the system where it stands.
bool onHostSide();

// The system's way out once it has ended through DOS: it stops for good where it stands.
[[noreturn]] void parkSystem();

// After keys went to the keyboard controller: a system halted for want of an interrupt runs on.
void keysDelivered();

// Shared by both forms: the program returned from main with this status.
void programReturned(int status);

// Shared by both forms: the system halts until a key comes (true), or runs on (false). A halt
// tells the page how many batches of keys its main loop has seen by then (all of them, unless a
// batch came while the halt began; that halt then ends at once and the next one counts it).
void systemIdle(bool idle, std::uint32_t batchesSeen);

// Shared by both forms: how many batches of key bytes went to the keyboard controller.
std::uint32_t keyBatchesSent();

} // namespace host::web
