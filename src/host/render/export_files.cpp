// export_files.cpp -- the image, height and normal files of an export and the rows they keep
#include "host/render/export_files.h"

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

#ifndef QUELBOR_NO_PNG
#include "host/render/png_writer.h"
#endif
#include "params/palette_file.h"
#include "params/targa_writer.h"
#include "params/whole_file.h"

namespace host::render {
namespace {

// The numeric order matters: these values index the arrays below, match the order in which the
// names are copied from the options, and for the two maps also serve as the PNG layout number.
enum class FileRole : std::uint8_t { image, height, normal };
constexpr int roles = 3;

// One export at a time is held here, indexed by role. Between bands it carries the open slots and
// the normal map's row history, so the calls must run open, add rows from the top down, then
// finish or drop.
struct ExportFilesRecord {
    bool wanted[roles];
    // True while the role's slot has still to be finished or dropped; the slot number means
    // something only while this is set.
    bool open[roles];
    bool png[roles]; // the image may be a TGA file; the maps are always PNG
    int slot[roles];
    std::string name[roles];
    int width, height;
    int rowsAdded;
    NormalRulesRecord normalRules;
    // The normal map's rows: the two before the newest, the newest, and for a tile the first
    // and the one above it.
    std::vector<std::uint16_t> older, previous, newest, first, aboveFirst;
    std::vector<std::uint8_t> bytes[roles]; // each file's row, as it is encoded
    // Each role's encoding writes its own entry, so the threads share no result and the errors are
    // looked at after the join.
    int error[roles];
};
ExportFilesRecord Files;

// A TGA row is one palette index per pixel, so its length is the width. A PNG row's length follows
// from the layout given to beginPng.
int addBytes(int role, const std::uint8_t *row) {
#ifndef QUELBOR_NO_PNG
    if (Files.png[role]) {
        return addPngRow(Files.slot[role], row);
    }
#endif
    return params::addToStreamedFile(Files.slot[role], row, static_cast<std::size_t>(Files.width));
}

int fail(int role, int error, std::string &failedName) {
    failedName = Files.name[role];
    return error;
}

// Normal row r from the rows around it.
int addNormalRow(int r, const std::uint16_t *above, const std::uint16_t *here,
                 const std::uint16_t *below, std::string &failedName) {
    // The number of rows between above and below, by which the height difference is to be divided.
    // It is 2 inside the image and, for a tile, at the edges too, since the opposite edge supplies
    // the missing neighbour.
    int span = 2;
    if (!Files.normalRules.wrap) {
        // One-sided at the top and bottom edges.
        if (r == 0) {
            above = here;
            span = 1;
        }
        if (r == Files.height - 1) {
            below = here;
            span = 1;
        }
    }
    const int role = static_cast<int>(FileRole::normal);
    std::uint8_t *bytes = Files.bytes[role].data();
    normalRow(above, here, below, span, Files.width, Files.normalRules, bytes);
    if (const int error = addBytes(role, bytes); error != 0) {
        return fail(role, error, failedName);
    }
    return 0;
}

int openOne(int role, bool png, int layout, std::string &failedName) {
    const char *name = Files.name[role].c_str();
    if (const int error = params::openStreamedFile(name, Files.slot[role]); error != 0) {
        return fail(role, error, failedName);
    }
    // Set before anything is written, so that a failure in the header or in beginPng still leaves
    // the slot for dropExportFiles to release.
    Files.open[role] = true;
    Files.png[role] = png;
    int error = 0;
    if (!png) {
        // An uncompressed picture needs its header and colour map ahead of the first row; the
        // pixel rows then follow through addBytes.
        const auto header = params::targaHeaderOf(Files.width, Files.height);
        const auto map = params::targaColourMap(params::PaletteTable.levels8);
        error = params::addToStreamedFile(Files.slot[role], header.data(), header.size());
        if (error == 0) {
            error = params::addToStreamedFile(Files.slot[role], map.data(), map.size());
        }
    }
#ifndef QUELBOR_NO_PNG
    if (png) {
        error =
            beginPng(Files.slot[role], static_cast<PngLayout>(layout), Files.width, Files.height);
    }
#else
    (void)layout;
#endif
    return error == 0 ? 0 : fail(role, error, failedName);
}

} // namespace

// On an error the files opened so far stay open, and the caller has to call dropExportFiles. The
// leading drop clears what an earlier export left, including the row count.
int openExportFiles(const RenderOptionsRecord &options, const NormalRulesRecord &normalRules,
                    std::string &failedName) {
    dropExportFiles();
    Files.width = options.width;
    Files.height = options.height;
    Files.normalRules = normalRules;
    Files.name[0] = options.out;
    Files.name[1] = options.heightOut;
    Files.name[2] = options.normalOut;
    for (int role = 0; role < roles; ++role) {
        Files.wanted[role] = !Files.name[role].empty();
    }
    const std::size_t w = static_cast<std::size_t>(options.width);
    for (int role = 0; role < roles; ++role) {
        // Three bytes per pixel fit the widest row, the rgb8 normal map; the height map uses two
        // of them and the image one.
        Files.bytes[role].assign(3 * w, 0);
        Files.error[role] = 0;
    }
    if (Files.wanted[2]) {
        for (auto *row :
             {&Files.older, &Files.previous, &Files.newest, &Files.first, &Files.aboveFirst}) {
            row->assign(w, 0);
        }
    }
    // The layouts are png_writer.h's: indexed, grey16, rgb8.
    const bool imagePng = options.format == ImageFormat::png;
    if (const int error = openOne(0, imagePng, 0, failedName); error != 0) {
        return error;
    }
    for (int role = 1; role < roles; ++role) {
        if (Files.wanted[role]) {
            if (const int error = openOne(role, true, role, failedName); error != 0) {
                return error;
            }
        }
    }
    return 0;
}

// For a tile this takes the last row of the picture, which lies above row 0 when the tile repeats.
// It must come after openExportFiles, which zeroes the buffer, and before the first rows are
// added.
void setRowAboveFirst(const std::uint16_t *heights) {
    if (Files.wanted[2]) {
        std::copy(heights, heights + Files.width, Files.aboveFirst.begin());
    }
}

namespace {

int addImageRows(const std::uint16_t *heights, int rows) {
    const int w = Files.width;
    std::uint8_t *bytes = Files.bytes[0].data();
    for (int r = 0; r < rows; ++r, heights += w) {
        for (int c = 0; c < w; ++c) {
            // The high byte of the height is the palette index: 0x12F0 gives 0x12.
            bytes[c] = static_cast<std::uint8_t>(heights[c] >> 8);
        }
        if (const int error = addBytes(0, bytes); error != 0) {
            return error;
        }
    }
    return 0;
}

int addHeightRows(const std::uint16_t *heights, int rows) {
    const int w = Files.width;
    std::uint8_t *bytes = Files.bytes[1].data();
    for (int r = 0; r < rows; ++r, heights += w) {
        for (int c = 0; c < w; ++c) {
            // PNG stores 16-bit samples high byte first: 0x12F0 becomes 0x12, 0xF0.
            bytes[2 * c] = static_cast<std::uint8_t>(heights[c] >> 8);
            bytes[2 * c + 1] = static_cast<std::uint8_t>(heights[c] & 0xFF);
        }
        if (const int error = addBytes(1, bytes); error != 0) {
            return error;
        }
    }
    return 0;
}

// A normal needs the row below, so the output runs one row behind the input. With bands of 8 rows,
// the first call takes rows 0 to 7 and writes normals 0 to 6, the second starts by writing normal
// 7, and finishExportFiles writes the last.
int addNormalRows(const std::uint16_t *heights, int rows) {
    const int w = Files.width;
    std::string ignored;
    for (int i = 0; i < rows; ++i, heights += w) {
        const int r = Files.rowsAdded + i;
        // The two swaps rotate the buffers without copying: previous becomes older, newest becomes
        // previous, and the oldest buffer is overwritten with row r. The history survives from one
        // band to the next.
        std::swap(Files.older, Files.previous);
        std::swap(Files.previous, Files.newest);
        std::copy(heights, heights + w, Files.newest.begin());
        if (r == 0) {
            std::copy(heights, heights + w, Files.first.begin());
            continue;
        }
        // When row 1 arrives, normal row 0 is due and older holds no picture row yet, so the row
        // above comes from aboveFirst. From r = 2 on, older is row r - 2.
        const std::uint16_t *above = r == 1 ? Files.aboveFirst.data() : Files.older.data();
        if (const int error =
                addNormalRow(r - 1, above, Files.previous.data(), Files.newest.data(), ignored);
            error != 0) {
            return error;
        }
    }
    return 0;
}

} // namespace

int addExportRows(const std::uint16_t *heights, int rows, std::string &failedName) {
    // Each file is encoded on a thread of its own: the encodings, not the render, are the larger
    // part of an export with maps.
    std::thread helpers[roles];
    for (int role = 1; role < roles; ++role) {
        if (Files.wanted[role]) {
            // The threads only read heights and Files.rowsAdded, and each writes its own role's
            // buffers, slot and error. failedName is left to the calling thread.
            helpers[role] = std::thread([role, heights, rows] {
                Files.error[role] =
                    role == 1 ? addHeightRows(heights, rows) : addNormalRows(heights, rows);
            });
        }
    }
    Files.error[0] = addImageRows(heights, rows);
    for (int role = 1; role < roles; ++role) {
        if (helpers[role].joinable()) {
            helpers[role].join();
        }
    }
    // Advanced only after the joins, because the normal map's thread takes its row numbers from
    // it.
    Files.rowsAdded += rows;
    for (int role = 0; role < roles; ++role) {
        // If several files fail in one band, the lowest role is the one reported.
        if (Files.error[role] != 0) {
            return fail(role, Files.error[role], failedName);
        }
    }
    return 0;
}

int finishExportFiles(std::string &failedName) {
    // The last normal row is still owed, as no further row arrives to release it. For a tile the
    // row below it is row 0, kept in first; otherwise addNormalRow replaces that neighbour.
    if (Files.wanted[2]) {
        const int r = Files.height - 1;
        const std::uint16_t *above = r == 0 ? Files.aboveFirst.data() : Files.previous.data();
        if (const int error =
                addNormalRow(r, above, Files.newest.data(), Files.first.data(), failedName);
            error != 0) {
            dropExportFiles();
            return error;
        }
    }
#ifndef QUELBOR_NO_PNG
    // Every PNG is ended before any file is finished, so an encoding error here drops the whole
    // set.
    for (int role = 0; role < roles; ++role) {
        if (Files.open[role] && Files.png[role]) {
            if (const int error = endPng(Files.slot[role]); error != 0) {
                const int failed = fail(role, error, failedName);
                dropExportFiles();
                return failed;
            }
        }
    }
#endif
    for (int role = 0; role < roles; ++role) {
        if (Files.open[role]) {
            // Cleared before the call, so that the drop after a failure passes over this slot and
            // releases only the files not yet reached. Files finished earlier in the loop stay
            // finished.
            Files.open[role] = false;
            if (const int error = params::finishStreamedFile(Files.slot[role]); error != 0) {
                const int failed = fail(role, error, failedName);
                dropExportFiles();
                return failed;
            }
        }
    }
    // No slot is open by now; this only resets the row count.
    dropExportFiles();
    return 0;
}

// Closed slots are skipped, so repeated calls, or one after a partial open, release each slot
// once.
void dropExportFiles() {
    for (int role = 0; role < roles; ++role) {
        if (Files.open[role]) {
#ifndef QUELBOR_NO_PNG
            if (Files.png[role]) {
                dropPng(Files.slot[role]);
            }
#endif
            params::dropStreamedFile(Files.slot[role]);
        }
        Files.open[role] = false;
    }
    Files.rowsAdded = 0;
}

} // namespace host::render
