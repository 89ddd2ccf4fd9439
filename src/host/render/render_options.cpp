// render_options.cpp -- parsing and checking the batch renderer's options
#include "host/render/render_options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "params/view_text.h"
#include "synth/stone_choice.h"
#include "synth/view_plane.h"

namespace host::render {
namespace {

// A whole number lo to hi written with digits only.
bool parseWhole(const std::string &text, int lo, int hi, int &value) {
    // Nine digits are at most 999999999, which fits an int, so the loop below cannot overflow.
    // Leading zeros count towards the nine. An empty text would otherwise pass as 0 wherever lo
    // allows it.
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
    // value is written on success alone; a refused text leaves the caller's default as it was.
    value = v;
    return true;
}

// Compares the last n characters, ignoring case. A text equal to the suffix passes too, so callers
// check separately that a name stands before the extension.
bool endsWithCaseless(const std::string &text, const char *suffix) {
    const std::size_t n = std::strlen(suffix);
    if (text.size() < n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte
        // can be.
        const auto c = static_cast<unsigned char>(text[text.size() - n + i]);
        if (std::tolower(c) != std::tolower(static_cast<unsigned char>(suffix[i]))) {
            return false;
        }
    }
    return true;
}

// "WxH", each side a whole number from 1 to maxImageSide.
bool parseSize(const std::string &text, int &width, int &height) {
    const std::size_t x = text.find_first_of("xX");
    // The split is at the first x, so "640x480x2" leaves "480x2" for the height, which parseWhole
    // refuses at its x. A missing side is an empty text and is refused too. width may already be
    // set when the height fails.
    return x != std::string::npos && parseWhole(text.substr(0, x), 1, maxImageSide, width) &&
           parseWhole(text.substr(x + 1), 1, maxImageSide, height);
}

bool parseStrength(const std::string &text, double &strength) {
    // strtod skips leading white space by itself, so that has to be refused before the call.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
        return false;
    }
    char *end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The end test refuses trailing text such as "2x". The range is tested as a negated "inside",
    // because a NaN fails both comparisons and would slip through a test for "outside". An
    // overflowing number becomes infinity and falls to the upper bound.
    if (end != text.c_str() + text.size() || !(number >= 0.0 && number <= maxNormalStrength)) {
        return false;
    }
    strength = number;
    return true;
}

// The part of a name after its last slash.
std::string baseName(const std::string &name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Two names of the same file, as far as the names tell.
bool sameFile(const std::string &a, const std::string &b) {
    std::error_code error;
    const auto full = [&](const std::string &name) {
        // The names are made absolute and "." and ".." are folded as text, so "a.png" and
        // "./a.png" match. Links are not followed and letter case counts. The error_code overload
        // keeps a failure from throwing.
        return std::filesystem::absolute(name, error).lexically_normal();
    };
    return full(a) == full(b);
}

// Takes one option at a time into the caller's record. seen has a slot for each option that takes
// a value, numbered by the first argument of take; slots 8 and 9 are read again by
// parseRenderOptions, so renumbering must be done in both places.
struct Parser {
    RenderOptionsRecord &options;
    std::string &why;
    bool seen[10] = {};

    // Returns false so that a caller can set the message and leave in one statement.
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

    // value is null when the command line held none. Each branch calls take before it reads
    // *value, and take refuses a null, so a new option must keep that order.
    bool option(const std::string &name, const std::string *value) {
        if (name == "--config") {
            if (!take(0, "--config", value)) {
                return false;
            }
            // "--config=" gives a value that is present but empty, which take lets through.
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
            // 0 is both the default and a valid stone number, so the flag is what tells a given
            // stone from none.
            options.stoneGiven = true;
        } else if (name == "--view") {
            if (!take(2, "--view", value)) {
                return false;
            }
            if (params::readViewText(*value, options.view) != params::ViewTextFault::none) {
                return refuse("--view \"" + *value +
                              "\": six numbers X,Y,Z,PHI,THE,ZOOM separated by commas, as "
                              "STONE.LOG records them");
            }
            options.viewGiven = true;
        } else if (name == "--scale") {
            if (!take(3, "--scale", value)) {
                return false;
            }
            // parseWhole writes straight into the record, which keeps its default of 1 when the
            // text is refused.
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
        } else if (name == "--size") {
            if (!take(5, "--size", value)) {
                return false;
            }
            if (!parseSize(*value, options.width, options.height)) {
                return refuse("--size \"" + *value + "\": WxH, two whole numbers from 1 to " +
                              std::to_string(maxImageSide) + " (width and height in pixels)");
            }
            // Tells checkMaps to leave width and height alone instead of filling in a default
            // size.
            options.sizeGiven = true;
        } else if (name == "--height" || name == "--normal") {
            const bool height = name == "--height";
            if (!take(height ? 6 : 7, name.c_str(), value)) {
                return false;
            }
            // ".png" has four characters, so a last part of four or fewer, as in "maps/.png", has
            // no name before the extension.
            if (!endsWithCaseless(*value, ".png") || baseName(*value).size() <= 4) {
                return refuse(name + " \"" + *value +
                              "\": a file name ending in .PNG (either case) is needed");
            }
            (height ? options.heightOut : options.normalOut) = *value;
        } else if (name == "--normal-strength") {
            if (!take(8, "--normal-strength", value)) {
                return false;
            }
            if (!parseStrength(*value, options.normalStrength)) {
                // The cast makes the limit read 100; to_string of the double would give
                // 100.000000.
                return refuse("--normal-strength \"" + *value + "\": a number from 0 to " +
                              std::to_string(static_cast<int>(maxNormalStrength)));
            }
        } else if (name == "--normal-y") {
            if (!take(9, "--normal-y", value)) {
                return false;
            }
            if (*value != "up" && *value != "down") {
                return refuse("--normal-y \"" + *value +
                              "\": up (OpenGL's convention) or down (DirectX's)");
            }
            options.normalYDown = *value == "down";
        } else {
            return refuse("unknown option " + name);
        }
        return true;
    }
};

// What the options say together: the tile's size, the maps' options and names.
bool checkMaps(RenderOptionsRecord &options, std::string &why) {
    // Runs after the whole line is read, so the order of the options does not matter. It also
    // settles width and height, which are still 0 here unless --size was given.
    if (options.tile) {
        if (options.preview) {
            why = "--tile and --preview: a tile is always a full render";
            return false;
        }
        // This looks at the value, not at whether the option was given, so "--tile --scale 1" is
        // accepted.
        if (options.scale != 1) {
            why = "--tile and --scale: a tile's fineness is its size (give it with --size)";
            return false;
        }
        if (!options.sizeGiven) {
            options.width = options.height = defaultTileSide;
        } else if (options.width != options.height) {
            why = "--tile --size " + std::to_string(options.width) + "x" +
                  std::to_string(options.height) + ": a tile is square (WxW)";
            return false;
        }
    } else if (!options.sizeGiven) {
        // With --size and no --tile neither branch applies: the given sides stand, and they need
        // not match the scale's grid.
        options.width = synth::scaledPixelGrid(options.scale).columns;
        options.height = synth::scaledPixelGrid(options.scale).rows;
    }
#ifdef QUELBOR_NO_PNG
    if (!options.heightOut.empty() || !options.normalOut.empty()) {
        why = std::string(options.heightOut.empty() ? "--normal" : "--height") +
              ": this build writes TGA files only (it was made without libpng)";
        return false;
    }
#endif
    // Each pair is compared once: image with height map, image with normal map, then the two maps.
    // A map that was not asked for has an empty name and is skipped, since two empty names would
    // otherwise count as the same file.
    const std::string *names[] = {&options.out, &options.heightOut, &options.normalOut};
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            if (!names[i]->empty() && !names[j]->empty() && sameFile(*names[i], *names[j])) {
                why = "\"" + *names[j] + "\" names the same file as \"" + *names[i] +
                      "\": the image and each map need a file of their own";
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Reads the line in one pass, then checks what depends on the whole of it: the output name, the
// normal map's options and checkMaps. On refused or help, options may be partly filled and should
// not be used.
ParseResult parseRenderOptions(int argc, const char *const *argv, RenderOptionsRecord &options,
                               std::string &why) {
    // Starts from the defaults, so nothing from an earlier use of the record remains.
    options = RenderOptionsRecord{};
    Parser parser{options, why};
    // --help anywhere before "--" asks for the usage, whatever else the line holds.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        // A separate pass lets help win over a mistake earlier on the line, and even over a value:
        // "--config --help" gives the usage.
        if (std::strcmp(argv[i], "--help") == 0) {
            return ParseResult::help;
        }
    }
    bool haveOut = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first "--" is dropped; a second one is taken as an output name.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is too short to be an option, so it goes on as an output name and is refused
        // later for its extension.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--preview" || arg == "--tile") {
                // The flag itself records that the option was given, so these two need no slot in
                // seen.
                bool &flag = arg == "--preview" ? options.preview : options.tile;
                if (flag) {
                    why = arg + " is given more than once";
                    return ParseResult::refused;
                }
                flag = true;
                continue;
            }
            const std::size_t equals = arg.find('=');
            // The whole part before the "=" is compared, so "--tiles=1" does not match here and is
            // reported as an unknown option below.
            if (equals != std::string::npos && (arg.compare(0, equals, "--preview") == 0 ||
                                                arg.compare(0, equals, "--tile") == 0)) {
                why = arg.substr(0, equals) + " takes no value";
                return ParseResult::refused;
            }
            if (equals != std::string::npos) {
                // The split is at the first "=", so a value may hold more of them: "--config=a=b"
                // names the file "a=b".
                const std::string value = arg.substr(equals + 1);
                if (!parser.option(arg.substr(0, equals), &value)) {
                    return ParseResult::refused;
                }
                continue;
            }
            // This list must match the names in Parser::option. A name handled there but left out
            // here would be told that it needs a value even when one follows.
            const bool known = arg == "--config" || arg == "--stone" || arg == "--view" ||
                               arg == "--scale" || arg == "--threads" || arg == "--size" ||
                               arg == "--height" || arg == "--normal" ||
                               arg == "--normal-strength" || arg == "--normal-y";
            // The next word is the value whatever it looks like, so a view may begin with a minus
            // sign; likewise "--config --stone" takes "--stone" as the file name.
            const std::string value = i + 1 < argc && known ? argv[i + 1] : "";
            // A null pointer stands for no value: take then reports the lack for a known option at
            // the end of the line, and an unknown name gets its own message.
            if (!parser.option(arg, i + 1 < argc && known ? &value : nullptr)) {
                return ParseResult::refused;
            }
            if (known) {
                // Steps over the value; an option accepted here had one, so i stays below argc.
                ++i;
            }
            continue;
        }
        // haveOut is used, not a test for an empty name, so an empty argument counts as an output
        // name too.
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
    // The extension was checked above and is four characters long, so "out/.tga" stops here while
    // "out/a.tga" passes.
    if (base.size() <= 4) {
        why = "output name \"" + options.out + "\": a file name is needed before the extension";
        return ParseResult::refused;
    }
    // Checked after the loop because --normal may follow the options that depend on it. seen is
    // asked, not the values, so giving the default explicitly without --normal is refused as well.
    for (const int which : {8, 9}) {
        if (parser.seen[which] && options.normalOut.empty()) {
            why = std::string(which == 8 ? "--normal-strength" : "--normal-y") +
                  " is given without --normal";
            return ParseResult::refused;
        }
    }
    return checkMaps(options, why) ? ParseResult::render : ParseResult::refused;
}

// Returns a string literal, which the caller must not free. The limits and defaults in the text
// are written out by hand: 16384, 1024, 100 and 256 repeat constants of render_options.h and must
// be changed with them.
const char *usageText() {
    return "Usage: quelbor-render [--config FILE] [--stone N] [--view X,Y,Z,PHI,THE,ZOOM] "
           "[--preview] [--scale K] [--size WxH] [--tile] [--height FILE.PNG] [--normal FILE.PNG] "
           "[--normal-strength S] [--normal-y up|down] [--threads N] OUT\n"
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
           "  --size WxH      an image of W x H pixels (1 to 16384 each) on the --scale grid,\n"
           "                  centred on the view: 640Kx480K is the --scale K image\n"
           "  --tile          a seamless square tile (default --size 1024x1024): the horizontal\n"
           "                  slice at Z of the stone's periodic twin, which repeats every 1.28\n"
           "                  along X and Y; PHI, THE and ZOOM are ignored\n"
           "  --height FILE.PNG\n"
           "                  a 16-bit grey height map of the image: 256 x the value each index\n"
           "                  is truncated from, so its high byte is the index\n"
           "  --normal FILE.PNG\n"
           "                  a tangent-space normal map (RGB) of the height; flat is 128,128,255\n"
           "  --normal-strength S\n"
           "                  the normals' slopes times S, 0 to 100 (default 1: a rise of one\n"
           "                  palette step per pixel of the 640x480 grid, or of a 1024 tile,\n"
           "                  is a 45 degree slope)\n"
           "  --normal-y up|down\n"
           "                  up (default): green grows where the surface faces up the image\n"
           "                  (OpenGL: Blender, Godot, Unity); down: DirectX's (Unreal)\n"
           "  --threads N     render threads, 1 to 256 (default: one per core)\n"
           "  --help          this text\n"
           "\n"
           "Exit status: 0 the files are written; 2 bad options; 3 STONE.CFG or its palette\n"
           "cannot be read; 4 a file cannot be written (then none is left behind); 5 standard\n"
           "output cannot be written.\n";
}

} // namespace host::render
