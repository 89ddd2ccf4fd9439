// palette_file.h -- the palette file and the two scales of its 256 colours
//
// Owns PaletteTable. loadPalette fills it once at start-up (called by the driver, after the
// field is seeded and before the output name is set); the driver hands levels6 to the screen
// palette and the main loop hands levels8 to the image writer. Main thread only; neither table
// changes after start-up.
#pragma once
#include <array>
#include <cstdint>

namespace params {

inline constexpr int paletteEntries = 256;
inline constexpr int paletteBytes = paletteEntries * 3; // 768: red, green, blue per entry

struct PaletteTableRecord {
    std::array<std::uint8_t, paletteBytes> levels6; // as read: the colour DAC's 6-bit levels
    std::array<std::uint8_t, paletteBytes> levels8; // each byte shifted left by 2, within 8 bits
};

extern PaletteTableRecord PaletteTable;
// Both scales back to black.
void resetPaletteTable();

// Reads the file named by SceneParams.Palette (trailing blanks and control bytes of its column
// dropped). A short file leaves the rest black; bytes past the first 768 are ignored. A file that
// cannot be opened or read, or is not a regular file, ends the program with status 1 and a message
// naming it, while the screen is still in text mode.
void loadPalette();

// The name loadPalette opens: the Palette column without its trailing padding.
void paletteFileName(char (&name)[13]);

// The same from the folder of a STONE.CFG read elsewhere (the batch renderer's --config; "" is
// the current folder): returns 0, or the errno that kept the file from being read.
int readPaletteFile(const char *folder);

} // namespace params
