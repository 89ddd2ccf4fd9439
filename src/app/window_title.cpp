// window_title.cpp -- the title's text, sent through the machine services when it changes
#include "app/window_title.h"

#include <cstdio>
#include <cstring>

#include "machine/machine.h"
#include "params/scene_params.h"
#include "synth/stone_field.h"

namespace app {
namespace {

// Room for six reals at their widest (%3.3f of 3.4e38 is 43 characters) and the rest.
constexpr int titleCapacity = 512;

struct TitleRecord {
    char shown[titleCapacity];
};
TitleRecord Title{};

} // namespace

void showTitle(bool rendering) {
    const params::SceneParamsRecord &p = params::SceneParams;
    char text[titleCapacity];
    std::snprintf(text, sizeof text,
                  "quelbor - stone %u - X=%3.3f Y=%3.3f Z=%3.3f Phi=%3.3f The=%3.3f Zoom=%3.3f%s",
                  static_cast<unsigned>(synth::stoneNumber), double{p.X}, double{p.Y}, double{p.Z},
                  double{p.Phi}, double{p.The}, double{p.Zoom}, rendering ? " - rendering" : "");
    if (std::strcmp(text, Title.shown) == 0) {
        return;
    }
    std::memcpy(Title.shown, text, sizeof text);
    machine::setWindowTitle(text);
}

void resetTitle() {
    Title = {};
}

} // namespace app
