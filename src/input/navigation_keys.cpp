// navigation_keys.cpp -- held keys move, turn and zoom the view plane, one step per call
//
// Every row reads the slots afresh: the keyboard handler may change them between two rows, and one
// call may then act on two rows. Steps are worked in double precision from the Zoom stored at that
// moment; each result is rounded to single precision when it is stored.
#include "input/navigation_keys.h"

#include <limits>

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

} // namespace

void applyNavigationKeys() {
    applyNavigationKeys(liveSlots());
}

void applyNavigationKeys(const SlotBytes &slots) {
    const auto slotAIs = [&slots](std::uint8_t k) { return slots.slotA == k; };
    const auto slotsAre = [&slots](std::uint8_t a, std::uint8_t b) {
        return slots.slotA == a && slots.slotB == b;
    };
    const auto aloneInSlotA = [&slots](std::uint8_t k) {
        return slots.slotA == k && slots.slotOccupancy == 1;
    };
    auto &p = params::SceneParams;
    if (slotAIs(keyGreyUp)) {
        store(p.Y, static_cast<double>(p.Y) + moveStep());
    }
    if (slotAIs(keyGreyDown)) {
        store(p.Y, static_cast<double>(p.Y) - moveStep());
    }
    if (slotAIs(keyGreyLeft)) {
        store(p.X, static_cast<double>(p.X) - moveStep());
    }
    if (slotAIs(keyGreyRight)) {
        store(p.X, static_cast<double>(p.X) + moveStep());
    }
    // Only the left Alt and left Ctrl act as modifiers, and only from slotA; slotB is compared
    // without its occupancy bit (a free slotB holds 0 or the Pause/Break code, neither bound).
    if (slotsAre(keyLeftAlt, keyGreyUp)) {
        store(p.Z, static_cast<double>(p.Z) + moveStep());
    }
    if (slotsAre(keyLeftAlt, keyGreyDown)) {
        store(p.Z, static_cast<double>(p.Z) - moveStep());
    }
    if (slotsAre(keyLeftCtrl, keyGreyUp)) {
        store(p.The, static_cast<double>(p.The) - turnStep());
    }
    if (slotsAre(keyLeftCtrl, keyGreyDown)) {
        store(p.The, static_cast<double>(p.The) + turnStep());
    }
    if (slotsAre(keyLeftCtrl, keyGreyLeft)) {
        store(p.Phi, static_cast<double>(p.Phi) - turnStep());
    }
    if (slotsAre(keyLeftCtrl, keyGreyRight)) {
        store(p.Phi, static_cast<double>(p.Phi) + turnStep());
    }
    wrapAngle(p.The);
    wrapAngle(p.Phi);
    if (aloneInSlotA(keyRightCtrl)) {
        store(p.Zoom, static_cast<double>(p.Zoom) / zoomFactor);
    }
    if (aloneInSlotA(keyRightAlt)) {
        store(p.Zoom, static_cast<double>(p.Zoom) * zoomFactor);
    }
}

} // namespace input
