// view.h -- the view: where the slice lies in the stone field, its two angles and its zoom
//
// The six values that a navigation step changes, that a render starts from and that a saved
// image's log line and the page's address carry, always in STONE.CFG's order. SceneParams holds
// them as fields of its own, STONE.CFG's columns; sceneView and setSceneView copy them out and in.
// Their text forms are in view_text.h. Main thread only, like SceneParams.
#pragma once

namespace params {

struct ViewRecord {
    float X, Y, Z;
    float Phi, The;
    float Zoom;
};
// The six fields in their order, for the text forms and the page's arrays of six numbers.
inline constexpr int viewValueCount = 6;
inline constexpr float ViewRecord::*viewValues[viewValueCount] = {
    &ViewRecord::X,   &ViewRecord::Y,   &ViewRecord::Z,
    &ViewRecord::Phi, &ViewRecord::The, &ViewRecord::Zoom};

ViewRecord sceneView();
void setSceneView(const ViewRecord &view);

} // namespace params
