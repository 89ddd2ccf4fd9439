// view_text.cpp -- reading and writing the view's six numbers
#include "params/view_text.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace params {
namespace {

std::string digitsOf(float value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    return text;
}

// The fewest digits that read back to the very same float; nine always do.
std::string shortestOf(float value) {
    for (int digits = 1; digits < 9; ++digits) {
        const std::string text = digitsOf(value, digits);
        float back = 0;
        if (readViewValue(text, back) && std::memcmp(&back, &value, sizeof back) == 0) {
            return text;
        }
    }
    return digitsOf(value, 9);
}

template <typename Form> std::string joined(const ViewRecord &view, Form form) {
    std::string text;
    for (int i = 0; i < viewValueCount; ++i) {
        if (i > 0) {
            text += ',';
        }
        text += form(view.*viewValues[i]);
    }
    return text;
}

} // namespace

bool readViewValue(const std::string &text, float &value) {
    // strtod would skip leading blanks, and a view value is one word.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
        return false;
    }
    char *end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        return false;
    }
    // Infinity and NaN only as printf writes them (STONE.LOG, the page's address): a number too
    // large even for a double reads as infinity too, and is refused like any too large for a float.
    if (!std::isfinite(number)) {
        if (text != "inf" && text != "-inf" && text != "nan" && text != "-nan") {
            return false;
        }
        value = static_cast<float>(number);
        return true;
    }
    // Numbers from the largest single-precision value up to half its step beyond round to it;
    // from there on no rounding gives a number. (The conversion itself is left only the numbers
    // within range, which it rounds to nearest.) An underflow is a rounding like any other.
    const double roundsToInfinity = 0x1.ffffffp+127; // FLT_MAX + half its last step
    if (std::fabs(number) > FLT_MAX) {
        if (std::fabs(number) >= roundsToInfinity) {
            return false;
        }
        value = std::copysign(FLT_MAX, static_cast<float>(number > 0 ? 1 : -1));
        return true;
    }
    value = static_cast<float>(number);
    return true;
}

ViewTextFault readViewText(const std::string &text, ViewRecord &view) {
    ViewRecord read{};
    std::size_t start = 0;
    for (int i = 0; i < viewValueCount; ++i) {
        const std::size_t comma = text.find(',', start);
        const bool last = i == viewValueCount - 1;
        if (last != (comma == std::string::npos)) {
            return ViewTextFault::count;
        }
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (!readViewValue(part, read.*viewValues[i])) {
            return ViewTextFault::value;
        }
        start = comma + 1;
    }
    view = read;
    return ViewTextFault::none;
}

std::string viewText(const ViewRecord &view) {
    return joined(view, [](float value) { return digitsOf(value, 9); });
}

std::string shortViewText(const ViewRecord &view) {
    return joined(view, shortestOf);
}

} // namespace params
