// ordinary_user.h -- running a test's body as an ordinary user, whoever runs the tests
//
// Root may write any file, so a rule about what a user may write holds for root only if the case
// runs as someone else. Where the tests run as root these hand the folder to nobody and become
// nobody in a child; run as a user they change nothing.
#pragma once
#include <sys/types.h>

namespace testsupport {

inline constexpr uid_t nobodyUser = 65534;
inline constexpr gid_t nobodyGroup = 65534;

bool runningAsRoot();

// The current folder handed to nobody, where the tests run as root.
void giveFolderToOrdinaryUser();

// For a forked child (runInChild): as root, becomes nobody (or ends with status 1).
void becomeOrdinaryUser();

} // namespace testsupport
