// png_writer.h -- an image of palette indices as an indexed-colour PNG, written whole
//
// Called by the batch renderer. libpng encodes; the palette is PaletteTable.levels8, the levels
// the TGA files' colour map carries. The file appears whole or not at all (whole_file.h).
#pragma once
#include <cstdint>

namespace host::render {

// Returns 0, or the errno that kept the file from being written (ENOMEM when libpng fails).
int writePngFile(const char *name, const std::uint8_t *pixels, int width, int height);

} // namespace host::render
