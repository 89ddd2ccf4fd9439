// image_buffer.cpp -- storage of the rendered image
#include "synth/image_buffer.h"

namespace synth {

alignas(64) std::array<std::uint8_t, imageBytes> ImageBuffer;

void resetImageBuffer() {
    ImageBuffer.fill(0);
}

} // namespace synth
