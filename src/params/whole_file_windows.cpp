// whole_file_windows.cpp -- whole files on Windows: a doomed temporary beside the file, then
// MoveFileEx
//
// Windows has no unnamed files, so the bytes go to a temporary name in the folder of the file.
// That file is marked for deletion from the moment it exists, so the system itself removes it if
// the process dies while it is written (killed, power cut aside); the mark is lifted only once
// every byte is written and flushed, and MoveFileEx then gives it the file's name in one step,
// replacing what stood there. The names are the program's bytes in the ANSI code page, as the C
// library's own file functions take them.
#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "params/whole_file.h"

namespace params {
namespace {

// The one temporary name a write may have made, shared with the exit path. The lock is never
// held while bytes are written, so the exit path waits at most for a move to finish.
struct UnfinishedSaveRecord {
    std::mutex lock;
    bool ending;
    bool named; // path names a temporary file of this process
    std::string path;
};
UnfinishedSaveRecord UnfinishedSave{{}, false, false, {}};

int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

int lastErrno() {
    return errnoOf(GetLastError());
}

struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
    }
};

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// The part of name before its last part ("" for the current folder), and the last part.
void splitName(const char *name, std::string &folder, const char *&base) {
    base = name;
    for (const char *c = name; *c != '\0'; ++c) {
        if (isSeparator(*c) || (*c == ':' && c == name + 1)) {
            base = c + 1;
        }
    }
    folder.assign(name, static_cast<std::size_t>(base - name));
}

int checkFolder(const std::string &folder) {
    if (folder.empty()) {
        return 0; // the current folder
    }
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return lastErrno();
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}

// A name that opens a device or a pipe rather than a file on a disk (CON, NUL, COM1, \\.\pipe\).
bool namesSpecialFile(const char *name) {
    const Handle file{CreateFileA(
        name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    return file.h != INVALID_HANDLE_VALUE && GetFileType(file.h) != FILE_TYPE_DISK;
}

// What stands under the name decides whether it may be replaced: nothing, a file the user may
// write, or a link (the link itself is replaced); never a folder, a read-only file or a device.
int checkReplaceable(const char *name) {
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return namesSpecialFile(name) ? notRegularFile : 0;
        }
        return errnoOf(error);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return 0;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return EISDIR;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return EACCES;
    }
    return namesSpecialFile(name) ? notRegularFile : 0;
}

bool setDeleteOnClose(HANDLE file, bool on) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = on ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

int writePieces(HANDLE file, const FilePiece *pieces, int pieceCount) {
    std::size_t total = 0;
    for (int i = 0; i < pieceCount; ++i) {
        const auto *bytes = static_cast<const unsigned char *>(pieces[i].bytes);
        std::size_t done = 0;
        while (done < pieces[i].size) {
            const DWORD want =
                static_cast<DWORD>(std::min<std::size_t>(pieces[i].size - done, 1u << 30));
            DWORD written = 0;
            if (WriteFile(file, bytes + done, want, &written, nullptr) == 0) {
                return lastErrno();
            }
            done += written;
        }
        total += done;
        if (wholeFileTestSeams.pieceWritten != nullptr) {
            wholeFileTestSeams.pieceWritten(total);
        }
    }
    return 0;
}

// The temporary file of one write: made under the lock with a name unique to this process and
// write, and removed however the write ends, an exception unwinding it included.
class TemporaryFile {
  public:
    ~TemporaryFile() {
        std::lock_guard guard(UnfinishedSave.lock);
        if (file_ != INVALID_HANDLE_VALUE) {
            CloseHandle(file_);
        }
        if (UnfinishedSave.named && !doomed_) {
            DeleteFileA(UnfinishedSave.path.c_str());
        }
        UnfinishedSave.named = false;
    }

    // Returns 0, or the failure (ECANCELED once the program is ending).
    int create(const std::string &folder) {
        static unsigned sequence = 0;
        std::lock_guard guard(UnfinishedSave.lock);
        if (UnfinishedSave.ending) {
            return ECANCELED;
        }
        do {
            UnfinishedSave.path = folder + ".quelbor-" + std::to_string(GetCurrentProcessId()) +
                                  "-" + std::to_string(sequence++) + ".part";
            // Shared for deletion, so that the exit path can remove it while it is open.
            file_ =
                CreateFileA(UnfinishedSave.path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        } while (file_ == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS);
        if (file_ == INVALID_HANDLE_VALUE) {
            return lastErrno();
        }
        UnfinishedSave.named = true;
        // A file system without the mark still gets the file removed by the paths below.
        doomed_ = setDeleteOnClose(file_, true);
        return 0;
    }

    HANDLE handle() const { return file_; }

    // Names the complete, flushed file; returns 0 or the failure.
    int moveTo(const char *name) {
        std::lock_guard guard(UnfinishedSave.lock);
        if (UnfinishedSave.ending) {
            return ECANCELED; // the exit path has removed the temporary file
        }
        if (doomed_ && !setDeleteOnClose(file_, false)) {
            return lastErrno();
        }
        doomed_ = false;
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        if (MoveFileExA(UnfinishedSave.path.c_str(), name,
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
            return lastErrno(); // the destructor removes the temporary file
        }
        UnfinishedSave.named = false;
        return 0;
    }

  private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    bool doomed_ = false; // marked for deletion when closed
};

} // namespace

int readFileStart(const char *name, std::string &bytes, std::size_t limit, Links links) {
    bytes.clear();
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return lastErrno();
    }
    if (links == Links::asMissing && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return ENOENT;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return EISDIR;
    }
    const DWORD flags = links == Links::asMissing ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    const Handle file{CreateFileA(name, GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) {
        return lastErrno();
    }
    if (GetFileType(file.h) != FILE_TYPE_DISK) {
        return notRegularFile;
    }
    char buffer[16384];
    while (bytes.size() < limit) {
        const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - bytes.size()));
        DWORD got = 0;
        if (ReadFile(file.h, buffer, want, &got, nullptr) == 0) {
            return lastErrno();
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    return 0;
}

int writeWholeFile(const char *name, const FilePiece *pieces, int pieceCount) {
    std::string folder;
    const char *base = nullptr;
    splitName(name, folder, base);
    if (*base == '\0') {
        return EISDIR;
    }
    if (const int error = checkFolder(folder); error != 0) {
        return error;
    }
    if (const int error = checkReplaceable(name); error != 0) {
        return error;
    }
    TemporaryFile temporary;
    if (const int error = temporary.create(folder); error != 0) {
        return error;
    }
    if (const int error = writePieces(temporary.handle(), pieces, pieceCount); error != 0) {
        return error;
    }
    // On the disk before it takes the name, so that not even a power cut leaves it empty there.
    if (FlushFileBuffers(temporary.handle()) == 0) {
        return lastErrno();
    }
    return temporary.moveTo(name);
}

int appendLine(const char *name, const void *bytes, std::size_t size) {
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            const FilePiece line{bytes, size};
            return writeWholeFile(name, &line, 1); // the link replaced, never followed
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return EISDIR;
        }
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return lastErrno();
    }
    const Handle file{CreateFileA(name, FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) {
        return lastErrno();
    }
    if (GetFileType(file.h) != FILE_TYPE_DISK) {
        return notRegularFile;
    }
    // The lock covers every byte the file may ever have, so that the end stays the end meanwhile.
    OVERLAPPED whole{};
    if (LockFileEx(file.h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) == 0) {
        return lastErrno();
    }
    LARGE_INTEGER end{};
    int error = GetFileSizeEx(file.h, &end) != 0 ? 0 : lastErrno();
    // A last line cut short (edited by hand) keeps apart from the new one.
    char last = '\n';
    if (error == 0 && end.QuadPart > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(end.QuadPart - 1);
        at.OffsetHigh = static_cast<DWORD>((end.QuadPart - 1) >> 32);
        DWORD got = 0;
        if (ReadFile(file.h, &last, 1, &got, &at) == 0 || got != 1) {
            last = '\n';
        }
    }
    std::string line;
    line.reserve(size + 1);
    if (last != '\n') {
        line.push_back('\n');
    }
    line.append(static_cast<const char *>(bytes), size);
    if (error == 0) {
        const FilePiece piece{line.data(), line.size()};
        error = writePieces(file.h, &piece, 1);
        if (error != 0) {
            // No part of a line stays.
            FILE_END_OF_FILE_INFO old{};
            old.EndOfFile = end;
            SetFileInformationByHandle(file.h, FileEndOfFileInfo, &old, sizeof old);
        }
    }
    UnlockFileEx(file.h, 0, MAXDWORD, MAXDWORD, &whole);
    return error;
}

void discardUnfinishedSave() {
    std::lock_guard guard(UnfinishedSave.lock);
    UnfinishedSave.ending = true;
    if (UnfinishedSave.named) {
        DeleteFileA(UnfinishedSave.path.c_str());
        UnfinishedSave.named = false;
    }
}

void resetUnfinishedSave() {
    std::lock_guard guard(UnfinishedSave.lock);
    UnfinishedSave.ending = false;
}

// Streamed files: Windows has no unnamed files, so the bytes are kept in memory and written
// whole at the finish.
namespace {
struct StreamedFileRecord {
    bool open;
    std::string name;
    std::string kept;
};
StreamedFileRecord StreamedFiles[maxStreamedFiles];
} // namespace

int openStreamedFile(const char *name, int &slot) {
    for (int i = 0; i < maxStreamedFiles; ++i) {
        if (!StreamedFiles[i].open) {
            StreamedFiles[i] = StreamedFileRecord{true, name, {}};
            slot = i;
            return 0;
        }
    }
    return EMFILE;
}

int addToStreamedFile(int slot, const void *bytes, std::size_t size) {
    StreamedFiles[slot].kept.append(static_cast<const char *>(bytes), size);
    return 0;
}

int finishStreamedFile(int slot) {
    StreamedFileRecord &f = StreamedFiles[slot];
    const FilePiece piece{f.kept.data(), f.kept.size()};
    const int error = writeWholeFile(f.name.c_str(), &piece, 1);
    f = StreamedFileRecord{};
    return error;
}

void dropStreamedFile(int slot) {
    StreamedFiles[slot] = StreamedFileRecord{};
}

} // namespace params
#endif
