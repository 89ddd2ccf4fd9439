// same_image_test.cpp -- the program's own saves made again: each STONE.LOG line, run as the
// command it is, gives the saved file byte for byte
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "host/scripted/scripted_front_end.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using host::scripted::runProgram;
using host::scripted::Step;
using host::scripted::Trigger;
using testsupport::readFile;

const std::vector<std::uint8_t> f10Down = {0x44}, f10Up = {0xC4};

// A save at the next pass: F10 goes down while the loop idles and comes up a pass later.
void save(std::vector<Step> &script) {
    script.push_back({Trigger::halt, 1, f10Down});
    script.push_back({Trigger::poll, 2, f10Up});
}

// Flies somewhere no STONE.CFG could name (up, zoom in, turn), saves the preview, renders, saves
// the full render; a save before any render comes first.
std::vector<Step> flyRenderAndSave() {
    std::vector<Step> script;
    save(script);
    script.push_back({Trigger::halt, 1, {0xE0, 0x48}}); // grey Up held for a few passes
    script.push_back({Trigger::poll, 4, {0xE0, 0xC8}});
    script.push_back({Trigger::halt, 1, {0xE0, 0x1D}}); // right Ctrl: zoom in
    script.push_back({Trigger::poll, 3, {0xE0, 0x9D}});
    script.push_back({Trigger::halt, 1, {0x1D}}); // left Ctrl, then grey Left: turn
    script.push_back({Trigger::poll, 1, {0xE0, 0x4B}});
    script.push_back({Trigger::poll, 3, {0xE0, 0xCB, 0x9D}});
    save(script);
    script.push_back({Trigger::halt, 1, {0x1C}}); // Enter: one full render
    script.push_back({Trigger::poll, 2, {0x9C}});
    save(script);
    script.push_back({Trigger::halt, 1, {0x01, 0x81}});
    return script;
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Runs the log line in the log's folder, as it stands and on one, three and sixteen threads, and
// compares each image with the save.
void expectLineRemakes(const std::string &folder, const std::string &line,
                       const std::string &saved) {
    const std::string original = readFile(folder + "/" + saved);
    ASSERT_EQ(original.size(), 307986u);
    const std::string program = "quelbor-render";
    ASSERT_EQ(line.rfind(program, 0), 0u) << line;
    for (const char *threads : {"", " --threads 1", " --threads 3", " --threads 16"}) {
        const std::string command = program + threads + line.substr(program.size());
        std::filesystem::remove(folder + "/" + saved);
        const testsupport::Finished done =
            testsupport::runShell("cd '" + folder + "' && " + command);
        ASSERT_EQ(done.status, 0) << command << "\n" << done.err;
        EXPECT_EQ(done.err, "");
        EXPECT_TRUE(readFile(folder + "/" + saved) == original) << command;
    }
}

TEST(SameImage, EveryLoggedSaveIsMadeAgainByItsLine) {
    testsupport::TempDir dir;
    testsupport::writeScene();
    std::filesystem::create_directory("saves");
    const auto run = runProgram({"saves/STONE.TGA"}, flyRenderAndSave(), {.ticks = 1000});
    ASSERT_FALSE(run.scriptRanOut);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> log = lines(readFile("saves/STONE.LOG"));
    ASSERT_EQ(log.size(), 3u) << readFile("saves/STONE.LOG");
    const std::string config = " --config " + dir.path().string() + "/STONE.CFG --stone 1000 ";
    EXPECT_EQ(log[0], "# STO00.TGA: saved before any render, an empty image (stone 1000)");
    EXPECT_EQ(log[1].rfind("quelbor-render" + config + "--view ", 0), 0u) << log[1];
    EXPECT_NE(log[1].find(" --preview STO01.TGA # preview of stone 1000"), std::string::npos)
        << log[1];
    EXPECT_EQ(log[2].rfind("quelbor-render" + config + "--view ", 0), 0u) << log[2];
    EXPECT_NE(log[2].find(" STO02.TGA # full render of stone 1000"), std::string::npos) << log[2];
    // The views are those the flight reached, not STONE.CFG's.
    EXPECT_EQ(log[1].find("--view 0.5,0.5,0.5,"), std::string::npos) << log[1];
    const std::string folder = (dir.path() / "saves").string();
    expectLineRemakes(folder, log[1], "STO01.TGA");
    expectLineRemakes(folder, log[2], "STO02.TGA");
}

// Any stone number from 0 to 1573039, leading zeros allowed.
TEST(SameImage, QuelborStoneSeedsTheFieldAndTheLogNamesIt) {
    const struct {
        const char *value;
        const char *stone;
    } cases[] = {{"0004242", "4242"}, {"0", "0"}, {"1573039", "1573039"}};
    for (const auto &c : cases) {
        testsupport::TempDir dir;
        testsupport::writeScene();
        ::setenv("QUELBOR_STONE", c.value, 1);
        std::vector<Step> script;
        script.push_back({Trigger::halt, 1, {0x1C}});
        script.push_back({Trigger::poll, 2, {0x9C}});
        save(script);
        script.push_back({Trigger::halt, 1, {0x01, 0x81}});
        const auto run = runProgram({"STONE.TGA"}, script, {.ticks = 7});
        ::unsetenv("QUELBOR_STONE");
        ASSERT_EQ(run.status, 0) << c.value << ": " << run.output;
        const std::vector<std::string> log = lines(readFile("STONE.LOG"));
        ASSERT_EQ(log.size(), 1u) << c.value;
        const std::string stone = std::string(" --stone ") + c.stone + " ";
        EXPECT_NE(log[0].find(stone), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(" --view 0.5,0.5,0.5,0.300000012,1.20000005,0.400000006 STO00.TGA "),
                  std::string::npos)
            << log[0];
        // The chosen stone, not that of the tick count: the same image from --stone and the
        // STONE.CFG view, with no --view at all.
        const std::string saved = readFile("STO00.TGA");
        const testsupport::Finished done =
            testsupport::runShell("quelbor-render" + stone + "AGAIN.TGA");
        ASSERT_EQ(done.status, 0) << done.err;
        EXPECT_TRUE(readFile("AGAIN.TGA") == saved) << c.value;
        const testsupport::Finished other =
            testsupport::runShell("quelbor-render --stone 7 TICK.TGA");
        ASSERT_EQ(other.status, 0) << other.err;
        EXPECT_FALSE(readFile("TICK.TGA") == saved) << c.value;
    }
}

} // namespace
