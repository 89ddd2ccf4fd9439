// navigation_keys.cpp -- held keys move, turn and zoom the view plane, one step per call
//
// Every row reads the slots afresh: the keyboard handler may change them between two rows, and one
// call may then act on two rows. Steps are worked in double precision from the Zoom stored at that
// moment; each result is rounded to single precision when it is stored.
#include "input/navigation_keys.h"

#include <limits>

#include "input/bindings.h"
#include "input/key_state.h"
#include "params/scene_params.h"

namespace input {
namespace {

// A result beyond the single range (Zoom grown without bound) must round to infinity, as IEC
// 60559 defines, rather than be undefined.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

constexpr double moveFactor = 0.15;
constexpr double turnFactor = 0.6;
constexpr double angleLimit = 3.14159; // six digits, not pi: the wrap period is 6.28318
constexpr double wrapPeriod = 2.0 * angleLimit;
constexpr double zoomFactor = 1.311;

void store(float &value, double result) {
    value = static_cast<float>(result);
    LoopFlags.previewPending = 1;
}

double moveStep() {
    return static_cast<double>(params::SceneParams.Zoom) * moveFactor;
}
double turnStep() {
    return static_cast<double>(params::SceneParams.Zoom) * turnFactor;
}

// At most one period per call, so an angle further out comes back over several passes.
void wrapAngle(float &a) {
    if (static_cast<double>(a) < -angleLimit) {
        a = static_cast<float>(static_cast<double>(a) + wrapPeriod);
    }
    if (static_cast<double>(a) > angleLimit) {
        a = static_cast<float>(static_cast<double>(a) - wrapPeriod);
    }
}

// One binding's step of the view; the bindings that are not the navigation's do nothing here.
void step(Binding binding) {
    auto &p = params::SceneParams;
    switch (binding) {
    case Binding::moveUp:
        store(p.Y, static_cast<double>(p.Y) + moveStep());
        break;
    case Binding::moveDown:
        store(p.Y, static_cast<double>(p.Y) - moveStep());
        break;
    case Binding::moveLeft:
        store(p.X, static_cast<double>(p.X) - moveStep());
        break;
    case Binding::moveRight:
        store(p.X, static_cast<double>(p.X) + moveStep());
        break;
    case Binding::depthUp:
        store(p.Z, static_cast<double>(p.Z) + moveStep());
        break;
    case Binding::depthDown:
        store(p.Z, static_cast<double>(p.Z) - moveStep());
        break;
    case Binding::tiltUp:
        store(p.The, static_cast<double>(p.The) - turnStep());
        break;
    case Binding::tiltDown:
        store(p.The, static_cast<double>(p.The) + turnStep());
        break;
    case Binding::turnLeft:
        store(p.Phi, static_cast<double>(p.Phi) - turnStep());
        break;
    case Binding::turnRight:
        store(p.Phi, static_cast<double>(p.Phi) + turnStep());
        break;
    case Binding::zoomIn:
        store(p.Zoom, static_cast<double>(p.Zoom) / zoomFactor);
        break;
    case Binding::zoomOut:
        store(p.Zoom, static_cast<double>(p.Zoom) * zoomFactor);
        break;
    case Binding::none:
    case Binding::save:
    case Binding::render:
        break;
    }
}

} // namespace

void applyNavigationKeys() {
    applyNavigationKeys(liveSlots());
}

// The rows in the table's order, each testing the slots afresh (the loop's own two rows, F10 and
// Enter, are the loop's to test). The angles wrap once all rows are done: no zoom row touches them.
void applyNavigationKeys(const SlotBytes &slots) {
    for (const BindingRow &row : bindingRows) {
        if (row.binding != Binding::save && row.binding != Binding::render &&
            holds(row, slots.slotOccupancy, slots.slotA, slots.slotB)) {
            step(row.binding);
        }
    }
    wrapAngle(params::SceneParams.The);
    wrapAngle(params::SceneParams.Phi);
}

} // namespace input
