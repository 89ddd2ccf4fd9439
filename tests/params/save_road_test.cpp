// save_road_test.cpp -- F10 in the running program: one numbered file per pass, failures reported
#include <gtest/gtest.h>

#include <string>

#include "files_fixture.h"
#include "host/scripted/scripted_front_end.h"
#include "support/literal_loop.h"
#include "support/temp_dir.h"

namespace {

using host::scripted::Step;
using host::scripted::Trigger;
using Listing = std::vector<std::string>;

constexpr std::uint8_t f10Down = 0x44, f10Up = 0xC4, escDown = 0x01, escUp = 0x81;

// F10 goes down at the first pass and comes up at the start of pass saves + 1; Esc ends the program
// once it idles.
std::vector<Step> holdF10(std::uint32_t saves) {
    return {Step{Trigger::poll, 1, {f10Down}}, Step{Trigger::poll, saves, {f10Up}},
            Step{Trigger::halt, 1, {escDown, escUp}}};
}

TEST(SaveRoad, F10HeldSavesOneNumberedImagePerPass) {
    testsupport::LiteralLoop literal; // one save per pass
    testsupport::TempDir dir;
    testsupport::writeScene();
    const auto run = host::scripted::runProgram({"STONE.TGA"}, holdF10(3));
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(testsupport::folderListing(),
              (Listing{"STO00.TGA", "STO01.TGA", "STO02.TGA", "STONE.CFG", "STONE.ERR", "STONE.LOG",
                       "STONE.PAL"}));
    for (const char *name : {"STO00.TGA", "STO01.TGA", "STO02.TGA"}) {
        std::string why;
        EXPECT_TRUE(filestest::decodesToImageBuffer(name, why)) << name << ": " << why;
    }
}

TEST(SaveRoad, The257thSaveTakesTheFirstNameAgain) {
    testsupport::LiteralLoop literal; // one save per pass
    testsupport::TempDir dir;
    testsupport::writeScene();
    const auto run = host::scripted::runProgram({"AB.TGA"}, holdF10(258));
    EXPECT_FALSE(run.scriptRanOut);
    const Listing files = testsupport::folderListing();
    ASSERT_EQ(files.size(), 256u + 4u);
    EXPECT_EQ(files.front(), "00.TGA");
    EXPECT_EQ(files[10], "0A.TGA");
    EXPECT_EQ(files[255], "FF.TGA");
    // Saves 257 and 258 wrote 00 and 01 again: the same image, whole, under the same names.
    std::string why;
    EXPECT_TRUE(filestest::decodesToImageBuffer("01.TGA", why)) << why;
}

TEST(SaveRoad, AFailedSaveIsReportedAndTheProgramGoesOn) {
    testsupport::TempDir dir;
    testsupport::writeScene();
    const auto run = host::scripted::runProgram({"missing/STONE.TGA"}, holdF10(3));
    EXPECT_FALSE(run.scriptRanOut);
    EXPECT_EQ(run.status, 0);
    const std::string reason = " not saved: No such file or directory \n";
    EXPECT_NE(run.output.find("Image \"missing/STO00.TGA\"" + reason +
                              "Image \"missing/STO01.TGA\"" + reason),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("1.00"), std::string::npos) << "no banner: " << run.output;
}

} // namespace
