// scenes.h -- the scenes the renderer tests and the benchmark share
//
// Each sets SceneParams and builds the stone field from a fixed tick count.
#pragma once
#include <cstdint>

namespace testsupport {

struct Scene {
    float X, Y, Z, Phi, The, Zoom, RX, RY, RZ;
    std::uint8_t Neu, Dot;
    std::uint32_t ticks;
};

// The granite example (examples/granite/STONE.CFG) on the stone of tick 1000.
inline constexpr Scene exampleScene{0.5f,  0.5f,  0.5f,  0.3f, 0.0f, 0.4f,
                                    0.06f, 0.06f, 0.06f, 140,  30,   1000};

// The tick 71 gives the largest dot count, 127; radii 0.1 and the whole view inside the field.
inline constexpr Scene denseScene{0.5f, 0.5f, 0.5f, 0.3f, 1.2f, 0.4f,
                                  0.1f, 0.1f, 0.1f, 200,  40,   71};

// Sets the view and the colours only; the field stays as it is.
void applyView(const Scene &scene);

// Builds the field from the scene's tick count (silencing the seeding message) and sets the view.
void loadScene(const Scene &scene);

} // namespace testsupport
