// image_buffer.cpp -- storage of the rendered image
#include "synth/image_buffer.h"

#include "params/scene_params.h"

namespace synth {

alignas(64) std::array<std::uint8_t, imageBytes> ImageBuffer;
ImageSourceRecord ImageSource{};

void noteImageSource(ImageKind kind) {
    const params::SceneParamsRecord &p = params::SceneParams;
    ImageSource = {kind, p.X, p.Y, p.Z, p.Phi, p.The, p.Zoom};
}

void resetImageBuffer() {
    ImageBuffer.fill(0);
    ImageSource = {};
}

} // namespace synth
