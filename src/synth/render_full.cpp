// render_full.cpp -- the full render: rows on the pool, tones and rows in order on the main thread
//
// The pool renders into a staging image and may run ahead; the main thread moves the rows into
// the ImageBuffer in order and sounds each tone between the rows it separates, so a tone always
// follows the rows above it and precedes its own row, while the other threads keep working.
// A finer grid (the batch renderer) has no tones and no screen: its rows go straight to the
// caller's image.
#include <array>
#include <cstring>

#include "synth/image_buffer.h"
#include "synth/progress_tone.h"
#include "synth/render_pool.h"
#include "synth/render_rows.h"
#include "synth/renderers.h"
#include "synth/view_plane.h"

namespace synth {
namespace {

static_assert(scaledPixelGrid(maxRenderScale).rows <= maxPoolRows);

constexpr int blockColumns = 32;
constexpr int toneEvery = 16;

alignas(64) std::array<std::uint8_t, imageBytes> StagingImage;

void fullRow(int row) {
    shadeRow(row, RenderSetup.grid, fullExponent, true, blockColumns,
             RenderSetup.target + static_cast<std::ptrdiff_t>(row) * RenderSetup.rowBytes);
}

// A tone's wait may end the program (emergency exit): the pool must then leave this job before
// any later render starts one.
struct JobGuard {
    bool done = false;
    ~JobGuard() { finishRows(!done); }
};

void startFullRows(const RenderGrid &grid, std::uint8_t *target) {
    RenderSetup.angles = currentViewAngles();
    RenderSetup.grid = grid;
    RenderSetup.target = target;
    RenderSetup.rowBytes = grid.columns;
    startRows(fullRow, grid.rows);
}

void sendRows(std::uint8_t *image, bool withTones) {
    startFullRows(pixelGrid, StagingImage.data());
    JobGuard guard;
    for (int r = 0; r < imageHeight; ++r) {
        if (withTones && r % toneEvery == toneEvery - 1) {
            soundProgressTone();
        }
        waitForRow(r);
        const std::size_t at = static_cast<std::size_t>(r) * imageWidth;
        std::memcpy(image + at, StagingImage.data() + at, imageWidth);
    }
    guard.done = true;
}

} // namespace

void renderFull() {
    noteImageSource(ImageKind::full);
    sendRows(ImageBuffer.data(), true);
}

void computeFull(std::uint8_t *image) {
    sendRows(image, false);
}

void computeFullScaled(std::uint8_t *image, int scale, RowsDone rowsDone) {
    const RenderGrid grid = scaledPixelGrid(scale);
    startFullRows(grid, image);
    JobGuard guard;
    for (int r = 0; r < grid.rows; ++r) {
        waitForRow(r);
        if (rowsDone != nullptr) {
            rowsDone(r + 1, grid.rows);
        }
    }
    guard.done = true;
}

} // namespace synth
