// literal_export.cpp -- export heights and the twin's tile, one pixel after another
#include "support/literal_export.h"

#include <cmath>
#include <cstddef>

#include "params/scene_params.h"
#include "support/literal_render.h"
#include "synth/stone_field.h"

namespace reference {
namespace {

// Computes 16-bit heights for two kinds of image, using the current scene parameters. The export
// samples the view plane through literal_render's functions, while the tile builds its own points
// and sums dots that repeat in x and y with this period. Both turn a dot weight into a shade, add
// a tenth of the relief except in previews, and pass the result to heightOfValue, so a point
// outside the field becomes 0.
constexpr double period = 1.28;

double shade(float w) {
    const params::SceneParamsRecord &p = params::SceneParams;
    return static_cast<double>(p.Neu) -
           (static_cast<double>(p.Neu) - static_cast<double>(p.Dot)) * static_cast<double>(w);
}

// The distance along one axis to the nearest copy of the centre, over the radius.
double toNearestCopy(float p, float centre, float radius) {
    double d = static_cast<double>(p) - static_cast<double>(centre);
    // Subtracts the nearest whole number of periods: a difference of 1.0 becomes -0.28, the copy
    // on the other side being closer.
    d = d - period * std::floor(d / period + 0.5);
    // The zero test keeps a zero radius from giving 0/0; any other distance then becomes infinite.
    return d == 0.0 ? 0.0 : d / static_cast<double>(radius);
}

float twinWeight(float x, float y, float z) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const synth::DotTableRecord &dots = synth::DotTable;
    float w = 0.0f;
    for (int k = 0; k < dots.count; ++k) {
        // Table positions are stretched by the period in x and y only; z is used as it stands and
        // does not repeat.
        const float px = static_cast<float>(period * dots.x[k]);
        const float py = static_cast<float>(period * dots.y[k]);
        const double cx = toNearestCopy(x, px, p.RX);
        const double cy = toNearestCopy(y, py, p.RY);
        const double dz = static_cast<double>(z) - static_cast<double>(dots.z[k]);
        const double cz = dz == 0.0 ? 0.0 : dz / static_cast<double>(p.RZ);
        const float d = static_cast<float>(std::sqrt(cx * cx + cy * cy + cz * cz));
        const double d2 = static_cast<double>(d) * d;
        const double d4 = d2 * d2;
        const double power = d4 * d4 * d2;
        const double sharpness = dots.sharpness[k];
        // With sharpness 0 and an infinite power the product would be not a number, so the term is
        // set to 1 directly.
        const double term =
            sharpness == 0.0 && std::isinf(power) ? 1.0 : std::exp(-0.001 * sharpness * power);
        // The sum is rounded to float after each dot, as in dotWeight, so the order of the dots
        // can affect the last bits.
        w = static_cast<float>(static_cast<double>(w) + term);
    }
    return w > 1.0f ? 1.0f : w;
}

} // namespace

std::uint16_t heightOfValue(double value) {
    if (std::isnan(value) || value <= 0.0) {
        return 0;
    }
    const double scaled = std::trunc(value * 256.0);
    // The cap precedes the cast, since converting an out-of-range double is undefined. 1.5 gives
    // 384; 300 gives 76800, capped to 65535.
    return static_cast<std::uint16_t>(scaled > 65535.0 ? 65535.0 : scaled);
}

void renderExportHeights(std::uint16_t *heights, int width, int height, int scale, bool preview) {
    const Grid grid{width, height, width / 2, height / 2, 320.0 * scale};
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            int column = c;
            int row = r;
            if (preview) {
                // Dividing by 8.0 and flooring keeps cells left of the centre 8 wide: at width
                // 640, column 319 maps to 312 and 320 to itself. Integer division would round
                // toward zero and merge the two cells that meet at the centre.
                column = width / 2 + 8 * static_cast<int>(std::floor((c - width / 2) / 8.0));
                row = height / 2 + 8 * static_cast<int>(std::floor((r - height / 2) / 8.0));
            }
            const SamplePoint q = samplePointAt(column, row, grid);
            double value = 0.0;
            if (q.inside) {
                // Previews use exponent 16 and no relief; full exports use exponent 10.
                value = preview
                            ? shade(dotWeightAt(q.x, q.y, q.z, 16))
                            : shade(dotWeightAt(q.x, q.y, q.z, 10)) + 0.1 * reliefAt(q.x, q.y, q.z);
            }
            heights[static_cast<std::ptrdiff_t>(r) * width + c] = heightOfValue(value);
        }
    }
}

void renderTwinTile(std::uint16_t *heights, int side) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const int h = side / 2;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            // Rows move along x and columns against y. The side steps cover exactly one period, so
            // the row after the last would repeat the first: at side 128 a step is 0.01.
            const double xd = static_cast<double>(p.X) + (r - h) * period / side;
            const double yd = static_cast<double>(p.Y) - (c - h) * period / side;
            const float x = static_cast<float>(xd);
            const float y = static_cast<float>(yd);
            const float z = p.Z;
            double value = 0.0;
            // x and y need only be finite because the dots repeat there, while z must stay within
            // 0..1.
            if (std::isfinite(x) && std::isfinite(y) && z >= 0.0f && z <= 1.0f) {
                value = shade(twinWeight(x, y, z)) + 0.1 * reliefAt(x, y, z);
            }
            heights[static_cast<std::ptrdiff_t>(r) * side + c] = heightOfValue(value);
        }
    }
}

} // namespace reference
