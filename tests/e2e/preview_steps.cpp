// preview_steps.cpp -- which step counts of a binding give the preview a saved image holds
//
// quelbor_preview_steps MS BINDING MAX IMAGE.TGA, run in a scene folder: builds the stone of the
// tick count at MS milliseconds after midnight from STONE.CFG, then for k = 0 .. MAX steps of
// BINDING (up, ctrl-left, right-ctrl) renders the plain reference preview and prints each k whose
// preview equals the image's pixels, one per line. The end-to-end tests count the steps the real
// window made from the file it saved.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/scripted/scripted_front_end.h"
#include "input/key_state.h"
#include "input/navigation_keys.h"
#include "params/config_file.h"
#include "pc/bios/bios_data_area.h"
#include "pc/front_end.h"
#include "support/literal_render.h"
#include "synth/stone_field.h"

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: quelbor_preview_steps MS BINDING MAX IMAGE.TGA\n");
        return 2;
    }
    struct Slots {
        const char *name;
        std::uint8_t slotA, slotB, occupancy;
    };
    const Slots bindings[] = {
        {"up", 0xC8, 0, 1}, {"ctrl-left", 0x1D, 0xCB, 3}, {"right-ctrl", 0x9D, 0, 1}};
    const Slots *binding = nullptr;
    for (const Slots &b : bindings) {
        binding = std::strcmp(argv[2], b.name) == 0 ? &b : binding;
    }
    std::ifstream in(argv[4], std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t pixelsAt = 18 + 768;
    constexpr std::size_t pixels = 640 * 480;
    if (binding == nullptr || file.size() != pixelsAt + pixels) {
        std::fprintf(stderr, "no such binding, or %s is no 640x480 image\n", argv[4]);
        return 2;
    }
    host::scripted::resetSystemState();
    pc::powerOn();
    pc::holdTickCount(pc::ticksForMilliseconds(std::strtoull(argv[1], nullptr, 10)));
    params::readConfig();
    synth::seedStoneField();
    std::fflush(stdout);
    input::KeyState.slotA = binding->slotA;
    input::KeyState.slotB = binding->slotB;
    input::KeyState.slotOccupancy = binding->occupancy;
    std::vector<std::uint8_t> image(pixels);
    const int most = std::atoi(argv[3]);
    for (int k = 0; k <= most; ++k) {
        reference::renderPreview(image.data());
        if (file.compare(pixelsAt, pixels, reinterpret_cast<const char *>(image.data()), pixels) ==
            0) {
            std::printf("steps %d\n", k);
        }
        input::applyNavigationKeys();
    }
    return 0;
}
