// targa_writer.h -- writeTarga: the image buffer as an 8-bit colour-mapped Truevision TGA file
//
// Called by the driver for every save (F10), under the name OutputName holds. The file is
// 307,986 bytes: an 18-byte header, a colour map of 256 blue-green-red entries from
// PaletteTable.levels8, and the ImageBuffer's palette indices, top row first. It appears whole or
// not at all; a save that fails prints one line naming the file and the reason, and the program
// goes on. Main thread only.
#pragma once
#include <array>
#include <cstdint>

namespace params {

inline constexpr int targaHeaderBytes = 18;
inline constexpr int targaFileBytes = targaHeaderBytes + 768 + 640 * 480; // 307,986

// The header as it stands in every file: no image ID, colour map of 256 24-bit entries from 0,
// image type 1, origin 0,0, 640x480, 8 bits per pixel, descriptor 0x20 (top row first).
inline constexpr std::array<std::uint8_t, targaHeaderBytes> targaHeader{
    0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x18, 0x00,
    0x00, 0x00, 0x00, 0x80, 0x02, 0xE0, 0x01, 0x08, 0x20};

void writeTarga();

} // namespace params
