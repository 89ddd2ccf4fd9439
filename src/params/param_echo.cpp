// param_echo.cpp -- writing STONE.ERR
#include "params/param_echo.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "params/scene_params.h"
#include "params/whole_file.h"

namespace params {
namespace {

constexpr const char *echoFileName = "STONE.ERR";

// The file is text in the DOS sense: every line feed goes out as CR LF, also one that a palette
// name carries in from its column.
std::string withCrLf(const char *text) {
    std::string out;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            out += '\r';
        }
        out += *c;
    }
    return out;
}

std::string format(const char *pattern, auto... values) {
    const int length = std::snprintf(nullptr, 0, pattern, values...);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, values...);
    return text;
}

} // namespace

void writeParamEcho() {
    const SceneParamsRecord &p = SceneParams;
    const std::string echo =
        withCrLf(format("X=%3.3f Y=%3.3f Z=%3.3f Phi=%3.3f The=%3.3f Zoom=%3.3f \n", double{p.X},
                        double{p.Y}, double{p.Z}, double{p.Phi}, double{p.The}, double{p.Zoom})
                     .c_str()) +
        withCrLf(format("Palette = %s \n", p.Palette).c_str()) +
        withCrLf(format("RX=%3.3f RY=%3.3f RZ=%3.3f Neu=%3d Dot=%3d Crack=%3d \n", double{p.RX},
                        double{p.RY}, double{p.RZ}, int{p.Neu}, int{p.Dot}, int{p.Crack})
                     .c_str());

    // Nothing depends on the echo: a file that cannot be written is reported and the run goes on.
    // It is replaced whole, as the images are, so a link planted under its name is never followed.
    const FilePiece piece{echo.data(), echo.size()};
    const int error = writeWholeFile(echoFileName, &piece, 1);
    if (error != 0 && error != ECANCELED) {
        std::printf("Cannot write %s: %s\n", echoFileName, fileErrorText(error));
    }
}

} // namespace params
