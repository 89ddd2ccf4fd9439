// palette_file.cpp -- loadPalette: the palette file into both scales of PaletteTable
#include "params/palette_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/machine.h"
#include "params/scene_params.h"

namespace params {

PaletteTableRecord PaletteTable{};

namespace {

constexpr int paletteFailureStatus = 1;

// Reads up to paletteBytes into levels6; returns 0 or the errno of the failure.
int readPaletteBytes(const char *name) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    std::size_t got = 0;
    int error = 0;
    while (got < PaletteTable.levels6.size()) {
        const ssize_t n =
            ::read(fd, PaletteTable.levels6.data() + got, PaletteTable.levels6.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) {
            break; // a short file: the rest stays black
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return error;
}

} // namespace

void paletteFileName(char (&name)[13]) {
    // The column is 12 bytes of a fixed-column text file: a short name is padded with blanks, and
    // a line end or the end of the file may fall inside it.
    std::memcpy(name, SceneParams.Palette, 12);
    name[12] = '\0';
    std::size_t length = std::strlen(name);
    while (length > 0 && static_cast<unsigned char>(name[length - 1]) <= ' ') {
        name[--length] = '\0';
    }
}

void loadPalette() {
    char name[13];
    paletteFileName(name);
    PaletteTable.levels6.fill(0);
    PaletteTable.levels8.fill(0);
    const int error = name[0] == '\0' ? ENOENT : readPaletteBytes(name);
    if (error != 0) {
        std::printf("Palette file \"%s\" cannot be read: %s \n", name, std::strerror(error));
        machine::exit(paletteFailureStatus);
    }
    // The DAC takes 6 bits per level and image files 8: a level above 63 loses its high bits.
    for (int i = 0; i < paletteBytes; ++i) {
        PaletteTable.levels8[i] = static_cast<std::uint8_t>(PaletteTable.levels6[i] << 2);
    }
}

void resetPaletteTable() {
    PaletteTable = {};
}

} // namespace params
