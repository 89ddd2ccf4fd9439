// exact_fma_test.cpp -- the emulated multiply-add against the platform's fma, which glibc rounds
// once
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "synth/exact_fma.h"

namespace {

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

double fromBits(std::uint64_t b) {
    return std::bit_cast<double>(b);
}

struct Random {
    std::uint64_t state = 88172645463325252u;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Any sign and mantissa, a binary exponent in [low, low + span).
    double value(int low, int span) {
        const std::uint64_t exponent =
            static_cast<std::uint64_t>(1023 + low + static_cast<int>(next() % span));
        return fromBits((next() & 0x800fffffffffffffu) | (exponent << 52));
    }
};

// Ordinary arguments, exact and near cancellations, and sums whose exact value lies next to a
// halfway point, over the range the emulation is defined for (products from 2^-969 up).
TEST(ExactFma, EqualsTheOnceRoundedResult) {
    Random random;
    int compared = 0;
    for (int i = 0; i < 4000000; ++i) {
        const double a = random.value(-400, 800);
        const double b = random.value(-400, 800);
        double c = 0.0;
        switch (i % 4) {
        case 0:
            c = random.value(-900, 1800);
            break;
        case 1:
            c = -(a * b);
            break;
        case 2:
            c = -(a * b) *
                (1.0 + static_cast<double>(static_cast<int>(random.next() % 1024) - 512) * 0x1p-52);
            break;
        default:
            c = fromBits(bits(a * b) + random.next() % 5 - 2) * 0x1p-53 *
                static_cast<double>(random.next() % 4 + 1);
            break;
        }
        if (std::fabs(a * b) < 0x1p-969) {
            continue;
        }
        ++compared;
        ASSERT_EQ(bits(synth::exactFma(a, b, c)), bits(std::fma(a, b, c)))
            << std::hexfloat << a << " * " << b << " + " << c;
    }
    EXPECT_GT(compared, 3000000);
}

TEST(ExactFma, KeepsWhatRoundingTwiceLoses) {
    // (1 + 2^-52)^2 - (1 + 2^-51) is exactly 2^-104: a*b rounded first gives 0.
    const double a = 0x1.0000000000001p0;
    EXPECT_EQ(synth::exactFma(a, a, -0x1.0000000000002p0), 0x1p-104);
    EXPECT_EQ(synth::exactFma(3.0, 5.0, -15.0), 0.0);
    EXPECT_EQ(synth::exactFma(0.0, 5.0, 2.5), 2.5);
}

// Where only rounding to odd gives the right answer: a·b rounds to
// exactly half an ulp of c = 1 (a tie) while its exact value lies a little above or below it;
// a plain sum of the error terms would lose that little and round the tie to even.
TEST(ExactFma, RoundsTiesOfItsPartsAsTheFusedOneDoes) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> factors(1.0, 2.0);
    int ties = 0;
    for (int i = 0; i < 200000 && ties < 2000; ++i) {
        const double a = factors(random);
        for (const double target : {0x1p-53, -0x1p-54, 0x1p-52 + 0x1p-53}) {
            const double b = target / a;
            if (a * b != target || std::fma(a, b, -target) == 0) {
                continue;
            }
            for (const double c : {1.0, -1.0, 3.0}) {
                ++ties;
                EXPECT_EQ(bits(synth::exactFma(a, b, c)), bits(std::fma(a, b, c)))
                    << std::hexfloat << a << " " << b << " " << c;
            }
        }
    }
    EXPECT_GT(ties, 1000);
}

TEST(ExactFma, EqualsFmaOnOperandsThatCancel) {
    std::mt19937_64 random(12);
    std::uniform_real_distribution<double> factors(-2.0, 2.0);
    std::uniform_int_distribution<int> scales(-60, 60);
    for (int i = 0; i < 1'000'000; ++i) {
        const double a = std::ldexp(factors(random), scales(random));
        const double b = std::ldexp(factors(random), scales(random));
        // An addend near -a·b cancels most of the product: the error terms decide the result.
        const double c = -(a * b) * (1.0 + std::ldexp(factors(random), -40));
        ASSERT_EQ(bits(synth::exactFma(a, b, c)), bits(std::fma(a, b, c)))
            << std::hexfloat << a << " " << b << " " << c;
    }
}

} // namespace
