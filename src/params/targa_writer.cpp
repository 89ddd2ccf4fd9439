// targa_writer.cpp -- writeTarga: header, colour map and pixels, written whole under OutputName
#include "params/targa_writer.h"

#include <cerrno>
#include <cstdio>

#include "params/output_name.h"
#include "params/palette_file.h"
#include "params/printable.h"
#include "params/whole_file.h"

namespace params {
namespace {

// Refilled by each writeTargaFile call and read through a pointer until writeWholeFile returns, so
// two overlapping calls would mix their palettes.
std::array<std::uint8_t, paletteBytes> colourMap{};

} // namespace

std::array<std::uint8_t, targaHeaderBytes> targaHeaderOf(int width, int height) {
    std::array<std::uint8_t, targaHeaderBytes> header = targaHeader;
    // Sizes go in low byte first: 640 is 0x0280, stored as 0x80, 0x02. Only 16 bits fit, so a
    // width of 65536 would be stored as 0.
    header[12] = static_cast<std::uint8_t>(width & 0xFF);
    header[13] = static_cast<std::uint8_t>(width >> 8);
    header[14] = static_cast<std::uint8_t>(height & 0xFF);
    header[15] = static_cast<std::uint8_t>(height >> 8);
    return header;
}

// TGA colour maps hold blue, green, red; the palette holds red, green, blue.
std::array<std::uint8_t, paletteBytes>
targaColourMap(std::span<const std::uint8_t, paletteBytes> levels8) {
    std::array<std::uint8_t, paletteBytes> map{};
    for (int i = 0; i < paletteEntries; ++i) {
        // Entry 1, for example, fills map[3] to map[5] from levels8[5], levels8[4] and levels8[3].
        map[3 * i + 0] = levels8[3 * i + 2];
        map[3 * i + 1] = levels8[3 * i + 1];
        map[3 * i + 2] = levels8[3 * i + 0];
    }
    return map;
}

int writeTargaFile(const char *name, const std::uint8_t *pixels, int width, int height,
                   std::span<const std::uint8_t, paletteBytes> levels8) {
    const std::array<std::uint8_t, targaHeaderBytes> header = targaHeaderOf(width, height);
    colourMap = targaColourMap(levels8);
    // The order here is the file's layout. The pieces only point at the bytes, and both factors
    // are widened before multiplying because 65535 x 65535 overflows a 32-bit int.
    const FilePiece pieces[] = {
        {header.data(), header.size()},
        {colourMap.data(), colourMap.size()},
        {pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height)},
    };
    return writeWholeFile(name, pieces, 3);
}

bool writeTarga(std::span<const std::uint8_t, targaPixelBytes> image,
                std::span<const std::uint8_t, paletteBytes> levels8) {
    // The literal size matches the span's fixed extent of targaPixelBytes, so the write cannot run
    // past the image.
    const int error = writeTargaFile(OutputName.text, image.data(), 640, 480, levels8);
    // Once the program is ending nobody is left to read a message.
    if (error != 0 && error != ECANCELED) {
        std::printf("Image \"%s\" not saved: %s \n", printable(OutputName.text).c_str(),
                    fileErrorText(error));
    }
    // A cancelled save also returns false, though it prints nothing.
    return error == 0;
}

} // namespace params
