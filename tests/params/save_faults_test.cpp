// save_faults_test.cpp -- saves cut short or refused: never half an image, never a stray file
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "files_fixture.h"
#include "machine/machine.h"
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
using Listing = std::vector<std::string>;

const std::string oldImage = "an earlier image that must survive";

enum class Mode { unnamed, namedTemporary };

const char *modeName(Mode mode) {
    return mode == Mode::unnamed ? "unnamed" : "named temporary";
}

// A folder with the test palette loaded, the test image painted and the name STO00.TGA set.
struct SaveScene {
    TempDir dir;
    SaveScene(Mode mode, bool withOldImage) {
        filestest::loadTestPalette();
        filestest::paintTestImage();
        params::setOutputName("STONE.TGA");
        params::wholeFileTestSeams = {mode == Mode::namedTemporary, nullptr};
        params::resetUnfinishedSave();
        if (withOldImage) {
            testsupport::writeFile("STO00.TGA", oldImage);
        }
    }
    ~SaveScene() { params::wholeFileTestSeams = {}; }
};

// Where the save stops, counted in bytes that have reached the file.
std::size_t stopAt = 0;
bool stopByKill = false;

void stopTheProcess(std::size_t bytesSoFar) {
    if (bytesSoFar != stopAt) {
        return;
    }
    if (stopByKill) {
        raise(SIGKILL);
    }
    // What the exit path does on Ctrl+Alt+Delete: drop the unfinished save, then end.
    params::discardUnfinishedSave();
    machine::exit(0);
}

TEST(SaveInterrupted, AProcessEndedMidSaveLeavesTheOldFileOrNothing) {
    for (const Mode mode : {Mode::unnamed, Mode::namedTemporary}) {
        for (const bool withOld : {false, true}) {
            for (const std::size_t at : {std::size_t{18}, std::size_t{786}, std::size_t{307986}}) {
                for (const bool kill : {false, true}) {
                    if (kill && mode == Mode::namedTemporary) {
                        continue; // a killed process cannot tidy up: why unnamed files come first
                    }
                    SaveScene scene(mode, withOld);
                    stopAt = at;
                    stopByKill = kill;
                    params::wholeFileTestSeams.pieceWritten = stopTheProcess;
                    const auto end = testsupport::runInChild([] {
                        params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
                    });
                    params::wholeFileTestSeams.pieceWritten = nullptr;
                    const std::string what = std::string(modeName(mode)) +
                                             (withOld ? ", old" : "") + ", stopped after " +
                                             std::to_string(at) +
                                             (kill ? " by SIGKILL" : " by the exit path");
                    EXPECT_EQ(end.exited, !kill) << what;
                    EXPECT_EQ(end.output, "") << what;
                    if (withOld) {
                        EXPECT_EQ(folderListing(), (Listing{"PAL.BIN", "STO00.TGA"})) << what;
                        EXPECT_EQ(readFile("STO00.TGA"), oldImage) << what;
                    } else {
                        EXPECT_EQ(folderListing(), (Listing{"PAL.BIN"})) << what;
                    }
                }
            }
        }
    }
}

// The emergency exit runs on the keyboard handler's thread while the main thread saves. From
// 0.2 ms up by 15 % each trial, to about 45 ms, the exit meets every stage of a save; counted from
// the end of the first whole save, it meets a later one, and the folder must hold a whole new
// image.
std::atomic<bool> firstSaveDone{false};

TEST(SaveInterrupted, AnEmergencyExitFromAnotherThreadLeavesNoStrayFile) {
    for (const Mode mode : {Mode::unnamed, Mode::namedTemporary}) {
        long micros = 200;
        for (int trial = 0; trial < 40; ++trial, micros = micros * 23 / 20) {
            for (const bool afterASave : {false, true}) {
                const std::string what = std::string(modeName(mode)) + " trial " +
                                         std::to_string(trial) +
                                         (afterASave ? " after a save" : "");
                SaveScene scene(mode, true);
                const auto delay = std::chrono::microseconds(micros);
                const auto end = testsupport::runInChild([delay, afterASave] {
                    std::thread handler([delay, afterASave] {
                        while (afterASave && !firstSaveDone.load()) {
                            std::this_thread::yield();
                        }
                        std::this_thread::sleep_for(delay);
                        params::discardUnfinishedSave();
                        std::fflush(nullptr);
                        std::_Exit(0);
                    });
                    handler.detach();
                    for (;;) {
                        params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
                        firstSaveDone.store(true);
                    }
                });
                ASSERT_TRUE(end.exited) << what;
                EXPECT_EQ(end.output, "") << what;
                ASSERT_EQ(folderListing(), (Listing{"PAL.BIN", "STO00.TGA"})) << what;
                const std::string file = readFile("STO00.TGA");
                if (afterASave || file != oldImage) {
                    std::string why;
                    ASSERT_TRUE(filestest::decodesToImageBuffer("STO00.TGA", why))
                        << what << ": " << why;
                }
            }
        }
    }
}

std::string notSaved(const char *name, const char *reason) {
    return std::string("Image \"") + name + "\" not saved: " + reason + " \n";
}

// A file size limit: with SIGXFSZ ignored the save fails with its message and the program goes on;
// left to its default, the signal ends the process in the middle of the write. Either way the old
// image stands alone.
TEST(SaveFails, AFileSizeLimitKeepsTheOldImage) {
    for (const bool ignored : {true, false}) {
        for (const Mode mode : {Mode::unnamed, Mode::namedTemporary}) {
            const std::string what =
                std::string(modeName(mode)) + (ignored ? ", SIGXFSZ ignored" : ", SIGXFSZ default");
            SaveScene scene(mode, true);
            const auto end = testsupport::runInChild([ignored] {
                signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
                const rlimit noCore{0, 0};
                setrlimit(RLIMIT_CORE, &noCore);
                const rlimit limit{100000, 100000};
                setrlimit(RLIMIT_FSIZE, &limit);
                params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
                std::printf("went on\n");
            });
            if (ignored) {
                EXPECT_EQ(end.output, notSaved("STO00.TGA", "File too large") + "went on\n")
                    << what;
            } else {
                EXPECT_FALSE(end.exited) << what;
                EXPECT_EQ(end.status, SIGXFSZ) << what;
            }
            EXPECT_EQ(folderListing(), (Listing{"PAL.BIN", "STO00.TGA"})) << what;
            EXPECT_EQ(readFile("STO00.TGA"), oldImage) << what;
        }
    }
}

// Runs body in a child with a private mount of a small file system at "disk"; the child prints
// "unavailable" where mounts are not allowed.
testsupport::ChildEnd withSmallDisk(const char *options, unsigned long flags,
                                    const std::function<void()> &body) {
    mkdir("disk", 0755);
    return testsupport::runInChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
            std::printf("unavailable");
            return;
        }
        if (mount("tmpfs", "disk", "tmpfs", 0, options) != 0) {
            std::printf("unavailable");
            return;
        }
        testsupport::writeFile("disk/STO00.TGA", oldImage);
        if (flags != 0 && mount(nullptr, "disk", nullptr, MS_REMOUNT | flags, options) != 0) {
            std::printf("unavailable");
            return;
        }
        body();
        for (const std::string &name : folderListing("disk")) {
            std::printf("[%s %zu]", name.c_str(), readFile("disk/" + name).size());
        }
        std::printf(readFile("disk/STO00.TGA") == oldImage ? " old image kept" : " old image lost");
    });
}

TEST(SaveFails, AFullDiskKeepsTheOldImage) {
    for (const Mode mode : {Mode::unnamed, Mode::namedTemporary}) {
        SaveScene scene(mode, false);
        params::setOutputName("disk/STONE.TGA");
        const auto end = withSmallDisk("size=64k", 0, [] {
            params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
        });
        if (end.output == "unavailable") {
            GTEST_SKIP() << "no private mounts here";
        }
        EXPECT_EQ(end.output, notSaved("disk/STO00.TGA", "No space left on device") +
                                  "[STO00.TGA 34] old image kept")
            << modeName(mode);
    }
}

TEST(SaveFails, AFolderThatCannotTakeTheFileIsReported) {
    SaveScene scene(Mode::unnamed, false);
    testsupport::writeFile("plain", "a file, not a folder");
    const struct {
        const char *argument;
        const char *name;
        const char *reason;
    } cases[] = {
        {"missing/STONE.TGA", "missing/STO00.TGA", "No such file or directory"},
        {"plain/STONE.TGA", "plain/STO00.TGA", "Not a directory"},
        {"missing/deeper/STONE.TGA", "missing/deeper/STO00.TGA", "No such file or directory"},
    };
    for (const auto &c : cases) {
        params::setOutputName(c.argument);
        const auto end = testsupport::runInChild(
            [] { params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8); });
        EXPECT_EQ(end.output, notSaved(c.name, c.reason));
        EXPECT_EQ(folderListing(), (Listing{"PAL.BIN", "plain"}));
    }
    // A folder the user may not write, as an ordinary user whoever runs the tests.
    mkdir("locked", 0555);
    testsupport::giveFolderToOrdinaryUser();
    params::setOutputName("locked/STONE.TGA");
    const auto locked = testsupport::runInChild([] {
        testsupport::becomeOrdinaryUser();
        params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
    });
    EXPECT_EQ(locked.output, notSaved("locked/STO00.TGA", "Permission denied"));
    EXPECT_EQ(folderListing("locked"), Listing{});
    // A read-only file system refuses root too.
    for (const Mode mode : {Mode::unnamed, Mode::namedTemporary}) {
        params::wholeFileTestSeams.namedTemporaryOnly = mode == Mode::namedTemporary;
        params::setOutputName("disk/STONE.TGA");
        const auto end = withSmallDisk("size=1m", MS_RDONLY, [] {
            params::writeTarga(synth::ImageBuffer, params::PaletteTable.levels8);
        });
        if (end.output == "unavailable") {
            GTEST_SKIP() << "no private mounts here";
        }
        EXPECT_EQ(end.output, notSaved("disk/STO00.TGA", "Read-only file system") +
                                  "[STO00.TGA 34] old image kept")
            << modeName(mode);
    }
}

// A streamed file (the batch renderer's exports) that fills the disk half-way leaves the old file
// as it was and no other; one that fits replaces it whole. Both with and without unnamed files.
TEST(SaveFails, AStreamedFileIsWholeOrAbsent) {
    for (const Mode mode : {Mode::unnamed, Mode::namedTemporary}) {
        for (const std::size_t pieces : {std::size_t{3}, std::size_t{40}}) {
            params::wholeFileTestSeams.namedTemporaryOnly = mode == Mode::namedTemporary;
            const auto end = withSmallDisk("size=1m", 0, [pieces] {
                const std::string piece(64 * 1024, 'q');
                int slot = -1;
                int error = params::openStreamedFile("disk/STO00.TGA", slot);
                for (std::size_t i = 0; i < pieces && error == 0; ++i) {
                    error = params::addToStreamedFile(slot, piece.data(), piece.size());
                }
                if (error == 0) {
                    error = params::finishStreamedFile(slot);
                } else {
                    params::dropStreamedFile(slot);
                }
                std::printf("%s:", error == 0 ? "written" : params::fileErrorText(error));
            });
            params::wholeFileTestSeams.namedTemporaryOnly = false;
            if (end.output == "unavailable") {
                GTEST_SKIP() << "no private mounts here";
            }
            EXPECT_EQ(end.output, pieces == 3 ? "written:[STO00.TGA 196608] old image lost"
                                              : "No space left on device:[STO00.TGA 34] old "
                                                "image kept")
                << modeName(mode) << " " << pieces << " pieces";
        }
    }
}

} // namespace
