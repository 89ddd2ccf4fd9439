// sample_kernels.h -- dot weights and lattice relief for a block of samples at once
//
// Called by the fast row renderers (render_rows.cpp) from any pool thread;
// reads SceneParams, DotTable and NoiseLattice only. The results equal, bit for bit, dotWeight and
// reliefMagnitude (view_plane.h, relief.h) at each sample: the kernels skip only work that cannot
// change a result, and reorder only between samples, never within one sample's sums.
#pragma once

namespace synth {

inline constexpr int maxBlockSamples = 32;

// Samples inside the field, taken from a short stretch of one row so that they lie close
// together (the dot culling bounds the whole block at once).
struct SampleBlock {
    int count;
    float x[maxBlockSamples], y[maxBlockSamples], z[maxBlockSamples];
    float w[maxBlockSamples];      // out: capped dot weight
    float relief[maxBlockSamples]; // out: relief magnitude (full render only)
};

void blockDotWeights(SampleBlock &block, int exponent);
void blockRelief(SampleBlock &block);

// The wide kernels run where the processor has AVX; tests turn them off to check the narrow path.
void useWideKernels(bool on);

// Whether the wide kernels run (the processor has AVX and they are not turned off).
bool wideKernels();

} // namespace synth
