// twin_field.h -- the stone's periodic twin: the same dots spread over a period of 1.28 along x
// and y, for seamless tiles
//
// The twin repeats every twinPeriod field units along x and y, the relief lattice's own period
// (128 steps of 0.01), so the relief needs no change. Dot k stands at (P x[k], P y[k], z[k]) and
// a point's distance to it is taken to its nearest copy along x and y. TwinDots is filled by
// placeTwinDots on the main thread before a tile's rows start; the weights are read by any pool
// thread. Precision as in the full render: the dot positions and a tile's field points are
// rounded to single precision, the distances are double.
#pragma once

#include "synth/sample_kernels.h"
#include "synth/stone_field.h"
#include "synth/view_plane.h"

namespace synth {

inline constexpr double twinPeriod = 1.28;

struct TwinDotsRecord {
    float x[maxDots], y[maxDots]; // P * x[k], P * y[k], rounded to single precision
};
extern TwinDotsRecord TwinDots;

void placeTwinDots();

// The field point of pixel (column, row) of a side x side tile at depth Z: x grows with the row,
// y falls with the column, as in the window's horizontal view at Phi = 0.
FieldPoint twinPoint(int column, int row, int side);

// A tile point has stone where z is in [0, 1] and x and y are finite numbers.
bool insideTwin(float x, float y, float z);

// p - centre taken to the nearest copy of the centre, divided by the radius (0 stays 0).
double twinComponent(float p, float centre, float radius);

// Dot k's weight at a point, by the full render's rules (exponent 10).
double twinDotTerm(float x, float y, float z, int k);

// The capped weight sum of every sample of the block, bit for bit the sum of twinDotTerm.
void blockTwinDotWeights(SampleBlock &block);

} // namespace synth
