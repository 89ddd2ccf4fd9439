// param_echo.h -- STONE.ERR: the echo of the parameters as the program understood them
//
// Written once, as the last start-up step (called by the driver). Text with CR LF line ends, the
// file's format whatever the platform.
#pragma once

namespace params {

void writeParamEcho();

} // namespace params
