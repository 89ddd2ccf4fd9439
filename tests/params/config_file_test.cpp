// config_file_test.cpp -- reading STONE.CFG by its columns, and the STONE.ERR echo
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/scripted/scripted_front_end.h"
#include "params/config_file.h"
#include "params/param_echo.h"
#include "params/scene_params.h"
#include "support/temp_dir.h"

namespace {

using params::SceneParams;
using testsupport::ConfigValues;
using testsupport::TempDir;

// Checks that the configuration is read purely by byte position, at three levels. The ConfigReal
// and ConfigInteger tests place a field at offset 0 of params::configText with loadText and call
// the field readers directly. The ConfigFileTest tests write a whole STONE.CFG, run readConfig and
// look at SceneParams, and the last one goes on to writeParamEcho, which needs the parameters read
// first. loadText clears the buffer before copying, so that a short field is followed by zeros and
// not by the remains of the previous case.
void loadText(const std::string &text) {
    params::configText.fill(0);
    std::memcpy(params::configText.data(), text.data(), std::min<std::size_t>(text.size(), 4096));
}

struct RealCase {
    const char *field;
    double expected;
};

TEST(ConfigReal, FieldsReadByDigitPositionOnly) {
    // Bytes 0 to 2 are hundreds, tens and ones, byte 3 is skipped, and bytes 4 to 6 are the
    // decimals; anything that is not a digit counts as 0. So "1.5    " gives 100 + 0 + 5 = 105,
    // and the minus sign in "-12.500" is merely an empty hundreds place.
    const RealCase cases[] = {
        {"012.500", 12.5},
        {"1.5    ", 105.0},
        {"-12.500", 12.5},
        {"012,500", 12.5},
        {"999.999", static_cast<float>(999.999)},
        {"000.000", 0.0},
        {"abc.def", 0.0},
        {"000.100", static_cast<float>(0.1)},
        {"\r\n0.1\0\0\0", static_cast<float>(0.1)},
    };
    for (const RealCase &c : cases) {
        // The length is given explicitly because the last field contains zero bytes, at which a
        // plain C string would end.
        loadText(std::string(c.field, 7));
        EXPECT_EQ(static_cast<float>(params::readReal(0)), static_cast<float>(c.expected))
            << "field \"" << c.field << "\"";
    }
}

TEST(ConfigReal, EveryFieldGivesTheNearestSinglePrecisionValue) {
    // The decimals are added in double precision one at a time; the stored value must still be
    // the float nearest to the decimal number the digits spell.
    char field[8] = "000.000";
    // Steps of 7 keep the run short and still reach both ends, since 999999 is 7 * 142857.
    for (int value = 0; value <= 999999; value += 7) {
        std::snprintf(field, sizeof field, "%03d.%03d", value / 1000, value % 1000);
        loadText(field);
        const float expected = std::strtof(field, nullptr);
        ASSERT_EQ(static_cast<float>(params::readReal(0)), expected) << field;
    }
}

TEST(ConfigInteger, ThreeDigitsAndByteWrap) {
    // As with reals, the place decides the value: "5  " is 500 and " 7x" is 70. The reader returns
    // values above 255 whole; the reduction to a byte shows only in the SceneParams fields.
    const struct {
        const char *field;
        int value;
    } cases[] = {{"200", 200}, {"5  ", 500}, {"300", 300}, {" 7x", 70}, {"999", 999}};
    for (const auto &c : cases) {
        loadText(c.field);
        EXPECT_EQ(params::readInteger(0), c.value) << c.field;
    }
}

class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override { host::scripted::resetSystemState(); }
    TempDir dir;
};

TEST_F(ConfigFileTest, ColumnsFeedTheirFields) {
    // Each real gets a different value, so two columns read in the wrong order cannot pass
    // unnoticed.
    ConfigValues v;
    v.X = "001.250";
    v.Y = "002.500";
    v.Z = "000.750";
    v.Phi = "003.000";
    v.The = "001.000";
    v.Zoom = "000.200";
    v.Palette = "GRANITE.PAL";
    v.RX = "000.010";
    v.RY = "000.020";
    v.RZ = "000.030";
    v.Neu = "5  ";
    v.Dot = "300";
    v.Crack = "017";
    testsupport::writeFile("STONE.CFG", testsupport::configText(v));
    params::readConfig();
    EXPECT_EQ(SceneParams.X, 1.25f);
    EXPECT_EQ(SceneParams.Y, 2.5f);
    EXPECT_EQ(SceneParams.Z, 0.75f);
    EXPECT_EQ(SceneParams.Phi, 3.0f); // column 27 feeds Phi, column 35 The
    EXPECT_EQ(SceneParams.The, 1.0f);
    // Exact comparison works because the stored value is the float nearest to the decimal, which
    // is also what the literal 0.2f gives.
    EXPECT_EQ(SceneParams.Zoom, 0.2f);
    EXPECT_EQ(SceneParams.RX, 0.01f);
    EXPECT_EQ(SceneParams.RY, 0.02f);
    EXPECT_EQ(SceneParams.RZ, 0.03f);
    EXPECT_EQ(SceneParams.Neu, 244); // 500 modulo 256
    // 300 - 256 = 44.
    EXPECT_EQ(SceneParams.Dot, 44);
    EXPECT_EQ(SceneParams.Crack, 17);
    // The column is copied as it stands, blanks included; the 13th byte is always zero.
    EXPECT_EQ(std::string(SceneParams.Palette, 12), "GRANITE.PAL ");
    EXPECT_EQ(SceneParams.Palette[12], '\0');
}

TEST_F(ConfigFileTest, UnlistedBytesChangeNothing) {
    const std::string clean = testsupport::configText({});
    testsupport::writeFile("STONE.CFG", clean);
    params::readConfig();
    // A copy, since the second readConfig overwrites SceneParams.
    const params::SceneParamsRecord first = SceneParams;

    // Digits in every byte no field owns, and in the decimal point's place.
    std::string noisy = clean;
    // First and last byte of each column, both inclusive: seven bytes for a real, twelve for the
    // palette name, three for an integer.
    const int listed[][2] = {{0, 6},     {8, 14},    {16, 22},  {27, 33}, {35, 41},
                             {43, 49},   {54, 65},   {81, 87},  {89, 95}, {97, 103},
                             {108, 110}, {116, 118}, {124, 126}};
    for (std::size_t i = 0; i < noisy.size(); ++i) {
        bool owned = false;
        for (const auto &range : listed) {
            owned = owned || (static_cast<int>(i) >= range[0] && static_cast<int>(i) <= range[1]);
        }
        if (!owned) {
            noisy[i] = '9';
        }
    }
    // These lie inside owned columns, so the loop above left them alone. Each is the column start
    // plus 3, for instance 27 + 3 = 30.
    for (const int point : {3, 11, 19, 30, 38, 46, 84, 92, 100}) {
        noisy[static_cast<std::size_t>(point)] = '9';
    }
    noisy += std::string(5000, '7'); // beyond byte 126 and beyond the 4096 read
    host::scripted::resetSystemState();
    testsupport::writeFile("STONE.CFG", noisy);
    params::readConfig();
    EXPECT_EQ(std::memcmp(&first, &SceneParams, sizeof first), 0);
}

TEST_F(ConfigFileTest, ShortAndEmptyFilesReadAsZeros) {
    testsupport::writeFile("STONE.CFG", "");
    params::readConfig();
    EXPECT_EQ(SceneParams.X, 0.0f);
    EXPECT_EQ(SceneParams.Zoom, 0.0f);
    EXPECT_EQ(SceneParams.Neu, 0);
    EXPECT_EQ(SceneParams.Palette[0], '\0');

    // A file that stops inside the palette column gives a shortened name.
    host::scripted::resetSystemState();
    // Keeps bytes 0 to 57. The palette column starts at 54, so four letters of the name survive; X
    // lies before the cut and keeps its value, while RX at 81 lies beyond it and reads as zero.
    testsupport::writeFile("STONE.CFG", testsupport::configText({}).substr(0, 58));
    params::readConfig();
    EXPECT_STREQ(SceneParams.Palette, "STON");
    EXPECT_EQ(SceneParams.X, 0.5f);
    EXPECT_EQ(SceneParams.RX, 0.0f);
}

TEST_F(ConfigFileTest, EchoFileHasCrLfLinesAndPrintfFormats) {
    ConfigValues v;
    // Leading zeros in the file are not echoed: 007 is stored as the number 7 and printed padded
    // with blanks to three places.
    v.Neu = "007";
    testsupport::writeFile("STONE.CFG", testsupport::configText(v));
    params::readConfig();
    params::writeParamEcho();
    // The palette name is echoed with the blanks of its twelve-byte column. STONE.PAL therefore
    // has three blanks of its own, and the fourth is the one that ends every line.
    EXPECT_EQ(testsupport::readFile("STONE.ERR"),
              "X=0.500 Y=0.500 Z=0.500 Phi=0.300 The=1.200 Zoom=0.400 \r\n"
              "Palette = STONE.PAL    \r\n"
              "RX=0.120 RY=0.080 RZ=0.100 Neu=  7 Dot= 40 Crack=  0 \r\n");
}

} // namespace
