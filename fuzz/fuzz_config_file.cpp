// fuzz_config_file.cpp -- any bytes as STONE.CFG: every field in range, the echo well formed
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "params/config_file.h"
#include "params/param_echo.h"
#include "params/scene_params.h"

namespace {

// Each input becomes STONE.CFG, goes through readConfig and writeParamEcho, and is then judged
// twice: by the parsed record in memory and by the text of STONE.ERR. The file names are relative,
// so the process first moves into a fresh temporary folder, once, on the first input. A failed
// check aborts, which the fuzzer reports as a crash.
void enterScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelbor-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    std::filesystem::current_path(pattern);
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool ready = (enterScratchFolder(), true);
    (void)ready;
    {
        // The inner block closes the stream, so the bytes are on file before readConfig opens it.
        std::ofstream out("STONE.CFG", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    // These records outlive a call; without the reset, a short input could be judged on the
    // previous one's bytes.
    params::configText.fill(0);
    params::SceneParams = {};
    params::readConfig();
    params::writeParamEcho();

    const params::SceneParamsRecord &p = params::SceneParams;
    for (const float v : {p.X, p.Y, p.Z, p.The, p.Phi, p.Zoom, p.RX, p.RY, p.RZ}) {
        // A NaN fails both comparisons, so it is caught too.
        check(v >= 0.0f && v <= 999.999f);
    }
    check(p.Palette[12] == '\0');
    check(std::memcmp(p.Palette, params::configText.data() + 54, std::strlen(p.Palette)) == 0);

    std::ifstream in("STONE.ERR", std::ios::binary);
    std::stringstream echo;
    echo << in.rdbuf();
    const std::string text = echo.str();
    check(text.rfind("X=", 0) == 0);
    check(text.size() >= 2 && text.substr(text.size() - 3) == " \r\n");
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            check(i > 0 && text[i - 1] == '\r'); // every line end is CR LF
        }
    }
    return 0;
}
