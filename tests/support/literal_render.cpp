// literal_render.cpp -- the reference preview and full render, sample by sample
#include "support/literal_render.h"

#include "synth/image_buffer.h"
#include "synth/relief.h"
#include "synth/view_plane.h"

namespace reference {

void renderPreview(std::uint8_t *image) {
    for (int i = 0; i < synth::cellGrid.rows; ++i) {
        for (int j = 0; j < synth::cellGrid.columns; ++j) {
            const synth::FieldPoint p = synth::planePoint(j, i, synth::cellGrid);
            std::uint8_t index = 0;
            if (synth::insideField(p.x, p.y, p.z)) {
                const float w = synth::dotWeight(p.x, p.y, p.z, synth::previewExponent);
                index = synth::toPaletteIndex(synth::blendShade(w));
            }
            for (int b = 0; b < 8; ++b) {
                for (int a = 0; a < 8; ++a) {
                    image[(8 * i + b) * synth::imageWidth + 8 * j + a] = index;
                }
            }
        }
    }
}

void renderFullRect(std::uint8_t *image, int rowBegin, int rowEnd, int columnBegin, int columnEnd) {
    for (int r = rowBegin; r < rowEnd; ++r) {
        for (int col = columnBegin; col < columnEnd; ++col) {
            const synth::FieldPoint p = synth::planePoint(col, r, synth::pixelGrid);
            std::uint8_t index = 0;
            if (synth::insideField(p.x, p.y, p.z)) {
                const float w = synth::dotWeight(p.x, p.y, p.z, synth::fullExponent);
                index = synth::toPaletteIndex(synth::blendShade(w) +
                                              0.1 * synth::reliefMagnitude(p.x, p.y, p.z));
            }
            image[r * synth::imageWidth + col] = index;
        }
    }
}

void renderFull(std::uint8_t *image) {
    renderFullRect(image, 0, synth::imageHeight, 0, synth::imageWidth);
}

} // namespace reference
