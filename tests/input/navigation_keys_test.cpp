// navigation_keys_test.cpp -- held keys into steps of the view: rows, wrap, zoom, precision
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "host/scripted/scripted_front_end.h"
#include "input/key_state.h"
#include "input/navigation_keys.h"
#include "params/scene_params.h"

namespace {

using params::SceneParams;

// A copy of the six view parameters, so that a test can compare them all and notice a step that
// also moved a parameter it should leave alone.
struct View {
    float X, Y, Z, The, Phi, Zoom;
};

View view() {
    const auto &p = SceneParams;
    return View{p.X, p.Y, p.Z, p.The, p.Phi, p.Zoom};
}

void setView(const View &v) {
    auto &p = SceneParams;
    p.X = v.X;
    p.Y = v.Y;
    p.Z = v.Z;
    p.The = v.The;
    p.Phi = v.Phi;
    p.Zoom = v.Zoom;
}

// Writes the slots directly, without the interrupt handler. Occupancy is passed separately from
// the codes, so a test can leave a remembered code in a slot marked free, for example slotB
// holding Up with occupancy 1.
void hold(std::uint8_t a, std::uint8_t b, std::uint8_t occupancy) {
    input::KeyState.slotA = a;
    input::KeyState.slotB = b;
    input::KeyState.slotOccupancy = occupancy;
}

class Navigation : public ::testing::Test {
  protected:
    // The reset comes first, since the view must be set on top of the cleared records.
    void SetUp() override {
        host::scripted::resetSystemState();
        setView(start);
    }
    // Values whose steps round differently in single and in double precision.
    const View start{0.3f, -0.7f, 0.55f, 1.1f, -0.4f, 0.4f};
};

enum class Param { none, X, Y, Z, The, Phi, Zoom };

struct Row {
    const char *name;
    std::uint8_t slotA, slotB, occupancy;
    Param changed;
    double sign;   // +1 or -1 for the step rows
    double factor; // 0.15 move, 0.6 turn; 0 for the zoom rows
};

// Points into the live SceneParams, not into a View, so a write through it changes the program's
// own view. Param::none gives a null pointer, which callers must rule out before dereferencing.
float *field(Param p) {
    switch (p) {
    case Param::X:
        return &SceneParams.X;
    case Param::Y:
        return &SceneParams.Y;
    case Param::Z:
        return &SceneParams.Z;
    case Param::The:
        return &SceneParams.The;
    case Param::Phi:
        return &SceneParams.Phi;
    case Param::Zoom:
        return &SceneParams.Zoom;
    default:
        return nullptr;
    }
}

TEST_F(Navigation, EachBindingStepsOneParameterFromTheZoomOfThatMoment) {
    using namespace input;
    const Row rows[] = {
        {"grey Up", keyGreyUp, 0, 1, Param::Y, +1, 0.15},
        {"grey Down", keyGreyDown, 0, 1, Param::Y, -1, 0.15},
        {"grey Left", keyGreyLeft, 0, 1, Param::X, -1, 0.15},
        {"grey Right", keyGreyRight, 0, 1, Param::X, +1, 0.15},
        {"grey Up whatever slotB holds", keyGreyUp, 0x44, 3, Param::Y, +1, 0.15},
        {"grey Up with left Ctrl after it", keyGreyUp, keyLeftCtrl, 3, Param::Y, +1, 0.15},
        {"grey Up with left Alt after it", keyGreyUp, keyLeftAlt, 3, Param::Y, +1, 0.15},
        {"left Alt + Up", keyLeftAlt, keyGreyUp, 3, Param::Z, +1, 0.15},
        {"left Alt + Down", keyLeftAlt, keyGreyDown, 3, Param::Z, -1, 0.15},
        {"left Ctrl + Up", keyLeftCtrl, keyGreyUp, 3, Param::The, -1, 0.6},
        {"left Ctrl + Down", keyLeftCtrl, keyGreyDown, 3, Param::The, +1, 0.6},
        {"left Ctrl + Left", keyLeftCtrl, keyGreyLeft, 3, Param::Phi, -1, 0.6},
        {"left Ctrl + Right", keyLeftCtrl, keyGreyRight, 3, Param::Phi, +1, 0.6},
        // slotB is compared without its occupancy bit
        {"left Ctrl + a released-but-remembered Up", keyLeftCtrl, keyGreyUp, 1, Param::The, -1,
         0.6},
        {"right Ctrl alone", keyRightCtrl, 0, 1, Param::Zoom, -1, 0},
        {"right Alt alone", keyRightAlt, 0, 1, Param::Zoom, +1, 0},
        {"right Ctrl, Pause code in a free slotB", keyRightCtrl, keyPauseBreak, 1, Param::Zoom, -1,
         0},
        {"right Ctrl with a key in slotB", keyRightCtrl, 0x44, 3, Param::none, 0, 0},
        {"right Alt with a key in slotB", keyRightAlt, keyGreyUp, 3, Param::none, 0, 0},
        {"right Ctrl in slotB", 0x44, keyRightCtrl, 3, Param::none, 0, 0},
        {"right Ctrl + Up: not a modifier", keyRightCtrl, keyGreyUp, 3, Param::none, 0, 0},
        {"right Alt + Up: not a modifier", keyRightAlt, keyGreyUp, 3, Param::none, 0, 0},
        {"left Ctrl alone", keyLeftCtrl, 0, 1, Param::none, 0, 0},
        {"left Alt alone", keyLeftAlt, 0, 1, Param::none, 0, 0},
        {"left Alt + Left: unbound", keyLeftAlt, keyGreyLeft, 3, Param::none, 0, 0},
        {"Up in slotB, slotA free", 0, keyGreyUp, 2, Param::none, 0, 0},
        {"keypad Up", 0x48, 0, 1, Param::none, 0, 0},
        {"keypad Down", 0x50, 0, 1, Param::none, 0, 0},
        {"keypad Left", 0x4B, 0, 1, Param::none, 0, 0},
        {"keypad Right", 0x4D, 0, 1, Param::none, 0, 0},
        {"left Ctrl + keypad Up", keyLeftCtrl, 0x48, 3, Param::none, 0, 0},
        {"F10", keyF10, 0, 1, Param::none, 0, 0},
    };
    for (const Row &r : rows) {
        setView(start);
        // Cleared per row, otherwise a preview asked for by an earlier row would hide in the rows
        // that must request none.
        input::LoopFlags.previewPending = 0;
        hold(r.slotA, r.slotB, r.occupancy);
        input::applyNavigationKeys();
        const View after = view();
        View expected = start;
        if (r.changed == Param::Zoom) {
            // Zoom is scaled rather than stepped: 0.4 becomes about 0.5244 going up and about
            // 0.3051 going down.
            expected.Zoom = static_cast<float>(r.sign > 0 ? double(start.Zoom) * 1.311
                                                          : double(start.Zoom) / 1.311);
        } else if (r.changed != Param::none) {
            float *f = field(r.changed);
            // The expected value is worked out in SceneParams itself, so the starting view has to
            // be restored first. This is possible because the result under test was already copied
            // into after.
            setView(start);
            const double step = double(start.Zoom) * r.factor;
            *f = static_cast<float>(double(*f) + r.sign * step);
            expected = view();
        }
        // Exact equality is intended: a result differing in its last bit means the arithmetic was
        // done or rounded differently.
        EXPECT_EQ(after.X, expected.X) << r.name;
        EXPECT_EQ(after.Y, expected.Y) << r.name;
        EXPECT_EQ(after.Z, expected.Z) << r.name;
        EXPECT_EQ(after.The, expected.The) << r.name;
        EXPECT_EQ(after.Phi, expected.Phi) << r.name;
        EXPECT_EQ(after.Zoom, expected.Zoom) << r.name;
        EXPECT_EQ(input::LoopFlags.previewPending, r.changed == Param::none ? 0 : 1) << r.name;
    }
}

TEST_F(Navigation, StepsAreWorkedInDoubleAndRoundedOnceToSingle) {
    // Find a view where a step worked in single precision would land one bit off.
    float y = 0, zoom = 0;
    // A nonzero zoom doubles as the found marker. The candidates start at about 0.4011 and grow,
    // so none of them can be mistaken for "not found", and the search stops at the first hit.
    for (int i = 1; i < 10000 && zoom == 0; ++i) {
        const float yi = static_cast<float>(i) * 0.0137f;
        const float zi = 0.4f + static_cast<float>(i) * 0.0011f;
        // Both the factor and the sum are single precision here, which is the result the next line
        // compares with the double calculation rounded once.
        const float single = yi + zi * 0.15f;
        if (single != static_cast<float>(double(yi) + double(zi) * 0.15)) {
            y = yi;
            zoom = zi;
        }
    }
    // Without such a pair the final check could not tell the two ways of calculating apart.
    ASSERT_NE(zoom, 0.0f);
    SceneParams.Y = y;
    SceneParams.Zoom = zoom;
    hold(input::keyGreyUp, 0, 1);
    input::applyNavigationKeys();
    EXPECT_EQ(SceneParams.Y, static_cast<float>(double(y) + double(zoom) * 0.15));
}

TEST_F(Navigation, ZoomSeriesFromOne) {
    SceneParams.Zoom = 1.0f;
    hold(input::keyRightAlt, 0, 1);
    for (int pass = 0; pass < 10; ++pass) {
        input::applyNavigationKeys();
    }
    // The tolerance allows for the rounding of ten passes; the exact check against the chained
    // value follows below.
    EXPECT_NEAR(SceneParams.Zoom, 14.9978, 5e-4);
    // Each pass rounds to single: the tenth power taken at once differs.
    float chained = 1.0f;
    for (int pass = 0; pass < 10; ++pass) {
        chained = static_cast<float>(double(chained) * 1.311);
    }
    EXPECT_EQ(SceneParams.Zoom, chained);

    SceneParams.Zoom = 1.0f;
    hold(input::keyRightCtrl, 0, 1);
    // Right Ctrl divides by the same factor, so one pass from 1.0 gives 1 / 1.311, about 0.762777.
    input::applyNavigationKeys();
    EXPECT_NEAR(SceneParams.Zoom, 0.762777, 1e-6);
    // Moves follow the zoom as it is now.
    hold(input::keyGreyRight, 0, 1);
    // Read before the call, because the move overwrites X. With zoom at about 0.7628 the step is
    // about 0.1144, not the 0.15 that zoom 1.0 would give.
    const float x = SceneParams.X;
    input::applyNavigationKeys();
    EXPECT_EQ(SceneParams.X, static_cast<float>(double(x) + double(SceneParams.Zoom) * 0.15));
}

// The expected angles are held as double, but the table fills them with values already rounded to
// float, so the cast in the checks loses nothing.
struct WrapCase {
    const char *name;
    float the, phi, zoom;
    std::uint8_t slotA, slotB;
    double theAfter, phiAfter;
    std::uint8_t preview;
};

TEST_F(Navigation, AnglesWrapByOnePeriodOfTheSixDigitLimit) {
    using namespace input;
    // The period is 6.28318, twice the six-digit limit, not twice the full value of pi. Using M_PI
    // here would shift the expected results.
    const double period = 2.0 * 3.14159;
    // This just rounds to single; adding or subtracting the period is left to the table. The
    // stepping rows use it twice, since the angle is rounded once after the step and again after
    // the wrap.
    const auto wrapped = [](double a) { return static_cast<float>(a); };
    // Zoom 1.0 makes a turn exactly the 0.6 factor. In the first row 3.0 + 0.6 = 3.6 is over the
    // limit and becomes 3.6 - 6.28318 = -2.68318. An angle of 20.0 loses a single period and stays
    // out of range at 13.71682. Wrapping alone requests no preview, hence the 0 in the rows
    // without a turn.
    const WrapCase cases[] = {
        {"Ctrl+Down over the top", 3.0f, 0.0f, 1.0f, keyLeftCtrl, keyGreyDown,
         wrapped(double(wrapped(3.0 + 0.6)) - period), 0.0, 1},
        {"Ctrl+Left under the bottom", 0.0f, -3.0f, 1.0f, keyLeftCtrl, keyGreyLeft, 0.0,
         wrapped(double(wrapped(-3.0 - 0.6)) + period), 1},
        {"left Ctrl alone still wraps", 4.0f, -4.0f, 1.0f, keyLeftCtrl, 0, wrapped(4.0 - period),
         wrapped(-4.0 + period), 0},
        {"one period per call", 20.0f, -20.0f, 1.0f, keyLeftCtrl, 0, wrapped(20.0 - period),
         wrapped(-20.0 + period), 0},
        // pi lies above the six-digit limit, and the limit itself is kept (strict tests)
        {"pi is out, the limit's float is in", float(M_PI), float(3.14159), 1.0f, keyLeftCtrl, 0,
         wrapped(double(float(M_PI)) - period),
         double(float(3.14159)) > 3.14159 ? wrapped(double(float(3.14159)) - period)
                                          : float(3.14159),
         0},
        {"both bounds' neighbours inside stay", 3.14f, -3.14f, 1.0f, keyF10, 0, 3.14f, -3.14f, 0},
    };
    for (const WrapCase &c : cases) {
        SceneParams.The = c.the;
        SceneParams.Phi = c.phi;
        SceneParams.Zoom = c.zoom;
        input::LoopFlags.previewPending = 0;
        // A zero code stands for an empty slotB, so occupancy is then 1 for slotA alone; otherwise
        // both slots are held.
        hold(c.slotA, c.slotB, c.slotB != 0 ? 3 : 1);
        input::applyNavigationKeys();
        EXPECT_EQ(SceneParams.The, static_cast<float>(c.theAfter)) << c.name;
        EXPECT_EQ(SceneParams.Phi, static_cast<float>(c.phiAfter)) << c.name;
        EXPECT_EQ(input::LoopFlags.previewPending, c.preview) << c.name;
    }
    // The same two wraps against plain decimal results, which do not depend on the arithmetic used
    // to build the table.
    SceneParams.The = 3.0f;
    SceneParams.Zoom = 1.0f;
    hold(keyLeftCtrl, keyGreyDown, 3);
    input::applyNavigationKeys();
    EXPECT_NEAR(SceneParams.The, -2.68318, 1e-5);
    SceneParams.Phi = -3.0f;
    hold(keyLeftCtrl, keyGreyLeft, 3);
    input::applyNavigationKeys();
    EXPECT_NEAR(SceneParams.Phi, 2.68318, 1e-5);
}

TEST_F(Navigation, UnboundedValuesStayDefined) {
    // Zoom grown without bound goes to infinity; NaN views change nothing in the wrap.
    SceneParams.Zoom = 3.0e38f;
    // 3.0e38 * 1.311 is about 3.93e38, which a double holds but which exceeds the largest float,
    // about 3.40e38, so rounding to single gives infinity.
    hold(input::keyRightAlt, 0, 1);
    input::applyNavigationKeys();
    EXPECT_TRUE(std::isinf(SceneParams.Zoom));
    // An infinite zoom makes an infinite step, and the finite Y follows it.
    hold(input::keyGreyUp, 0, 1);
    input::applyNavigationKeys();
    EXPECT_TRUE(std::isinf(SceneParams.Y));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SceneParams.The = nan;
    SceneParams.Phi = std::numeric_limits<float>::infinity();
    // Back to a finite zoom, so that the turn is an ordinary 0.6 and the odd results come from the
    // angles themselves.
    SceneParams.Zoom = 1.0f;
    hold(input::keyLeftCtrl, input::keyGreyDown, 3);
    input::applyNavigationKeys();
    // NaN plus the step is still NaN, and it fails both limit comparisons. Infinity does pass the
    // upper limit, but taking one period from it leaves infinity, so one correction per call also
    // means the call returns.
    EXPECT_TRUE(std::isnan(SceneParams.The));
    EXPECT_TRUE(std::isinf(SceneParams.Phi));
}

// Left Ctrl with Up is a real binding, so a step takes place while the key records are watched.
// Prefix state 1 is the one left by an E0 byte: if this call cleared it, a following 48 would be
// decoded as keypad Up instead of grey Up.
TEST_F(Navigation, NeverTouchesTheSlots) {
    hold(input::keyLeftCtrl, input::keyGreyUp, 3);
    input::KeyState.prefixState = 1;
    input::KeyState.modifierBits = 1;
    input::applyNavigationKeys();
    EXPECT_EQ(input::KeyState.slotA, input::keyLeftCtrl);
    EXPECT_EQ(input::KeyState.slotB, input::keyGreyUp);
    EXPECT_EQ(input::KeyState.slotOccupancy, 3);
    EXPECT_EQ(input::KeyState.prefixState, 1);
    EXPECT_EQ(input::KeyState.modifierBits, 1);
}

} // namespace
