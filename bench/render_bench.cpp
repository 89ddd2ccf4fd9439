// render_bench.cpp -- literal against fast renders, full and preview, on the example and dense
// scenes
//
// Computation alone: the fast renders run without their tones (computeFull, computePreview), on
// one pool thread and on all of them. The literal ones are the single-threaded reference.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <thread>

#include "support/literal_render.h"
#include "support/scenes.h"
#include "synth/image_buffer.h"
#include "synth/render_pool.h"
#include "synth/renderers.h"

namespace {

std::array<std::uint8_t, synth::imageBytes> image;

// The process's processor time per iteration (all threads; std::clock is that on Linux): with
// one pool thread it is the work itself, hardly touched by other load on the machine, and with
// all of them its ratio to the one-thread figure is what the pool's hand-over costs.
void countProcessorTime(benchmark::State &state, std::clock_t start) {
    const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["cpu_ms"] = ms / static_cast<double>(state.iterations());
}

void literalFull(benchmark::State &state, const testsupport::Scene &scene) {
    testsupport::loadScene(scene);
    for (auto _ : state) {
        reference::renderFull(image.data());
        benchmark::DoNotOptimize(image.data());
    }
}

void literalPreview(benchmark::State &state, const testsupport::Scene &scene) {
    testsupport::loadScene(scene);
    for (auto _ : state) {
        reference::renderPreview(image.data());
        benchmark::DoNotOptimize(image.data());
    }
}

// range(0): pool threads taking part, 0 for all.
void fastFull(benchmark::State &state, const testsupport::Scene &scene) {
    testsupport::loadScene(scene);
    synth::setRenderThreads(static_cast<int>(state.range(0)));
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        synth::computeFull(image.data());
        benchmark::DoNotOptimize(image.data());
    }
    countProcessorTime(state, start);
    state.counters["threads"] = synth::renderThreads();
    synth::setRenderThreads(0);
}

void fastPreview(benchmark::State &state, const testsupport::Scene &scene) {
    testsupport::loadScene(scene);
    synth::setRenderThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        synth::computePreview(image.data());
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["threads"] = synth::renderThreads();
    synth::setRenderThreads(0);
}

using testsupport::denseScene;
using testsupport::exampleScene;
constexpr auto ms = benchmark::kMillisecond;
constexpr auto us = benchmark::kMicrosecond;

BENCHMARK_CAPTURE(literalFull, example, exampleScene)->Unit(ms)->UseRealTime();
BENCHMARK_CAPTURE(literalFull, dense, denseScene)->Unit(ms)->UseRealTime();
BENCHMARK_CAPTURE(fastFull, example, exampleScene)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(ms)
    ->UseRealTime();
BENCHMARK_CAPTURE(fastFull, dense, denseScene)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(ms)
    ->UseRealTime();
BENCHMARK_CAPTURE(literalPreview, example, exampleScene)->Unit(us)->UseRealTime();
BENCHMARK_CAPTURE(literalPreview, dense, denseScene)->Unit(us)->UseRealTime();
BENCHMARK_CAPTURE(fastPreview, example, exampleScene)->Arg(1)->Arg(0)->Unit(us)->UseRealTime();
BENCHMARK_CAPTURE(fastPreview, dense, denseScene)->Arg(1)->Arg(0)->Unit(us)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
