// export_rows.h -- the batch renderer's exports: rows of 16-bit heights, computed in bands
//
// An export is an image of any size, on the scaled pixel grid of the view (full render or
// preview) or a square tile of the stone's periodic twin (twin_field.h). Each pixel's height is
// the value its palette index is truncated from, times 256 (heightOf), so its high byte is the
// index. Called by the batch renderer on the main thread; the rows run on the render pool, one
// band at a time.
#pragma once
#include <cstdint>

#include "synth/view_plane.h"

namespace synth {

enum class ExportKind : std::uint8_t { full, preview, tile };

inline constexpr int maxExportSide = 16384;

struct ExportGridRecord {
    ExportKind kind;
    int columns, rows; // 1 to maxExportSide each; a tile is square
    int scale;         // full and preview: the grid scale times finer than the window's
};

// Pixel (c, r) of a full or preview export lies at c - columns / 2, r - rows / 2 on the scaled
// pixel grid, centred on the view. A preview samples one point per 8x8 cell of that grid,
// cells aligned on the centre (so a 640K x 480K preview is the --scale K preview), at the cell's
// first pixel; a cell cut by the image's edge keeps its sample.
RenderGrid exportPixelGrid(const ExportGridRecord &grid);

// min(65535, floor(256 value)); 0 for a value that is not above 0 or not a number.
std::uint16_t heightOf(double value);

// Readies a render of the grid from SceneParams and the field (angles, twin dots).
void prepareExport(const ExportGridRecord &grid);

// Starts rows first to first + count - 1 (count at most maxBandRows) on the pool into heights,
// count rows of grid.columns values; returns at once. finishExportRows waits for them.
inline constexpr int maxBandRows = 480 * maxRenderScale;
void startExportRows(int first, int count, std::uint16_t *heights);
void finishExportRows();

} // namespace synth
