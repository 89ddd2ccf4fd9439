// view.cpp -- the view's values in and out of SceneParams
#include "params/view.h"

#include "params/scene_params.h"

namespace params {

ViewRecord sceneView() {
    const SceneParamsRecord &p = SceneParams;
    return {p.X, p.Y, p.Z, p.Phi, p.The, p.Zoom};
}

void setSceneView(const ViewRecord &view) {
    SceneParamsRecord &p = SceneParams;
    p.X = view.X;
    p.Y = view.Y;
    p.Z = view.Z;
    p.Phi = view.Phi;
    p.The = view.The;
    p.Zoom = view.Zoom;
}

} // namespace params
