// literal_render.cpp -- the reference preview and full render, sample by sample
//
// The dot weight and the relief are written out here once more, calling the platform's std::exp
// where the program calls its own stoneExp: a byte-equal fast render then also shows that the
// program's exponential equals this machine's library, term for term. The geometry and the shade
// helpers are the program's own.
#include "support/literal_render.h"

#include <cmath>
#include <cstddef>

#include "params/scene_params.h"
#include "synth/stone_field.h"
#include "synth/view_plane.h"

namespace reference {
namespace {

double scaledComponent(float p, float centre, float radius) {
    const double diff = static_cast<double>(p) - static_cast<double>(centre);
    return diff == 0.0 ? 0.0 : diff / static_cast<double>(radius);
}

float dotWeight(float x, float y, float z, int exponent) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const synth::DotTableRecord &dots = synth::DotTable;
    float w = 0.0f;
    for (int k = 0; k < dots.count; ++k) {
        const double cx = scaledComponent(x, dots.x[k], p.RX);
        const double cy = scaledComponent(y, dots.y[k], p.RY);
        const double cz = scaledComponent(z, dots.z[k], p.RZ);
        const float d = static_cast<float>(std::sqrt(cx * cx + cy * cy + cz * cz));
        const double power = synth::powerOf(d, exponent);
        const double sharpness = dots.sharpness[k];
        const double term =
            sharpness == 0.0 && std::isinf(power) ? 1.0 : std::exp(-0.001 * sharpness * power);
        w = static_cast<float>(static_cast<double>(w) + term);
    }
    return w > 1.0f ? 1.0f : w;
}

int wrapped(long long coordinate) {
    return static_cast<int>(coordinate & (synth::latticeSide - 1));
}

float reliefMagnitude(float x, float y, float z) {
    const double gx = 100.0 * x;
    const double gy = 100.0 * y;
    const double gz = 100.0 * z;
    const double fx = std::floor(gx);
    const double fy = std::floor(gy);
    const double fz = std::floor(gz);
    if (gx == fx && gy == fy && gz == fz) {
        return 0.0f;
    }
    const long long ix = static_cast<long long>(fx);
    const long long iy = static_cast<long long>(fy);
    const long long iz = static_cast<long long>(fz);
    float sx = 0.0f;
    float sy = 0.0f;
    float sz = 0.0f;
    for (int ox = -2; ox <= 2; ++ox) {
        for (int oy = -2; oy <= 2; ++oy) {
            for (int oz = -2; oz <= 2; ++oz) {
                const float dx = static_cast<float>(gx - static_cast<double>(ix + ox));
                const float dy = static_cast<float>(gy - static_cast<double>(iy + oy));
                const float dz = static_cast<float>(gz - static_cast<double>(iz + oz));
                const float len = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx +
                                                               static_cast<double>(dy) * dy +
                                                               static_cast<double>(dz) * dz));
                const double n = synth::NoiseLattice[synth::latticeIndex(
                    wrapped(ix + ox), wrapped(iy + oy), wrapped(iz + oz))];
                const double len2 = static_cast<double>(len) * len;
                const double q = n * std::exp(-0.125 * (len2 * len2));
                sx = static_cast<float>(sx + static_cast<double>(static_cast<float>(q * dx / len)));
                sy = static_cast<float>(sy + static_cast<double>(static_cast<float>(q * dy / len)));
                sz = static_cast<float>(sz + static_cast<double>(static_cast<float>(q * dz / len)));
            }
        }
    }
    return static_cast<float>(std::sqrt(static_cast<double>(sx) * sx +
                                        static_cast<double>(sy) * sy +
                                        static_cast<double>(sz) * sz));
}

} // namespace

// The sines and cosines depend only on The and Phi: taken once per call, as the rules allow.
void renderPreview(std::uint8_t *image, const synth::RenderGrid &cells) {
    const synth::ViewAngles angles = synth::currentViewAngles();
    const std::ptrdiff_t width = static_cast<std::ptrdiff_t>(cells.columns) * 8;
    for (int i = 0; i < cells.rows; ++i) {
        for (int j = 0; j < cells.columns; ++j) {
            const synth::FieldPoint p = synth::planePoint(j, i, cells, angles);
            std::uint8_t index = 0;
            if (synth::insideField(p.x, p.y, p.z)) {
                const float w = dotWeight(p.x, p.y, p.z, synth::previewExponent);
                index = synth::toPaletteIndex(synth::blendShade(w));
            }
            for (int b = 0; b < 8; ++b) {
                for (int a = 0; a < 8; ++a) {
                    image[(8 * i + b) * width + 8 * j + a] = index;
                }
            }
        }
    }
}

void renderFullRect(std::uint8_t *image, int rowBegin, int rowEnd, int columnBegin, int columnEnd,
                    const synth::RenderGrid &pixels) {
    const synth::ViewAngles angles = synth::currentViewAngles();
    for (int r = rowBegin; r < rowEnd; ++r) {
        for (int col = columnBegin; col < columnEnd; ++col) {
            const synth::FieldPoint p = synth::planePoint(col, r, pixels, angles);
            std::uint8_t index = 0;
            if (synth::insideField(p.x, p.y, p.z)) {
                const float w = dotWeight(p.x, p.y, p.z, synth::fullExponent);
                index = synth::toPaletteIndex(synth::blendShade(w) +
                                              0.1 * reliefMagnitude(p.x, p.y, p.z));
            }
            image[static_cast<std::ptrdiff_t>(r) * pixels.columns + col] = index;
        }
    }
}

void renderFull(std::uint8_t *image, const synth::RenderGrid &pixels) {
    renderFullRect(image, 0, pixels.rows, 0, pixels.columns, pixels);
}

float dotWeightAt(float x, float y, float z, int exponent) {
    return dotWeight(x, y, z, exponent);
}

float reliefAt(float x, float y, float z) {
    return reliefMagnitude(x, y, z);
}

} // namespace reference
