// stone_exp_no_fma.h -- the system's exponential, the same bits, on processors without FMA
//
// The form stone_exp.cpp takes where the processor has no fused multiply-add instruction
// (WebAssembly): plain double arithmetic only, bit for bit stoneExp. Arguments of magnitude below
// 2^-54 or from 512 up (infinities and NaN included) go to outside, the caller's own path for
// them. Pure; safe from any thread.
#pragma once

namespace synth {

// The fast form: an unfused polynomial where it provably rounds alike, else the exact form.
double stoneExpNoFma(double x, double (*outside)(double));

// Every fused step emulated exactly (the fast form's fallback; tests compare the two).
double stoneExpExactNoFma(double x, double (*outside)(double));

// values[i] = stoneExpNoFma(values[i]) over count values, two at a time in WebAssembly SIMD
// lanes where the build has them.
void stoneExpArrayNoFma(double *values, int count, double (*outside)(double));

} // namespace synth
