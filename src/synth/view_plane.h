// view_plane.h -- the render helpers both renderers share: slice geometry and the dot field
//
// Pure functions of SceneParams, the DotTable and their arguments. Called per sample by the
// literal renderers and, for the rare cases the fast kernels hand back, by those kernels too.
// Precision: a field point's coordinates, each dot's scaled distance and the running weight sum
// are rounded to single precision where they arise; all else is double.
#pragma once
#include <cstdint>

namespace synth {

struct FieldPoint {
    float x, y, z;
};

// How sample positions are numbered: centre column and row, and the divisor D (samples from the
// centre to a side edge, so one step is Zoom / D field units).
struct RenderGrid {
    int columns, rows;
    int centreColumn, centreRow;
    double divisor;
};

// The same slice K times finer (the batch renderer's scale, 1 to maxRenderScale): K times the
// samples each way, the same field across. K = 1 gives the program's own two grids.
inline constexpr int maxRenderScale = 8;
constexpr RenderGrid scaledPixelGrid(int scale) {
    return RenderGrid{640 * scale, 480 * scale, 320 * scale, 240 * scale, 320.0 * scale};
}
constexpr RenderGrid scaledCellGrid(int scale) {
    return RenderGrid{80 * scale, 60 * scale, 40 * scale, 30 * scale, 40.0 * scale};
}

inline constexpr RenderGrid pixelGrid = scaledPixelGrid(1);
inline constexpr RenderGrid cellGrid = scaledCellGrid(1);

inline constexpr int fullExponent = 10;
inline constexpr int previewExponent = 16;

// The view's sines and cosines; they depend only on The and Phi, so a render takes them once.
struct ViewAngles {
    double sinThe, cosThe, sinPhi, cosPhi;
};

ViewAngles currentViewAngles();

FieldPoint planePoint(int column, int row, const RenderGrid &grid);
FieldPoint planePoint(int column, int row, const RenderGrid &grid, const ViewAngles &angles);

// Bounds inclusive. A coordinate that is not a number is outside: such a point has no stone.
bool insideField(float x, float y, float z);

// The capped sum of the dots' weights at a point, exponent 10 (full) or 16 (preview).
float dotWeight(float x, float y, float z, int exponent);

// d^10 or d^16 by repeated squaring: d2 = d*d, d4, d8, then d8*d2 or d8*d8.
double powerOf(double d, int exponent);

// One dot's scaled distance d raised to the exponent, and its weight exp(-0.001 * sharpness * d^E)
// at a point. The fast kernels hand the rare cases (an argument that is not a number) to dotTerm.
// One axis of a point's distance from a dot's centre, in radii (0 level with it, whatever the
// radius).
double scaledComponent(float p, float centre, float radius);
double dotPower(float x, float y, float z, int dot, int exponent);
double dotTerm(float x, float y, float z, int dot, int exponent);

double blendShade(float w);

// Truncates toward zero, then clamps to 0..255; not a number gives 0.
std::uint8_t toPaletteIndex(double value);

} // namespace synth
