// hash_scenes.cpp -- the scenes of the image hash check, each run through the whole program
#include "hash_scenes.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "embedded_files.h"
#include "host/scripted/scripted_front_end.h"

namespace imagehashes {
namespace {

namespace fs = std::filesystem;
using host::scripted::Trigger;

std::string padded(const std::string &text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// STONE.CFG in its fixed columns: five lines of 25 characters ended by CR LF.
struct Columns {
    const char *X, *Y, *Z, *Phi, *The, *Zoom, *RX, *RY, *RZ, *Neu, *Dot;
};
std::string configText(const Columns &c) {
    const auto line = [](const char *a, const char *b, const char *d) {
        return padded(a, 8) + padded(b, 8) + padded(d, 9) + "\r\n";
    };
    return line(c.X, c.Y, c.Z) + line(c.Phi, c.The, c.Zoom) + padded("RAMP.PAL", 25) + "\r\n" +
           line(c.RX, c.RY, c.RZ) + line(c.Neu, c.Dot, "000");
}

// Every entry a different colour, so that the saved colour map shows a misread palette.
std::string rampPalette() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i % 64);
        bytes += static_cast<char>((i / 4) % 64);
        bytes += static_cast<char>(63 - i % 64);
    }
    return bytes;
}

HashScene example(const char *name, const char *palette, std::uint32_t stone) {
    const std::string folder = std::string("examples/") + name + "/";
    return {name, std::string(embeddedFile(folder + "STONE.CFG")),
            std::string(embeddedFile(folder + palette)), stone};
}

HashScene made(const char *name, const Columns &columns, std::uint32_t stone) {
    return {name, configText(columns), rampPalette(), stone};
}

// The palette's name as the configuration's third line gives it (trailing blanks dropped).
std::string paletteName(const std::string &config) {
    std::string name = config.substr(54, 12);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

void writeFile(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("no file " + path.filename().string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A new folder of the program's own under the temporary folder, the current one while it lives.
class ScratchFolder {
  public:
    ScratchFolder() : previous_(fs::current_path()) {
        const auto start = std::chrono::steady_clock::now().time_since_epoch().count();
        for (long attempt = 0;; ++attempt) {
            path_ = fs::temp_directory_path() /
                    ("quelbor-hashes-" + std::to_string(start) + "-" + std::to_string(attempt));
            if (fs::create_directory(path_)) {
                break;
            }
        }
        fs::current_path(path_);
    }
    ~ScratchFolder() {
        std::error_code error;
        fs::current_path(previous_, error);
        fs::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

  private:
    fs::path previous_, path_;
};

// A tap the main loop never saw still acts once.
const std::vector<std::uint8_t> f10Tap = {0x44, 0xC4};

} // namespace

std::vector<HashScene> hashScenes() {
    return {
        example("granite", "GRANITE.PAL", 1000),
        example("sandstone", "SAND.PAL", 1),
        example("marble", "MARBLE.PAL", 786520),
        example("jade", "JADE.PAL", 1573039),
        // The most dots a stone has (127), large radii, the whole view inside the field.
        made("dense",
             {"000.500", "000.500", "000.500", "000.300", "001.200", "000.400", "000.100",
              "000.100", "000.100", "200", "040"},
             71),
        // A vertical slice over the field's side at x = -0.5: half the view is black.
        made("side-edge",
             {"000.000", "000.500", "000.500", "000.000", "000.000", "000.800", "000.080",
              "000.080", "000.080", "100", "020"},
             4242),
        // Nearly horizontal, just above the floor z = 0, tilted through it.
        made("floor",
             {"000.500", "000.500", "000.010", "000.700", "001.500", "000.600", "000.050",
              "000.050", "000.050", "060", "180"},
             99999),
        // Steeply tilted through the ceiling z = 1.
        made("ceiling",
             {"000.800", "000.200", "000.990", "002.000", "000.700", "001.000", "000.120",
              "000.060", "000.090", "030", "220"},
             500000),
        // Angles far beyond a turn, as far as the columns reach.
        made("wide-angles",
             {"000.500", "000.500", "000.500", "999.999", "500.000", "000.450", "000.070",
              "000.070", "000.070", "120", "060"},
             1234567),
        // The whole field from afar, black all round it.
        made("far",
             {"000.500", "000.500", "000.500", "001.000", "000.800", "003.000", "000.060",
              "000.060", "000.060", "140", "030"},
             2718),
        // A close-up of the lattice relief among small dots, the index range at its widest.
        made("close-relief",
             {"000.310", "000.620", "000.470", "000.300", "000.400", "000.030", "000.010",
              "000.010", "000.010", "000", "255"},
             7),
        // Soft dots as large as a third of the field, the index range upside down.
        made("soft",
             {"000.500", "000.500", "000.500", "003.140", "003.140", "000.700", "000.350",
              "000.250", "000.300", "255", "000"},
             314159),
        // One radius zero: each dot a thin sheet, where a dot of sharpness 0 still weighs 1.
        made("thin",
             {"000.400", "000.300", "000.600", "000.500", "000.900", "000.500", "000.050",
              "000.000", "000.080", "090", "170"},
             1573038),
    };
}

SceneFiles runScene(const HashScene &scene) {
    const ScratchFolder folder;
    writeFile("STONE.CFG", scene.config);
    writeFile(paletteName(scene.config), scene.palette);
    const auto run = host::scripted::runProgram(
        {"STONE.TGA"},
        {
            {Trigger::halt, 1, {0x1C}}, // Enter down: one full render before the next pass
            {Trigger::poll, 2, {0x9C}},
            {Trigger::halt, 1, f10Tap},                   // saved as STO00.TGA
            {Trigger::halt, 1, {0xE0, 0x48, 0xE0, 0xC8}}, // a tap of grey Up, one step: a preview
            {Trigger::halt, 1, f10Tap},                   // saved as STO01.TGA
            {Trigger::halt, 1, {0x01, 0x81}},             // Esc
        },
        {.ticks = scene.stone});
    if (run.status != 0 || run.exited || run.scriptRanOut) {
        throw std::runtime_error("the program did not run as scripted (status " +
                                 std::to_string(run.status) + "): " + run.output);
    }
    return {readFile("STO00.TGA"), readFile("STO01.TGA"), readFile("STONE.ERR")};
}

} // namespace imagehashes
