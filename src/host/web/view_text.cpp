// view_text.cpp -- the view in the page's address: six numbers that read back to the same floats
//
// The address carries X, Y, Z, Phi, The and Zoom, in that order, comma-separated, as
// quelbor-render --view takes them and with its reader. Each is written with the fewest
// significant digits (at most nine) that read back to the very single-precision value, so an
// address opened anew gives the same image.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/render/render_options.h"

namespace {

constexpr int viewValues = 6;

// 0: a number as quelbor-render --view reads it; 1: anything else.
int readValue(const char *begin, const char *end, float &value) {
    return host::render::parseViewValue(std::string(begin, end), value) ? 0 : 1;
}

// The shortest %g form that the renderer reads back as the very same float (bit for bit, so
// -0 and NaN's sign stay); nine significant digits always do.
void writeValue(float value, char *out, int size) {
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(out, static_cast<std::size_t>(size), "%.*g", digits,
                      static_cast<double>(value));
        float back = 0;
        if (host::render::parseViewValue(out, back) &&
            std::memcmp(&back, &value, sizeof back) == 0) {
            return;
        }
    }
}

} // namespace

extern "C" {

// Reads the six values into out; returns 0, or 1 for a wrong count of values, 2 for a value that
// is not a number the renderer reads.
EMSCRIPTEN_KEEPALIVE int quelbor_parse_view(const char *text, float *out) {
    const char *at = text;
    for (int i = 0; i < viewValues; ++i) {
        const char *comma = std::strchr(at, ',');
        const char *end = comma == nullptr ? at + std::strlen(at) : comma;
        if ((i < viewValues - 1) != (comma != nullptr)) {
            return 1;
        }
        const int fault = readValue(at, end, out[i]);
        if (fault != 0) {
            return fault + 1;
        }
        at = end + 1;
    }
    return 0;
}

// The six values as the address writes them, into out (at least 96 bytes).
EMSCRIPTEN_KEEPALIVE void quelbor_view_text(const float *values, char *out) {
    out[0] = '\0';
    for (int i = 0; i < viewValues; ++i) {
        char part[16];
        writeValue(values[i], part, sizeof part);
        if (i > 0) {
            std::strcat(out, ",");
        }
        std::strcat(out, part);
    }
}

} // extern "C"
