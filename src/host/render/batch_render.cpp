// batch_render.cpp -- options, the program's start-up readers and seeding, the render, the file
#include "host/render/batch_render.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/common/line_output.h"
#include "host/render/export_files.h"
#include "host/render/progress_bar.h"
#include "host/render/render_options.h"
#include "params/config_file.h"
#include "params/palette_file.h"
#include "params/printable.h"
#include "params/scene_params.h"
#include "params/view.h"
#include "params/whole_file.h"
#include "pc/front_end.h"
#include "synth/export_rows.h"
#include "synth/render_pool.h"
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

int notWritten(const std::string &name, int error) {
    std::fprintf(stderr, "%s: %s \"%s\" not written: %s\n", programName,
                 name == Options.out         ? "image"
                 : name == Options.heightOut ? "height map"
                                             : "normal map",
                 params::printable(name).c_str(), params::fileErrorText(error));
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

// The normal map's slopes are per pixel of the window's grid (a tile: of the default tile), so
// that a map looks the same at every scale and size.
NormalRulesRecord normalRules() {
    const double basePixels =
        Options.tile ? static_cast<double>(Options.width) / defaultTileSide : Options.scale;
    return NormalRulesRecord{Options.normalStrength * basePixels, Options.normalYDown,
                             Options.tile};
}

// Rows in bands, each band computed on the pool while the main thread encodes the one before:
// memory grows with the width only. A band holds about a million pixels.
int exportImage() {
    const synth::ExportGridRecord grid{Options.tile      ? synth::ExportKind::tile
                                       : Options.preview ? synth::ExportKind::preview
                                                         : synth::ExportKind::full,
                                       Options.width, Options.height, Options.scale};
    const std::size_t width = static_cast<std::size_t>(grid.columns);
    const int bandRows = std::clamp((1 << 20) / grid.columns, 8, synth::maxBandRows);
    std::vector<std::uint16_t> ready(width * bandRows);
    std::vector<std::uint16_t> next(width * bandRows);
    std::string failedName;
    synth::prepareExport(grid);
    if (int error = openExportFiles(Options, normalRules(), failedName); error != 0) {
        dropExportFiles();
        return notWritten(failedName, error);
    }
    startProgress();
    if (Options.tile && !Options.normalOut.empty()) {
        synth::startExportRows(grid.rows - 1, 1, ready.data());
        synth::finishExportRows();
        setRowAboveFirst(ready.data());
    }
    int error = 0;
    int rows = std::min(bandRows, grid.rows);
    synth::startExportRows(0, rows, ready.data());
    synth::finishExportRows();
    for (int first = 0; first < grid.rows && error == 0; first += bandRows) {
        const int nextFirst = first + bandRows;
        const int nextRows = std::min(bandRows, grid.rows - nextFirst);
        if (nextRows > 0) {
            synth::startExportRows(nextFirst, nextRows, next.data());
        }
        error = addExportRows(ready.data(), rows, failedName);
        showProgress(first + rows, grid.rows);
        if (nextRows > 0) {
            synth::finishExportRows();
        }
        std::swap(ready, next);
        rows = nextRows;
    }
    endProgress();
    if (error == 0) {
        error = finishExportFiles(failedName);
    } else {
        dropExportFiles();
    }
    return error == 0 ? statusWritten : notWritten(failedName, error);
}

int readScene() {
    const char *const config = Options.config.c_str();
    if (const int error = params::readConfigFile(config); error != 0) {
        std::fprintf(stderr, "%s: cannot read \"%s\": %s\n", programName,
                     params::printable(config).c_str(), params::fileErrorText(error));
        return statusUnreadable;
    }
    if (Options.viewGiven) {
        params::setSceneView(Options.view);
    }
    if (Options.tile && !(params::SceneParams.Z >= 0.0f && params::SceneParams.Z <= 1.0f)) {
        std::fprintf(stderr,
                     "%s: --tile at Z = %g: the stone lies at 0 <= Z <= 1, so the tile would be "
                     "empty\nTry '%s --help' for the options.\n",
                     programName, static_cast<double>(params::SceneParams.Z), programName);
        return statusBadOptions;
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
    return exportImage();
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
    for (const std::string *name : {&Options.out, &Options.heightOut, &Options.normalOut}) {
        if (name->empty()) {
            continue;
        }
        if (const int error = outputFolderError(*name); error != 0) {
            return notWritten(*name, error);
        }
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
