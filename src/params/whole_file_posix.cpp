// whole_file_posix.cpp -- whole files on Linux: unnamed files, linkat, renameat and signal clean-up
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "params/whole_file.h"

namespace params {
namespace {

// The one temporary name a write may have made, shared with the exit path and the signal
// handler. name is filled before folder is published and stays as it is while folder is not -1,
// so the handler, which takes no lock, reads a whole name. The lock is never held while bytes are
// written, so the exit path waits at most for a link or a rename.
struct UnfinishedSaveRecord {
    std::mutex lock;
    bool ending;
    std::atomic<int> folder; // descriptor of the folder holding name; -1 while there is no name
    char name[64];
};
UnfinishedSaveRecord UnfinishedSave{{}, false, -1, {}};
static_assert(std::atomic<int>::is_always_lock_free);

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// The signals that end the program by default. Each removes a temporary name first, then ends
// the program as it would have anyway; a signal the user has set aside (nohup) stays so.
constexpr int endingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ};

void removeTemporaryAndEnd(int signalNumber) {
    const int savedErrno = errno;
    const int folder = UnfinishedSave.folder.load();
    if (folder != -1) {
        ::unlinkat(folder, UnfinishedSave.name, 0);
    }
    // The handler was one-shot: raised again, the signal ends the process once this returns.
    ::raise(signalNumber);
    errno = savedErrno;
}

// Looked at before every write, so a signal set back to its default meanwhile is caught again.
void catchEndingSignals() {
    for (const int signalNumber : endingSignals) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 ||
            (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction handler {};
        handler.sa_handler = removeTemporaryAndEnd;
        handler.sa_flags = SA_RESETHAND;
        sigfillset(&handler.sa_mask);
        ::sigaction(signalNumber, &handler, nullptr);
    }
}

// Hidden, and unique to this process and write, so that it can meet no user's file; published
// before the file exists, so that no moment has a file the handler does not know of.
void publishTemporaryName(int folder) {
    static unsigned sequence = 0;
    std::snprintf(UnfinishedSave.name, sizeof UnfinishedSave.name, ".quelbor-%ld-%u.part",
                  static_cast<long>(::getpid()), sequence++);
    UnfinishedSave.folder.store(folder);
}

void withdrawTemporaryName() {
    UnfinishedSave.folder.store(-1);
}

int writePieces(int fd, const FilePiece *pieces, int pieceCount) {
    std::size_t total = 0;
    for (int i = 0; i < pieceCount; ++i) {
        const auto *bytes = static_cast<const unsigned char *>(pieces[i].bytes);
        std::size_t done = 0;
        while (done < pieces[i].size) {
            const ssize_t n = ::write(fd, bytes + done, pieces[i].size - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return errno;
            }
            done += static_cast<std::size_t>(n);
        }
        total += done;
        if (wholeFileTestSeams.pieceWritten != nullptr) {
            wholeFileTestSeams.pieceWritten(total);
        }
    }
    return 0;
}

// What stands under the name now, and what the new file takes over from it.
struct Replaced {
    bool keepsMode; // a regular file: the new file takes its permission bits and owner
    struct stat old;
};

int checkReplaceable(int folder, const char *base, Replaced &replaced) {
    replaced.keepsMode = false;
    if (::fstatat(folder, base, &replaced.old, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISLNK(replaced.old.st_mode)) {
        return 0; // the link is replaced; its target is never touched
    }
    if (S_ISDIR(replaced.old.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(replaced.old.st_mode)) {
        return notRegularFile;
    }
    // A file the user may not write is not the user's to replace, though the folder may allow it.
    if (::faccessat(folder, base, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    replaced.keepsMode = true;
    return 0;
}

// Gives the finished file what the file it replaces had, and puts its bytes on the disk before
// it takes the name, so that not even a power cut leaves a named but empty file.
int finishFile(int fd, const Replaced &replaced) {
    if (replaced.keepsMode) {
        struct stat now {};
        if (::fstat(fd, &now) == 0 &&
            (now.st_uid != replaced.old.st_uid || now.st_gid != replaced.old.st_gid)) {
            // Only root may give a file away; a group the user is in may be kept by anyone.
            if (::fchown(fd, replaced.old.st_uid, replaced.old.st_gid) != 0 &&
                ::fchown(fd, static_cast<uid_t>(-1), replaced.old.st_gid) != 0) {
                // Neither: the file keeps the owner and group it was made with.
            }
        }
        if (::fchmod(fd, replaced.old.st_mode & 0777) != 0) {
            return errno;
        }
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        return errno;
    }
    return 0;
}

// Gives an unnamed file a name; fails with EEXIST if the name is taken.
int linkUnnamed(int fd, int folder, const char *name) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, path, folder, name, AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    if (errno != ENOENT) {
        return errno;
    }
    // No /proc: linking by descriptor alone needs a privilege the program may not have.
    return ::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Names a complete unnamed file. A free name is taken in one step; a taken one can only be
// replaced atomically by a rename, so the file gets a temporary name for that moment.
int nameUnnamed(int fd, int folder, const char *name) {
    int error = linkUnnamed(fd, folder, name);
    if (error != EEXIST) {
        return error;
    }
    std::lock_guard guard(UnfinishedSave.lock);
    if (UnfinishedSave.ending) {
        return ECANCELED;
    }
    do {
        publishTemporaryName(folder);
        error = linkUnnamed(fd, folder, UnfinishedSave.name);
        if (error != 0) {
            withdrawTemporaryName();
        }
    } while (error == EEXIST);
    if (error != 0) {
        return error;
    }
    error = ::renameat(folder, UnfinishedSave.name, folder, name) == 0 ? 0 : errno;
    if (error != 0) {
        ::unlinkat(folder, UnfinishedSave.name, 0);
    }
    withdrawTemporaryName();
    return error;
}

// Removes the temporary name however the write ends, an exception unwinding it included.
struct TemporaryName {
    ~TemporaryName() {
        std::lock_guard guard(UnfinishedSave.lock);
        if (const int folder = UnfinishedSave.folder.load(); folder != -1) {
            ::unlinkat(folder, UnfinishedSave.name, 0);
            withdrawTemporaryName();
        }
    }
};

// Where unnamed files are not to be had: a temporary name in the same folder, renamed over the
// name once complete.
int writeUnderTemporaryName(int folder, const char *name, const FilePiece *pieces, int pieceCount,
                            const Replaced &replaced) {
    Descriptor file{-1};
    {
        std::lock_guard guard(UnfinishedSave.lock);
        if (UnfinishedSave.ending) {
            return ECANCELED;
        }
        do {
            publishTemporaryName(folder);
            file.fd = ::openat(folder, UnfinishedSave.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                               0666);
            if (file.fd < 0) {
                withdrawTemporaryName();
            }
        } while (file.fd < 0 && errno == EEXIST);
        if (file.fd < 0) {
            return errno;
        }
    }
    const TemporaryName remover;
    int error = writePieces(file.fd, pieces, pieceCount);
    if (error == 0) {
        error = finishFile(file.fd, replaced);
    }
    if (::close(file.fd) != 0 && error == 0) {
        error = errno;
    }
    file.fd = -1;
    std::lock_guard guard(UnfinishedSave.lock);
    if (UnfinishedSave.ending) {
        return ECANCELED; // the exit path has removed the temporary name
    }
    if (error == 0 && ::renameat(folder, UnfinishedSave.name, folder, name) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlinkat(folder, UnfinishedSave.name, 0);
    }
    withdrawTemporaryName();
    return error;
}

bool unnamedFilesUnsupported(int error) {
    // EISDIR: a kernel that predates unnamed files; EOPNOTSUPP: a file system without them.
    return error == EISDIR || error == EOPNOTSUPP || error == EINVAL;
}

bool linkingUnsupported(int error) {
    return error == EPERM || error == ENOENT;
}

// Splits name into the folder that holds it (opened) and the last part; returns 0 or the failure.
int openFolder(const char *name, Descriptor &folder, const char *&base) {
    static char folderPath[PATH_MAX];
    const char *const slash = std::strrchr(name, '/');
    base = slash == nullptr ? name : slash + 1;
    if (*base == '\0') {
        return EISDIR;
    }
    if (slash == nullptr) {
        std::strcpy(folderPath, ".");
    } else if (slash == name) {
        std::strcpy(folderPath, "/");
    } else {
        const std::size_t length = static_cast<std::size_t>(slash - name);
        if (length >= sizeof folderPath) {
            return ENAMETOOLONG;
        }
        std::memcpy(folderPath, name, length);
        folderPath[length] = '\0';
    }
    // A path descriptor: a folder the user may write but not list still takes files.
    folder.fd = ::open(folderPath, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return folder.fd < 0 ? errno : 0;
}

// What every new file starts with: its folder opened, what stands under the name checked, and
// the ending signals caught from here on, so that no temporary outlives the program.
int openTarget(const char *name, Descriptor &folder, const char *&base, Replaced &replaced) {
    if (const int error = openFolder(name, folder, base); error != 0) {
        return error;
    }
    if (const int error = checkReplaceable(folder.fd, base, replaced); error != 0) {
        return error;
    }
    catchEndingSignals();
    return 0;
}

} // namespace

int readFileStart(const char *name, std::string &bytes, std::size_t limit, Links links) {
    bytes.clear();
    // Look before opening, so that a device is not even opened; O_NONBLOCK and the second look
    // at the open file cover a FIFO put in its place meanwhile.
    struct stat seen {};
    const int look = links == Links::follow ? ::stat(name, &seen) : ::lstat(name, &seen);
    if (look != 0) {
        return errno;
    }
    if (S_ISLNK(seen.st_mode)) {
        return ENOENT;
    }
    if (S_ISDIR(seen.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(seen.st_mode)) {
        return notRegularFile;
    }
    const int nofollow = links == Links::follow ? 0 : O_NOFOLLOW;
    const Descriptor file{::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | nofollow)};
    if (file.fd < 0) {
        return errno == ELOOP ? ENOENT : errno;
    }
    if (::fstat(file.fd, &seen) != 0) {
        return errno;
    }
    if (!S_ISREG(seen.st_mode)) {
        return S_ISDIR(seen.st_mode) ? EISDIR : notRegularFile;
    }
    char buffer[16384];
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
        const ssize_t n = ::read(file.fd, buffer, want);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errno;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return 0;
}

int writeWholeFile(const char *name, const FilePiece *pieces, int pieceCount) {
    Descriptor folder{-1};
    const char *base = nullptr;
    Replaced replaced{};
    if (const int error = openTarget(name, folder, base, replaced); error != 0) {
        return error;
    }
    if (!wholeFileTestSeams.namedTemporaryOnly) {
        const Descriptor file{::openat(folder.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)};
        if (file.fd < 0 && !unnamedFilesUnsupported(errno)) {
            return errno;
        }
        if (file.fd >= 0) {
            int error = writePieces(file.fd, pieces, pieceCount);
            if (error == 0) {
                error = finishFile(file.fd, replaced);
            }
            if (error == 0) {
                error = nameUnnamed(file.fd, folder.fd, base);
            }
            if (!linkingUnsupported(error)) {
                return error;
            }
        }
    }
    return writeUnderTemporaryName(folder.fd, base, pieces, pieceCount, replaced);
}

// [SECTION] Streamed files: an unnamed file filled as the bytes come, named at the end

namespace {

struct StreamedFileRecord {
    bool open;
    int error; // the first failure; later pieces are not written
    std::string name;
    int folder; // descriptor of the folder, or -1
    int fd;     // the unnamed file, or -1 when the bytes are kept in memory
    std::vector<unsigned char> kept;
};
StreamedFileRecord StreamedFiles[maxStreamedFiles];

void closeStreamed(StreamedFileRecord &f) {
    if (!f.open) {
        return;
    }
    if (f.fd >= 0) {
        ::close(f.fd);
    }
    if (f.folder >= 0) {
        ::close(f.folder);
    }
    f = StreamedFileRecord{};
    f.fd = -1;
    f.folder = -1;
}

// Where the unnamed file cannot be linked, its bytes are read back and written under a
// temporary name as writeWholeFile does.
int readBack(int fd, std::vector<unsigned char> &bytes) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0) {
        return errno;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

int openStreamedFile(const char *name, int &slot) {
    int free = 0;
    while (free < maxStreamedFiles && StreamedFiles[free].open) {
        ++free;
    }
    if (free == maxStreamedFiles) {
        return EMFILE;
    }
    Descriptor folder{-1};
    const char *base = nullptr;
    Replaced replaced{};
    if (const int error = openTarget(name, folder, base, replaced); error != 0) {
        return error;
    }
    StreamedFileRecord &f = StreamedFiles[free];
    f = StreamedFileRecord{};
    f.fd = -1;
    if (!wholeFileTestSeams.namedTemporaryOnly) {
        f.fd = ::openat(folder.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (f.fd < 0 && !unnamedFilesUnsupported(errno)) {
            return errno;
        }
    }
    f.open = true;
    f.name = name;
    f.folder = folder.fd;
    folder.fd = -1;
    slot = free;
    return 0;
}

int addToStreamedFile(int slot, const void *bytes, std::size_t size) {
    StreamedFileRecord &f = StreamedFiles[slot];
    if (f.error != 0) {
        return f.error;
    }
    if (f.fd < 0) {
        const auto *b = static_cast<const unsigned char *>(bytes);
        f.kept.insert(f.kept.end(), b, b + size);
        return 0;
    }
    const FilePiece piece{bytes, size};
    f.error = writePieces(f.fd, &piece, 1);
    return f.error;
}

int finishStreamedFile(int slot) {
    StreamedFileRecord &f = StreamedFiles[slot];
    int error = f.error;
    const char *const slash = std::strrchr(f.name.c_str(), '/');
    const char *const base = slash == nullptr ? f.name.c_str() : slash + 1;
    Replaced replaced{};
    if (error == 0) {
        error = checkReplaceable(f.folder, base, replaced);
    }
    if (error == 0 && f.fd >= 0) {
        error = finishFile(f.fd, replaced);
        if (error == 0) {
            error = nameUnnamed(f.fd, f.folder, base);
        }
        if (linkingUnsupported(error)) {
            error = readBack(f.fd, f.kept);
            ::close(f.fd);
            f.fd = -1;
        } else {
            closeStreamed(f);
            return error;
        }
    }
    if (error == 0) {
        const FilePiece piece{f.kept.data(), f.kept.size()};
        error = writeUnderTemporaryName(f.folder, base, &piece, 1, replaced);
    }
    closeStreamed(f);
    return error;
}

void dropStreamedFile(int slot) {
    closeStreamed(StreamedFiles[slot]);
}

// [SECTION] Lines added at a file's end, in place

int appendLine(const char *name, const void *bytes, std::size_t size) {
    // Look before opening, so that a device or a FIFO is not even opened.
    struct stat seen {};
    if (::lstat(name, &seen) == 0) {
        if (S_ISLNK(seen.st_mode)) {
            const FilePiece line{bytes, size};
            return writeWholeFile(name, &line, 1);
        }
        if (S_ISDIR(seen.st_mode)) {
            return EISDIR;
        }
        if (!S_ISREG(seen.st_mode)) {
            return notRegularFile;
        }
    } else if (errno != ENOENT) {
        return errno;
    }
    // Read access only for the last byte; a file the user may write but not read still takes
    // lines, then without that look.
    constexpr int flags = O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor file{::open(name, O_RDWR | flags, 0666)};
    const bool readable = file.fd >= 0;
    if (!readable && errno == EACCES) {
        file.fd = ::open(name, O_WRONLY | flags, 0666);
    }
    if (file.fd < 0) {
        // A link or a special file put under the name since the look.
        return errno == ELOOP || errno == ENXIO ? notRegularFile : errno;
    }
    if (::fstat(file.fd, &seen) != 0) {
        return errno;
    }
    if (!S_ISREG(seen.st_mode)) {
        return notRegularFile;
    }
    // Every program adding to the file takes the lock, so the end it looks at stays the end
    // until its line is there. A file system without locks still has O_APPEND's one write.
    while (::flock(file.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (::fstat(file.fd, &seen) != 0) {
        return errno;
    }
    const off_t end = seen.st_size;
    // A last line cut short (edited by hand) keeps apart from the new one.
    char last = '\n';
    const bool cutShort =
        readable && end > 0 && ::pread(file.fd, &last, 1, end - 1) == 1 && last != '\n';
    std::string line;
    line.reserve(size + 1);
    if (cutShort) {
        line.push_back('\n');
    }
    line.append(static_cast<const char *>(bytes), size);
    std::size_t done = 0;
    int error = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(file.fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // No part of a line stays. Should even that fail, the write's own failure is the one told,
    // and the next line still starts apart, after the line feed the cut-short look puts first.
    if (error != 0 && done > 0 && ::ftruncate(file.fd, end) != 0) {
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

void discardUnfinishedSave() {
    std::lock_guard guard(UnfinishedSave.lock);
    UnfinishedSave.ending = true;
    if (const int folder = UnfinishedSave.folder.load(); folder != -1) {
        ::unlinkat(folder, UnfinishedSave.name, 0);
        withdrawTemporaryName();
    }
}

void resetUnfinishedSave() {
    std::lock_guard guard(UnfinishedSave.lock);
    UnfinishedSave.ending = false;
}

} // namespace params
#endif
