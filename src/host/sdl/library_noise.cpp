// library_noise.cpp -- standard error pointed at /dev/null for a moment, then put back
#include "host/sdl/library_noise.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace host::sdl {
namespace {
int savedError = -1;
}

void hushLibraries() {
    if (savedError >= 0) {
        return;
    }
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) {
        return;
    }
    savedError = dup(STDERR_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
}

void unhushLibraries() {
    if (savedError < 0) {
        return;
    }
    std::fflush(stderr);
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    savedError = -1;
}

} // namespace host::sdl
