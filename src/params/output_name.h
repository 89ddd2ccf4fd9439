// output_name.h -- the name of the next image file and its save counter
//
// Owns OutputName. setOutputName builds it once at start-up from the command-line argument
// (called by the driver after loadPalette); after every save the main loop calls nextOutputName.
// writeTarga reads text. Main thread only.
//
// Naming: the two characters before the first dot of the file-name part (after the last '/')
// become the counter's two upper-case hexadecimal digits: STONE.TGA gives STO00.TGA, STO01.TGA...
// A bare name of up to 12 characters follows the classic 8.3-era rule exactly (at most 12
// characters; fewer than two characters before the dot give 00 followed by the extension). Longer
// names and names with folders are kept whole. A name whose file-name part has no dot, that does
// not fit the platform's path limit, or whose file-name part (with its digits) is longer than the
// platform allows one name, is refused at start-up with a message and status 1.
#pragma once
#include <climits>
#include <cstdint>

namespace params {

inline constexpr int classicNameLength = 12;
inline constexpr int outputNameCapacity = PATH_MAX; // the longest path the platform opens, and 0
// The longest single name (a path's last part) the platform takes: 255 on Linux, and on Windows,
// where no header names it, 255 too.
#ifdef NAME_MAX
inline constexpr int longestFileName = NAME_MAX;
#else
inline constexpr int longestFileName = 255;
#endif

struct OutputNameRecord {
    char text[outputNameCapacity]; // the next file's name, zero-terminated
    std::uint16_t suffixPos;       // where the first of the two counter digits stands in text
    std::uint8_t saveCounter;      // the number the next image carries; 255 + 1 gives 0
};

extern OutputNameRecord OutputName;
// No name, counter 0.
void resetOutputName();

inline constexpr int refusedNameStatus = 1;

void setOutputName(const char *argument);
// Writes saveCounter's two digits into text.
void advanceOutputName();
// The name of the save after this one: saveCounter one up (255 wraps to 0), its digits written.
void nextOutputName();

} // namespace params
