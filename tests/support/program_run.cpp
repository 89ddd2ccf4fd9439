// program_run.cpp -- the saved images of a run, and grey Up's steps
#include "support/program_run.h"

#include <algorithm>
#include <filesystem>

namespace testsupport {

// Collects the images a run saved and computes the Y its view should have reached, for tests to
// compare with.
std::vector<std::string> imageFiles(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".TGA") {
            names.push_back(entry.path().filename().string());
        }
    }
    // directory_iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

float stepsUp(int steps, float y, float zoom) {
    for (int i = 0; i < steps; ++i) {
        // Rounding to float after each step matters, since the error accumulates: 0.5 at zoom 0.4
        // goes to about 0.56, then 0.62.
        y = static_cast<float>(double(y) + double(zoom) * 0.15);
    }
    return y;
}

} // namespace testsupport
