// stone_exp_test.cpp -- the own exponential: lanes, scalar form and the library agree bit for bit
//
// Over every single-precision relief length in [0, 5.2], ten million random dot arguments and the
// edge values. The library's std::exp is the yardstick only where it is the fused build the
// program's exponential is defined by (a machine loading another build gives other last bits);
// fixed probe values hold everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "synth/exp_table.h"
#include "synth/stone_exp.h"

#include "exp_table_entries.h"

namespace {

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// Arguments whose fused and unfused evaluations differ, with the fused results; and the edges.
struct Probe {
    double x, expected;
};
const Probe probes[] = {
    {-0x1.77cc793fe94dp+6, 0x1.5ff5538be26e3p-136}, // the last fusion decides (unfused: ...e4)
    {-0x1.d0f21dbe713dfp+5, 0x1.1caabbadb853ep-84},
    {0.0, 1.0},
    {-0.0, 1.0},
    {-0x1p-54, 1.0},
    {-0x1.fffffffffffffp-55, 1.0},
    {-1.0, 0x1.78b56362cef38p-2},
    {-0.5, 0x1.368b2fc6f960ap-1},
    {-110.0, 0x1.3bf2cf6722e46p-159},                 // the kernels' cut
    {-0x1.6232bdd7abcd2p+9, 0x1.000000000007cp-1022}, // just above the smallest normal
    {-0x1.74385446d71c3p+9, 0x0.0000000000001p-1022}, // subnormal results
    {-0x1.74910d52d3051p+9, 0x0.0000000000001p-1022},
    {-746.0, 0.0},
    {-1.0e300, 0.0},
    {-std::numeric_limits<double>::infinity(), 0.0},
    {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
    {1000.0, std::numeric_limits<double>::infinity()},
};

bool libraryIsTheFusedBuild() {
    volatile double probe = probes[0].x; // the library's answer, not the compiler's constant
    return bits(std::exp(probe)) == bits(probes[0].expected);
}

// Runs check(begin, end) over [0, count) on all cores; returns the summed mismatches.
template <class Check> std::uint64_t onAllCores(std::uint64_t count, Check check) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> mismatches{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const std::uint64_t begin = count * t / threads;
            const std::uint64_t end = count * (t + 1) / threads;
            mismatches += check(begin, end);
        });
    }
    for (auto &th : pool) {
        th.join();
    }
    return mismatches;
}

// Compares lanes, scalar form and (where it is the fused build) the library over args.
std::uint64_t mismatchesOver(const std::vector<double> &args, bool withLibrary) {
    std::vector<double> lanes(args);
    synth::stoneExpArray(lanes.data(), static_cast<int>(lanes.size()));
    std::uint64_t bad = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::uint64_t scalar = bits(synth::stoneExp(args[i]));
        bad += bits(lanes[i]) != scalar;
        bad += withLibrary && bits(std::exp(args[i])) != scalar;
    }
    return bad;
}

TEST(StoneExp, ProbesAndEdges) {
    for (const Probe &p : probes) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << p.x);
        EXPECT_EQ(bits(synth::stoneExp(p.x)), bits(p.expected));
        double lanes[4] = {p.x, p.x, p.x, p.x};
        synth::stoneExp4(lanes);
        EXPECT_EQ(bits(lanes[0]), bits(p.expected));
        EXPECT_EQ(bits(lanes[3]), bits(p.expected));
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(synth::stoneExp(nan)));
    double lanes[4] = {nan, -1.0, -800.0, 0.0}; // odd lanes out beside ordinary ones
    synth::stoneExp4(lanes);
    EXPECT_TRUE(std::isnan(lanes[0]));
    EXPECT_EQ(bits(lanes[1]), bits(0x1.78b56362cef38p-2));
    EXPECT_EQ(bits(lanes[2]), bits(0.0));
    EXPECT_EQ(bits(lanes[3]), bits(1.0));
}

TEST(StoneExp, EdgesMatchTheLibraryIncludingTheSubnormalRange) {
    if (!libraryIsTheFusedBuild()) {
        GTEST_SKIP() << "this machine's std::exp is not the fused build";
    }
    std::vector<double> args;
    for (const Probe &p : probes) {
        args.push_back(p.x);
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> tiny(-746.0, -700.0); // results subnormal or near
    std::uniform_real_distribution<double> wide(-1100.0, 1100.0);
    for (int i = 0; i < 1'000'000; ++i) {
        args.push_back(tiny(random));
        args.push_back(wide(random));
    }
    EXPECT_EQ(mismatchesOver(args, true), 0u);
}

// Every float len in [0, 5.2] as the relief's argument -0.125 len^4 (len^4 by squaring).
TEST(StoneExp, EveryReliefLengthAgrees) {
    const bool library = libraryIsTheFusedBuild();
    const std::uint32_t last = std::bit_cast<std::uint32_t>(5.2f);
    const std::uint64_t bad = onAllCores(last + 1ull, [&](std::uint64_t begin, std::uint64_t end) {
        std::uint64_t miss = 0;
        std::vector<double> args;
        constexpr std::uint64_t chunk = 4096;
        for (std::uint64_t at = begin; at < end; at += chunk) {
            args.clear();
            for (std::uint64_t b = at; b < std::min(end, at + chunk); ++b) {
                const double len = std::bit_cast<float>(static_cast<std::uint32_t>(b));
                const double len2 = len * len;
                args.push_back(-0.125 * (len2 * len2));
            }
            miss += mismatchesOver(args, library);
        }
        return miss;
    });
    EXPECT_EQ(bad, 0u) << (library ? "" : "(lanes against scalar only)");
}

TEST(StoneExp, TenMillionRandomDotArgumentsAgree) {
    const bool library = libraryIsTheFusedBuild();
    const std::uint64_t bad = onAllCores(10'000'000, [&](std::uint64_t begin, std::uint64_t end) {
        std::mt19937_64 random(begin);
        std::uniform_real_distribution<double> argument(-110.0, 0.0);
        std::vector<double> args(end - begin);
        for (double &a : args) {
            a = argument(random);
        }
        return mismatchesOver(args, library);
    });
    EXPECT_EQ(bad, 0u);
}

TEST(StoneExp, ScalarFormWithoutLanesGivesTheSameBits) {
    synth::useExpLanes(false);
    double lanes[4] = {-0x1.77cc793fe94dp+6, -3.25, -0x1.74385446d71c3p+9, -0.0};
    synth::stoneExp4(lanes);
    synth::useExpLanes(true);
    EXPECT_EQ(bits(lanes[0]), bits(probes[0].expected));
    EXPECT_EQ(bits(lanes[1]), bits(synth::stoneExp(-3.25)));
    EXPECT_EQ(bits(lanes[2]), bits(0x0.0000000000001p-1022));
    EXPECT_EQ(bits(lanes[3]), bits(1.0));
}

TEST(StoneExp, CommittedTableIsItsDefinition) {
    std::uint64_t entries[synth::expTableEntries];
    exptable::computeEntries(entries);
    for (int i = 0; i < synth::expTableEntries; ++i) {
        EXPECT_EQ(synth::ExpTable[i], entries[i]) << "entry " << i;
    }
}

} // namespace
