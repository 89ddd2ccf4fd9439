// render_preview.cpp -- the preview: one sample per 8x8 cell, cell rows on the pool, one tone
#include <cstring>

#include "synth/image_buffer.h"
#include "synth/progress_tone.h"
#include "synth/render_pool.h"
#include "synth/render_rows.h"
#include "synth/renderers.h"

namespace synth {
namespace {

constexpr int cellSize = 8;
// Cells are Zoom / 40 apart, eight times the pixels' spacing: short blocks keep the bound tight.
constexpr int blockColumns = 8;

void previewRow(int i) {
    std::uint8_t cells[80];
    shadeRow(i, cellGrid, previewExponent, false, blockColumns, cells);
    std::uint8_t *first =
        RenderSetup.target + static_cast<std::ptrdiff_t>(i) * cellSize * imageWidth;
    for (int j = 0; j < cellGrid.columns; ++j) {
        std::memset(first + j * cellSize, cells[j], cellSize);
    }
    for (int b = 1; b < cellSize; ++b) {
        std::memcpy(first + b * imageWidth, first, imageWidth);
    }
}

void computeCells(std::uint8_t *image) {
    RenderSetup.angles = currentViewAngles();
    RenderSetup.target = image;
    startRows(previewRow, cellGrid.rows);
    finishRows(false);
}

} // namespace

void renderPreview() {
    computeCells(ImageBuffer.data());
    soundProgressTone();
}

void computePreview(std::uint8_t *image) {
    computeCells(image);
}

} // namespace synth
