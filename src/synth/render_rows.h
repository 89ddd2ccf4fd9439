// render_rows.h -- one row of samples shaded into palette indices, shared by both renderers
//
// RenderSetup is written by renderFull and renderPreview on the main thread before they start the
// pool's rows and is read-only while the rows run; shadeRow runs on any pool thread.
#pragma once
#include <cstdint>

#include "synth/view_plane.h"

namespace synth {

struct RenderSetupRecord {
    ViewAngles angles;    // sines and cosines, once per render
    RenderGrid grid;      // the grid the rows sample
    std::uint8_t *target; // the image the rows go to
    int rowBytes;         // the target image's width
};

extern RenderSetupRecord RenderSetup;

// The palette index of every sample of one grid row: 0 outside the field, else the dot shade
// (plus a tenth of the relief in the full render). Inside samples are gathered in blocks of up
// to blockColumns neighbouring columns, so that the dot culling bounds close points.
void shadeRow(int row, const RenderGrid &grid, int exponent, bool withRelief, int blockColumns,
              std::uint8_t *indices);

} // namespace synth
