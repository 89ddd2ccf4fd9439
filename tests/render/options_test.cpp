// options_test.cpp -- the batch renderer's command line, and view values rounded as STONE.CFG's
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
using host::render::parseViewValue;
using host::render::RenderOptionsRecord;

ParseResult parse(std::vector<std::string> args, RenderOptionsRecord &options, std::string &why) {
    args.insert(args.begin(), "quelbor-render");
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

    ASSERT_EQ(parse({"--config", "a/b.cfg", "--stone=1573039", "--view", "-1.5,2,1e-3,0,-0,3e38",
                     "--preview", "--scale=8", "--threads", "3", "out/x.Png"},
                    o, why),
              ParseResult::render)
        << why;
    EXPECT_EQ(o.config, "a/b.cfg");
    EXPECT_TRUE(o.stoneGiven);
    EXPECT_EQ(o.stone, 1573039u);
    EXPECT_TRUE(o.viewGiven);
    EXPECT_EQ(o.view[0], -1.5f);
    EXPECT_EQ(o.view[2], 0.001f);
    EXPECT_TRUE(std::signbit(o.view[4]));
    EXPECT_EQ(o.view[5], 3e38f);
    EXPECT_TRUE(o.preview);
    EXPECT_EQ(o.scale, 8);
    EXPECT_EQ(o.threads, 3);
    EXPECT_EQ(o.out, "out/x.Png");
    EXPECT_EQ(o.format, ImageFormat::png);

    // After "--" a name may begin with a dash; --help before it wins over everything else.
    ASSERT_EQ(parse({"--", "-x.tga"}, o, why), ParseResult::render) << why;
    EXPECT_EQ(o.out, "-x.tga");
    EXPECT_EQ(parse({"--scale", "99", "--help"}, o, why), ParseResult::help);
    EXPECT_EQ(parse({"--", "--help"}, o, why), ParseResult::refused); // a name without .TGA
}

// Every value STONE.CFG can hold (DDD.DDD, 000.000 to 999.999) gives the same single-precision
// number through --view as through readConfig: an image made from a STONE.CFG view and one made
// from the same digits in --view are the same.
TEST(RenderOptions, ViewValuesRoundAsConfigurationValuesDo) {
    for (int n = 0; n < 1000000; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "%03d.%03d", n / 1000, n % 1000);
        std::memcpy(params::configText.data(), text, 7);
        const float fromConfig = static_cast<float>(params::readReal(0));
        float fromView = -1.0f;
        ASSERT_TRUE(parseViewValue(text, fromView)) << text;
        ASSERT_EQ(fromView, fromConfig) << text;
    }
    params::configText.fill(0);
}

// STONE.LOG prints views with nine significant digits: every single-precision value, the rare
// ones included, reads back as itself.
TEST(RenderOptions, NineDigitViewValuesReadBackExactly) {
    std::mt19937 rng(12);
    std::vector<float> values{0.0f,
                              -0.0f,
                              FLT_MIN,
                              FLT_MAX,
                              -FLT_MAX,
                              FLT_TRUE_MIN,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              0.3f,
                              1.311f};
    for (int i = 0; i < 200000; ++i) {
        std::uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isnan(f)) {
            values.push_back(f);
        }
    }
    for (const float f : values) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
        float back = 0.0f;
        ASSERT_TRUE(parseViewValue(text, back)) << text;
        ASSERT_EQ(std::memcmp(&back, &f, sizeof f), 0) << text;
    }
    float nan = 0.0f;
    ASSERT_TRUE(parseViewValue("nan", nan));
    EXPECT_TRUE(std::isnan(nan));
    // Just below half a step beyond the largest value still rounds to it; half a step does not.
    float big = 0.0f;
    ASSERT_TRUE(parseViewValue("-3.4028235677973362e38", big));
    EXPECT_EQ(big, -FLT_MAX);
}

// What a view value may be: any number that a float holds after rounding, and infinity or NaN only
// as printf writes them. A number too large for a float is refused however large it is.
TEST(RenderOptions, ViewValueLimits) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        std::string text;
        bool taken;
        float value; // when taken and not NaN
    } cases[] = {
        {"1e-50", true, 0.0f},  {"-1e-310", true, -0.0f}, {"inf", true, inf},
        {"-inf", true, -inf},   {"nan", true, 0.0f},      {"-nan", true, 0.0f},
        {"", false, 0},         {" 1", false, 0},         {"1 ", false, 0},
        {"1,", false, 0},       {"0.5x", false, 0},       {"--1", false, 0},
        {"0..1", false, 0},     {"1e39", false, 0},       {"-3.4028235677973366e38", false, 0},
        {"1e309", false, 0},    {"-1e400", false, 0},     {std::string(400, '9'), false, 0},
        {"infinity", false, 0}, {"INF", false, 0},        {"+inf", false, 0},
        {"NaN", false, 0},      {"nan(1)", false, 0},     {"0x1p128", false, 0},
    };
    for (const auto &c : cases) {
        float v = 7.0f;
        ASSERT_EQ(parseViewValue(c.text, v), c.taken) << '"' << c.text << '"';
        if (!c.taken) {
            EXPECT_EQ(v, 7.0f) << c.text;
        } else if (c.text.find("nan") != std::string::npos) {
            EXPECT_TRUE(std::isnan(v)) << c.text;
        } else {
            EXPECT_EQ(std::memcmp(&v, &c.value, sizeof v), 0) << c.text;
        }
    }
}

} // namespace
