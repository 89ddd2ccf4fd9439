// view_text_test.cpp -- the view's text: values rounded as STONE.CFG's, read back exactly, refused
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "params/config_file.h"
#include "params/view_text.h"

namespace {

using params::readViewText;
using params::readViewValue;
using params::ViewRecord;
using params::ViewTextFault;

// Every value STONE.CFG can hold (DDD.DDD, 000.000 to 999.999) gives the same single-precision
// number read as a view value as through readConfig: an image made from a STONE.CFG view and one
// made from the same digits in --view are the same.
TEST(ViewText, ViewValuesRoundAsConfigurationValuesDo) {
    for (int n = 0; n < 1000000; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "%03d.%03d", n / 1000, n % 1000);
        std::memcpy(params::configText.data(), text, 7);
        const float fromConfig = static_cast<float>(params::readReal(0));
        float fromView = -1.0f;
        ASSERT_TRUE(readViewValue(text, fromView)) << text;
        ASSERT_EQ(fromView, fromConfig) << text;
    }
    params::configText.fill(0);
}

// STONE.LOG prints views with nine significant digits: every single-precision value, the rare
// ones included, reads back as itself.
TEST(ViewText, NineDigitViewValuesReadBackExactly) {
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
        ASSERT_TRUE(readViewValue(text, back)) << text;
        ASSERT_EQ(std::memcmp(&back, &f, sizeof f), 0) << text;
    }
    float nan = 0.0f;
    ASSERT_TRUE(readViewValue("nan", nan));
    EXPECT_TRUE(std::isnan(nan));
    // Just below half a step beyond the largest value still rounds to it; half a step does not.
    float big = 0.0f;
    ASSERT_TRUE(readViewValue("-3.4028235677973362e38", big));
    EXPECT_EQ(big, -FLT_MAX);
}

// What a view value may be: any number that a float holds after rounding, and infinity or NaN only
// as printf writes them. A number too large for a float is refused however large it is.
TEST(ViewText, ViewValueLimits) {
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
        ASSERT_EQ(readViewValue(c.text, v), c.taken) << '"' << c.text << '"';
        if (!c.taken) {
            EXPECT_EQ(v, 7.0f) << c.text;
        } else if (c.text.find("nan") != std::string::npos) {
            EXPECT_TRUE(std::isnan(v)) << c.text;
        } else {
            EXPECT_EQ(std::memcmp(&v, &c.value, sizeof v), 0) << c.text;
        }
    }
}

// Six values or none: a wrong count or one bad value leaves the view as it was. Both written
// forms read back bit for bit; the short one takes no more digits than it needs.
TEST(ViewText, WholeViewsReadAndWrittenBothWays) {
    const struct {
        const char *text;
        ViewTextFault fault;
    } cases[] = {
        {"0.5,0.5,0.5,0.3,1.2,0.4", ViewTextFault::none},
        {"1,2,3,4,5", ViewTextFault::count},
        {"1,2,3,4,5,6,7", ViewTextFault::count},
        {"1,2,3,4,5,6,", ViewTextFault::count},
        {"", ViewTextFault::count},
        {"1,2,x,4,5,6", ViewTextFault::value},
        {"1,2,3,4,5, 6", ViewTextFault::value},
        {",2,3,4,5,6", ViewTextFault::value},
    };
    for (const auto &c : cases) {
        ViewRecord view{9, 9, 9, 9, 9, 9};
        EXPECT_EQ(readViewText(c.text, view), c.fault) << c.text;
        if (c.fault != ViewTextFault::none) {
            EXPECT_EQ(view.X + view.Y + view.Z + view.Phi + view.The + view.Zoom, 54.0f) << c.text;
        }
    }
    ViewRecord view{};
    ASSERT_EQ(readViewText("-1.5,2,1e-3,inf,-0,3e38", view), ViewTextFault::none);
    EXPECT_EQ(view.X, -1.5f);
    EXPECT_EQ(view.Y, 2.0f);
    EXPECT_EQ(view.Z, 0.001f);
    EXPECT_EQ(view.Phi, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::signbit(view.The));
    EXPECT_EQ(view.Zoom, 3e38f);

    const ViewRecord odd{0.3f, -0.0f, FLT_TRUE_MIN, -FLT_MAX, 1.311f, std::nextafter(0.3f, 1.0f)};
    EXPECT_EQ(params::viewText(odd),
              "0.300000012,-0,1.40129846e-45,-3.40282347e+38,1.31099999,0.300000042");
    EXPECT_EQ(params::shortViewText(odd), "0.3,-0,1e-45,-3.4028235e+38,1.311,0.30000004");
    for (const std::string &text : {params::viewText(odd), params::shortViewText(odd)}) {
        ViewRecord back{};
        ASSERT_EQ(readViewText(text, back), ViewTextFault::none) << text;
        EXPECT_EQ(std::memcmp(&back, &odd, sizeof back), 0) << text;
    }
}

} // namespace
