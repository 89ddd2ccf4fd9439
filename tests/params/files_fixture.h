// files_fixture.h -- shared fixtures of the file tests: a test image, a palette, stb_image
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace filestest {

// A palette file's 768 bytes: entry 1 pure blue, entry 2 pure red, entry 3 (63, 0, 0) too, and
// every other entry a different mixture, so that no two channels or entries can be mistaken.
std::string testPalette();

// Writes testPalette() as PAL.BIN, names it in SceneParams and loads it.
void loadTestPalette();

// The ImageBuffer as a red "F" (index 2) on blue (index 1), with every index 0 to 255 along the
// bottom row: no symmetry, so a flipped, mirrored or channel-swapped file shows.
void paintTestImage();

// Decodes a TGA file with stb_image into red, green, blue bytes; empty if it does not decode.
struct Decoded {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};
Decoded decodeWithStb(const std::string &path);

// True if the file at path holds exactly the image of ImageBuffer with levels8's colours, as read
// by stb_image; otherwise false with the first difference in why.
bool decodesToImageBuffer(const std::string &path, std::string &why);

} // namespace filestest
