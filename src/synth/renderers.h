// renderers.h -- the full render and the preview of the current slice into the ImageBuffer
//
// Called by the main loop on the main thread. Both read SceneParams and the stone field, overwrite
// the whole ImageBuffer and sound their progress tones; neither shows the image (the caller does).
// The rows are computed on the render pool (render_pool.h).
#pragma once
#include <cstdint>

namespace synth {

// Every pixel at its own field point, dots with the exponent 10 plus the lattice relief. A tone
// sounds before each row r with r % 16 == 15, after the rows above it are in the ImageBuffer.
void renderFull();

// One sample per 8x8 cell, dots with the exponent 16, no relief; one tone after the whole buffer.
void renderPreview();

// The same images computed into any 640x480 buffer without tones (the benchmark's measure).
void computeFull(std::uint8_t *image);
void computePreview(std::uint8_t *image);

// The same slice on the grid scale times finer (1 to maxRenderScale, view_plane.h), into an image
// of 640 * scale by 480 * scale bytes, without tones: the batch renderer's images. scale 1 gives
// the images above. The full render calls rowsDone, if given, on this thread as each row is
// finished, in order.
using RowsDone = void (*)(int rowsDone, int rows);
void computeFullScaled(std::uint8_t *image, int scale, RowsDone rowsDone);
void computePreviewScaled(std::uint8_t *image, int scale);

} // namespace synth
