// help_text.h -- the information options: --help (or -h) and --version, each as the only argument
//
// Called by the driver's command-line check before anything is read; an argument that is not one
// of these options is left to the usual start-up as an output name.
#pragma once

namespace app {

// Prints the usage text (banner, empty line, usage line, keys and files) for --help and -h, or the
// version line for --version, and returns true; returns false, printing nothing, for any other
// argument.
bool printRequestedInformation(const char *argument);

} // namespace app
