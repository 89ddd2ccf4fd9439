// whole_file.cpp -- the platform-independent part of whole-file reading and writing
#include "params/whole_file.h"

#include <cstring>

namespace params {

WholeFileTestSeams wholeFileTestSeams{};

const char *fileErrorText(int error) {
    return error == notRegularFile ? "not a regular file" : std::strerror(error);
}

} // namespace params
