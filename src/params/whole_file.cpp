// whole_file.cpp -- a file written in full under no name or a temporary one, then named at once
#include "params/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace params {

WholeFileTestSeams wholeFileTestSeams{};

namespace {

// The one temporary name a save may have made, shared with the exit path. The lock is never held
// while bytes are written, so the exit path waits at most for a link or a rename.
struct UnfinishedSaveRecord {
    std::mutex lock;
    bool ending;
    int folder; // descriptor of the folder holding name; -1 while no temporary name exists
    char name[64];
};
UnfinishedSaveRecord UnfinishedSave{{}, false, -1, {}};

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Hidden, and unique to this process and save, so that it can meet no user's file.
void makeTemporaryName() {
    static unsigned sequence = 0;
    std::snprintf(UnfinishedSave.name, sizeof UnfinishedSave.name, ".quelbor-%ld-%u.part",
                  static_cast<long>(::getpid()), sequence++);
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
        makeTemporaryName();
        error = linkUnnamed(fd, folder, UnfinishedSave.name);
    } while (error == EEXIST);
    if (error != 0) {
        return error;
    }
    UnfinishedSave.folder = folder;
    error = ::renameat(folder, UnfinishedSave.name, folder, name) == 0 ? 0 : errno;
    if (error != 0) {
        ::unlinkat(folder, UnfinishedSave.name, 0);
    }
    UnfinishedSave.folder = -1;
    return error;
}

// Removes the temporary name however the save ends, an exception unwinding it included.
struct TemporaryName {
    ~TemporaryName() {
        std::lock_guard guard(UnfinishedSave.lock);
        if (UnfinishedSave.folder != -1) {
            ::unlinkat(UnfinishedSave.folder, UnfinishedSave.name, 0);
            UnfinishedSave.folder = -1;
        }
    }
};

// Where unnamed files are not to be had: a temporary name in the same folder, renamed over the
// name once complete.
int writeUnderTemporaryName(int folder, const char *name, const FilePiece *pieces, int pieceCount) {
    Descriptor file{-1};
    {
        std::lock_guard guard(UnfinishedSave.lock);
        if (UnfinishedSave.ending) {
            return ECANCELED;
        }
        do {
            makeTemporaryName();
            file.fd = ::openat(folder, UnfinishedSave.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                               0666);
        } while (file.fd < 0 && errno == EEXIST);
        if (file.fd < 0) {
            return errno;
        }
        UnfinishedSave.folder = folder;
    }
    const TemporaryName remover;
    int error = writePieces(file.fd, pieces, pieceCount);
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
    UnfinishedSave.folder = -1;
    return error;
}

bool unnamedFilesUnsupported(int error) {
    // EISDIR: a kernel that predates unnamed files; EOPNOTSUPP: a file system without them.
    return error == EISDIR || error == EOPNOTSUPP || error == EINVAL;
}

bool linkingUnsupported(int error) {
    return error == EPERM || error == ENOENT;
}

} // namespace

int writeWholeFile(const char *name, const FilePiece *pieces, int pieceCount) {
    static char folderPath[PATH_MAX];
    const char *const slash = std::strrchr(name, '/');
    const char *const base = slash == nullptr ? name : slash + 1;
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
    const Descriptor folder{::open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0) {
        return errno;
    }
    if (!wholeFileTestSeams.namedTemporaryOnly) {
        const Descriptor file{::openat(folder.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)};
        if (file.fd < 0 && !unnamedFilesUnsupported(errno)) {
            return errno;
        }
        if (file.fd >= 0) {
            int error = writePieces(file.fd, pieces, pieceCount);
            if (error == 0) {
                error = nameUnnamed(file.fd, folder.fd, base);
            }
            if (!linkingUnsupported(error)) {
                return error;
            }
        }
    }
    return writeUnderTemporaryName(folder.fd, base, pieces, pieceCount);
}

void discardUnfinishedSave() {
    std::lock_guard guard(UnfinishedSave.lock);
    UnfinishedSave.ending = true;
    if (UnfinishedSave.folder != -1) {
        ::unlinkat(UnfinishedSave.folder, UnfinishedSave.name, 0);
        UnfinishedSave.folder = -1;
    }
}

void resetUnfinishedSave() {
    std::lock_guard guard(UnfinishedSave.lock);
    UnfinishedSave.ending = false;
}

} // namespace params
