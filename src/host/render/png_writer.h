// png_writer.h -- PNG files encoded row by row into streamed files (whole_file.h)
//
// Called by the batch renderer's image streams on the main thread. libpng encodes each row as it
// comes (its row interface), so memory does not grow with the image's height. Three layouts: the
// image's palette indices with PaletteTable.levels8 as its PLTE (the levels the TGA files' colour
// map carries), 16-bit grey heights, and 8-bit RGB normals.
#pragma once
#include <cstdint>

namespace host::render {

enum class PngLayout : std::uint8_t { indexed, grey16, rgb8 };

// file: a slot of openStreamedFile; the PNG's state is kept under the same slot. Each returns 0,
// or the errno that stopped the encoding (ENOMEM when libpng fails).
int beginPng(int file, PngLayout layout, int width, int height);
// row: width indices, width big-endian 16-bit values, or width red, green, blue triples.
int addPngRow(int file, const std::uint8_t *row);
// Writes the PNG's end and frees its state; the streamed file itself is left to the caller.
int endPng(int file);
// Frees the state of an encoding that is given up.
void dropPng(int file);

} // namespace host::render
