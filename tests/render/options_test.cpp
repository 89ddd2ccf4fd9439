// options_test.cpp -- the batch renderer's command line
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "host/render/render_options.h"
#include "params/config_file.h"

namespace {

using host::render::ImageFormat;
using host::render::parseRenderOptions;
using host::render::ParseResult;
using host::render::RenderOptionsRecord;

// Hands args to the parser the way a shell would, with the program name put in front as argv[0].
// args is a copy, so that insertion leaves the caller's list alone.
ParseResult parse(std::vector<std::string> args, RenderOptionsRecord &options, std::string &why) {
    args.insert(args.begin(), "quelbor-render");
    // These pointers borrow the strings in args, so the program name has to go in first: a later
    // insertion could move the strings and leave the pointers dangling.
    std::vector<const char *> argv;
    for (const std::string &arg : args) {
        argv.push_back(arg.c_str());
    }
    return parseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, why);
}

TEST(RenderOptions, EveryOptionInEitherFormAndTheDefaults) {
    RenderOptionsRecord o;
    std::string why;
    ASSERT_EQ(parse({"OUT.TGA"}, o, why), ParseResult::render) << why;
    EXPECT_EQ(o.config, "STONE.CFG");
    EXPECT_FALSE(o.stoneGiven);
    EXPECT_FALSE(o.viewGiven);
    EXPECT_FALSE(o.preview);
    EXPECT_EQ(o.scale, 1);
    EXPECT_EQ(o.threads, 0);
    EXPECT_EQ(o.format, ImageFormat::tga);

    // Both forms are mixed: --config takes the next argument as its value, --stone= carries its
    // own. 3e38 lies just under the largest float, about 3.4e38.
    ASSERT_EQ(parse({"--config", "a/b.cfg", "--stone=1573039", "--view", "-1.5,2,1e-3,0,-0,3e38",
                     "--preview", "--scale=8", "--threads", "3", "out/x.Png"},
                    o, why),
              ParseResult::render)
        << why;
    EXPECT_EQ(o.config, "a/b.cfg");
    EXPECT_TRUE(o.stoneGiven);
    EXPECT_EQ(o.stone, 1573039u);
    EXPECT_TRUE(o.viewGiven);
    EXPECT_EQ(o.view.X, -1.5f);
    EXPECT_EQ(o.view.Z, 0.001f);
    // Minus zero compares equal to zero, so the sign bit is what shows that the minus was kept.
    EXPECT_TRUE(std::signbit(o.view.The));
    EXPECT_EQ(o.view.Zoom, 3e38f);
    EXPECT_TRUE(o.preview);
    EXPECT_EQ(o.scale, 8);
    EXPECT_EQ(o.threads, 3);
    EXPECT_EQ(o.out, "out/x.Png");
    // The ending is matched whatever its case: .Png here, .TGA above and .tga below.
    EXPECT_EQ(o.format, ImageFormat::png);

    // After "--" a name may begin with a dash; --help before it wins over everything else.
    ASSERT_EQ(parse({"--", "-x.tga"}, o, why), ParseResult::render) << why;
    EXPECT_EQ(o.out, "-x.tga");
    EXPECT_EQ(parse({"--scale", "99", "--help"}, o, why), ParseResult::help);
    EXPECT_EQ(parse({"--", "--help"}, o, why), ParseResult::refused); // a name without .TGA
}

} // namespace
