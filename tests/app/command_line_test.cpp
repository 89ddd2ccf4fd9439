// command_line_test.cpp -- the ways out before the main loop: usage, wrong arguments, bad files
#include <gtest/gtest.h>

#include <filesystem>

#include "host/scripted/scripted_front_end.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

using host::scripted::runProgram;
using testsupport::TempDir;

using testsupport::banner;

// Runs the whole program through runProgram, with an argument list and a script of key bytes, and
// checks what it leaves behind: its output, its status, the video modes it set and its files. A
// TempDir comes first in each test, because the scene and the checks use names relative to the
// current folder. The CommandLine tests end before a video mode is set; the StartUp tests go on
// into the main loop, where an empty or used-up script ends the run. A folder counts as empty when
// its iterator already equals the default-constructed end iterator.
bool isEmpty(const std::filesystem::path &dir) {
    return std::filesystem::directory_iterator(dir) == std::filesystem::directory_iterator();
}

TEST(CommandLine, NoArgumentPrintsBannerAndUsage) {
    TempDir dir;
    const auto run = runProgram({}, {});
    // The whole output is compared, so one extra line of text fails the test.
    EXPECT_EQ(run.output, std::string(banner) + "\nUsage: quelbor [outfile.TGA] \n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(run.modesSet.empty());
    EXPECT_TRUE(isEmpty(dir.path()));
}

TEST(CommandLine, TwoOrMoreArgumentsAreRefused) {
    for (const auto &args : {std::vector<std::string>{"A.TGA", "B.TGA"},
                             std::vector<std::string>{"A.TGA", "B", "C"}}) {
        TempDir dir;
        // With a complete scene present, the refusal can only come from the argument count.
        testsupport::writeScene();
        const auto run = runProgram(args, {});
        EXPECT_EQ(run.output, "Error in parameter! \n");
        // The refusal still ends with status 0, so only the text tells it from success.
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.exited);
        EXPECT_TRUE(run.modesSet.empty());
        EXPECT_FALSE(std::filesystem::exists("STONE.ERR"));
    }
}

TEST(CommandLine, HelpAndVersionAnswerAloneAndTouchNothing) {
    const std::string usage = std::string(banner) + "\nUsage: quelbor [outfile.TGA] \n";
    for (const char *option : {"--help", "-h", "--version"}) {
        // A new folder for each option keeps a STONE.ERR from one round out of the next round's
        // check.
        TempDir dir;
        testsupport::writeScene();
        const auto run = runProgram({option}, {});
        if (std::string(option) == "--version") {
            EXPECT_EQ(run.output, "quelbor 1.00\n");
        } else {
            // The usage text first, as with no argument, then the keys and the files.
            EXPECT_EQ(run.output.substr(0, usage.size()), usage) << option;
            // Each item may stand anywhere in the text; only the usage at the start has a fixed
            // place.
            for (const char *item :
                 {"\nKeys:\n", "  Esc  ", "\nFiles, in the current folder:\n", "  STONE.CFG  ",
                  "  STONE.ERR  ", "  STONE.LOG  ", "  QUELBOR_STONE=N  ", "quelbor(1)"}) {
                EXPECT_NE(run.output.find(item), std::string::npos) << option << ": " << item;
            }
        }
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_TRUE(run.exited) << option;
        EXPECT_TRUE(run.modesSet.empty()) << option;
        EXPECT_FALSE(std::filesystem::exists("STONE.ERR")) << option;
    }
}

TEST(CommandLine, OtherArgumentsAreOutputNamesAsBefore) {
    // Only the exact options answer; anything like them is an output name, refused for its
    // missing dot once the scene has been read.
    for (const char *name : {"--HELP", "-help", "--versions", "-v", "-H"}) {
        TempDir dir;
        testsupport::writeScene();
        const auto run = runProgram({name}, {});
        // Only the start of the message is compared, which leaves the wording of the reason open.
        EXPECT_NE(run.output.find(std::string("Output name \"") + name + "\" refused: "),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_TRUE(run.modesSet.empty()) << name;
    }
    // Beside another argument an option is just one of two arguments.
    TempDir dir;
    // No scene is written here, so the count must be checked before STONE.CFG is read; otherwise
    // the missing file would be reported instead.
    const auto run = runProgram({"--help", "STONE.TGA"}, {});
    EXPECT_EQ(run.output, "Error in parameter! \n");
    EXPECT_EQ(run.status, 0);
}

TEST(CommandLine, MissingConfigurationEndsWithStatusOneBeforeAnythingElse) {
    TempDir dir;
    const auto run = runProgram({"STONE.TGA"}, {});
    EXPECT_EQ(run.output,
              "Cannot read STONE.CFG in " + dir.path().string() + ": No such file or directory\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(run.modesSet.empty());
    EXPECT_TRUE(isEmpty(dir.path()));
}

TEST(CommandLine, UnreadableConfigurationIsReported) {
    TempDir dir;
    // A folder of that name exists but cannot be read as a file, which gives a different failure
    // from a missing one.
    std::filesystem::create_directory("STONE.CFG");
    const auto run = runProgram({"STONE.TGA"}, {});
    EXPECT_NE(run.output.find("Cannot read STONE.CFG in " + dir.path().string() + ": "),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.status, 1);
}

TEST(StartUp, EchoFileIsWrittenLastAndTheLoopWaitsIdle) {
    TempDir dir;
    testsupport::writeScene();
    bool echoAtFirstHalt = false;
    // The file has to be looked for inside the halt callback: after the run its presence would not
    // show that it was written before the loop first went idle.
    const auto run = runProgram({"STONE.TGA"}, {{host::scripted::Trigger::halt, 1, {}, [&] {
                                                     echoAtFirstHalt =
                                                         std::filesystem::exists("STONE.ERR");
                                                 }}});
    EXPECT_TRUE(echoAtFirstHalt);
    // Nothing held and nothing pending: the loop halted instead of polling again and again.
    EXPECT_TRUE(run.scriptRanOut);
    // A small upper bound rather than an exact count: a loop that spun instead of halting would go
    // past it.
    EXPECT_LE(run.polls, 3u);
    EXPECT_EQ(testsupport::readFile("STONE.ERR").substr(0, 8), "X=0.500 ");
}

TEST(StartUp, UnwritableEchoFileIsReportedAndTheRunGoesOn) {
    TempDir dir;
    testsupport::writeScene();
    // A folder in the file's place makes the open fail even for root, whom permission bits would
    // not stop.
    std::filesystem::create_directory("STONE.ERR");
    const auto run = runProgram({"STONE.TGA"}, {});
    EXPECT_NE(run.output.find("Cannot write STONE.ERR: Is a directory\n"), std::string::npos)
        << run.output;
    EXPECT_TRUE(run.scriptRanOut); // reached the main loop
}

} // namespace
