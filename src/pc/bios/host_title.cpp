// host_title.cpp -- the window title handed to the host
#include "pc/bios/host_title.h"

#include "pc/front_end.h"

namespace pc {

void setHostTitle(const char *text) {
    if (frontEnd().titleChanged != nullptr) {
        frontEnd().titleChanged(text);
    }
}

} // namespace pc
