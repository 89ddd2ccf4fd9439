// embedded_files.h -- the example scenes and the table of expected hashes, built into the program
//
// Generated at build time by embed_files.cmake, so that the program needs no file of the source
// tree where it runs (an emulator, another machine).
#pragma once
#include <cstddef>
#include <string_view>

namespace imagehashes {

struct EmbeddedFile {
    const char *name; // relative to the source tree's top, with '/'
    const unsigned char *bytes;
    std::size_t size;
};

extern const EmbeddedFile embeddedFiles[];
extern const std::size_t embeddedFileCount;

// The bytes of the file of that name; throws if the build did not embed it.
std::string_view embeddedFile(std::string_view name);

} // namespace imagehashes
