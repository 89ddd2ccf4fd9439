// scene_params.cpp -- storage of the scene parameters
#include "params/scene_params.h"

namespace params {

SceneParamsRecord SceneParams{};

void resetSceneParams() {
    SceneParams = {};
}

} // namespace params
