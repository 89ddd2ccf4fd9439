// view_trig_test.cpp -- the view's sines and cosines are the correctly rounded values (MPFR)
//
// On every angle a configuration file can hold (DDD.DDD, 0 to 999.999), on random angles of the
// ranges the keys reach (steps of 0.6 Zoom from there, any float in the end), on random doubles of
// every size, and beside the multiples of pi/2 where the reduction cancels most.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "synth/view_trig.h"

#include <mpfr.h>

namespace {

// Counts the angles whose sine or cosine differs from MPFR's correctly rounded one, on all cores.
std::uint64_t mismatches(const std::vector<double> &angles) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> bad{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            mpfr_t a, v;
            mpfr_init2(a, 53);
            mpfr_init2(v, 53); // MPFR rounds its results correctly to the target's precision
            std::uint64_t miss = 0;
            for (std::size_t i = t; i < angles.size(); i += threads) {
                mpfr_set_d(a, angles[i], MPFR_RNDN);
                mpfr_sin(v, a, MPFR_RNDN);
                miss += std::bit_cast<std::uint64_t>(synth::viewSine(angles[i])) !=
                        std::bit_cast<std::uint64_t>(mpfr_get_d(v, MPFR_RNDN));
                mpfr_cos(v, a, MPFR_RNDN);
                miss += std::bit_cast<std::uint64_t>(synth::viewCosine(angles[i])) !=
                        std::bit_cast<std::uint64_t>(mpfr_get_d(v, MPFR_RNDN));
            }
            mpfr_clear(a);
            mpfr_clear(v);
            mpfr_free_cache(); // the thread's own constants, which would outlive it
            bad += miss;
        });
    }
    for (auto &th : pool) {
        th.join();
    }
    return bad;
}

TEST(ViewTrig, EveryConfigurationAngleIsCorrectlyRounded) {
    std::vector<double> angles;
    for (int k = 0; k <= 999'999; ++k) {
        angles.push_back(static_cast<float>(k / 1000.0));
    }
    EXPECT_EQ(mismatches(angles), 0u);
}

TEST(ViewTrig, RandomReachableAnglesAreCorrectlyRounded) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<float> turn(-3.15f, 3.15f);
    std::uniform_real_distribution<float> far(-1.0e6f, 1.0e6f);
    std::vector<double> angles;
    for (int i = 0; i < 300'000; ++i) {
        angles.push_back(turn(random));
        angles.push_back(far(random));
        float any; // every finite float, by bit pattern
        do {
            any = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        } while (!std::isfinite(any));
        angles.push_back(any);
        double wide;
        do {
            wide = std::bit_cast<double>(random());
        } while (!std::isfinite(wide));
        angles.push_back(wide);
    }
    EXPECT_EQ(mismatches(angles), 0u);
}

// The floats nearest k pi/2 and their neighbours, where sine or cosine nears 0.
TEST(ViewTrig, WrapPointsAreCorrectlyRounded) {
    std::vector<double> angles;
    for (int k = -20'000; k <= 20'000; ++k) {
        float at = static_cast<float>(k * 1.5707963267948966);
        for (int step = 0; step < 3; ++step) {
            at = std::nextafter(at, -std::numeric_limits<float>::infinity());
        }
        for (int step = 0; step < 7; ++step) {
            angles.push_back(at);
            at = std::nextafter(at, std::numeric_limits<float>::infinity());
        }
    }
    for (double x : {0.0, -0.0, 5e-324, -1e-310, 0.785, 0.7853981633974483, 1e22, 1e300,
                     std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}) {
        angles.push_back(x);
    }
    EXPECT_EQ(mismatches(angles), 0u);
}

TEST(ViewTrig, SignedZeroAndNonFiniteAngles) {
    EXPECT_TRUE(std::signbit(synth::viewSine(-0.0)));
    EXPECT_EQ(synth::viewCosine(-0.0), 1.0);
    for (double x :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(synth::viewSine(x)));
        EXPECT_TRUE(std::isnan(synth::viewCosine(x)));
    }
}

TEST(ViewTrig, DigitsOfTwoOverPiAreRight) {
    mpfr_t v;
    mpfr_init2(v, 32 * synth::twoOverPiWords + 64);
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_ui_div(v, 2, v, MPFR_RNDN);
    for (int j = 0; j < synth::twoOverPiWords; ++j) {
        mpfr_mul_2ui(v, v, 32, MPFR_RNDN);
        const unsigned long word = mpfr_get_ui(v, MPFR_RNDZ);
        mpfr_sub_ui(v, v, word, MPFR_RNDN);
        EXPECT_EQ(synth::TwoOverPiBits[j], word) << "word " << j;
    }
    mpfr_clear(v);
    mpfr_free_cache();
}

} // namespace
