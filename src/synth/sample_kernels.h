// sample_kernels.h -- dot weights and lattice relief for a block of samples at once
//
// Called by the fast row renderers (render_rows.cpp) from any pool thread;
// reads SceneParams, DotTable and NoiseLattice only. The results equal, bit for bit, dotWeight and
// reliefMagnitude (view_plane.h, relief.h) at each sample: the kernels skip only work that cannot
// change a result, and reorder only between samples, never within one sample's sums.
#pragma once

#include "synth/stone_field.h"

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

// [SECTION] Dot culling, shared by the field's kernels and the tile's twin (twin_field.cpp)

// A dot term exp(a) with a below this is too small to change a single-precision sum (see
// sample_kernels.cpp).
inline constexpr double skipBelow = -110.0;

// The dots that may reach some sample of a block, in table order, with their centres.
struct DotCandidates {
    int count;
    int dot[maxDots];
    float x[maxDots], y[maxDots], z[maxDots];
    double factor[maxDots]; // -0.001 * sharpness
};

// The smallest difference from centre to any p in [lo, hi] along one axis, as the samples' own
// differences round (0 where the range holds the centre).
using AxisGap = double (*)(float lo, float hi, float centre);
double axisGap(float lo, float hi, float centre);

// The block's candidates among dots centred at (dotX[k], dotY[k], DotTable.z[k]): x and y are
// bounded by xyGap, z by axisGap.
void cullDots(const SampleBlock &b, int exponent, const float *dotX, const float *dotY,
              AxisGap xyGap, DotCandidates &c);

void blockDotWeights(SampleBlock &block, int exponent);
void blockRelief(SampleBlock &block);

// The wide kernels run where the processor has AVX; tests turn them off to check the narrow path.
void useWideKernels(bool on);

// Whether the wide kernels run (the processor has AVX and they are not turned off).
bool wideKernels();

} // namespace synth
