// view_plane.cpp -- slice geometry, field region, dot weights, shade and palette index
#include "synth/view_plane.h"

#include <cmath>
#include <limits>

#include "params/scene_params.h"
#include "synth/stone_exp.h"
#include "synth/stone_field.h"
#include "synth/view_trig.h"

namespace synth {

// A zero radius divides by zero: a point off the dot along that axis is infinitely far (its
// weight is then 0), and a point level with it along that axis gets the component 0, as it
// would for any non-zero radius.
double scaledComponent(float p, float centre, float radius) {
    const double diff = static_cast<double>(p) - static_cast<double>(centre);
    if (diff == 0.0) {
        return 0.0;
    }
    return diff / static_cast<double>(radius);
}

double powerOf(double d, int exponent) {
    const double d2 = d * d;
    const double d4 = d2 * d2;
    const double d8 = d4 * d4;
    return exponent == previewExponent ? d8 * d8 : d8 * d2;
}

ViewAngles currentViewAngles() {
    const params::SceneParamsRecord &p = params::SceneParams;
    const double the = p.The;
    const double phi = p.Phi;
    return ViewAngles{viewSine(the), viewCosine(the), viewSine(phi), viewCosine(phi)};
}

FieldPoint planePoint(int column, int row, const RenderGrid &grid) {
    return planePoint(column, row, grid, currentViewAngles());
}

FieldPoint planePoint(int column, int row, const RenderGrid &grid, const ViewAngles &a) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const double u = column - grid.centreColumn;
    const double v = row - grid.centreRow;
    const double zoom = p.Zoom;
    const double bx = v * a.sinThe * a.cosPhi + u * a.sinPhi;
    const double by = u * a.cosPhi - v * a.sinThe * a.sinPhi;
    const double bz = v * a.cosThe;
    FieldPoint q;
    q.x = static_cast<float>(p.X + bx * zoom / grid.divisor);
    q.y = static_cast<float>(p.Y - by * zoom / grid.divisor);
    q.z = static_cast<float>(p.Z - bz * zoom / grid.divisor);
    return q;
}

bool insideField(float x, float y, float z) {
    // Written as "not within" so that a NaN coordinate fails the first test it meets.
    if (!(x >= -0.5f) || !(x <= 1.5f)) {
        return false;
    }
    if (!(y >= -0.5f) || !(y <= 1.5f)) {
        return false;
    }
    if (!(z >= 0.0f) || !(z <= 1.0f)) {
        return false;
    }
    return true;
}

double dotPower(float x, float y, float z, int k, int exponent) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const double cx = scaledComponent(x, DotTable.x[k], p.RX);
    const double cy = scaledComponent(y, DotTable.y[k], p.RY);
    const double cz = scaledComponent(z, DotTable.z[k], p.RZ);
    const float d = static_cast<float>(std::sqrt(cx * cx + cy * cy + cz * cz));
    return powerOf(d, exponent);
}

double dotTerm(float x, float y, float z, int k, int exponent) {
    const double power = dotPower(x, y, z, k, exponent);
    const double sharpness = DotTable.sharpness[k];
    // A dot of sharpness 0 weighs exp(0) = 1 everywhere, so it keeps that weight where a zero
    // radius (or an overflowing power) makes the distance infinite and 0 * inf has no value.
    if (sharpness == 0.0 && std::isinf(power)) {
        return 1.0;
    }
    return stoneExp(-0.001 * sharpness * power);
}

float dotWeight(float x, float y, float z, int exponent) {
    float w = 0.0f;
    for (int k = 0; k < DotTable.count; ++k) {
        w = static_cast<float>(static_cast<double>(w) + dotTerm(x, y, z, k, exponent));
    }
    if (w > 1.0f) {
        w = 1.0f;
    }
    return w;
}

double blendShade(float w) {
    const params::SceneParamsRecord &p = params::SceneParams;
    const int span = static_cast<int>(p.Neu) - static_cast<int>(p.Dot);
    return static_cast<double>(p.Neu) - static_cast<double>(span) * static_cast<double>(w);
}

std::uint8_t toPaletteIndex(double value) {
    // Compare before converting: a value that does not fit an int (or is not a number) must not
    // reach the conversion.
    if (!(value > -1.0)) {
        return 0;
    }
    if (value >= 256.0) {
        return 255;
    }
    const int truncated = static_cast<int>(value);
    return static_cast<std::uint8_t>(truncated < 0 ? 0 : truncated);
}

} // namespace synth
