// files_fixture.cpp -- the test image, the test palette, decoding with stb_image
#include "files_fixture.h"

#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "params/palette_file.h"
#include "params/scene_params.h"
#include "synth/image_buffer.h"

namespace filestest {

// Supplies a known palette and picture for image file tests and checks a written file by decoding
// it with stb_image. loadTestPalette stores the bytes of testPalette in a file and loads them
// through params::loadPalette; paintTestImage fills synth::ImageBuffer with indices into that
// palette. decodesToImageBuffer then compares each decoded pixel with the levels8 colour of its
// index, so palette and image must be unchanged since the file was written. Entry 1 is blue and
// entries 2 and 3 are red, which gives the painted shape a strong contrast.
std::string testPalette() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i % 64);
        bytes += static_cast<char>((i * 5 + 17) % 64);
        bytes += static_cast<char>(63 - (i * 3) % 64);
    }
    const char blue[] = {0, 0, 63}, red[] = {63, 0, 0};
    bytes.replace(3, 3, blue, 3);
    bytes.replace(6, 3, red, 3);
    bytes.replace(9, 3, red, 3);
    return bytes;
}

void loadTestPalette() {
    testsupport::writeFile("PAL.BIN", testPalette());
    // Clearing the whole field first leaves a zero after the twelve characters copied next, the
    // blank-padded form in which the name stands in the configuration column.
    std::memset(params::SceneParams.Palette, 0, sizeof params::SceneParams.Palette);
    std::memcpy(params::SceneParams.Palette, "PAL.BIN     ", 12);
    params::loadPalette();
}

void paintTestImage() {
    auto &image = synth::ImageBuffer;
    image.fill(1);
    // x1 and y1 are exclusive: the stem covers columns 100 to 159.
    const auto box = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::fill(image.begin() + y * 640 + x0, image.begin() + y * 640 + x1, 2);
        }
    };
    box(100, 40, 160, 440);  // the stem
    box(160, 40, 420, 100);  // the top bar
    box(160, 200, 340, 250); // the middle bar
    for (int x = 0; x < 640; ++x) {
        // The cast wraps at 256, so the bottom row runs through all 256 indices twice and then
        // from 0 to 127. Every palette entry thus appears in the picture.
        image[479 * 640 + x] = static_cast<std::uint8_t>(x);
    }
}

Decoded decodeWithStb(const std::string &path) {
    Decoded decoded;
    int channels = 0;
    // The final 3 asks for RGB whatever the file holds, so rgb has three bytes per pixel and
    // channels is not needed afterwards.
    unsigned char *pixels = stbi_load(path.c_str(), &decoded.width, &decoded.height, &channels, 3);
    if (pixels != nullptr) {
        decoded.rgb.assign(pixels, pixels + decoded.width * decoded.height * 3);
        stbi_image_free(pixels);
    }
    return decoded;
}

bool decodesToImageBuffer(const std::string &path, std::string &why) {
    const Decoded decoded = decodeWithStb(path);
    // Checked before the loop, which reads 640 * 480 * 3 bytes of rgb.
    if (decoded.width != 640 || decoded.height != 480) {
        why = "decoded as " + std::to_string(decoded.width) + "x" + std::to_string(decoded.height) +
              (decoded.rgb.empty() ? std::string(": ") + stbi_failure_reason() : "");
        return false;
    }
    for (int i = 0; i < 640 * 480; ++i) {
        const int index = synth::ImageBuffer[i];
        for (int c = 0; c < 3; ++c) {
            // The match has to be exact, so this suits lossless formats only. The first difference
            // ends the check and is described in why.
            if (decoded.rgb[3 * i + c] != params::PaletteTable.levels8[3 * index + c]) {
                why = "pixel x " + std::to_string(i % 640) + " y " + std::to_string(i / 640) +
                      " channel " + std::to_string(c);
                return false;
            }
        }
    }
    return true;
}

} // namespace filestest
