// render_options.h -- the batch renderer's command line
//
//   quelbor-render [--config FILE] [--stone N] [--view X,Y,Z,PHI,THE,ZOOM] [--preview]
//                  [--scale K] [--size WxH] [--tile] [--height FILE.PNG] [--normal FILE.PNG]
//                  [--normal-strength S] [--normal-y up|down] [--threads N] OUT
//
// Called once by runBatchRender. Each option may be given once, as "--name value" or
// "--name=value"; "--" ends the options, so that OUT may begin with a dash.
#pragma once
#include <cstdint>
#include <string>

#include "params/view.h"

namespace host::render {

enum class ImageFormat : std::uint8_t { tga, png };

struct RenderOptionsRecord {
    std::string config = "STONE.CFG";
    bool stoneGiven = false;
    std::uint32_t stone = 0;
    bool viewGiven = false;
    params::ViewRecord view = {};
    bool preview = false;
    int scale = 1;
    int threads = 0; // 0: one per core
    bool sizeGiven = false;
    int width = 0, height = 0; // the image's size: 640K x 480K, --size's, or the tile's
    bool tile = false;
    std::string heightOut; // empty: no height map
    std::string normalOut; // empty: no normal map
    double normalStrength = 1.0;
    bool normalYDown = false; // DirectX's convention: green grows where the surface faces down
    std::string out;
    ImageFormat format = ImageFormat::tga;
};

inline constexpr int maxImageSide = 16384;
inline constexpr int defaultTileSide = 1024;
inline constexpr double maxNormalStrength = 100.0;

inline constexpr int maxThreadsOption = 256;

enum class ParseResult : std::uint8_t { render, help, refused };

// Fills options from argv; for refused, why says what is wrong in one line.
ParseResult parseRenderOptions(int argc, const char *const *argv, RenderOptionsRecord &options,
                               std::string &why);

const char *usageText();

} // namespace host::render
