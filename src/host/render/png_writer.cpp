// png_writer.cpp -- libpng's simplified writer into memory, then the whole file at once
#include "host/render/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "params/palette_file.h"
#include "params/whole_file.h"

namespace host::render {

int writePngFile(const char *name, const std::uint8_t *pixels, int width, int height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // One byte per pixel indexing a map of 256 red, green, blue entries: an 8-bit palette image
    // with the map as its PLTE, no transparency.
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = params::paletteEntries;
    // The bound of the encoded size lets one pass encode into memory.
    std::vector<unsigned char> encoded(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = encoded.size();
    if (png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels, width,
                                  params::PaletteTable.levels8.data()) == 0) {
        png_image_free(&image);
        return ENOMEM;
    }
    const params::FilePiece piece{encoded.data(), static_cast<std::size_t>(size)};
    return params::writeWholeFile(name, &piece, 1);
}

} // namespace host::render
