// param_echo.h -- STONE.ERR: the echo of the parameters as the program understood them
//
// Written once, as the last start-up step (called by the driver). Text with CR LF line ends, the
// file's format whatever the platform. Replaced whole by writeWholeFile, under the same rules as
// an image; a file that may not be replaced gives a message and the run goes on.
#pragma once

namespace params {

void writeParamEcho();

} // namespace params
