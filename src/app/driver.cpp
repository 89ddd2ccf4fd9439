// driver.cpp -- the program's entry: command line, start-up order and shut-down
#include "app/driver.h"

#include <cstdio>

#include "app/help_text.h"
#include "app/main_loop.h"
#include "app/window_title.h"
#include "input/key_pace.h"
#include "input/key_state.h"
#include "input/keyboard_vector.h"
#include "machine/display.h"
#include "machine/machine.h"
#include "params/config_file.h"
#include "params/output_name.h"
#include "params/palette_file.h"
#include "params/param_echo.h"
#include "params/whole_file.h"
#include "synth/stone_choice.h"
#include "synth/stone_field.h"

namespace app {

namespace {

// Command lines that only print something end in main; a single other argument passes through
// startUp, runMainLoop and shutDown, in that order. The main loop returns once quitRequested is
// set, and shutDown then gives back the screen and the keyboard vector that startUp took.
void startUp(const char *outputArgument) {
    input::LoopFlags.quitRequested = 0;
    input::readPacingSetting();
    synth::readStoneChoice();
    params::readConfig();
    synth::seedStoneField();
    // The palette's file name comes from the configuration, so readConfig has to run first.
    params::loadPalette();
    // Registered before any save can begin, because Ctrl+Alt+Delete ends the program from inside
    // the keyboard handler.
    machine::atProgramEnd(params::discardUnfinishedSave);
    params::setOutputName(outputArgument);
    input::installKeyboardHandler();
    machine::enterGraphicsMode();
    machine::loadScreenPalette(params::PaletteTable.levels6);
    // The idle benchmark takes STONE.ERR as the sign that start-up is done and then sends keys, so
    // the handler must already be installed.
    params::writeParamEcho();
    showTitle(false);
}

void shutDown() {
    machine::leaveGraphicsMode();
    input::restoreKeyboardVector();
    printBanner();
}

} // namespace

void printBanner() {
    std::printf("quelbor 1.00 -- procedural stone textures \n");
    std::printf("Arrows move the slice, Enter renders, F10 saves, Esc ends. \n");
}

void printUsage() {
    std::printf("\n");
    std::printf("Usage: quelbor [outfile.TGA] \n");
}

int main(int argc, char **argv) {
    if (argc == 1) {
        printBanner();
        printUsage();
        machine::exit(0);
    }
    if (argc != 2) {
        std::printf("Error in parameter! \n");
        machine::exit(0);
    }
    if (printRequestedInformation(argv[1])) {
        machine::exit(0);
    }
    startUp(argv[1]);
    runMainLoop();
    shutDown();
    return 0;
}

} // namespace app
