// whole_file.cpp -- the platform-independent part of whole-file reading and writing
#include "params/whole_file.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>

namespace params {

WholeFileTestSeams wholeFileTestSeams{};

const char *fileErrorText(int error) {
    return error == notRegularFile ? "not a regular file" : std::strerror(error);
}

int appendWholeFile(const char *name, const void *bytes, std::size_t size) {
    std::string old;
    const int error =
        readFileStart(name, old, std::numeric_limits<std::size_t>::max(), Links::asMissing);
    if (error != 0 && error != ENOENT) {
        return error;
    }
    const FilePiece pieces[] = {{old.data(), old.size()}, {bytes, size}};
    return writeWholeFile(name, pieces, 2);
}

} // namespace params
