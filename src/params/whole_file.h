// whole_file.h -- writing a file whole or not at all, for the image saves
//
// Called by writeTarga. The bytes go to a file with no name yet (or, where the file system has no
// unnamed files, to a temporary name in the same folder) and take the file's name only once they
// are all written, in one atomic step; an existing file of that name is replaced only then. So a
// save cut short by a full disk, a killed process or the emergency exit never leaves a part of an
// image under an image's name.
//
// The emergency exit ends the process from the keyboard handler's thread while a save may be
// running on the main thread: before the process ends, the exit path calls discardUnfinishedSave,
// which removes a temporary name that a save has made and lets no save make another.
#pragma once
#include <cstddef>

namespace params {

struct FilePiece {
    const void *bytes;
    std::size_t size;
};

// Writes the pieces, in order, as the file name; returns 0, or the errno that stopped the save
// (ECANCELED once the program is ending). Main thread only.
int writeWholeFile(const char *name, const FilePiece *pieces, int pieceCount);

// The program is ending: removes the temporary file of a save in progress, if any, and keeps any
// further save from naming one. Safe from any thread; waits at most for a rename to finish.
void discardUnfinishedSave();

// Lets saves run again (a new run of the program in the same process).
void resetUnfinishedSave();

// Seams for tests; the program leaves them as they start.
struct WholeFileTestSeams {
    bool namedTemporaryOnly; // behave as on a file system without unnamed files
    void (*pieceWritten)(std::size_t bytesSoFar); // after each piece has reached the file
};
extern WholeFileTestSeams wholeFileTestSeams;

} // namespace params
