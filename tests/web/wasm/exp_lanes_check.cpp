// exp_lanes_check.cpp -- under node: the exponential's WebAssembly lanes against its exact form
//
// Built by the web preset for node and run by test.sh. The two-lane SIMD form exists only in
// WebAssembly, so it is checked there: against the form with every fused step emulated, which the
// native tests hold to the fused form itself. Prints the cost of each form per value (a figure to
// read, not a bound) and ends with status 1 on any difference.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "synth/exp_constants.h"
#include "synth/stone_exp.h"
#include "synth/stone_exp_no_fma.h"

namespace {

std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double outside(double x) {
    return synth::stoneExp(x);
}

template <typename Form>
double nanosecondsPerValue(const std::vector<double> &arguments, Form form) {
    double best = 1e30;
    std::vector<double> values(arguments.size());
    for (int pass = 0; pass < 3; ++pass) {
        values = arguments;
        const auto start = std::chrono::steady_clock::now();
        form(values);
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count() /
            static_cast<double>(values.size());
        best = ns < best ? ns : best;
    }
    return best;
}

} // namespace

int main() {
    std::mt19937_64 random(20261223);
    std::uniform_real_distribution<double> uniform(-110.0, 0.0);
    std::uniform_real_distribution<float> lengths(0.0f, 5.2f);
    std::vector<double> arguments;
    for (int i = 0; i < 2'000'000; ++i) {
        arguments.push_back(uniform(random));
        const double a = lengths(random);
        arguments.push_back(-0.125 * ((a * a) * (a * a)));
    }
    using synth::expconst::invLn2N;
    for (int k = -20000; k < 200; ++k) {
        const double x = (k + 0.5) / invLn2N;
        if (x * invLn2N == k + 0.5) {
            arguments.push_back(x);
        }
    }
    for (const double edge : std::initializer_list<double>{0.0, -0.0, 0x1p-54, -511.99, 512.0,
                                                           -745.1, -INFINITY, NAN}) {
        arguments.push_back(edge);
    }

    std::vector<double> lanes(arguments);
    synth::stoneExpArrayNoFma(lanes.data(), static_cast<int>(lanes.size()), outside);
    long differing = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const double exact = synth::stoneExpExactNoFma(arguments[i], outside);
        if (bitsOf(lanes[i]) != bitsOf(exact) ||
            bitsOf(synth::stoneExpNoFma(arguments[i], outside)) != bitsOf(exact)) {
            if (++differing <= 5) {
                std::printf("differs at %a\n", arguments[i]);
            }
        }
    }
    std::printf("exponential without FMA: %ld of %zu arguments differ\n", differing,
                arguments.size());

    const std::vector<double> timed(arguments.begin(), arguments.begin() + 2'000'000);
    std::printf("ns per value: exact %.1f, fast %.1f, two lanes %.1f\n",
                nanosecondsPerValue(timed,
                                    [](std::vector<double> &v) {
                                        for (double &x : v) {
                                            x = synth::stoneExpExactNoFma(x, outside);
                                        }
                                    }),
                nanosecondsPerValue(timed,
                                    [](std::vector<double> &v) {
                                        for (double &x : v) {
                                            x = synth::stoneExpNoFma(x, outside);
                                        }
                                    }),
                nanosecondsPerValue(timed, [](std::vector<double> &v) {
                    for (std::size_t i = 0; i < v.size(); i += 128) {
                        synth::stoneExpArrayNoFma(v.data() + i, 128, outside);
                    }
                }));
    return differing == 0 ? 0 : 1;
}
