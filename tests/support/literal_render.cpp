// literal_render.cpp -- the reference preview and full render, sample by sample, from the rules
//
// Written once more from the rules, apart from the program: the slice geometry, the view's sines
// and cosines (MPFR, correctly rounded), the field region, the dot weight with its powers by
// repeated multiplication, the shade, the palette index and the relief. The exponential is the
// platform's std::exp where the program calls its own stoneExp: a byte-equal fast render then
// also shows that the program's exponential equals this machine's library, term for term.
#include "support/literal_render.h"

#include <mpfr.h>

#include <cmath>
#include <cstddef>

#include "params/scene_params.h"
#include "synth/stone_field.h"

namespace reference {
namespace {

// [SECTION] The view plane

struct Angles {
    double sinThe, cosThe, sinPhi, cosPhi;
};

// The double nearest the exact sine or cosine.
double correctlyRounded(int (*function)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double angle) {
    mpfr_t a, r;
    mpfr_init2(a, 53);
    mpfr_init2(r, 53);
    mpfr_set_d(a, angle, MPFR_RNDN);
    function(r, a, MPFR_RNDN);
    const double value = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clear(a);
    mpfr_clear(r);
    return value;
}

Angles viewAngles() {
    const params::SceneParamsRecord &p = params::SceneParams;
    return Angles{correctlyRounded(mpfr_sin, p.The), correctlyRounded(mpfr_cos, p.The),
                  correctlyRounded(mpfr_sin, p.Phi), correctlyRounded(mpfr_cos, p.Phi)};
}

struct Point {
    float x, y, z;
};

// x = X + Zoom (v sinThe cosPhi + u sinPhi) / D, y = Y - Zoom (u cosPhi - v sinThe sinPhi) / D,
// z = Z - Zoom (v cosThe) / D: the bracket, times Zoom, over D, then onto the centre point.
Point samplePoint(int column, int row, const Grid &grid, const Angles &a) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const double u = static_cast<double>(column - grid.centreColumn);
    const double v = static_cast<double>(row - grid.centreRow);
    const double zoom = static_cast<double>(p.Zoom);
    const double xBracket = v * a.sinThe * a.cosPhi + u * a.sinPhi;
    const double yBracket = u * a.cosPhi - v * a.sinThe * a.sinPhi;
    const double zBracket = v * a.cosThe;
    Point q;
    q.x = static_cast<float>(static_cast<double>(p.X) + xBracket * zoom / grid.divisor);
    q.y = static_cast<float>(static_cast<double>(p.Y) - yBracket * zoom / grid.divisor);
    q.z = static_cast<float>(static_cast<double>(p.Z) - zBracket * zoom / grid.divisor);
    return q;
}

// The box -0.5..1.5 by -0.5..1.5 by 0..1, bounds included. Asked as "within", so that a
// coordinate that is not a number is outside.
bool inField(const Point &q) {
    const bool xIn = q.x >= -0.5f && q.x <= 1.5f;
    const bool yIn = q.y >= -0.5f && q.y <= 1.5f;
    const bool zIn = q.z >= 0.0f && q.z <= 1.0f;
    return xIn && yIn && zIn;
}

// [SECTION] The dot field

// d^10 or d^16, each power the product of two smaller ones.
double raised(double d, int exponent) {
    const double d2 = d * d;
    const double d4 = d2 * d2;
    const double d8 = d4 * d4;
    if (exponent == 16) {
        return d8 * d8;
    }
    return d8 * d2;
}

// The difference over the radius; a zero radius makes an equal coordinate 0 (not 0/0) and any
// other infinitely far.
double scaledComponent(float p, float centre, float radius) {
    const double diff = static_cast<double>(p) - static_cast<double>(centre);
    return diff == 0.0 ? 0.0 : diff / static_cast<double>(radius);
}

float dotWeight(const Point &q, int exponent) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const synth::DotTableRecord &dots = synth::DotTable;
    float w = 0.0f;
    for (int k = 0; k < dots.count; ++k) {
        const double cx = scaledComponent(q.x, dots.x[k], p.RX);
        const double cy = scaledComponent(q.y, dots.y[k], p.RY);
        const double cz = scaledComponent(q.z, dots.z[k], p.RZ);
        const float d = static_cast<float>(std::sqrt(cx * cx + cy * cy + cz * cz));
        const double power = raised(d, exponent);
        const double sharpness = dots.sharpness[k];
        // A dot of sharpness 0 weighs 1 even where its distance is infinite.
        const double term =
            sharpness == 0.0 && std::isinf(power) ? 1.0 : std::exp(-0.001 * sharpness * power);
        w = static_cast<float>(static_cast<double>(w) + term);
    }
    return w > 1.0f ? 1.0f : w;
}

// Neu - (Neu - Dot) w, the difference a signed whole number.
double shade(float w) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const int neu = p.Neu;
    const int dot = p.Dot;
    return static_cast<double>(neu) - static_cast<double>(neu - dot) * static_cast<double>(w);
}

// Toward zero, then into 0..255; a value that is not a number is 0.
std::uint8_t paletteIndex(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double whole = std::trunc(value);
    if (whole > 255.0) {
        return 255;
    }
    if (whole < 0.0) {
        return 0;
    }
    return static_cast<std::uint8_t>(whole);
}

// [SECTION] The relief

int wrapped(long long coordinate) {
    return static_cast<int>(coordinate & (synth::latticeSide - 1));
}

std::uint8_t latticeByte(long long lx, long long ly, long long lz) {
    const std::size_t side = synth::latticeSide;
    return synth::NoiseLattice[static_cast<std::size_t>(wrapped(lx)) * side * side +
                               static_cast<std::size_t>(wrapped(ly)) * side +
                               static_cast<std::size_t>(wrapped(lz))];
}

float reliefMagnitude(const Point &q) {
    const double gx = 100.0 * q.x;
    const double gy = 100.0 * q.y;
    const double gz = 100.0 * q.z;
    const double fx = std::floor(gx);
    const double fy = std::floor(gy);
    const double fz = std::floor(gz);
    // On a lattice point the nearest term has no direction: the relief is 0 there.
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
                const double n = latticeByte(ix + ox, iy + oy, iz + oz);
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

// [SECTION] The renders

// The sines and cosines depend only on The and Phi: taken once per call, as the rules allow.
void renderPreview(std::uint8_t *image, const Grid &cells) {
    const Angles angles = viewAngles();
    const std::ptrdiff_t width = static_cast<std::ptrdiff_t>(cells.columns) * 8;
    for (int i = 0; i < cells.rows; ++i) {
        for (int j = 0; j < cells.columns; ++j) {
            const Point q = samplePoint(j, i, cells, angles);
            const std::uint8_t index = inField(q) ? paletteIndex(shade(dotWeight(q, 16))) : 0;
            for (int b = 0; b < 8; ++b) {
                for (int a = 0; a < 8; ++a) {
                    image[(8 * i + b) * width + 8 * j + a] = index;
                }
            }
        }
    }
}

void renderFullRect(std::uint8_t *image, int rowBegin, int rowEnd, int columnBegin, int columnEnd,
                    const Grid &pixels) {
    const Angles angles = viewAngles();
    for (int r = rowBegin; r < rowEnd; ++r) {
        for (int col = columnBegin; col < columnEnd; ++col) {
            const Point q = samplePoint(col, r, pixels, angles);
            std::uint8_t index = 0;
            if (inField(q)) {
                index = paletteIndex(shade(dotWeight(q, 10)) + 0.1 * reliefMagnitude(q));
            }
            image[static_cast<std::ptrdiff_t>(r) * pixels.columns + col] = index;
        }
    }
}

void renderFull(std::uint8_t *image, const Grid &pixels) {
    renderFullRect(image, 0, pixels.rows, 0, pixels.columns, pixels);
}

float dotWeightAt(float x, float y, float z, int exponent) {
    return dotWeight(Point{x, y, z}, exponent);
}

float reliefAt(float x, float y, float z) {
    return reliefMagnitude(Point{x, y, z});
}

SamplePoint samplePointAt(int column, int row, const Grid &grid) {
    const Point q = samplePoint(column, row, grid, viewAngles());
    return SamplePoint{q.x, q.y, q.z, inField(q)};
}

} // namespace reference
