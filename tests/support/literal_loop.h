// literal_loop.h -- the keys' repeat switched off for a test: one act per pass of a held binding
//
// For tests of the main loop's own rules (one step, one save, one render per pass), which the
// repeat would otherwise spread over virtual time.
#pragma once
#include <cstdlib>

namespace testsupport {

class LiteralLoop {
  public:
    LiteralLoop() { setenv("QUELBOR_PACING", "off", 1); }
    ~LiteralLoop() { unsetenv("QUELBOR_PACING"); }
    LiteralLoop(const LiteralLoop &) = delete;
    LiteralLoop &operator=(const LiteralLoop &) = delete;
};

} // namespace testsupport
