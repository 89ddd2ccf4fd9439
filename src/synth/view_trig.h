// view_trig.h -- the system's own sine and cosine of the view angles, correctly rounded
//
// currentViewAngles (view_plane.cpp) takes The's and Phi's sines and cosines from here once per
// render, so that the slice lies at the same place on every machine whatever its libm. Each
// result is the double nearest the exact value (the angle is reduced modulo pi/2 exactly, with as
// many bits of 2/pi as the angle needs, and the series is summed in double-double arithmetic
// before the one final rounding). An angle that is not finite gives NaN, as the library's do.
// Pure; safe from any thread. Plain IEEE additions and multiplications only: no FMA, no libm.
#pragma once
#include <cstdint>

namespace synth {

double viewSine(double angle);
double viewCosine(double angle);

// The binary digits of 2/pi, 32 to a word from the point on: enough for every finite double.
inline constexpr int twoOverPiWords = 40;
extern const std::uint32_t TwoOverPiBits[twoOverPiWords];

} // namespace synth
