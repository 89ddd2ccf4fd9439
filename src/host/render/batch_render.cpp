// batch_render.cpp -- options, the program's start-up readers and seeding, the render, the file
#include "host/render/batch_render.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifndef QUELBOR_NO_PNG
#include "host/render/png_writer.h"
#endif
#include "host/common/line_output.h"
#include "host/render/progress_bar.h"
#include "host/render/render_options.h"
#include "params/config_file.h"
#include "params/palette_file.h"
#include "params/printable.h"
#include "params/scene_params.h"
#include "params/targa_writer.h"
#include "params/whole_file.h"
#include "pc/front_end.h"
#include "synth/render_pool.h"
#include "synth/renderers.h"
#include "synth/stone_field.h"
#include "synth/view_plane.h"

namespace host::render {
namespace {

constexpr const char *programName = "quelbor-render";

RenderOptionsRecord Options;

std::string folderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The output folder must exist before a render of minutes begins; the write itself still says
// why it fails if it does.
int outputFolderError(const std::string &out) {
    const std::string folder = folderOf(out);
    std::error_code error;
    const auto type = std::filesystem::status(folder.empty() ? "." : folder, error).type();
    if (type == std::filesystem::file_type::not_found) {
        return ENOENT;
    }
    if (error) {
        return error.default_error_condition().value();
    }
    return type == std::filesystem::file_type::directory ? 0 : ENOTDIR;
}

int notWritten(int error) {
    std::fprintf(stderr, "%s: image \"%s\" not written: %s\n", programName,
                 params::printable(Options.out).c_str(), params::fileErrorText(error));
    return statusNotWritten;
}

// Standard output carries what a script reads (the stone number, the usage): a lost line is a
// failure of its own, before any render or file.
bool outputLost() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return false;
    }
    std::fprintf(stderr, "%s: standard output cannot be written: %s\n", programName,
                 std::strerror(errno));
    return true;
}

int readScene() {
    const char *const config = Options.config.c_str();
    if (const int error = params::readConfigFile(config); error != 0) {
        std::fprintf(stderr, "%s: cannot read \"%s\": %s\n", programName,
                     params::printable(config).c_str(), params::fileErrorText(error));
        return statusUnreadable;
    }
    if (Options.viewGiven) {
        params::SceneParamsRecord &p = params::SceneParams;
        p.X = Options.view[0];
        p.Y = Options.view[1];
        p.Z = Options.view[2];
        p.Phi = Options.view[3];
        p.The = Options.view[4];
        p.Zoom = Options.view[5];
    }
    if (Options.stoneGiven) {
        synth::StoneChoice = {true, Options.stone};
    }
    // The program's order: parameters, then the field, then the palette.
    synth::seedStoneField();
    if (!Options.stoneGiven) {
        std::printf("Stone %u\n", synth::stoneNumber);
    }
    if (outputLost()) {
        return statusNoOutput;
    }
    if (const int error = params::readPaletteFile(folderOf(Options.config).c_str()); error != 0) {
        char name[13];
        params::paletteFileName(name);
        std::fprintf(stderr, "%s: cannot read the palette file \"%s\" named in \"%s\": %s\n",
                     programName, params::printable(name).c_str(),
                     params::printable(config).c_str(), params::fileErrorText(error));
        return statusUnreadable;
    }
    return 0;
}

int renderAndWrite() {
    if (const int status = readScene(); status != 0) {
        return status;
    }
    const int width = synth::scaledPixelGrid(Options.scale).columns;
    const int height = synth::scaledPixelGrid(Options.scale).rows;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height);
    if (Options.preview) {
        synth::computePreviewScaled(image.data(), Options.scale);
    } else {
        startProgress();
        synth::computeFullScaled(image.data(), Options.scale, showProgress);
        endProgress();
    }

#ifndef QUELBOR_NO_PNG
    const int error = Options.format == ImageFormat::png
                          ? writePngFile(Options.out.c_str(), image.data(), width, height)
                          : params::writeTargaFile(Options.out.c_str(), image.data(), width, height,
                                                   params::PaletteTable.levels8);
#else
    const int error = params::writeTargaFile(Options.out.c_str(), image.data(), width, height,
                                             params::PaletteTable.levels8);
#endif
    return error == 0 ? statusWritten : notWritten(error);
}

} // namespace

int runBatchRender(int argc, const char *const *argv) {
    host::lineBufferedOutput();
    std::string why;
    switch (parseRenderOptions(argc, argv, Options, why)) {
    case ParseResult::help:
        std::fputs(usageText(), stdout);
        return outputLost() ? statusNoOutput : statusWritten;
    case ParseResult::refused:
        // The option's own text may hold control bytes, shown escaped as in every message.
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", programName,
                     params::printable(why).c_str(), programName);
        return statusBadOptions;
    case ParseResult::render:
        break;
    }
    if (const int error = outputFolderError(Options.out); error != 0) {
        return notWritten(error);
    }
    // No window, keyboard or speaker: the PC is there only for its clock. The pool is made at
    // start-up with the threads asked for, and joined before the program ends.
    pc::powerOn();
    synth::setRenderThreads(Options.threads);
    const int status = renderAndWrite();
    synth::stopRenderPool();
    return status;
}

} // namespace host::render
