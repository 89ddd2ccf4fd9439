// normal_map.h -- a tangent-space normal map row from rows of heights
//
// Central differences of the 16-bit heights (in palette steps: height / 256), one-sided at an
// image's edges, wrapped around a tile's. The slopes are scaled by slopeScale (the strength
// times the pixels per pixel of the base grid), so that a step of one palette index per base
// pixel is a slope of 1 at strength 1. n = (-dh/dx, dh/dy, 1) normalised, y up the image
// (OpenGL's convention: green grows where the surface faces up the image); yDown negates the
// green component (DirectX's). Each component n is stored as floor(127.5 n + 128), so a flat
// height gives (128, 128, 255). Pure; called by the batch renderer's export files.
#pragma once
#include <cstdint>

namespace host::render {

struct NormalRulesRecord {
    double slopeScale;
    bool yDown;
    bool wrap; // a tile: differences wrap around the left and right edges
};

// above and below are the neighbouring rows (here itself at a non-wrapping edge), rowSpan the
// rows between them (2, or 1 at such an edge). rgb receives width red, green, blue triples.
void normalRow(const std::uint16_t *above, const std::uint16_t *here, const std::uint16_t *below,
               int rowSpan, int width, const NormalRulesRecord &rules, std::uint8_t *rgb);

} // namespace host::render
