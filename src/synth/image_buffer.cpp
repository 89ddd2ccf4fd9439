// image_buffer.cpp -- storage of the rendered image
#include "synth/image_buffer.h"

#include "params/view.h"

namespace synth {

alignas(64) std::array<std::uint8_t, imageBytes> ImageBuffer;
ImageSourceRecord ImageSource{};

void noteImageSource(ImageKind kind) {
    ImageSource = {kind, params::sceneView()};
}

void resetImageBuffer() {
    ImageBuffer.fill(0);
    ImageSource = {};
}

} // namespace synth
