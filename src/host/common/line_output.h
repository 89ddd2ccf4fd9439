// line_output.h -- standard output written out line by line, whatever it is connected to
//
// The C library buffers a file or a pipe in blocks, and a signal that ends the program (TERM,
// INT, HUP) would take the buffer's messages with it. Each host calls lineBufferedOutput before
// the program prints anything (or just after a flush), so that every message is in the file or
// the pipe once its line is complete.
#pragma once
#include <cstdio>

namespace host {

inline void lineBufferedOutput() {
#ifdef _WIN32
    // The C runtime there treats line buffering as full buffering.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
#endif
}

} // namespace host
