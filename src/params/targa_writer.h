// targa_writer.h -- writeTarga: the image buffer as an 8-bit colour-mapped Truevision TGA file
//
// Called by the main loop for every save (F10), under the name OutputName holds. The file is
// 307,986 bytes: an 18-byte header, a colour map of 256 blue-green-red entries from the palette's
// 8-bit levels (PaletteTable.levels8), and the image's palette indices (the ImageBuffer), top row
// first. It appears whole or
// not at all; a save that fails prints one line naming the file and the reason, and the program
// goes on. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace params {

inline constexpr int targaHeaderBytes = 18;
inline constexpr int targaFileBytes = targaHeaderBytes + 768 + 640 * 480; // 307,986

// The header as it stands in every file: no image ID, colour map of 256 24-bit entries from 0,
// image type 1, origin 0,0, 640x480, 8 bits per pixel, descriptor 0x20 (top row first).
inline constexpr std::array<std::uint8_t, targaHeaderBytes> targaHeader{
    0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x18, 0x00,
    0x00, 0x00, 0x00, 0x80, 0x02, 0xE0, 0x01, 0x08, 0x20};

inline constexpr int targaPixelBytes = 640 * 480;

// image: one palette index per pixel, top row first; levels8: red, green, blue per entry.
// Returns true when the file was written whole.
bool writeTarga(std::span<const std::uint8_t, targaPixelBytes> image,
                std::span<const std::uint8_t, 768> levels8);

// The same layout for any image of palette indices, top row first, with its own width and
// height in the header (the batch renderer's finer images; 1 to 65535 each way), written whole
// under name. Returns 0, or the errno that kept the file from being written; prints nothing.
// The header of an image of that size, and the colour map (blue, green, red per entry) of a
// palette: the parts before the pixels, for writers that stream the pixels.
std::array<std::uint8_t, targaHeaderBytes> targaHeaderOf(int width, int height);
std::array<std::uint8_t, 768> targaColourMap(std::span<const std::uint8_t, 768> levels8);

int writeTargaFile(const char *name, const std::uint8_t *pixels, int width, int height,
                   std::span<const std::uint8_t, 768> levels8);

} // namespace params
