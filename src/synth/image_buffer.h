// image_buffer.h -- the rendered image: one palette index per pixel, rows from the top
//
// Every render overwrites all of it; the image writer and the screen copy read it. Main thread
// only.
#pragma once
#include <array>
#include <cstdint>

namespace synth {

inline constexpr int imageWidth = 640;
inline constexpr int imageHeight = 480;
inline constexpr int imageBytes = imageWidth * imageHeight; // 307200

// 4-byte alignment lets the screen copy move it in 32-bit units.
alignas(64) extern std::array<std::uint8_t, imageBytes> ImageBuffer;
// Every pixel back to index 0.
void resetImageBuffer();

} // namespace synth
