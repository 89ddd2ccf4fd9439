// output_name_test.cpp -- the counter digits in the output name: classic rule, long names, refusals
#include <gtest/gtest.h>

#include <string>

#include "files_fixture.h"
#include "host/scripted/scripted_front_end.h"
#include "params/output_name.h"
#include "support/temp_dir.h"

namespace {

using params::OutputName;

struct NameCase {
    std::string argument;
    std::string first; // the name of the first image
};

// Two digits take the place of the last two characters before the first dot, or of the whole part
// when it has fewer: STONE gives STO00, A gives 00. That can lengthen a short name, so the end is
// cut at twelve: X.ABCDEFGHIJ would become 13 characters and loses its J.
TEST(OutputName, BareNamesOfUpToTwelveCharactersFollowTheClassicRule) {
    const NameCase cases[] = {
        {"STONE.TGA", "STO00.TGA"},
        {"TEXTURE1.TGA", "TEXTUR00.TGA"},
        {"AB.TGA", "00.TGA"},
        {"A.TGA", "00.TGA"},
        {".TGA", "00.TGA"},
        {"ABC.D.E", "A00.D.E"},
        {"A.B.C", "00.B.C"},
        {"STONE.", "STO00."},
        {".ABCDEFGHIJK", "00.ABCDEFGHI"},
        {"X.ABCDEFGHIJ", "00.ABCDEFGHI"},
        {"ABCDEFGH.TGA", "ABCDEF00.TGA"},
        {"stone.tga", "sto00.tga"},
    };
    for (const NameCase &c : cases) {
        // A leftover counter would otherwise show as 5A in the first name.
        OutputName.saveCounter = 0x5A; // must be put back to 0
        params::setOutputName(c.argument.c_str());
        EXPECT_EQ(std::string(OutputName.text), c.first) << c.argument;
        EXPECT_EQ(OutputName.saveCounter, 0) << c.argument;
        EXPECT_LE(std::string(OutputName.text).size(), 12u) << c.argument;
    }
}

TEST(OutputName, EachSaveWritesTheCounterInUpperCaseHex) {
    params::setOutputName("STONE.TGA");
    // names[n] is the name after n saves, with names[0] the one the first save uses. Digits are
    // hexadecimal: save 171 is 10 * 16 + 11, so AB. After FF the counter wraps to 00 and earlier
    // images' names come round again.
    std::vector<std::string> names{OutputName.text};
    for (int save = 1; save <= 257; ++save) {
        params::nextOutputName(); // as the main loop does after every save
        names.emplace_back(OutputName.text);
    }
    EXPECT_EQ(names[1], "STO01.TGA");
    EXPECT_EQ(names[9], "STO09.TGA");
    EXPECT_EQ(names[10], "STO0A.TGA");
    EXPECT_EQ(names[16], "STO10.TGA");
    EXPECT_EQ(names[171], "STOAB.TGA");
    EXPECT_EQ(names[255], "STOFF.TGA");
    EXPECT_EQ(names[256], "STO00.TGA"); // the 257th save takes the first name again
    EXPECT_EQ(names[257], "STO01.TGA");
}

// Names with a folder or more than twelve characters follow the same digit rule but are not cut.
// Dots in folder names do not count: the first dot after the last slash is the one that matters.
TEST(OutputName, LongNamesAndFoldersAreKeptWhole) {
    const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e') + "/";
    std::string folders;
    // Adds folders of 201 characters until the rest of the path fits in one file name. The 1 is
    // the closing null. With a capacity of 4096 and a name limit of 255, for instance, 20 folders
    // make 4020 characters and leave 75 for the name.
    while (params::outputNameCapacity - 1 - folders.size() > params::longestFileName) {
        folders += std::string(200, 'd') + "/";
    }
    // The longest path and, apart, the longest name the platform takes.
    const std::string longest =
        folders + std::string(params::outputNameCapacity - 1 - 4 - folders.size(), 'L') + ".TGA";
    // Exactly as long as a file name may be. Replacing two letters by two digits keeps the length,
    // so it must be accepted.
    const std::string longName = std::string(params::longestFileName - 4, 'N') + ".TGA";
    const NameCase cases[] = {
        {"TEXTURE_GRANITE.TGA", "TEXTURE_GRANI00.TGA"},
        {"ABCDEFGHIJKLM.TGA", "ABCDEFGHIJK00.TGA"},
        {"../out/STONE.TGA", "../out/STO00.TGA"},
        {"out/A.TGA", "out/00.TGA"},
        {"out/AB.TGA", "out/00.TGA"},
        {"a.b/c.d/STONE.TGA", "a.b/c.d/STO00.TGA"},
        {"/tmp/x/.TGA", "/tmp/x/00.TGA"},
        {"./STONE.TGA", "./STO00.TGA"},
        {"a/B.TGA", "a/00.TGA"},
        {"out/STONE.TAR.TGA", "out/STO00.TAR.TGA"},
        {deep + "GRANITE.TGA", deep + "GRANI00.TGA"},
        {longest, std::string(longest, 0, longest.size() - 6) + "00.TGA"},
        {"out/" + longName, "out/" + std::string(longName.size() - 6, 'N') + "00.TGA"},
    };
    for (const NameCase &c : cases) {
        params::setOutputName(c.argument.c_str());
        EXPECT_EQ(std::string(OutputName.text), c.first) << c.argument;
    }
    params::setOutputName("../out/STONE.TGA");
    // advanceOutputName writes the counter as it stands, without adding one first: C3 set here
    // appears as C3 in the name. The folder part stays untouched.
    OutputName.saveCounter = 0xC3;
    params::advanceOutputName();
    EXPECT_EQ(std::string(OutputName.text), "../out/STOC3.TGA");
}

TEST(OutputName, ANameWithoutExtensionIsRefusedAtStartUp) {
    const std::string folder = std::string(200, 'd') + "/";
    std::string tooLong;
    // Stops before the capacity is reached, then the next statement fills up to exactly the
    // capacity, one character more than a path may have. The folders keep the last part short, so
    // the path limit is what refuses it and not the name limit.
    while (tooLong.size() + folder.size() < params::outputNameCapacity) {
        tooLong += folder;
    }
    tooLong += std::string(params::outputNameCapacity - tooLong.size() - 2, 'L') + ".T";
    const std::string tooLongReason = "too long for the platform, whose paths have at most " +
                                      std::to_string(params::outputNameCapacity - 1) +
                                      " characters \n";
    const std::string nameTooLong = "too long for the platform, whose file names have at most " +
                                    std::to_string(params::longestFileName) + " characters \n";
    // One character over the limit for a file name. It must be refused with a folder before it
    // too, since the limit applies to the last part alone.
    const std::string longName = std::string(params::longestFileName - 3, 'N') + ".TGA";
    // At the limit, but the two digits put before its dot make it two characters too long.
    std::string longOnceNumbered(params::longestFileName, 'x');
    longOnceNumbered[0] = '.';
    // Some messages are just the beginning of the expected text, as the check searches the output
    // for them. The row of F characters has capacity - 2 characters as given and passes; its name
    // has nothing before the dot, so the digits are added, not swapped in, and it reaches the
    // capacity.
    const struct {
        std::string argument;
        std::string message;
    } cases[] = {
        {"STONE", "Output name \"STONE\" refused: the file name needs an extension"},
        {"ABCDEFGHIJKLM", "Output name \"ABCDEFGHIJKLM\" refused: the file name needs"},
        {"out.d/STONE", "Output name \"out.d/STONE\" refused: the file name needs an extension"},
        {"out/", "Output name \"out/\" refused: the file name needs an extension"},
        {"", "Output name \"\" refused: the file name needs an extension"},
        {tooLong, "Output name \"" + tooLong + "\" refused: " + tooLongReason},
        // Fits the limit, but not once the two digits are put before a dot at the start.
        {std::string(params::outputNameCapacity - 5, 'F') + "/.T",
         "Output name \"" + std::string(params::outputNameCapacity - 5, 'F') +
             "/.T\" refused: " + tooLongReason},
        {longName, "Output name \"" + longName + "\" refused: " + nameTooLong},
        {"out/" + longName, "Output name \"out/" + longName + "\" refused: " + nameTooLong},
        {"out/" + longOnceNumbered,
         "Output name \"out/" + longOnceNumbered + "\" refused: " + nameTooLong},
        // Control bytes are shown escaped, never sent to the terminal.
        {"\x1B]0;owned\x07", "Output name \"\\x1B]0;owned\\x07\" refused: the file name needs"},
    };
    for (const auto &c : cases) {
        testsupport::TempDir dir;
        testsupport::writeScene();
        const auto run = host::scripted::runProgram({c.argument}, {});
        EXPECT_TRUE(run.exited) << c.argument;
        EXPECT_EQ(run.status, params::refusedNameStatus) << c.argument;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The refusal comes before the screen is switched, so the message stays readable. The
        // listing then shows that neither an image nor an error file was made.
        EXPECT_TRUE(run.modesSet.empty()) << c.argument;
        EXPECT_EQ(testsupport::folderListing(),
                  (std::vector<std::string>{"STONE.CFG", "STONE.PAL"}));
    }
}

} // namespace
