// literal_render.h -- the plain reference renders: one sample after another, as the rules read
//
// Single-threaded and unoptimised on purpose: the fast renderers in synth/ are checked against it
// byte for byte, and the benchmark measures them against it. Computes images only (no tones).
// Reads SceneParams, DotTable and NoiseLattice like the real renderers.
#pragma once
#include <cstdint>

namespace reference {

// The preview of the current view into a 640x480 image.
void renderPreview(std::uint8_t *image);

// The full render of pixel rows [rowBegin, rowEnd) and columns [columnBegin, columnEnd), written
// at their places in a 640x480 image; the rest of the image is left alone.
void renderFullRect(std::uint8_t *image, int rowBegin, int rowEnd, int columnBegin, int columnEnd);

void renderFull(std::uint8_t *image);

} // namespace reference
