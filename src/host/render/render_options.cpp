// render_options.cpp -- parsing and checking the batch renderer's options
#include "host/render/render_options.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "synth/stone_choice.h"
#include "synth/view_plane.h"

namespace host::render {
namespace {

// A whole number lo to hi written with digits only.
bool parseWhole(const std::string &text, int lo, int hi, int &value) {
    if (text.empty() || text.size() > 9) {
        return false;
    }
    int v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) {
        return false;
    }
    value = v;
    return true;
}

bool endsWithCaseless(const std::string &text, const char *suffix) {
    const std::size_t n = std::strlen(suffix);
    if (text.size() < n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[text.size() - n + i]);
        if (std::tolower(c) != std::tolower(static_cast<unsigned char>(suffix[i]))) {
            return false;
        }
    }
    return true;
}

bool parseView(const std::string &text, float (&view)[6]) {
    std::size_t start = 0;
    for (int i = 0; i < 6; ++i) {
        const std::size_t comma = text.find(',', start);
        const bool last = i == 5;
        if (last != (comma == std::string::npos)) {
            return false;
        }
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (!parseViewValue(part, view[i])) {
            return false;
        }
        start = comma + 1;
    }
    return true;
}

struct Parser {
    RenderOptionsRecord &options;
    std::string &why;
    bool seen[6] = {};

    bool refuse(const std::string &text) {
        why = text;
        return false;
    }

    // The value of option name; false (with why) when it has none or was given before.
    bool take(int which, const char *name, const std::string *value) {
        if (seen[which]) {
            return refuse(std::string(name) + " is given more than once");
        }
        seen[which] = true;
        if (value == nullptr) {
            return refuse(std::string(name) + " needs a value");
        }
        return true;
    }

    bool option(const std::string &name, const std::string *value) {
        if (name == "--config") {
            if (!take(0, "--config", value)) {
                return false;
            }
            if (value->empty()) {
                return refuse("--config needs a file name");
            }
            options.config = *value;
        } else if (name == "--stone") {
            if (!take(1, "--stone", value)) {
                return false;
            }
            if (!synth::parseStoneNumber(value->c_str(), options.stone)) {
                return refuse("--stone \"" + *value + "\": " + synth::stoneNumberRule);
            }
            options.stoneGiven = true;
        } else if (name == "--view") {
            if (!take(2, "--view", value)) {
                return false;
            }
            if (!parseView(*value, options.view)) {
                return refuse("--view \"" + *value +
                              "\": six numbers X,Y,Z,PHI,THE,ZOOM separated by commas, as "
                              "STONE.LOG records them");
            }
            options.viewGiven = true;
        } else if (name == "--scale") {
            if (!take(3, "--scale", value)) {
                return false;
            }
            if (!parseWhole(*value, 1, synth::maxRenderScale, options.scale)) {
                return refuse("--scale \"" + *value + "\": a whole number from 1 to " +
                              std::to_string(synth::maxRenderScale));
            }
        } else if (name == "--threads") {
            if (!take(4, "--threads", value)) {
                return false;
            }
            if (!parseWhole(*value, 1, maxThreadsOption, options.threads)) {
                return refuse("--threads \"" + *value + "\": a whole number from 1 to " +
                              std::to_string(maxThreadsOption));
            }
        } else {
            return refuse("unknown option " + name);
        }
        return true;
    }
};

} // namespace

bool parseViewValue(const std::string &text, float &value) {
    // strtod would skip leading blanks, and a view value is one word.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
        return false;
    }
    char *end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        return false;
    }
    // Infinity and NaN only as printf writes them (STONE.LOG, the page's address): a number too
    // large even for a double reads as infinity too, and is refused like any too large for a float.
    if (!std::isfinite(number)) {
        if (text != "inf" && text != "-inf" && text != "nan" && text != "-nan") {
            return false;
        }
        value = static_cast<float>(number);
        return true;
    }
    // Numbers from the largest single-precision value up to half its step beyond round to it;
    // from there on no rounding gives a number. (The conversion itself is left only the numbers
    // within range, which it rounds to nearest.) An underflow is a rounding like any other.
    const double roundsToInfinity = 0x1.ffffffp+127; // FLT_MAX + half its last step
    if (std::fabs(number) > FLT_MAX) {
        if (std::fabs(number) >= roundsToInfinity) {
            return false;
        }
        value = std::copysign(FLT_MAX, static_cast<float>(number > 0 ? 1 : -1));
        return true;
    }
    value = static_cast<float>(number);
    return true;
}

ParseResult parseRenderOptions(int argc, const char *const *argv, RenderOptionsRecord &options,
                               std::string &why) {
    options = RenderOptionsRecord{};
    Parser parser{options, why};
    // --help anywhere before "--" asks for the usage, whatever else the line holds.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            return ParseResult::help;
        }
    }
    bool haveOut = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--preview") {
                if (options.preview) {
                    why = "--preview is given more than once";
                    return ParseResult::refused;
                }
                options.preview = true;
                continue;
            }
            const std::size_t equals = arg.find('=');
            if (equals != std::string::npos && arg.compare(0, equals, "--preview") == 0) {
                why = "--preview takes no value";
                return ParseResult::refused;
            }
            if (equals != std::string::npos) {
                const std::string value = arg.substr(equals + 1);
                if (!parser.option(arg.substr(0, equals), &value)) {
                    return ParseResult::refused;
                }
                continue;
            }
            const bool known = arg == "--config" || arg == "--stone" || arg == "--view" ||
                               arg == "--scale" || arg == "--threads";
            const std::string value = i + 1 < argc && known ? argv[i + 1] : "";
            if (!parser.option(arg, i + 1 < argc && known ? &value : nullptr)) {
                return ParseResult::refused;
            }
            if (known) {
                ++i;
            }
            continue;
        }
        if (haveOut) {
            why = "more than one output name (\"" + options.out + "\", \"" + arg + "\")";
            return ParseResult::refused;
        }
        options.out = arg;
        haveOut = true;
    }
    if (!haveOut) {
        why = "no output name: give OUT, a file name ending in .TGA or .PNG";
        return ParseResult::refused;
    }
    if (endsWithCaseless(options.out, ".tga")) {
        options.format = ImageFormat::tga;
    } else if (endsWithCaseless(options.out, ".png")) {
#ifndef QUELBOR_NO_PNG
        options.format = ImageFormat::png;
#else
        why = "output name \"" + options.out +
              "\": this build writes TGA files only (it was made without libpng)";
        return ParseResult::refused;
#endif
    } else {
        why = "output name \"" + options.out + "\": it must end in .TGA or .PNG (either case)";
        return ParseResult::refused;
    }
    const std::size_t slash = options.out.rfind('/');
    const std::string base =
        slash == std::string::npos ? options.out : options.out.substr(slash + 1);
    if (base.size() <= 4) {
        why = "output name \"" + options.out + "\": a file name is needed before the extension";
        return ParseResult::refused;
    }
    return ParseResult::render;
}

const char *usageText() {
    return "Usage: quelbor-render [--config FILE] [--stone N] [--view X,Y,Z,PHI,THE,ZOOM] "
           "[--preview] [--scale K] [--threads N] OUT\n"
           "\n"
           "Renders a quelbor stone without a window: the slice that STONE.CFG (or --view) sets\n"
           "through the stone numbered N, into OUT, a colour-mapped TGA file when OUT ends in\n"
           ".TGA, an indexed-colour PNG when it ends in .PNG (either case). Without --stone the\n"
           "clock picks the stone, as in the program, and its number is printed. Each line of a\n"
           "STONE.LOG is such a command: run in the log's folder, it makes that save again.\n"
           "\n"
           "  --config FILE   the scene parameters (default: STONE.CFG in the current folder);\n"
           "                  the palette it names is read from the same folder\n"
           "  --stone N       the stone number, 0 to 1573039\n"
           "  --view X,Y,Z,PHI,THE,ZOOM\n"
           "                  the view instead of the one in STONE.CFG: six numbers, in its order\n"
           "  --preview       the coarse preview (one sample per 8x8 cell, no relief)\n"
           "  --scale K       1 to 8: a 640K x 480K image of the same slice, K times finer;\n"
           "                  1 gives, byte for byte, the image the program saves\n"
           "  --threads N     render threads, 1 to 256 (default: one per core)\n"
           "  --help          this text\n"
           "\n"
           "Exit status: 0 the image is written; 2 bad options; 3 STONE.CFG or its palette\n"
           "cannot be read; 4 the image cannot be written (no file is left behind); 5 standard\n"
           "output cannot be written.\n";
}

} // namespace host::render
