// export_files.h -- the files of one export, fed row by row: the image and its maps
//
// The image (a colour-mapped TGA or an indexed PNG) takes each height's high byte, its palette
// index; the height map (16-bit grey PNG) the heights themselves; the normal map (RGB PNG,
// normal_map.h) is made from three neighbouring rows, so it runs a row behind. Every file is
// streamed (whole_file.h): it takes its name only when all of them are complete, and none does if
// any fails. Called by the batch renderer on the main thread.
#pragma once
#include <cstdint>
#include <string>

#include "host/render/normal_map.h"
#include "host/render/render_options.h"

namespace host::render {

// Opens every file the options name. Returns 0, or the errno; failedName then names the file.
int openExportFiles(const RenderOptionsRecord &options, const NormalRulesRecord &normalRules,
                    std::string &failedName);

// A tile's normal map wraps: the row above its first row is its last, given before the first.
void setRowAboveFirst(const std::uint16_t *heights);

// The next rows of heights (rows rows of the image's width), top row first.
int addExportRows(const std::uint16_t *heights, int rows, std::string &failedName);

// Completes and names every file; on a failure none is named that was not yet.
int finishExportFiles(std::string &failedName);

// Gives up: no file is named.
void dropExportFiles();

} // namespace host::render
