// fuzz_render_options.cpp -- any command line for quelbor-render: a refusal with a reason, the
// usage, or options within their ranges; any stone number text: a number below 1,573,040 or none
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/render/render_options.h"
#include "params/view_text.h"
#include "synth/stone_choice.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Zero bytes split the input into arguments, as the kernel hands them over.
    std::vector<std::string> args{"quelbor-render"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    std::vector<const char *> argv;
    for (const std::string &arg : args) {
        argv.push_back(arg.c_str());
    }
    host::render::RenderOptionsRecord options;
    std::string why;
    const auto result =
        host::render::parseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, why);
    if (result == host::render::ParseResult::refused) {
        check(!why.empty());
    }
    if (result == host::render::ParseResult::render) {
        check(options.scale >= 1 && options.scale <= 8);
        check(options.threads >= 0 && options.threads <= host::render::maxThreadsOption);
        check(!options.out.empty());
        check(!options.stoneGiven || options.stone < 1573040u);
    }
    for (const std::string &arg : args) {
        std::uint32_t stone = 0;
        if (synth::parseStoneNumber(arg.c_str(), stone)) {
            check(stone < 1573040u && std::to_string(stone).size() <= arg.size());
        }
        float value = 0.0f;
        if (params::readViewValue(arg, value)) {
            // As STONE.LOG prints it, it reads back as itself.
            char text[32];
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
            float again = 0.0f;
            check(params::readViewValue(text, again));
            check(std::isnan(value) ? std::isnan(again) : again == value);
        }
    }
    return 0;
}
