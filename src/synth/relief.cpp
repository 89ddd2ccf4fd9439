// relief.cpp -- the relief magnitude at one field point, sum by sum as the renders define it
#include "synth/relief.h"

#include <cmath>

#include "synth/stone_exp.h"
#include "synth/stone_field.h"

namespace synth {
namespace {

// Lattice coordinates wrap every 128 steps; the low seven bits of the two's-complement value
// give the cell, so negative coordinates wrap too.
int wrapped(long long coordinate) {
    return static_cast<int>(coordinate & (latticeSide - 1));
}

} // namespace

float reliefMagnitude(float x, float y, float z) {
    // Renderers only ask inside the field; the guard keeps a stray far point from overflowing the
    // lattice coordinate.
    constexpr float farAway = 1.0e6f;
    if (!(std::fabs(x) <= farAway && std::fabs(y) <= farAway && std::fabs(z) <= farAway)) {
        return 0.0f;
    }
    const double gx = 100.0 * x;
    const double gy = 100.0 * y;
    const double gz = 100.0 * z;
    const double fx = std::floor(gx);
    const double fy = std::floor(gy);
    const double fz = std::floor(gz);
    if (gx == fx && gy == fy && gz == fz) {
        return 0.0f; // on a lattice point: the undefined 0/0 term voids the whole relief
    }
    const long long ix = static_cast<long long>(fx);
    const long long iy = static_cast<long long>(fy);
    const long long iz = static_cast<long long>(fz);
    float sx = 0.0f;
    float sy = 0.0f;
    float sz = 0.0f;
    // The 125 terms' arguments first, then their exponentials in one call (in lanes where the
    // processor has them: the same bits as one at a time), then the sums in the lattice's order.
    constexpr int terms = 125;
    float dxs[terms], dys[terms], dzs[terms], lens[terms];
    double ns[terms], fades[terms];
    int t = 0;
    for (int ox = -2; ox <= 2; ++ox) {
        for (int oy = -2; oy <= 2; ++oy) {
            for (int oz = -2; oz <= 2; ++oz, ++t) {
                dxs[t] = static_cast<float>(gx - static_cast<double>(ix + ox));
                dys[t] = static_cast<float>(gy - static_cast<double>(iy + oy));
                dzs[t] = static_cast<float>(gz - static_cast<double>(iz + oz));
                const double sum = static_cast<double>(dxs[t]) * dxs[t] +
                                   static_cast<double>(dys[t]) * dys[t] +
                                   static_cast<double>(dzs[t]) * dzs[t];
                lens[t] = static_cast<float>(std::sqrt(sum));
                ns[t] = NoiseLattice[latticeIndex(wrapped(ix + ox), wrapped(iy + oy),
                                                  wrapped(iz + oz))];
                const double len2 = static_cast<double>(lens[t]) * lens[t];
                fades[t] = -0.125 * (len2 * len2);
            }
        }
    }
    stoneExpArray(fades, terms);
    for (t = 0; t < terms; ++t) {
        const double q = ns[t] * fades[t];
        const float dx = dxs[t], dy = dys[t], dz = dzs[t], len = lens[t];
        sx = static_cast<float>(static_cast<double>(sx) +
                                static_cast<double>(static_cast<float>(q * dx / len)));
        sy = static_cast<float>(static_cast<double>(sy) +
                                static_cast<double>(static_cast<float>(q * dy / len)));
        sz = static_cast<float>(static_cast<double>(sz) +
                                static_cast<double>(static_cast<float>(q * dz / len)));
    }
    const double ssum =
        static_cast<double>(sx) * sx + static_cast<double>(sy) * sy + static_cast<double>(sz) * sz;
    return static_cast<float>(std::sqrt(ssum));
}

} // namespace synth
