// help_text.cpp -- the texts of --help and --version
#include "app/help_text.h"

#include <cstdio>
#include <cstring>

#include "app/driver.h"

namespace app {

namespace {

// Answers the information options on standard output and tells main, through the returned bool,
// whether to exit before start-up. The help is put together from the driver's printBanner and
// printUsage, followed by the list held here, so a change to either of those shows up in the help
// as well.
void printKeysAndFiles() {
    // The text is itself printf's format, so a percent sign added here must be doubled. Its
    // figures are copies: 1573039 is the last stone number below the limit of 1573040, and a new
    // limit has to be entered here by hand.
    std::printf("\n"
                "Keys:\n"
                "  grey arrows                move the slice up, down, left, right\n"
                "  left Alt + grey Up/Down    move in depth\n"
                "  left Ctrl + grey arrows    tilt and turn the slice\n"
                "  right Ctrl / right Alt     zoom in / out\n"
                "  Enter                      full render\n"
                "  F10                        save the image as the next numbered file\n"
                "  Pause                      cancel a pending preview\n"
                "  Esc                        quit\n"
                "  Ctrl+Alt+Delete            leave at once\n"
                "A tap acts once; a held key repeats after 0.35 s, 12 steps a second\n"
                "(QUELBOR_PACING=off: a step on every pass of the main loop).\n"
                "\n"
                "Files, in the current folder:\n"
                "  STONE.CFG                  scene parameters (read)\n"
                "  the palette it names       256 colours, 768 bytes (read)\n"
                "  STONE.ERR                  the parameters as read (written at start-up)\n"
                "  outfile.TGA                saved as outfi00.TGA, outfi01.TGA, ...\n"
                "  STONE.LOG                  a line per save, beside it: the quelbor-render\n"
                "                             command that makes the image again\n"
                "\n"
                "Environment:\n"
                "  QUELBOR_STONE=N            start from stone N (0 to 1573039), not the clock's\n"
                "\n"
                "See quelbor(1) for the full manual.\n");
}

} // namespace

bool printRequestedInformation(const char *argument) {
    // Whole strings are compared, case included, so "--Help" or "-help" is not recognised.
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        printBanner();
        // printUsage starts with its own newline, which separates it from the banner.
        printUsage();
        printKeysAndFiles();
        return true;
    }
    if (std::strcmp(argument, "--version") == 0) {
        // The banner's first line repeats this version number; change both together.
        std::printf("quelbor 1.00\n");
        return true;
    }
    return false;
}

} // namespace app
