// png_writer.cpp -- libpng's row interface over streamed files
//
// libpng reports its failures by longjmp: every call into it is made from a function that sets
// its jump point and holds nothing that needs destruction. A failed write of the file stops the
// encoding the same way, after the errno is kept.
#include "host/render/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>

#include "params/palette_file.h"
#include "params/whole_file.h"

namespace host::render {
namespace {

// Fast compression: the encoding runs beside the render, and level 1 keeps it from being the
// larger part of an export (the files are about a fifth larger than at the default level 6).
constexpr int zlibLevel = 1;
// Rows go out in large pieces: fewer writes to the file.
constexpr std::size_t compressionBuffer = 1 << 20;

struct PngStateRecord {
    png_structp png;
    png_infop info;
    int file;
    int error;
};
PngStateRecord PngStates[params::maxStreamedFiles];

void writeBytes(png_structp png, png_bytep bytes, png_size_t size) {
    auto *state = static_cast<PngStateRecord *>(png_get_io_ptr(png));
    if (const int error = params::addToStreamedFile(state->file, bytes, size); error != 0) {
        state->error = error;
        png_error(png, "write failed");
    }
}

void flushNothing(png_structp) {}

int failure(PngStateRecord &state) {
    if (state.error == 0) {
        state.error = ENOMEM;
    }
    return state.error;
}

int writeHeader(PngStateRecord &state, PngLayout layout, int width, int height) {
    if (setjmp(png_jmpbuf(state.png)) != 0) {
        return failure(state);
    }
    png_set_write_fn(state.png, &state, writeBytes, flushNothing);
    png_set_compression_level(state.png, zlibLevel);
    png_set_compression_buffer_size(state.png, compressionBuffer);
    const int type = layout == PngLayout::indexed  ? PNG_COLOR_TYPE_PALETTE
                     : layout == PngLayout::grey16 ? PNG_COLOR_TYPE_GRAY
                                                   : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(state.png, state.info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), layout == PngLayout::grey16 ? 16 : 8, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette images compress best unfiltered; heights and normals change smoothly along a row.
    png_set_filter(state.png, PNG_FILTER_TYPE_BASE,
                   layout == PngLayout::indexed ? PNG_FILTER_NONE : PNG_FILTER_SUB);
    if (layout == PngLayout::indexed) {
        png_color colours[params::paletteEntries];
        const auto &levels = params::PaletteTable.levels8;
        for (int i = 0; i < params::paletteEntries; ++i) {
            colours[i] = {levels[3 * i], levels[3 * i + 1], levels[3 * i + 2]};
        }
        png_set_PLTE(state.png, state.info, colours, params::paletteEntries);
    }
    png_write_info(state.png, state.info);
    return 0;
}

int writeRow(PngStateRecord &state, const std::uint8_t *row) {
    if (setjmp(png_jmpbuf(state.png)) != 0) {
        return failure(state);
    }
    png_write_row(state.png, row);
    return 0;
}

int writeEnd(PngStateRecord &state) {
    if (setjmp(png_jmpbuf(state.png)) != 0) {
        return failure(state);
    }
    png_write_end(state.png, state.info);
    return 0;
}

} // namespace

int beginPng(int file, PngLayout layout, int width, int height) {
    PngStateRecord &state = PngStates[file];
    state = PngStateRecord{nullptr, nullptr, file, 0};
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png != nullptr) {
        state.info = png_create_info_struct(state.png);
    }
    if (state.info == nullptr) {
        dropPng(file);
        return ENOMEM;
    }
    const int error = writeHeader(state, layout, width, height);
    if (error != 0) {
        dropPng(file);
    }
    return error;
}

int addPngRow(int file, const std::uint8_t *row) {
    PngStateRecord &state = PngStates[file];
    return state.error != 0 ? state.error : writeRow(state, row);
}

int endPng(int file) {
    PngStateRecord &state = PngStates[file];
    const int error = state.error != 0 ? state.error : writeEnd(state);
    dropPng(file);
    return error;
}

void dropPng(int file) {
    PngStateRecord &state = PngStates[file];
    if (state.png != nullptr) {
        png_destroy_write_struct(&state.png, state.info != nullptr ? &state.info : nullptr);
    }
    state = PngStateRecord{};
}

} // namespace host::render
