// render_rows.cpp -- sampling a row, gathering inside samples into blocks, shading them
#include "synth/render_rows.h"

#include <algorithm>

#include "synth/sample_kernels.h"

namespace synth {

// Shades a grid row in column blocks: points outside the field get their index at once, the rest
// are packed, weighted together and written back to their columns. The grid comes as an argument,
// but the angles come from the shared RenderSetup, so it must be filled before any row starts.
RenderSetupRecord RenderSetup;

void shadeRow(int row, const RenderGrid &grid, int exponent, bool withRelief, int blockColumns,
              std::uint8_t *indices) {
    // Keeps the block within its arrays; blockColumns must be positive or the loop below never
    // advances.
    const int width = std::min(blockColumns, maxBlockSamples);
    SampleBlock block;
    int columns[maxBlockSamples];
    for (int first = 0; first < grid.columns; first += width) {
        const int last = std::min(first + width, grid.columns);
        block.count = 0;
        for (int col = first; col < last; ++col) {
            const FieldPoint p = planePoint(col, row, grid, RenderSetup.angles);
            if (!insideField(p.x, p.y, p.z)) {
                indices[col] = 0;
                continue;
            }
            // Remembers each packed sample's column: if columns 0 to 3 are sampled and 1 is
            // outside, slot 1 holds column 2.
            columns[block.count] = col;
            block.x[block.count] = p.x;
            block.y[block.count] = p.y;
            block.z[block.count] = p.z;
            ++block.count;
        }
        if (block.count == 0) {
            continue;
        }
        blockDotWeights(block, exponent);
        if (withRelief) {
            blockRelief(block);
        }
        for (int s = 0; s < block.count; ++s) {
            double value = blendShade(block.w[s]);
            if (withRelief) {
                value = value + 0.1 * block.relief[s];
            }
            indices[columns[s]] = toPaletteIndex(value);
        }
    }
}

} // namespace synth
