// literal_export.h -- the plain reference for the batch renderer's exports: heights of any size,
// preview cells, and the periodic twin's tile, pixel after pixel as their definitions read
//
// Single-threaded and unoptimised, like literal_render.h (whose sample points, dot weight and
// relief it uses for the window's stone), and like it calling none of the program's functions;
// the twin's points and weight are written out here from their definition. Heights
// are row-major, one value per pixel.
#pragma once
#include <cstdint>

namespace reference {

// min(65535, floor(256 value)), and 0 for no value (not a number, or nothing above 0).
std::uint16_t heightOfValue(double value);

// A width x height export on the grid scale times finer, centred on the view: pixel (c, r) at
// c - width / 2, r - height / 2. A preview takes each pixel's value from the first pixel of its
// 8x8 cell, cells counted from the centre.
void renderExportHeights(std::uint16_t *heights, int width, int height, int scale, bool preview);

// The side x side tile of the periodic twin at the view's X, Y, Z.
void renderTwinTile(std::uint16_t *heights, int side);

} // namespace reference
