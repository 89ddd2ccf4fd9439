// hostile_files_test.cpp -- other users' files, links, FIFOs and signals under the names the
// program reads and writes
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "host/scripted/scripted_front_end.h"
#include "params/output_name.h"
#include "params/palette_file.h"
#include "params/targa_writer.h"
#include "params/whole_file.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"
#include "synth/image_buffer.h"

namespace {

using testsupport::folderListing;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using Listing = std::vector<std::string>;

using testsupport::becomeOrdinaryUser;
using testsupport::giveFolderToOrdinaryUser;
constexpr uid_t nobody = testsupport::nobodyUser;
constexpr gid_t nogroup = testsupport::nobodyGroup;
// The two contents differ in length and wording, and the checks compare whole files, so a
// half-done or untruncated write passes for neither: 15 bytes here against 36 in newBytes.
const std::string oldBytes = "the old content";
const std::string newBytes = "the new content, longer than the old";

bool isRoot() {
    return testsupport::runningAsRoot();
}

// Does nothing without root, because an ordinary user may not give files away. lchown changes the
// name itself, not what a link points to. A failed ASSERT leaves this helper alone and the calling
// test goes on.
void ownFile(const char *name, uid_t user, gid_t group) {
    if (isRoot()) {
        ASSERT_EQ(lchown(name, user, group), 0) << name;
    }
}

// Uses lstat, so a link left standing shows its own mode rather than its target's. Returns -1 for
// a name that does not exist, which no real mode can equal.
int modeOf(const char *name) {
    struct stat st {};
    return lstat(name, &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Hands all of newBytes over as a single piece and passes the error number on, 0 for success.
int writeNew(const char *name) {
    const params::FilePiece piece{newBytes.data(), newBytes.size()};
    return params::writeWholeFile(name, &piece, 1);
}

// What an ordinary user's write over each kind of thing under the name does, on file systems with
// and without unnamed files.
TEST(ReplaceRule, WhatStandsUnderTheNameDecidesAndAUsersFileKeepsItsMode) {
    // As root the child turns into nobody, so the user's files must belong to nobody. Otherwise
    // the tests' own user plays the part. The other user is root, whose files nobody can reach
    // through the "others" bits alone.
    const uid_t user = isRoot() ? nobody : geteuid();
    const uid_t other = 0;
    enum Kind { nothing, file, link, danglingLink, fifo, folder };
    // The 0444 row and the 0644 row of another user are refused although the folder would allow a
    // rename over them: the file's own write permission decides. Nobody gets r-- from root's 0644
    // file and rw- from its 0666 one. The latter ends as 0640, since a replaced file of someone
    // else does not pass its mode on.
    const struct {
        const char *what;
        Kind kind;
        int mode;
        bool otherUsers;
        // Serves twice: as the exact text the child must print, and, when empty, as the sign that
        // the new content is to be looked for.
        const char *failure; // empty: the new content stands under the name with mode "after"
        int after;
    } cases[] = {
        {"no file", nothing, 0, false, "", 0640},
        {"the user's 0600 file", file, 0600, false, "", 0600},
        {"the user's 0640 file", file, 0640, false, "", 0640},
        {"the user's 0755 file", file, 0755, false, "", 0755},
        {"the user's 0444 file", file, 0444, false, "Permission denied", 0444},
        {"another user's 0644 file", file, 0644, true, "Permission denied", 0644},
        {"another user's 0666 file", file, 0666, true, "", 0666},
        {"a link to another file", link, 0, false, "", 0640},
        {"a link to nowhere", danglingLink, 0, false, "", 0640},
        {"a FIFO", fifo, 0644, false, "not a regular file", 0644},
        {"a folder", folder, 0755, false, "Is a directory", 0755},
    };
    for (const bool unnamed : {true, false}) {
        for (const auto &c : cases) {
            if (c.otherUsers && !isRoot()) {
                continue; // only root can give a file to someone else
            }
            const std::string what =
                std::string(c.what) + (unnamed ? ", unnamed files" : ", temporary names");
            TempDir dir;
            giveFolderToOrdinaryUser();
            // Target of the link row and bystander in the others. It must hold its old bytes at
            // the end of each case, so a write that went through the link would show.
            writeFile("victim", oldBytes);
            switch (c.kind) {
            case nothing:
                break;
            case file:
                writeFile("OUT.TGA", oldBytes);
                // chmod sets the exact mode whatever the umask, so the table's modes hold for
                // plain files.
                ASSERT_EQ(chmod("OUT.TGA", static_cast<mode_t>(c.mode)), 0);
                ownFile("OUT.TGA", c.otherUsers ? other : user, c.otherUsers ? 0 : nogroup);
                break;
            case link:
                ASSERT_EQ(symlink("victim", "OUT.TGA"), 0);
                break;
            case danglingLink:
                ASSERT_EQ(symlink("nowhere", "OUT.TGA"), 0);
                break;
            case fifo:
                // mkfifo and mkdir, unlike chmod, are subject to the umask of the test process.
                // The expected 0644 and 0755 hold under the usual 022 but not under a stricter one
                // such as 077.
                ASSERT_EQ(mkfifo("OUT.TGA", static_cast<mode_t>(c.mode)), 0);
                break;
            case folder:
                ASSERT_EQ(mkdir("OUT.TGA", static_cast<mode_t>(c.mode)), 0);
                break;
            }
            // Giving up root, the umask and the seams all change the process for good, so they
            // happen in a child and end with it. The checks afterwards run in the parent with its
            // own rights.
            const auto end = testsupport::runInChild([&] {
                becomeOrdinaryUser();
                // A newly made file gets 0666 without 027, which is 0640. The user's 0755 file
                // would lose bits under this umask, so keeping 0755 proves that its mode was
                // carried over.
                umask(027);
                // The first field forces temporary names in place of unnamed files; the second, a
                // hook called as pieces are written, stays unset.
                params::wholeFileTestSeams = {!unnamed, nullptr};
                const int error = writeNew("OUT.TGA");
                std::printf("%s", error == 0 ? "" : params::fileErrorText(error));
            });
            EXPECT_EQ(end.output, c.failure) << what;
            // For the link rows this proves that a regular file took the link's place: a link on
            // Linux would report 0777, not 0640.
            EXPECT_EQ(modeOf("OUT.TGA"), c.after) << what;
            if (*c.failure == '\0') {
                EXPECT_EQ(readFile("OUT.TGA"), newBytes) << what;
            } else if (c.kind == file) {
                // Content is read back just for a refused plain file. Opening the FIFO to read it
                // would wait for a writer.
                EXPECT_EQ(readFile("OUT.TGA"), oldBytes) << what;
            }
            EXPECT_EQ(readFile("victim"), oldBytes) << what;
            Listing expected{"OUT.TGA", "victim"};
            if (c.kind == danglingLink) {
                // The link's target did not exist before, so finding it now would mean the write
                // had gone through the link and created it.
                EXPECT_FALSE(std::filesystem::exists("nowhere")) << what;
            }
            // The exact list also catches a temporary name left behind, after refused writes as
            // well as successful ones.
            EXPECT_EQ(folderListing(), expected) << what;
        }
    }
}

// Root may write any file: a user's file it replaces stays the user's, with its mode.
TEST(ReplaceRule, RootReplacingAUsersFileKeepsItsOwnerAndMode) {
    if (!isRoot()) {
        GTEST_SKIP() << "needs root";
    }
    // 0444 is the mode that stops the owner in the table above. Root is not bound by it, so here
    // the write succeeds and the mode must still come back unchanged.
    for (const int mode : {0640, 0444}) {
        TempDir dir;
        writeFile("OUT.TGA", oldBytes);
        ASSERT_EQ(chmod("OUT.TGA", static_cast<mode_t>(mode)), 0);
        ASSERT_EQ(chown("OUT.TGA", nobody, nogroup), 0);
        // Runs in the test process itself, as root. A file newly created here would belong to
        // root, so the owner and group checks below hold only if the replacement is given the old
        // file's owner.
        ASSERT_EQ(writeNew("OUT.TGA"), 0);
        struct stat st {};
        ASSERT_EQ(stat("OUT.TGA", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode));
        EXPECT_EQ(st.st_uid, nobody);
        EXPECT_EQ(st.st_gid, nogroup);
        EXPECT_EQ(readFile("OUT.TGA"), newBytes);
    }
}

// A signal that ends the program while the image is under its temporary name: the process ends
// by that signal, and the folder holds the old image and nothing else.
TEST(SaveInterrupted, ACaughtSignalMidSaveLeavesNoTemporaryFile) {
    // Static, so the hook further down can read it without a capture. It is set before the child
    // starts, which then sees the same value.
    static int signalToSend = 0;
    for (const bool unnamed : {true, false}) {
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            // The folder comes first because the palette is written into it as PAL.BIN, which is
            // why that name is in the expected listing. The old image goes under STO00.TGA, the
            // first name that STONE.TGA leads to.
            TempDir dir;
            filestest::loadTestPalette();
            filestest::paintTestImage();
            params::setOutputName("STONE.TGA");
            params::resetUnfinishedSave();
            writeFile("STO00.TGA", oldBytes);
            signalToSend = signalNumber;
            const auto end = testsupport::runInChild([unnamed] {
                // An ignored signal is inherited from the parent, as SIGHUP is under nohup, and
                // would then not end the process. Starting from the default makes the result
                // independent of how the tests were launched.
                signal(signalToSend, SIG_DFL);
                // SIGQUIT dumps core by default. A core file in the folder would upset the exact
                // listing below.
                rlimit noCore{0, 0};
                setrlimit(RLIMIT_CORE, &noCore);
                params::wholeFileTestSeams = {!unnamed, [](std::size_t bytesSoFar) {
                                                  // The count must be met exactly. If the writer's
                                                  // pieces were divided so that none ended at 786
                                                  // bytes, no signal would be sent and the test would
                                                  // fail with the text printed after the save.
                                                  if (bytesSoFar == 786) {
                                                      kill(getpid(), signalToSend);
                                                  }
                                              }};
                params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
                std::printf("the signal did not end the process");
            });
            const std::string what = std::string(strsignal(signalNumber)) +
                                     (unnamed ? ", unnamed files" : ", temporary names");
            EXPECT_FALSE(end.exited) << what << ": " << end.output;
            // For a process ended by a signal, status holds the signal's number. This tells a real
            // end by that signal from a handler that tidies up and then exits normally.
            EXPECT_EQ(end.status, signalNumber) << what;
            EXPECT_EQ(folderListing(), (Listing{"PAL.BIN", "STO00.TGA"})) << what;
            EXPECT_EQ(readFile("STO00.TGA"), oldBytes) << what;
        }
    }
}

// Reading takes a regular file, through a link too, and refuses anything else at once.
TEST(Reading, OnlyRegularFilesAreReadAndNothingWaits) {
    TempDir dir;
    writeFile("plain", "0123456789");
    ASSERT_EQ(symlink("plain", "link"), 0);
    ASSERT_EQ(symlink("/dev/null", "device"), 0);
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    ASSERT_EQ(mkdir("folder", 0755), 0);
    // limit caps the bytes returned and is not an error: the ten-byte file read with limit 4 gives
    // error 0 and "0123". A link counts as ENOENT under asMissing, although its target is
    // readable.
    const struct {
        const char *name;
        params::Links links;
        std::size_t limit;
        int error;
        const char *bytes;
    } cases[] = {
        {"plain", params::Links::follow, 100, 0, "0123456789"},
        {"plain", params::Links::follow, 4, 0, "0123"},
        {"link", params::Links::follow, 100, 0, "0123456789"},
        {"link", params::Links::asMissing, 100, ENOENT, ""},
        {"dangling", params::Links::follow, 100, ENOENT, ""},
        {"device", params::Links::follow, 100, params::notRegularFile, ""},
        {"fifo", params::Links::follow, 100, params::notRegularFile, ""},
        {"folder", params::Links::follow, 100, EISDIR, ""},
        {"missing", params::Links::follow, 100, ENOENT, ""},
    };
    for (const auto &c : cases) {
        // In a child with an alarm: a read that waited for a FIFO's writer would end it.
        const auto end = testsupport::runInChild([&] {
            alarm(5);
            // Starts non-empty so that the rows with an error also prove that old content is
            // cleared: they expect nothing after the number.
            std::string bytes = "stale";
            const int error = params::readFileStart(c.name, bytes, c.limit, c.links);
            std::printf("%d %s", error, bytes.c_str());
        });
        // An alarm that went off would end the child by SIGALRM, and exited would be false.
        EXPECT_TRUE(end.exited) << c.name;
        EXPECT_EQ(end.output, std::to_string(c.error) + " " + c.bytes) << c.name;
    }
}

// The line goes to the end of the very file (its inode, mode and older bytes stay), after a line
// feed of its own where the file ends without one; never through a link; never to a special file.
TEST(Appending, AddsAtTheEndOfTheSameFileAndNeverThroughALink) {
    TempDir dir;
    // line1 ends in a carriage return and a line feed. Its last byte is therefore a line feed, and
    // line2 must follow directly with no extra one between them.
    const std::string line1 = "first line\r\n", line2 = "second line\n";
    // LOG does not exist yet, so this call also covers creating the file.
    ASSERT_EQ(params::appendLine("LOG", line1.data(), line1.size()), 0);
    ASSERT_EQ(chmod("LOG", 0640), 0);
    struct stat before {};
    ASSERT_EQ(stat("LOG", &before), 0);
    ASSERT_EQ(params::appendLine("LOG", line2.data(), line2.size()), 0);
    EXPECT_EQ(readFile("LOG"), line1 + line2);
    struct stat after {};
    ASSERT_EQ(stat("LOG", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // added to, not replaced
    EXPECT_EQ(modeOf("LOG"), 0640);

    writeFile("CUT", "a line cut short");
    ASSERT_EQ(params::appendLine("CUT", line2.data(), line2.size()), 0);
    EXPECT_EQ(readFile("CUT"), "a line cut short\n" + line2);

    writeFile("victim", oldBytes);
    ASSERT_EQ(symlink("victim", "LINKED"), 0);
    ASSERT_EQ(params::appendLine("LINKED", line1.data(), line1.size()), 0);
    EXPECT_EQ(readFile("LINKED"), line1); // the link replaced; its target neither read nor written
    EXPECT_EQ(readFile("victim"), oldBytes);

    ASSERT_EQ(mkfifo("FIFO", 0644), 0);
    // Nothing has the FIFO open, so a blocking open would hang here, in the test process itself. A
    // folder gives the system's own EISDIR instead of notRegularFile.
    EXPECT_EQ(params::appendLine("FIFO", line1.data(), line1.size()), params::notRegularFile);
    ASSERT_EQ(mkdir("FOLDER", 0755), 0);
    EXPECT_EQ(params::appendLine("FOLDER", line1.data(), line1.size()), EISDIR);
    EXPECT_EQ(folderListing(), (Listing{"CUT", "FIFO", "FOLDER", "LINKED", "LOG", "victim"}));
}

// A line the file cannot take whole (here a file size limit five bytes beyond the end) is taken
// back: no part of it stays.
TEST(Appending, ALineThatDoesNotFitLeavesNoPart) {
    TempDir dir;
    writeFile("LOG", oldBytes + "\n");
    const auto end = testsupport::runInChild([] {
        // With its default action the signal would kill the child at the limit. Ignored, it lets
        // the write fail with EFBIG, which can then be handled.
        signal(SIGXFSZ, SIG_IGN);
        // The file holds 15 + 1 = 16 bytes, so the limit is 21. The line has 31 bytes: five can
        // still be written before the limit is met, and those are the ones that have to be taken
        // back.
        const rlim_t size = oldBytes.size() + 1 + 5;
        // The hard limit is lowered too, which an ordinary process cannot raise again; the child
        // keeps this from the other tests.
        const rlimit limit{size, size};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string line = "a line of more than five bytes\n";
        std::printf("%d", params::appendLine("LOG", line.data(), line.size()));
    });
    EXPECT_EQ(end.output, std::to_string(EFBIG));
    EXPECT_EQ(readFile("LOG"), oldBytes + "\n");
}

// The whole program with special files in place of its own: a clear end or a message, no wait.
TEST(SpecialFiles, FifosAndLinksInPlaceOfTheProgramsFiles) {
    const struct {
        const char *what;
        const char *file;
        bool fifo; // else a link to "victim"
        int status;
        // The script of keys is empty, so it runs out once the main loop is reached. A bad
        // STONE.ERR does not stop the program, while a bad configuration or palette ends it with
        // status 1.
        bool reachesLoop;
        const char *message;
    } cases[] = {
        {"STONE.CFG a FIFO", "STONE.CFG", true, 1, false, ": not a regular file\n"},
        {"palette a FIFO", "STONE.PAL", true, 1, false,
         "Palette file \"STONE.PAL\" cannot be read: not a regular file \n"},
        {"STONE.ERR a FIFO", "STONE.ERR", true, 0, true,
         "Cannot write STONE.ERR: not a regular file\n"},
        {"STONE.ERR a link", "STONE.ERR", false, 0, true, ""},
    };
    for (const auto &c : cases) {
        TempDir dir;
        testsupport::writeScene();
        writeFile("victim", oldBytes);
        // Clears the way, as mkfifo and symlink fail on an existing name. Where there is no such
        // file, remove simply returns false.
        std::filesystem::remove(c.file);
        ASSERT_EQ(c.fifo ? mkfifo(c.file, 0644) : symlink("victim", c.file), 0) << c.what;
        const auto run = host::scripted::runProgram({"STONE.TGA"}, {});
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.scriptRanOut, c.reachesLoop) << c.what;
        if (*c.message != '\0') {
            EXPECT_NE(run.output.find(c.message), std::string::npos)
                << c.what << ": " << run.output;
        } else {
            // Replacing a link is not worth a message, so the output must not mention the file at
            // all.
            EXPECT_EQ(run.output.find("STONE.ERR"), std::string::npos) << run.output;
        }
        EXPECT_EQ(readFile("victim"), oldBytes) << c.what;
        if (c.fifo) {
            struct stat st {};
            EXPECT_TRUE(lstat(c.file, &st) == 0 && S_ISFIFO(st.st_mode)) << c.what;
        } else {
            // The victim's text starts with "th", so "X=" shows that STONE.ERR was written anew,
            // and the next check that it is no longer a link.
            EXPECT_EQ(readFile("STONE.ERR").substr(0, 2), "X=") << c.what;
            EXPECT_FALSE(std::filesystem::is_symlink("STONE.ERR")) << c.what;
        }
    }
}

} // namespace
