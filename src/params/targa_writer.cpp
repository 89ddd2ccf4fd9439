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

// TGA colour maps hold blue, green, red; the palette holds red, green, blue.
std::array<std::uint8_t, paletteBytes> colourMap{};

void buildColourMap(std::span<const std::uint8_t, paletteBytes> levels8) {
    for (int i = 0; i < paletteEntries; ++i) {
        colourMap[3 * i + 0] = levels8[3 * i + 2];
        colourMap[3 * i + 1] = levels8[3 * i + 1];
        colourMap[3 * i + 2] = levels8[3 * i + 0];
    }
}

} // namespace

void writeTarga(std::span<const std::uint8_t, targaPixelBytes> image,
                std::span<const std::uint8_t, paletteBytes> levels8) {
    buildColourMap(levels8);
    const FilePiece pieces[] = {
        {targaHeader.data(), targaHeader.size()},
        {colourMap.data(), colourMap.size()},
        {image.data(), image.size()},
    };
    const int error = writeWholeFile(OutputName.text, pieces, 3);
    // Once the program is ending nobody is left to read a message.
    if (error != 0 && error != ECANCELED) {
        std::printf("Image \"%s\" not saved: %s \n", printable(OutputName.text).c_str(),
                    fileErrorText(error));
    }
}

} // namespace params
