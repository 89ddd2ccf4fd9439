// render_time.cpp -- under node: the renders' computation in WebAssembly, per scene and form
//
// Built by the web preset three ways: one thread with Asyncify (as the one-thread page), one
// thread without it (what Asyncify costs), and threaded (one pool thread, then all). Prints the
// best of five computeFull and computePreview times of the bench scenes (a figure to read, not a
// bound):
//   node --no-experimental-fetch build/web/src/host/web/render-time-one-thread.js

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "support/scenes.h"
#include "synth/image_buffer.h"
#include "synth/render_pool.h"
#include "synth/renderers.h"

namespace {

std::array<std::uint8_t, synth::imageBytes> image;

double bestMs(const testsupport::Scene &scene, void (*compute)(std::uint8_t *)) {
    testsupport::loadScene(scene);
    double best = 1e30;
    for (int pass = 0; pass < 5; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        compute(image.data());
        best = std::min(best, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv) {
    const char *form = argc > 1 ? argv[1] : "";
    for (const int threads : {1, 0}) {
        synth::setRenderThreads(threads);
        if (threads == 0 && synth::renderThreads() == 1) {
            break; // a build without threads
        }
        const double example = bestMs(testsupport::exampleScene, synth::computeFull);
        const double dense = bestMs(testsupport::denseScene, synth::computeFull);
        const double examplePreview = bestMs(testsupport::exampleScene, synth::computePreview);
        const double densePreview = bestMs(testsupport::denseScene, synth::computePreview);
        // Standard error: the scenes silence standard output while they seed, by descriptor.
        std::fprintf(stderr,
                     "%s, %d render threads: example %.0f ms (preview %.1f ms), dense %.0f ms "
                     "(preview %.1f ms)\n",
                     form, synth::renderThreads(), example, examplePreview, dense, densePreview);
    }
    return 0;
}
