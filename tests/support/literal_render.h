// literal_render.h -- the plain reference renders: one sample after another, as the rules read
//
// Single-threaded and unoptimised on purpose: the fast renderers in synth/ are checked against it
// byte for byte, and the benchmark measures them against it. Computes images only (no tones).
// Reads SceneParams, DotTable and NoiseLattice like the real renderers. Every image is that of a
// grid (view_plane.h): a pixel grid's image has one byte per sample, a cell grid's eight by eight
// bytes per cell; its rows are grid.columns (times 8 for cells) bytes wide.
#pragma once
#include <cstdint>

#include "synth/view_plane.h"

namespace reference {

// The preview of the current view, by default into a 640x480 image.
void renderPreview(std::uint8_t *image, const synth::RenderGrid &cells = synth::cellGrid);

// The full render of rows [rowBegin, rowEnd) and columns [columnBegin, columnEnd) of the grid,
// written at their places in the grid's image; the rest of the image is left alone.
void renderFullRect(std::uint8_t *image, int rowBegin, int rowEnd, int columnBegin, int columnEnd,
                    const synth::RenderGrid &pixels = synth::pixelGrid);

void renderFull(std::uint8_t *image, const synth::RenderGrid &pixels = synth::pixelGrid);

} // namespace reference

namespace reference {

// The literal dot weight (exponent 10 or 16, capped at 1) and relief magnitude at a field point.
float dotWeightAt(float x, float y, float z, int exponent);
float reliefAt(float x, float y, float z);

} // namespace reference
