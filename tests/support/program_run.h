// program_run.h -- what tests of the whole program compare its runs with: the banner, the images
// it saved, the view after steps of grey Up
#pragma once
#include <string>
#include <vector>

namespace testsupport {

// The banner the program prints when it ends by Esc (and before its usage).
inline constexpr const char *banner =
    "quelbor 1.00 -- procedural stone textures \n"
    "Arrows move the slice, Enter renders, F10 saves, Esc ends. \n";

// The .TGA files in a folder, sorted by name.
std::vector<std::string> imageFiles(const std::string &folder = ".");

// Y after that many steps of grey Up from y at the zoom, as the binding takes them (the scene
// file of writeScene starts at Y 0.5, Zoom 0.4).
float stepsUp(int steps, float y = 0.5f, float zoom = 0.4f);

} // namespace testsupport
