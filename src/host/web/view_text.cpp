// view_text.cpp -- the view in the page's address, read and written in the shortest exact form
//
// The address carries the six values as quelbor-render --view takes them (params/view_text.h),
// each with the fewest significant digits that read back to the very single-precision value, so
// an address opened anew gives the same image. The page passes views as arrays of six floats in
// STONE.CFG's order.
#include <emscripten.h>

#include <cstring>
#include <string>

#include "params/view_text.h"

extern "C" {

// Reads the six values into out; returns 0, or 1 for a wrong count of values, 2 for a value that
// is not a number the renderer reads.
EMSCRIPTEN_KEEPALIVE int quelbor_parse_view(const char *text, float *out) {
    params::ViewRecord view{};
    switch (params::readViewText(text, view)) {
    case params::ViewTextFault::count:
        return 1;
    case params::ViewTextFault::value:
        return 2;
    case params::ViewTextFault::none:
        break;
    }
    for (int i = 0; i < params::viewValueCount; ++i) {
        out[i] = view.*params::viewValues[i];
    }
    return 0;
}

// The six values as the address writes them, into out (at least 96 bytes).
EMSCRIPTEN_KEEPALIVE void quelbor_view_text(const float *values, char *out) {
    params::ViewRecord view{};
    for (int i = 0; i < params::viewValueCount; ++i) {
        view.*params::viewValues[i] = values[i];
    }
    const std::string text = params::shortViewText(view);
    std::memcpy(out, text.c_str(), text.size() + 1);
}

} // extern "C"
