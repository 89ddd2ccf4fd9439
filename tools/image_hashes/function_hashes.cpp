// function_hashes.cpp -- stoneExp, viewSine and viewCosine over fixed arguments, hashed bit for bit
#include "function_hashes.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fnv1a.h"
#include "synth/stone_exp.h"
#include "synth/view_trig.h"

namespace imagehashes {
namespace {

// A fixed sequence, the same on every machine (xorshift64).
struct Sequence {
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Uniform in [0, 1): 53 random bits, exactly scaled.
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
};

constexpr int randomArguments = 1 << 18;

// The relief's arguments -0.125·len^4 over single-precision lengths in [0, 5.2], random
// arguments in [-110, 0] (the dots'), and the edges: zeros, tiny, the cut, subnormal results.
std::vector<double> expArguments() {
    std::vector<double> args = {0.0,
                                -0.0,
                                -0x1p-60,
                                -0x1p-54,
                                -0x1p-53,
                                -1e-300,
                                -110.0,
                                -109.99,
                                -512.0,
                                -700.0,
                                -708.5,
                                -730.0,
                                -744.0,
                                -745.2,
                                -800.0,
                                1.0,
                                -1.0,
                                -0x1.77cc793fe94dp+6,
                                -0x1.d0f21dbe713dfp+5};
    Sequence random;
    for (int i = 0; i < randomArguments; ++i) {
        const float len = static_cast<float>(5.2 * random.unit());
        const double len2 = static_cast<double>(len) * static_cast<double>(len);
        args.push_back(-0.125 * (len2 * len2));
        args.push_back(-110.0 * random.unit());
    }
    return args;
}

// Single-precision angles as the views hold them: in one turn either way, and as far as a
// STONE.CFG's columns reach, with the wrap points of the navigation.
std::vector<double> angles() {
    std::vector<double> args = {0.0,      -0.0,   3.14159, -3.14159, 6.28318, 1.5707963267948966,
                                999.999f, 500.0f, 1e-30};
    Sequence random;
    for (int i = 0; i < randomArguments; ++i) {
        args.push_back(static_cast<float>(6.3 * random.unit() - 3.15));
        args.push_back(static_cast<float>(1000.0 * random.unit()));
    }
    return args;
}

std::string hashOfBits(const std::vector<double> &values) {
    std::string bytes;
    for (const double v : values) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int b = 0; b < 8; ++b) {
            bytes += static_cast<char>((bits >> (8 * b)) & 0xff);
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, fnv1a64(bytes));
    return text;
}

} // namespace

std::vector<FunctionHash> functionHashes(bool narrow) {
    const std::vector<double> args = expArguments();
    std::vector<double> lanes = args;
    synth::stoneExpArray(lanes.data(), static_cast<int>(lanes.size()));
    synth::useExpLanes(false);
    std::vector<double> scalar = args;
    for (double &v : scalar) {
        v = synth::stoneExp(v);
    }
    synth::useExpLanes(!narrow);

    std::vector<double> sines = angles(), cosines = angles();
    for (double &v : sines) {
        v = synth::viewSine(v);
    }
    for (double &v : cosines) {
        v = synth::viewCosine(v);
    }
    return {{"exp", "lanes", hashOfBits(lanes)},
            {"exp", "scalar", hashOfBits(scalar)},
            {"trig", "sin", hashOfBits(sines)},
            {"trig", "cos", hashOfBits(cosines)}};
}

} // namespace imagehashes
