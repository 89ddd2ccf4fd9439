// palette_file.cpp -- loadPalette: the palette file into both scales of PaletteTable
#include "params/palette_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "machine/machine.h"
#include "params/printable.h"
#include "params/scene_params.h"
#include "params/whole_file.h"

namespace params {

PaletteTableRecord PaletteTable{};

namespace {

constexpr int paletteFailureStatus = 1;

// Reads up to paletteBytes into levels6; returns 0 or the failure.
int readPaletteBytes(const char *name) {
    std::string bytes;
    const int error = readFileStart(name, bytes, PaletteTable.levels6.size());
    std::memcpy(PaletteTable.levels6.data(), bytes.data(), bytes.size());
    return error; // a short file: the rest stays black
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
    if (const int error = readPaletteFile(""); error != 0) {
        char name[13];
        paletteFileName(name);
        std::printf("Palette file \"%s\" cannot be read: %s \n", printable(name).c_str(),
                    fileErrorText(error));
        machine::exit(paletteFailureStatus);
    }
}

int readPaletteFile(const char *folder) {
    char name[13];
    paletteFileName(name);
    PaletteTable.levels6.fill(0);
    PaletteTable.levels8.fill(0);
    if (name[0] == '\0') {
        return ENOENT;
    }
    // A name from the column is relative to the folder of the file that gave it.
    std::string path = name;
    if (folder[0] != '\0' && name[0] != '/') {
        path = std::string(folder) + "/" + name;
    }
    if (const int error = readPaletteBytes(path.c_str()); error != 0) {
        return error;
    }
    // The DAC takes 6 bits per level and image files 8: a level above 63 loses its high bits.
    for (int i = 0; i < paletteBytes; ++i) {
        PaletteTable.levels8[i] = static_cast<std::uint8_t>(PaletteTable.levels6[i] << 2);
    }
    return 0;
}

void resetPaletteTable() {
    PaletteTable = {};
}

} // namespace params
