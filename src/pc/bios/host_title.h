// host_title.h -- the emulator's own service of the window title, which no PC of the time had
//
// The host shows the screen in a window; the program may name it. The text goes to the attached
// host's titleChanged (pc/front_end.h) as it is given; nothing else in the PC changes. Called by
// the machine services on the system thread.
#pragma once

namespace pc {

void setHostTitle(const char *text);

} // namespace pc
