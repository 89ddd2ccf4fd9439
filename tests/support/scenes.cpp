// scenes.cpp -- setting up a shared scene: view, colours and the stone of a tick count
#include "support/scenes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "params/scene_params.h"
#include "pc/bios/bios_data_area.h"
#include "synth/stone_field.h"

namespace testsupport {

void applyView(const Scene &s) {
    params::SceneParamsRecord &p = params::SceneParams;
    p.X = s.X;
    p.Y = s.Y;
    p.Z = s.Z;
    p.Phi = s.Phi;
    p.The = s.The;
    p.Zoom = s.Zoom;
    p.RX = s.RX;
    p.RY = s.RY;
    p.RZ = s.RZ;
    p.Neu = s.Neu;
    p.Dot = s.Dot;
}

void loadScene(const Scene &s) {
    pc::holdTickCount(s.ticks);
    // The seeding message would clutter the test and benchmark reports.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    synth::seedStoneField();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    applyView(s);
}

} // namespace testsupport
