// ordinary_user.cpp -- becoming nobody where the tests run as root
#include "support/ordinary_user.h"

#include <grp.h>
#include <unistd.h>

#include <cstdio>

namespace testsupport {

// Lets a test shed root, and does nothing for other users; the folder has to change hands while
// the process is still root.
bool runningAsRoot() {
    return geteuid() == 0;
}

void giveFolderToOrdinaryUser() {
    if (runningAsRoot() && chown(".", nobodyUser, nobodyGroup) != 0) {
        std::perror("chown");
    }
}

void becomeOrdinaryUser() {
    // Groups go first and the user last, because after setuid the process may no longer change its
    // groups.
    if (runningAsRoot() &&
        (setgroups(0, nullptr) != 0 || setgid(nobodyGroup) != 0 || setuid(nobodyUser) != 0)) {
        std::printf("could not become an ordinary user");
        _exit(1);
    }
}

} // namespace testsupport
