// export_rows.cpp -- a row of export heights: sample points, blocks, weights, relief, heights
#include "synth/export_rows.h"

#include <algorithm>
#include <cmath>

#include "synth/render_pool.h"
#include "synth/sample_kernels.h"
#include "synth/twin_field.h"

namespace synth {
namespace {

// A whole band is handed to the pool in one startRows call, so the largest band must fit the
// pool's limit.
static_assert(maxBandRows <= maxPoolRows);

constexpr int cellSize = 8;

// The one job shared with the pool's rows: prepareExport and startExportRows fill it, and the rows
// only read it. It must not change while rows are running. The heights buffer belongs to the
// caller.
struct ExportSetupRecord {
    ExportGridRecord grid;
    RenderGrid pixels;
    ViewAngles angles;
    int first;
    std::uint16_t *heights;
};
ExportSetupRecord ExportSetup;

// The first pixel of the cell holding offset v from the centre: 8 * floor(v / 8).
int cellStart(int v) {
    // C++'s remainder takes the sign of v, so negative offsets need the second form: for -3 the
    // remainder is -3, adding 8 gives 5, and -3 - 5 = -8. The last % keeps exact multiples in
    // place, so -8 stays -8.
    return v >= 0 ? v - v % cellSize : v - ((v % cellSize) + cellSize) % cellSize;
}

// The block's samples shaded into heights at their places.
void shadeBlock(SampleBlock &block, const int *places, ExportKind kind, std::uint16_t *heights) {
    // Every sample of the block fell outside; the callers have already set those heights to 0.
    if (block.count == 0) {
        return;
    }
    if (kind == ExportKind::tile) {
        blockTwinDotWeights(block);
    } else {
        blockDotWeights(block, kind == ExportKind::preview ? previewExponent : fullExponent);
    }
    const bool withRelief = kind != ExportKind::preview;
    if (withRelief) {
        blockRelief(block);
    }
    for (int s = 0; s < block.count; ++s) {
        double value = blendShade(block.w[s]);
        if (withRelief) {
            value = value + 0.1 * block.relief[s];
        }
        // Samples are packed without gaps, so places leads each one back to its slot: a column of
        // the row for pixelRow, a cell within the block for previewRow.
        heights[places[s]] = heightOf(value);
    }
}

// Full and tile rows: every pixel its own sample, in blocks of neighbouring columns.
void pixelRow(int row, std::uint16_t *heights) {
    const ExportSetupRecord &e = ExportSetup;
    const int columns = e.grid.columns;
    SampleBlock block;
    int places[maxBlockSamples];
    for (int first = 0; first < columns; first += maxBlockSamples) {
        const int last = std::min(first + maxBlockSamples, columns);
        block.count = 0;
        for (int col = first; col < last; ++col) {
            const bool tile = e.grid.kind == ExportKind::tile;
            const FieldPoint p =
                tile ? twinPoint(col, row, columns) : planePoint(col, row, e.pixels, e.angles);
            // Pixels outside get their 0 here and never enter the block, so the kernels see only
            // inside points.
            if (!(tile ? insideTwin(p.x, p.y, p.z) : insideField(p.x, p.y, p.z))) {
                heights[col] = 0;
                continue;
            }
            places[block.count] = col;
            block.x[block.count] = p.x;
            block.y[block.count] = p.y;
            block.z[block.count] = p.z;
            ++block.count;
        }
        shadeBlock(block, places, e.grid.kind, heights);
    }
}

// Preview rows: the cells of the row's cell row, each spread over its pixels. Cells are Zoom / 40
// apart: short blocks of eight keep the culling bound tight, as in the window's preview.
void previewRow(int row, std::uint16_t *heights) {
    const ExportSetupRecord &e = ExportSetup;
    const int columns = e.grid.columns;
    const int centre = e.pixels.centreColumn;
    // All eight rows of a cell row compute the same samples: with centreRow 240, rows 240 to 247
    // use 240, and row 239 uses 232.
    const int cellRow = e.pixels.centreRow + cellStart(row - e.pixels.centreRow);
    const int firstCell = cellStart(-centre);
    // With 100 columns the centre is 50, firstCell is -56 and the last cell starts at 48, giving
    // 104 / 8 + 1 = 14 cells.
    const int cells = (cellStart(columns - 1 - centre) - firstCell) / cellSize + 1;
    constexpr int blockCells = 8;
    std::uint16_t cellHeights[blockCells];
    SampleBlock block;
    int places[blockCells];
    for (int first = 0; first < cells; first += blockCells) {
        const int last = std::min(first + blockCells, cells);
        block.count = 0;
        for (int j = first; j < last; ++j) {
            const int column = centre + firstCell + j * cellSize;
            const FieldPoint p = planePoint(column, cellRow, e.pixels, e.angles);
            // Cleared for each cell because the array is reused between blocks and shadeBlock
            // writes only the inside ones.
            cellHeights[j - first] = 0;
            if (!insideField(p.x, p.y, p.z)) {
                continue;
            }
            places[block.count] = j - first;
            block.x[block.count] = p.x;
            block.y[block.count] = p.y;
            block.z[block.count] = p.z;
            ++block.count;
        }
        shadeBlock(block, places, ExportKind::preview, cellHeights);
        for (int j = first; j < last; ++j) {
            // Only the fill is clipped, not the sample point: in the 100-column case the first
            // cell samples column -6 and fills columns 0 and 1.
            const int from = std::max(0, centre + firstCell + j * cellSize);
            const int to = std::min(columns, centre + firstCell + (j + 1) * cellSize);
            std::fill(heights + from, heights + to, cellHeights[j - first]);
        }
    }
}

void exportRow(int band) {
    const ExportSetupRecord &e = ExportSetup;
    // The buffer holds just this band, so it is indexed by band, while the sample points below
    // need the image row, first + band.
    std::uint16_t *heights = e.heights + static_cast<std::ptrdiff_t>(band) * e.grid.columns;
    if (e.grid.kind == ExportKind::preview) {
        previewRow(e.first + band, heights);
    } else {
        pixelRow(e.first + band, heights);
    }
}

} // namespace

RenderGrid exportPixelGrid(const ExportGridRecord &grid) {
    return RenderGrid{grid.columns, grid.rows, grid.columns / 2, grid.rows / 2, 320.0 * grid.scale};
}

std::uint16_t heightOf(double value) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0.0)) {
        return 0;
    }
    // Tested before the conversion, since a double too large for the integer type has no defined
    // result. Below the limit, 3.5 gives 896, whose high byte is 3.
    if (value >= 256.0) {
        return 65535;
    }
    return static_cast<std::uint16_t>(std::floor(256.0 * value));
}

void prepareExport(const ExportGridRecord &grid) {
    ExportSetup.grid = grid;
    ExportSetup.pixels = exportPixelGrid(grid);
    // Taken once per export, so every band is drawn from the same view. This call must come before
    // the first startExportRows.
    ExportSetup.angles = currentViewAngles();
    if (grid.kind == ExportKind::tile) {
        placeTwinDots();
    }
}

void startExportRows(int first, int count, std::uint16_t *heights) {
    // Both fields are set before startRows, as rows may begin reading them at once.
    ExportSetup.first = first;
    ExportSetup.heights = heights;
    startRows(exportRow, count);
}

void finishExportRows() {
    // Until this returns, rows may still be writing heights, so the caller must keep the buffer
    // alive and not start another band.
    finishRows(false);
}

} // namespace synth
