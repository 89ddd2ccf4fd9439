// scene_params.h -- the scene parameters, read from STONE.CFG at start-up
//
// Written by readConfig (once) and by the navigation keys (X, Y, Z, Phi, The, Zoom); read by the
// renderers, the palette loader and the echo file. Main thread only.
#pragma once
#include <cstdint>

namespace params {

// The fields in STONE.CFG's order; the first six are the view (view.h).
struct SceneParamsRecord {
    float X, Y, Z;
    float Phi, The;
    float Zoom;
    float RX, RY, RZ;
    std::uint8_t Neu, Dot, Crack;
    char Palette[13]; // up to 12 characters and a zero byte; the 13th byte stays zero
};

extern SceneParamsRecord SceneParams;

// Every parameter back to 0 and the palette name empty.
void resetSceneParams();

} // namespace params
