// stone_exp_no_fma_test.cpp -- the exponential without FMA gives the fused form's bits
//
// The form that WebAssembly builds use (stone_exp_no_fma.h), run here natively, against stoneExp
// on this machine: random arguments over the renders' range, the relief's arguments, products
// that round to a half-integer (the one case where the shifted multiple needs the product's
// error), and the ends of the fast range.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "synth/exp_constants.h"
#include "synth/stone_exp.h"
#include "synth/stone_exp_no_fma.h"

namespace {

std::uint64_t bitsOf(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

double outside(double x) {
    return synth::stoneExp(x);
}

// Counts the arguments where either form (fast, exact, array) differs from stoneExp in any bit.
int differences(const std::vector<double> &arguments) {
    std::vector<double> array(arguments);
    synth::stoneExpArrayNoFma(array.data(), static_cast<int>(array.size()), outside);
    int count = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::uint64_t expected = bitsOf(synth::stoneExp(arguments[i]));
        const bool same = bitsOf(synth::stoneExpNoFma(arguments[i], outside)) == expected &&
                          bitsOf(synth::stoneExpExactNoFma(arguments[i], outside)) == expected &&
                          bitsOf(array[i]) == expected;
        if (!same && ++count <= 5) {
            ADD_FAILURE() << "differs at " << std::hexfloat << arguments[i];
        }
    }
    return count;
}

TEST(StoneExpNoFma, EqualsTheFusedFormOnRandomArgumentsOfTheRenders) {
    std::mt19937_64 random(20261223);
    std::uniform_real_distribution<double> uniform(-110.0, 0.0);
    std::vector<double> arguments(4'000'000);
    for (double &x : arguments) {
        x = uniform(random);
    }
    EXPECT_EQ(differences(arguments), 0);
}

TEST(StoneExpNoFma, EqualsTheFusedFormOnTheReliefsArguments) {
    // -0.125·len^4 for single-precision lengths, uniform in value and uniform in bit pattern.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<float> lengths(0.0f, 5.2f);
    std::uniform_int_distribution<std::uint32_t> patterns(0, 0x40a66666u);
    std::vector<double> arguments;
    for (int i = 0; i < 2'000'000; ++i) {
        const double a = lengths(random);
        arguments.push_back(-0.125 * ((a * a) * (a * a)));
        const std::uint32_t bits = patterns(random);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        const double b = f;
        arguments.push_back(-0.125 * ((b * b) * (b * b)));
    }
    EXPECT_EQ(differences(arguments), 0);
}

TEST(StoneExpNoFma, ProductsRoundingToAHalfIntegerTakeTheFusedSide) {
    // x near (k + 1/2)·ln2/128 whose product with 128/ln2 rounds to k + 1/2 exactly.
    using synth::expconst::invLn2N;
    std::vector<double> arguments;
    for (int k = -20000; k < 200 && arguments.size() < 40000; ++k) {
        const double half = k + 0.5;
        double x = half / invLn2N;
        for (int step = 0; step < 8; ++step) {
            if (x * invLn2N == half) {
                arguments.push_back(x);
            }
            x = std::nextafter(x, step % 2 == 0 ? 1e9 : -1e9);
        }
    }
    ASSERT_GT(arguments.size(), 10000u);
    EXPECT_EQ(differences(arguments), 0);
}

TEST(StoneExpNoFma, TheEndsOfTheFastRangeAndBeyond) {
    const std::vector<double> arguments = {0.0,
                                           -0.0,
                                           0x1p-54,
                                           -0x1p-54,
                                           0x1.fffffffffffffp-55,
                                           -0x1p-1000,
                                           511.99,
                                           -511.99,
                                           512.0,
                                           -512.0,
                                           709.7,
                                           -708.4,
                                           -745.1,
                                           -1000.0,
                                           1e300,
                                           INFINITY,
                                           -INFINITY,
                                           NAN,
                                           -0x1.77cc793fe94dp+6,
                                           -0x1.d0f21dbe713dfp+5,
                                           1.0,
                                           -1.0};
    EXPECT_EQ(differences(arguments), 0);
}

} // namespace
