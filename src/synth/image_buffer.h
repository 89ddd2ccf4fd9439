// image_buffer.h -- the rendered image: one palette index per pixel, rows from the top
//
// Every render overwrites all of it; the image writer and the screen copy read it. Main thread
// only.
#pragma once
#include <array>
#include <cstdint>

#include "params/view.h"

namespace synth {

inline constexpr int imageWidth = 640;
inline constexpr int imageHeight = 480;
inline constexpr int imageBytes = imageWidth * imageHeight; // 307200

// 4-byte alignment lets the screen copy move it in 32-bit units.
alignas(64) extern std::array<std::uint8_t, imageBytes> ImageBuffer;
// Every pixel back to index 0.
void resetImageBuffer();

// What the ImageBuffer holds and the view it was rendered from, which the view may have left
// since (a preview cancelled by Pause): written by renderFull and renderPreview as they begin,
// read by the save log.
enum class ImageKind : std::uint8_t { none, preview, full };
struct ImageSourceRecord {
    ImageKind kind;
    params::ViewRecord view;
};
extern ImageSourceRecord ImageSource;

// Notes the current view of SceneParams as the source of the image about to be rendered.
void noteImageSource(ImageKind kind);

} // namespace synth
