// save_road_test.cpp -- F10 in the running program: one numbered file per pass, failures reported
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "files_fixture.h"
#include "host/scripted/scripted_front_end.h"
#include "support/literal_loop.h"
#include "support/program_run.h"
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

// F10 held gives whole images under consecutive numbers: one per pass in the literal loop (a save
// takes 400 ms of disk time), and one every 400 ms at the keys' pace.
TEST(SaveRoad, F10HeldSavesNumberedImagesOneAfterAnother) {
    const std::vector<std::uint8_t> down = {f10Down}, up = {f10Up}, esc = {escDown, escUp};
    const struct {
        const char *what;
        bool paced;
        std::vector<Step> script;
        int saves;
        std::uint64_t virtualMs; // 0: not checked
    } cases[] = {
        {"held three passes", false, holdF10(3), 3, 0},
        {"held with typematic repeats",
         false,
         {{Trigger::halt, 1, down},
          {Trigger::poll, 19, down},
          {Trigger::poll, 1, up},
          {Trigger::halt, 1, esc}},
         19,
         0},
        {"let go during the first save's disk time",
         false,
         {{Trigger::halt, 1, down}, {Trigger::delay, 1, up}, {Trigger::halt, 1, esc}},
         1,
         400},
        {"held over three saves' disk time",
         false,
         {{Trigger::halt, 1, down}, {Trigger::delay, 3, up}, {Trigger::halt, 1, esc}},
         3,
         1200},
        {"paced, tapped for 150 ms",
         true,
         {{Trigger::halt, 1, down}, {Trigger::elapsed, 150, up}, {Trigger::halt, 1, esc}},
         1,
         0},
        {"paced, held 1 s: saves at 0, 400 and 800 ms",
         true,
         {{Trigger::halt, 1, down}, {Trigger::elapsed, 1000, up}, {Trigger::halt, 1, esc}},
         3,
         0},
    };
    for (const auto &c : cases) {
        std::optional<testsupport::LiteralLoop> literal;
        if (!c.paced) {
            literal.emplace();
        }
        testsupport::TempDir dir;
        testsupport::writeScene();
        const auto run = host::scripted::runProgram({"STONE.TGA"}, c.script);
        EXPECT_FALSE(run.scriptRanOut) << c.what;
        EXPECT_EQ(run.status, 0) << c.what;
        Listing expected;
        for (int i = 0; i < c.saves; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "STO%02X.TGA", i);
            expected.push_back(name);
        }
        EXPECT_EQ(testsupport::imageFiles(), expected) << c.what;
        for (const std::string &name : expected) {
            std::string why;
            EXPECT_TRUE(filestest::decodesToImageBuffer(name, why))
                << c.what << ", " << name << ": " << why;
        }
        const std::string log = testsupport::readFile("STONE.LOG");
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.saves) << c.what << ": " << log;
        if (c.virtualMs != 0) {
            EXPECT_EQ(run.virtualMs, c.virtualMs) << c.what;
        }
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
