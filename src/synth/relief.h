// relief.h -- the lattice relief that the full render adds to each pixel's shade
//
// Reads the NoiseLattice. Called per pixel by the literal full render; the fast kernel
// (sample_kernels.h) computes the same value for many pixels at once.
#pragma once

namespace synth {

// The length of the combined push of the 125 lattice points around a point inside the field,
// a finite real >= 0. A point exactly on a lattice point gets 0: its own term has no direction.
float reliefMagnitude(float x, float y, float z);

} // namespace synth
