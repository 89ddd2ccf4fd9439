// stone_exp.h -- the system's own exponential, the same bits on every machine
//
// Every exponential of the renders comes from here, so that an image does not depend on which
// build of the platform's libm a machine loads. The function is the table-driven method with 128
// entries of 2^(k/128) (a two-part ln2/128 reduction, a degree-5 polynomial) in its fused form:
// the multiply-adds listed in stone_exp.cpp are each rounded once. stoneExp is exact IEEE
// arithmetic plus std::fma, so its result is one fixed function of its argument everywhere. Pure;
// safe from any thread.
#pragma once

namespace synth {

double stoneExp(double x);

// values[l] = stoneExp(values[l]) for the four lanes: in AVX2+FMA lanes where the processor has
// them (x86-64, chosen at run time), else one by one through stoneExp. The bits are the same.
void stoneExp4(double values[4]);

// The same over count values (the kernels' batches of arguments).
void stoneExpArray(double *values, int count);

// Tests turn the lanes off to check the scalar path (as on processors without AVX2 and FMA).
void useExpLanes(bool on);

} // namespace synth
