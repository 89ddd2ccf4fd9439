// stone_log.h -- STONE.LOG: one line for every saved image, the command that makes it again
//
// Called by the main loop after each save that wrote its file, with that file's name and what it
// shows. The line
// goes to STONE.LOG in the image's folder and is itself a shell command, to be run in that folder:
// a call of the batch renderer with the STONE.CFG of the current folder, the stone number, the
// view the image was rendered from (nine significant digits: each value reads back as the same
// single-precision number), --preview for a preview, and the image's file name, followed by a
// comment that says what the image is:
//
//   quelbor-render --config /home/ann/granite/STONE.CFG --stone 1234
//       --view 0.5,0.5,0.5,0.300000012,0,0.400000006 STO00.TGA # full render of stone 1234
//
// (one line in the file). An image saved before any render shows no stone: its line is only a
// comment. The line is added at the log's end in one locked write (appendLine), so that programs
// saving in one folder at once lose no line, and a save costs the same however long the log is;
// a log that cannot be written gets one line on standard output, and the image stays saved.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "params/view.h"

namespace params {

inline constexpr const char *stoneLogName = "STONE.LOG";
inline constexpr const char *renderCommandName = "quelbor-render";

// What a saved image shows: the stone, and the render and view it came from.
struct SavedImageRecord {
    bool rendered; // false: saved before any render, an empty image
    bool preview;
    std::uint32_t stone;
    ViewRecord view;
};

void recordSave(const char *imageName, const SavedImageRecord &image);

// The line recordSave appends for imageName, without its line feed.
std::string stoneLogLine(const char *imageName, const SavedImageRecord &image);

} // namespace params
