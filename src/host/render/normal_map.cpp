// normal_map.cpp -- differences, the normal and its bytes
#include "host/render/normal_map.h"

#include <algorithm>
#include <cmath>

namespace host::render {
namespace {

// Both ends of a unit component fit a byte: -1 gives floor(0.5) = 0 and 1 gives floor(255.5) =
// 255. The clamp keeps a value just outside from wrapping in the cast.
std::uint8_t component(double n) {
    const double byte = std::floor(127.5 * n + 128.0);
    return static_cast<std::uint8_t>(std::clamp(byte, 0.0, 255.0));
}

} // namespace

void normalRow(const std::uint16_t *above, const std::uint16_t *here, const std::uint16_t *below,
               int rowSpan, int width, const NormalRulesRecord &rules, std::uint8_t *rgb) {
    const double scale = rules.slopeScale / 256.0;
    for (int c = 0; c < width; ++c) {
        int left = c - 1;
        int right = c + 1;
        if (rules.wrap) {
            // width is added first because -1 % width stays -1 in C++; column 0's left neighbour
            // becomes width - 1.
            left = (left + width) % width;
            right = right % width;
        } else {
            left = std::max(left, 0);
            right = std::min(right, width - 1);
        }
        // An image one column wide has left == right; a span of 1 then gives slope 0 instead of 0
        // / 0.
        const int columnSpan = rules.wrap ? 2 : std::max(right - left, 1);
        const double dx = (static_cast<double>(here[right]) - here[left]) / columnSpan * scale;
        const double dy = (static_cast<double>(below[c]) - above[c]) / rowSpan * scale;
        const double nx = -dx;
        // Rows come top first, so a positive dy is a height rising down the image: that surface
        // faces up.
        const double ny = rules.yDown ? -dy : dy;
        const double length = std::sqrt(nx * nx + ny * ny + 1.0);
        rgb[3 * c + 0] = component(nx / length);
        rgb[3 * c + 1] = component(ny / length);
        rgb[3 * c + 2] = component(1.0 / length);
    }
}

} // namespace host::render
