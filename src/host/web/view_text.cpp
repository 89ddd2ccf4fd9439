// view_text.cpp -- the view in the page's address: six numbers that read back to the same floats
//
// The address carries X, Y, Z, Phi, The and Zoom, in that order, comma-separated. Each is written
// with the fewest significant digits (at most nine) that read back, through strtof, to the very
// single-precision value, so an address opened anew gives the same image.
#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int viewValues = 6;

// 0: a number (decimal, or inf or nan, which a view flown far enough reaches); 1: not a number;
// 2: a number beyond single precision's range.
int readValue(const char *begin, const char *end, float &value) {
    if (begin == end || end - begin > 64) {
        return 1;
    }
    char text[65];
    std::memcpy(text, begin, static_cast<std::size_t>(end - begin));
    text[end - begin] = '\0';
    const bool decimal = std::strspn(text, "0123456789+-.eE") == std::strlen(text);
    const char *word = text + (text[0] == '-' || text[0] == '+' ? 1 : 0);
    if (!decimal && std::strcmp(word, "inf") != 0 && std::strcmp(word, "nan") != 0) {
        return 1;
    }
    errno = 0;
    char *stop = nullptr;
    value = std::strtof(text, &stop);
    if (stop != text + std::strlen(text)) {
        return 1;
    }
    if (decimal && (std::isinf(value) || (errno == ERANGE && value != 0.0f))) {
        return 2;
    }
    return 0;
}

void writeValue(float value, char *out, int size) {
    if (!std::isfinite(value)) {
        std::snprintf(out, static_cast<std::size_t>(size), "%s%s", std::signbit(value) ? "-" : "",
                      std::isnan(value) ? "nan" : "inf");
        return;
    }
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(out, static_cast<std::size_t>(size), "%.*g", digits,
                      static_cast<double>(value));
        if (std::strtof(out, nullptr) == value) {
            return;
        }
    }
}

} // namespace

extern "C" {

// Reads the six values into out; returns 0, or 1 for a wrong count of values, 2 for a value that
// is not a number, 3 for one beyond single precision's range.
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
