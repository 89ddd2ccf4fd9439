// whole_file.h -- every file the program reads or writes: read, replaced or added to in one piece
//
// Reading: only a regular file is read (a link to one is followed); a folder, FIFO, device or
// socket is refused at once, so that no special file can make the program wait.
//
// Writing: the bytes go to a file with no name yet (or, where the file system has no unnamed
// files, to a hidden temporary name in the same folder) and take the file's name only once they
// are all written and flushed, in one atomic step. So a write cut short by a full disk, a signal
// or the emergency exit never leaves a part of a file under the file's name. What stands under
// the name decides whether it may be replaced:
// - nothing: a new file, with the permissions the umask leaves;
// - a regular file: replaced only if the user may write it, and the new file keeps its
//   permission bits (and, where the user may set them, its owner and group);
// - a symbolic link: the link itself is replaced, its target is never opened or written;
// - a folder or any special file: refused.
//
// The emergency exit ends the process from the keyboard handler's thread while a write may be
// running on the main thread: before the process ends, the exit path calls discardUnfinishedSave,
// which removes a temporary name that a write has made and lets no write make another. A caught
// signal that ends the program (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ) removes it too.
//
// Adding: STONE.LOG takes each line in one write at its end (appendLine), never rewritten.
//
// The platform's side lives in whole_file_posix.cpp (Linux and the web page's file system) and
// whole_file_windows.cpp (the Windows build); whole_file.cpp holds what is common.
#pragma once
#include <cstddef>
#include <string>

namespace params {

struct FilePiece {
    const void *bytes;
    std::size_t size;
};

// Failures are errno values, and this one beside them: the name holds something that is not a
// regular file (a FIFO, a device, a socket), which is neither read nor replaced.
inline constexpr int notRegularFile = -1;

// The reason for a failure, as messages show it.
const char *fileErrorText(int error);

// Reads at most limit bytes from the start of the regular file name into bytes; returns 0 or the
// failure. Never waits for a writer. With Links::asMissing a symbolic link reads as no file
// (ENOENT): a file the program is about to replace is never read through a planted link.
enum class Links { follow, asMissing };
int readFileStart(const char *name, std::string &bytes, std::size_t limit,
                  Links links = Links::follow);

// Writes the pieces, in order, as the whole content of the file name; returns 0 or the failure
// (ECANCELED once the program is ending). Main thread only.
int writeWholeFile(const char *name, const FilePiece *pieces, int pieceCount);

// A file written piece by piece as its bytes are made (the batch renderer's large images), with
// writeWholeFile's rules: what stands under the name is checked when it is opened and again when
// it is finished, and the name is taken only by finishStreamedFile, in one step. Up to
// maxStreamedFiles at once; each is identified by the slot openStreamedFile gives. Where the file
// system (or the platform) has no unnamed files the bytes are kept in memory until the finish.
// Main thread only.
inline constexpr int maxStreamedFiles = 4;
int openStreamedFile(const char *name, int &slot);
int addToStreamedFile(int slot, const void *bytes, std::size_t size);
int finishStreamedFile(int slot); // the slot is free afterwards, whatever the result
void dropStreamedFile(int slot);  // nothing is named; the slot is free

// Adds a line at the end of the regular file name (made if missing, with the permissions the
// umask leaves) in one write under an exclusive advisory lock, after a line feed of its own if the
// file does not end in one. What the file holds is never read (but for its last byte) nor
// rewritten, so the cost does not grow with the file, its permissions and owner stay, and
// programs adding lines to one file at once lose none and mix none. A write the disk cannot take
// whole is taken back: the file holds the old content or all of the new. A symbolic link under
// the name is never followed: it is replaced by a file holding only the line. A folder or a
// special file is refused.
int appendLine(const char *name, const void *bytes, std::size_t size);

// The program is ending: removes the temporary file of a write in progress, if any, and keeps any
// further write from naming one. Safe from any thread; waits at most for a rename to finish.
void discardUnfinishedSave();

// Lets writes run again (a new run of the program in the same process).
void resetUnfinishedSave();

// Seams for tests; the program leaves them as they start.
struct WholeFileTestSeams {
    bool namedTemporaryOnly; // behave as on a file system without unnamed files
    void (*pieceWritten)(std::size_t bytesSoFar); // after each piece has reached the file
};
extern WholeFileTestSeams wholeFileTestSeams;

} // namespace params
