// no_tmpfile.c -- preloaded under the program by the end-to-end tests: a file system without
// unnamed files (O_TMPFILE refused as FAT refuses it), and slow writes to the program's temporary
// files (QUELBOR_TEST_SLOW_WRITE_MS per write), so that a signal can arrive in the middle of a save
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

// Stands in front of the C library's open and write functions when preloaded, so the program's own
// calls land here first. Each replacement finds the next definition of its name with dlsym on its
// first call and keeps it in a static of its own. Opens that ask for an unnamed file fail at once
// and the rest are forwarded; writes are all forwarded, some after a pause. The pause depends on
// an environment variable and on the path that /proc gives for the descriptor.
typedef int (*OpenFunction)(const char *, int, ...);
typedef int (*OpenAtFunction)(int, const char *, int, ...);
typedef ssize_t (*WriteFunction)(int, const void *, size_t);

// On Linux O_TMPFILE contains the O_DIRECTORY bit, so all its bits must match; a plain non-zero
// test would also refuse ordinary opens of a folder.
static int unnamed(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

// Callers pass a mode only when the flags call for one. Reading an argument that was not passed is
// undefined, so other opens get 0.
static mode_t modeOf(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || unnamed(flags) ? va_arg(args, mode_t) : 0;
}

// The parameter names the function defined and, through #function, the symbol looked up, so each
// expansion forwards to its own namesake.
#define OPEN_FORWARD(function)                                                                     \
    int function(const char *path, int flags, ...) {                                               \
        static OpenFunction real;                                                                  \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const mode_t mode = modeOf(flags, args);                                                   \
        va_end(args);                                                                              \
        if (unnamed(flags)) {                                                                      \
            errno = EOPNOTSUPP;                                                                    \
            return -1;                                                                             \
        }                                                                                          \
        if (real == NULL) {                                                                        \
            real = (OpenFunction)dlsym(RTLD_NEXT, #function);                                      \
        }                                                                                          \
        return real(path, flags, mode);                                                            \
    }

// As above, but the folder descriptor is passed along so that relative paths still resolve against
// it.
#define OPENAT_FORWARD(function)                                                                   \
    int function(int folder, const char *path, int flags, ...) {                                   \
        static OpenAtFunction real;                                                                \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const mode_t mode = modeOf(flags, args);                                                   \
        va_end(args);                                                                              \
        if (unnamed(flags)) {                                                                      \
            errno = EOPNOTSUPP;                                                                    \
            return -1;                                                                             \
        }                                                                                          \
        if (real == NULL) {                                                                        \
            real = (OpenAtFunction)dlsym(RTLD_NEXT, #function);                                    \
        }                                                                                          \
        return real(folder, path, flags, mode);                                                    \
    }

// The 64 variants are separate symbols in glibc; a program built for large files calls those and
// would otherwise bypass the refusal.
OPEN_FORWARD(open)
OPEN_FORWARD(open64)
OPENAT_FORWARD(openat)
OPENAT_FORWARD(openat64)

static int temporaryFile(int fd) {
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink adds no terminator, so one byte is held back for it.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    // A descriptor whose path cannot be read counts as an ordinary file and is written without a
    // pause.
    if (n <= 0) {
        return 0;
    }
    target[n] = '\0';
    // The slash ties the match to the start of a name in the path.
    return strstr(target, "/.quelbor-") != NULL;
}

ssize_t write(int fd, const void *bytes, size_t size) {
    static WriteFunction real;
    if (real == NULL) {
        real = (WriteFunction)dlsym(RTLD_NEXT, "write");
    }
    const char *slow = getenv("QUELBOR_TEST_SLOW_WRITE_MS");
    // The variable is tested first, so without it no write pays for the /proc lookup.
    if (slow != NULL && temporaryFile(fd)) {
        const long ms = atol(slow);
        // The nanoseconds must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
        const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
        // Sleeping before the write leaves the file incomplete meanwhile. A handled signal cuts
        // the sleep short, and the write then follows at once.
        nanosleep(&pause, NULL);
    }
    return real(fd, bytes, size);
}
