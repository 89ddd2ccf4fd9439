// hash_scenes.h -- the fixed scenes of the image hash check, and running the program on one
//
// Each scene is a STONE.CFG, its palette and a stone number (the tick count that seeds the field).
// The whole program runs on it in-process through the scripted front end: Enter renders the full
// image and a tap of F10 saves it, a tap of grey Up moves the view and draws a preview, F10 saves
// that, Esc ends. The saved files and the STONE.ERR echo are what gets hashed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace imagehashes {

struct HashScene {
    const char *name;
    std::string config;  // STONE.CFG's bytes
    std::string palette; // the palette file's bytes, under the name the configuration gives
    std::uint32_t stone;
};

// The example scenes from the source tree, then scenes that reach the dots, the relief, the edges
// of the field and wide angles.
std::vector<HashScene> hashScenes();

struct SceneFiles {
    std::string full, preview, echo;
};

// Runs the program on the scene in a fresh folder under the system's temporary folder and returns
// the files it wrote; throws with a reason if the run did not go as scripted.
SceneFiles runScene(const HashScene &scene);

} // namespace imagehashes
