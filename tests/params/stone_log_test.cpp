// stone_log_test.cpp -- STONE.LOG's lines: what they say, how they quote, and logs that fail
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "host/scripted/scripted_front_end.h"
#include "params/scene_params.h"
#include "params/stone_log.h"
#include "support/child_process.h"
#include "support/literal_loop.h"
#include "support/temp_dir.h"

namespace {

using host::scripted::runProgram;
using host::scripted::Trigger;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

std::string cwd() {
    return std::filesystem::current_path().string();
}

TEST(StoneLog, TheLineSaysWhatTheImageShows) {
    TempDir dir;
    params::SavedImageRecord image{
        true, false, 1573039, {0.5f, -0.0f, 1e-7f, 3.14159274f, -1.0f, 2e30f}};
    EXPECT_EQ(params::stoneLogLine("STO0A.TGA", image),
              "quelbor-render --config " + cwd() +
                  "/STONE.CFG --stone 1573039 --view 0.5,-0,1.00000001e-07,3.14159274,-1,"
                  "2.00000003e+30 STO0A.TGA # full render of stone 1573039");
    image.preview = true;
    EXPECT_EQ(params::stoneLogLine("out/STO0B.TGA", image),
              "quelbor-render --config " + cwd() +
                  "/STONE.CFG --stone 1573039 --view 0.5,-0,1.00000001e-07,3.14159274,-1,"
                  "2.00000003e+30 --preview STO0B.TGA # preview of stone 1573039");
    image.rendered = false;
    EXPECT_EQ(params::stoneLogLine("out/STO0C.TGA", image),
              "# STO0C.TGA: saved before any render, an empty image (stone 1573039)");
}

// The view may move on without a new image (a preview cancelled by Pause in the moment between
// a step and its preview): the line keeps the view the image was rendered from.
TEST(StoneLog, TheLineHoldsTheRenderedViewNotTheCurrentOne) {
    TempDir dir;
    testsupport::writeScene();
    const auto run = runProgram({"STONE.TGA"},
                                {{Trigger::halt, 1, {0x1C}},
                                 {Trigger::poll, 2, {0x9C}},
                                 {Trigger::halt, 1, {0x44}, [] { params::SceneParams.X = 0.75f; }},
                                 {Trigger::poll, 2, {0xC4}},
                                 {Trigger::halt, 1, {0x01, 0x81}}},
                                {.ticks = 99});
    ASSERT_EQ(run.status, 0);
    const std::string line = readFile("STONE.LOG");
    EXPECT_NE(line.find(" --view 0.5,0.5,0.5,0.300000012,1.20000005,0.400000006 STO00.TGA "),
              std::string::npos)
        << line;
    const std::string saved = readFile("STO00.TGA");
    std::filesystem::remove("STO00.TGA");
    ASSERT_EQ(testsupport::runShell(line).status, 0);
    EXPECT_TRUE(readFile("STO00.TGA") == saved);
}

// Names with blanks, quotes, a leading dash or a line feed: the line stays one line and the
// shell hands quelbor-render the very names.
TEST(StoneLog, AwkwardNamesAreQuotedForTheShell) {
    TempDir dir;
    const std::string scene = "it's a \"scene\" %d\\";
    std::filesystem::create_directory(scene);
    ASSERT_EQ(::chdir(scene.c_str()), 0);
    testsupport::writeScene();
    const params::SavedImageRecord image{true, true, 77, {0.5f, 0.5f, 0.5f, 0.3f, 1.2f, 0.4f}};
    for (const std::string name : {"my stone's 00.TGA", "-00.TGA", "new\nline00.TGA"}) {
        const std::string line = params::stoneLogLine(name.c_str(), image);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        const testsupport::Finished done = testsupport::runShell(line);
        ASSERT_EQ(done.status, 0) << line << "\n" << done.err;
        EXPECT_TRUE(std::filesystem::exists(name)) << line;
        EXPECT_EQ(std::filesystem::file_size(name), 307986u);
    }
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
}

TEST(StoneLog, LinesAreAddedAtTheEndOfWhatTheLogHolds) {
    TempDir dir;
    const params::SavedImageRecord image{true, false, 5, {0.5f, 0.5f, 0.5f, 0.3f, 1.2f, 0.4f}};
    writeFile("STONE.LOG", "a line the user wrote, without its line feed");
    params::recordSave("STO00.TGA", image);
    params::recordSave("STO01.TGA", image);
    EXPECT_EQ(readFile("STONE.LOG"), "a line the user wrote, without its line feed\n" +
                                         params::stoneLogLine("STO00.TGA", image) + "\n" +
                                         params::stoneLogLine("STO01.TGA", image) + "\n");
}

// Two programs saving in one folder at once, F10 held, over a log of several megabytes: every
// save adds its line, whole, and nothing the log held before is lost.
TEST(StoneLog, TwoProgramsSavingAtOnceLoseNoLine) {
    testsupport::LiteralLoop literal; // one save per pass
    TempDir dir;
    testsupport::writeScene();
    std::string before;
    for (int i = 0; before.size() < 6'000'000; ++i) {
        before += "# an earlier save, line " + std::to_string(i) + "\n";
    }
    writeFile("STONE.LOG", before);
    constexpr int saves = 60;
    std::vector<pid_t> programs;
    for (const char *name : {"ONE.TGA", "TWO.TGA"}) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            const auto run = runProgram({name}, {{Trigger::poll, 1, {0x44}},
                                                 {Trigger::poll, saves, {0xC4}},
                                                 {Trigger::halt, 1, {0x01, 0x81}}});
            _exit(run.status == 0 && !run.scriptRanOut ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        programs.push_back(child);
    }
    for (const pid_t child : programs) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string log = readFile("STONE.LOG");
    ASSERT_EQ(log.compare(0, before.size(), before), 0) << "the log's old lines were changed";
    std::istringstream added(log.substr(before.size()));
    std::set<std::string> names;
    int lines = 0;
    for (std::string line; std::getline(added, line); ++lines) {
        // Each line whole: "# O07.TGA: saved before any render, an empty image (stone 1)".
        const std::string name = line.substr(2, line.find(':') - 2);
        EXPECT_EQ(line.rfind("# " + name + ": saved before any render, an empty image (stone ", 0),
                  0u)
            << line;
        names.insert(name);
    }
    EXPECT_EQ(lines, 2 * saves);
    EXPECT_EQ(names.size(), 2u * saves) << "a save recorded twice, another not at all";
    EXPECT_EQ(log.back(), '\n');
}

// A log that cannot be written costs one line per save; the images are saved and numbered on. The
// log is that of the images' folder, the current one or another.
TEST(StoneLog, ALogThatCannotBeWrittenIsReportedAndTheSavesGoOn) {
    for (const std::string folder : {"", "saves/"}) {
        TempDir dir;
        testsupport::writeScene();
        if (!folder.empty()) {
            std::filesystem::create_directory(folder);
        }
        const std::string log = folder + "STONE.LOG";
        std::filesystem::create_directory(log);
        const auto run =
            runProgram({folder + "STONE.TGA"}, {{Trigger::halt, 1, {0x44}}, // two taps of F10
                                                {Trigger::poll, 2, {0xC4}},
                                                {Trigger::halt, 1, {0x44}},
                                                {Trigger::poll, 2, {0xC4}},
                                                {Trigger::halt, 1, {0x01, 0x81}}});
        EXPECT_EQ(run.status, 0) << log;
        EXPECT_EQ(std::filesystem::file_size(folder + "STO00.TGA"), 307986u);
        EXPECT_EQ(std::filesystem::file_size(folder + "STO01.TGA"), 307986u);
        EXPECT_FALSE(std::filesystem::exists(folder + "STO02.TGA"));
        const std::string said = "Save of \"" + folder + "STO00.TGA\" not recorded in " + log +
                                 ": Is a directory \n" + "Save of \"" + folder +
                                 "STO01.TGA\" not recorded in " + log + ": Is a directory \n";
        EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
        EXPECT_TRUE(std::filesystem::is_empty(log));
        EXPECT_EQ(std::filesystem::exists("STONE.LOG"), folder.empty()) << "a log elsewhere";
    }
}

} // namespace
