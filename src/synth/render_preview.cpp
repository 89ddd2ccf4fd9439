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
    std::uint8_t cells[scaledCellGrid(maxRenderScale).columns];
    const int columns = RenderSetup.grid.columns;
    const int rowBytes = RenderSetup.rowBytes;
    shadeRow(i, RenderSetup.grid, previewExponent, false, blockColumns, cells);
    std::uint8_t *first = RenderSetup.target + static_cast<std::ptrdiff_t>(i) * cellSize * rowBytes;
    for (int j = 0; j < columns; ++j) {
        std::memset(first + j * cellSize, cells[j], cellSize);
    }
    for (int b = 1; b < cellSize; ++b) {
        std::memcpy(first + b * rowBytes, first, static_cast<std::size_t>(rowBytes));
    }
}

void computeCells(std::uint8_t *image, const RenderGrid &grid) {
    RenderSetup.angles = currentViewAngles();
    RenderSetup.grid = grid;
    RenderSetup.target = image;
    RenderSetup.rowBytes = grid.columns * cellSize;
    startRows(previewRow, grid.rows);
    finishRows(false);
}

} // namespace

void renderPreview() {
    noteImageSource(ImageKind::preview);
    computeCells(ImageBuffer.data(), cellGrid);
    soundProgressTone();
}

void computePreview(std::uint8_t *image) {
    computeCells(image, cellGrid);
}

void computePreviewScaled(std::uint8_t *image, int scale) {
    computeCells(image, scaledCellGrid(scale));
}

} // namespace synth
