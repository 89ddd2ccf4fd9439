// config_file.h -- STONE.CFG: the fixed-column scene parameter file
//
// readConfig fills SceneParams once at start-up (called by the driver). The file has no syntax:
// each value stands at a fixed byte offset (line breaks count), and a digit position holding
// anything but "0"-"9" reads as 0. A missing or unreadable file, or one that is not a regular
// file, ends the program with status 1 and a message naming the folder.
#pragma once
#include <array>
#include <cstdint>

namespace params {

inline constexpr int configTextSize = 4096;
// The beginning of STONE.CFG, zero at start and filled once: a short file reads as zero bytes.
extern std::array<char, configTextSize> configText;
// configText back to zero bytes.
void resetConfigText();

void readConfig();

// The same from the file at path (the batch renderer's --config): returns 0, or the errno that
// kept the file from being read, with SceneParams then left as it was.
int readConfigFile(const char *path);
float readDigit(int offset);
double readReal(int offset);
std::int32_t readInteger(int offset);

} // namespace params
