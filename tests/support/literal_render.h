// literal_render.h -- the plain reference renders: one sample after another, as the rules read
//
// Single-threaded and unoptimised on purpose: the fast renderers in synth/ are checked against it
// byte for byte, and the benchmark measures them against it. Computes images only (no tones).
// Independent of the program: it reads the records SceneParams, DotTable and NoiseLattice and
// calls none of the program's functions, so a fault in a helper the fast renderers share shows as
// a difference. A pixel grid's image has one byte per sample, a cell grid's eight by eight bytes
// per cell; its rows are grid.columns (times 8 for cells) bytes wide.
#pragma once
#include <cstdint>

namespace reference {

// How samples are numbered: K times finer than the screen's own grids for the batch renderer's
// scale K (1 gives the 640x480 pixels and the 80x60 cells).
struct Grid {
    int columns, rows;
    int centreColumn, centreRow;
    double divisor;
};

constexpr Grid pixelGrid(int scale = 1) {
    return Grid{640 * scale, 480 * scale, 320 * scale, 240 * scale, 320.0 * scale};
}
constexpr Grid cellGrid(int scale = 1) {
    return Grid{80 * scale, 60 * scale, 40 * scale, 30 * scale, 40.0 * scale};
}

// The preview of the current view, by default into a 640x480 image.
void renderPreview(std::uint8_t *image, const Grid &cells = cellGrid());

// The full render of rows [rowBegin, rowEnd) and columns [columnBegin, columnEnd) of the grid,
// written at their places in the grid's image; the rest of the image is left alone.
void renderFullRect(std::uint8_t *image, int rowBegin, int rowEnd, int columnBegin, int columnEnd,
                    const Grid &pixels = pixelGrid());

void renderFull(std::uint8_t *image, const Grid &pixels = pixelGrid());

} // namespace reference

namespace reference {

// The literal dot weight (exponent 10 or 16, capped at 1) and relief magnitude at a field point.
float dotWeightAt(float x, float y, float z, int exponent);
float reliefAt(float x, float y, float z);

// The field point of sample (column, row) of the grid for the current view, and whether it lies
// in the field.
struct SamplePoint {
    float x, y, z;
    bool inside;
};
SamplePoint samplePointAt(int column, int row, const Grid &grid);

} // namespace reference
