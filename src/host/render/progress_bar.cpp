// progress_bar.cpp -- a one-line bar redrawn in place, at most ten times a second
#include "host/render/progress_bar.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace host::render {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto quietFor = std::chrono::milliseconds(1000);
constexpr auto redrawEvery = std::chrono::milliseconds(100);
constexpr int barWidth = 40;

// started times the quiet first second and drawn the gap between redraws; drawn means nothing
// until shown is set.
struct ProgressRecord {
    bool terminal;
    bool shown;
    Clock::time_point started;
    Clock::time_point drawn;
};
ProgressRecord Progress{};

void draw(int rowsDone, int rows) {
    // The product is widened before the division, so it cannot overflow an int. rows must not be
    // 0. 120 of 480 rows fill 10 of the 40 places and read 25%.
    const int filled = static_cast<int>(static_cast<long long>(rowsDone) * barWidth / rows);
    const int percent = static_cast<int>(static_cast<long long>(rowsDone) * 100 / rows);
    char bar[barWidth + 1];
    for (int i = 0; i < barWidth; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[barWidth] = '\0';
    // The carriage return overwrites the previous bar, which works because the text does not
    // shrink while rowsDone grows.
    std::fprintf(stderr, "\rrendering [%s] %3d%% (%d of %d rows)", bar, percent, rowsDone, rows);
    std::fflush(stderr);
}

} // namespace

void startProgress() {
    Progress = {};
    Progress.terminal = ::isatty(STDERR_FILENO) == 1;
    Progress.started = Clock::now();
}

void showProgress(int rowsDone, int rows) {
    if (!Progress.terminal) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!Progress.shown) {
        // If the last row comes before any bar was drawn, none is drawn, even after the quiet
        // time.
        if (now - Progress.started < quietFor || rowsDone == rows) {
            return;
        }
        Progress.shown = true;
    } else if (now - Progress.drawn < redrawEvery && rowsDone != rows) {
        return;
    }
    Progress.drawn = now;
    draw(rowsDone, rows);
}

void endProgress() {
    if (Progress.shown) {
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }
    // This also clears terminal, so showProgress does nothing until the next startProgress.
    Progress = {};
}

} // namespace host::render
