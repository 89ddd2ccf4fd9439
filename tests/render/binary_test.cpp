// binary_test.cpp -- quelbor-render and QUELBOR_STONE as a user meets them: messages, statuses
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <thread>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using testsupport::Finished;
using testsupport::readFile;
using testsupport::runExecutable;
using testsupport::TempDir;

// Finished carries the exit status and the two output streams apart, so a test can demand that one
// of them stays empty. File names in the arguments are mostly relative, so tests that read or
// write files create their TempDir first.
Finished render(const std::vector<std::string> &args) {
    return runExecutable(QUELBOR_RENDER_BINARY, args);
}

struct BadCase {
    std::vector<std::string> args;
    std::string says; // the line after "quelbor-render: "
};

TEST(RenderBinary, BadOptionsSayWhatIsWrongAndEndWithStatusTwo) {
    // These three texts are the tails shared by many messages. viewRule starts with the closing
    // quote of the quoted value, so its rows leave that quote out, while the stone and size rows
    // write it themselves.
    const std::string stoneRule = "a stone number is a whole number from 0 to 1573039";
    const std::string sizeRule =
        "WxH, two whole numbers from 1 to 16384 (width and height in pixels)";
    const std::string viewRule =
        "\": six numbers X,Y,Z,PHI,THE,ZOOM separated by commas, as STONE.LOG records them";
    // Some values are chosen to slip through a loose parser. 4294967297 is 2^32 + 1 and would wrap
    // to 1 in 32 bits; 1e39 is beyond the largest float, about 3.4e38; " 5" and "+2" are forms the
    // strtol family accepts; nan fails every ordered comparison, so a test for "too small" or "too
    // large" alone would let it pass. "./x/../m.png" must match "m.png" although no folder x
    // exists.
    const std::vector<BadCase> cases = {
        {{}, "no output name: give OUT, a file name ending in .TGA or .PNG"},
        {{"a.tga", "b.tga"}, "more than one output name (\"a.tga\", \"b.tga\")"},
        {{"a.bmp"}, "output name \"a.bmp\": it must end in .TGA or .PNG (either case)"},
        {{"STONE"}, "output name \"STONE\": it must end in .TGA or .PNG (either case)"},
        {{"out/.png"}, "output name \"out/.png\": a file name is needed before the extension"},
        {{"--bogus", "a.tga"}, "unknown option --bogus"},
        {{"-s", "1", "a.tga"}, "unknown option -s"},
        {{"--preview=yes", "a.tga"}, "--preview takes no value"},
        {{"--preview", "--preview", "a.tga"}, "--preview is given more than once"},
        {{"--scale", "2", "--scale=2", "a.tga"}, "--scale is given more than once"},
        {{"a.tga", "--scale"}, "--scale needs a value"},
        {{"a.tga", "--config"}, "--config needs a value"},
        {{"--config=", "a.tga"}, "--config needs a file name"},
        {{"--stone", "-1", "a.tga"}, "--stone \"-1\": " + stoneRule},
        {{"--stone", "1573040", "a.tga"}, "--stone \"1573040\": " + stoneRule},
        {{"--stone", "4294967297", "a.tga"}, "--stone \"4294967297\": " + stoneRule},
        {{"--stone", "12a", "a.tga"}, "--stone \"12a\": " + stoneRule},
        {{"--stone", "1e3", "a.tga"}, "--stone \"1e3\": " + stoneRule},
        {{"--stone", " 5", "a.tga"}, "--stone \" 5\": " + stoneRule},
        {{"--stone=", "a.tga"}, "--stone \"\": " + stoneRule},
        {{"--view", "1,2,3,4,5", "a.tga"}, "--view \"1,2,3,4,5" + viewRule},
        {{"--view", "1,2,3,4,5,6,7", "a.tga"}, "--view \"1,2,3,4,5,6,7" + viewRule},
        {{"--view", "1,2,3,4,5,", "a.tga"}, "--view \"1,2,3,4,5," + viewRule},
        {{"--view", "1,2,3,4,5,x", "a.tga"}, "--view \"1,2,3,4,5,x" + viewRule},
        {{"--view", "1,2,3,4, 5,6", "a.tga"}, "--view \"1,2,3,4, 5,6" + viewRule},
        {{"--view", "1,2,3,4,5,1e39", "a.tga"}, "--view \"1,2,3,4,5,1e39" + viewRule},
        {{"--scale", "0", "a.tga"}, "--scale \"0\": a whole number from 1 to 8"},
        {{"--scale", "9", "a.tga"}, "--scale \"9\": a whole number from 1 to 8"},
        {{"--scale", "1.5", "a.tga"}, "--scale \"1.5\": a whole number from 1 to 8"},
        {{"--scale", "+2", "a.tga"}, "--scale \"+2\": a whole number from 1 to 8"},
        {{"--threads", "0", "a.tga"}, "--threads \"0\": a whole number from 1 to 256"},
        {{"--threads", "257", "a.tga"}, "--threads \"257\": a whole number from 1 to 256"},
        {{"--threads", "two", "a.tga"}, "--threads \"two\": a whole number from 1 to 256"},
        // A control byte in any message's own text is escaped, as in the file messages.
        {{"o\x1B[31m"}, "output name \"o\\x1B[31m\": it must end in .TGA or .PNG (either case)"},
        {{"a.tga", "\n.tga"}, "more than one output name (\"a.tga\", \"\\x0A.tga\")"},
        {{"d\a/.png"}, "output name \"d\\x07/.png\": a file name is needed before the extension"},
        {{"--\x1B]0;x", "a.tga"}, "unknown option --\\x1B]0;x"},
        {{"--stone", "5\n", "a.tga"}, "--stone \"5\\x0A\": " + stoneRule},
        {{"--view=1,2,3,4,5,\r", "a.tga"}, "--view \"1,2,3,4,5,\\x0D" + viewRule},
        {{"--scale", "\x7F", "a.tga"}, "--scale \"\\x7F\": a whole number from 1 to 8"},
        {{"--threads", "\t", "a.tga"}, "--threads \"\\x09\": a whole number from 1 to 256"},
        {{"--size", "0x5", "a.tga"}, "--size \"0x5\": " + sizeRule},
        {{"--size", "16385x5", "a.tga"}, "--size \"16385x5\": " + sizeRule},
        {{"--size", "640", "a.tga"}, "--size \"640\": " + sizeRule},
        {{"--size", "64x-4", "a.tga"}, "--size \"64x-4\": " + sizeRule},
        {{"--tile", "--size", "64x32", "a.tga"}, "--tile --size 64x32: a tile is square (WxW)"},
        {{"--tile", "--preview", "a.tga"}, "--tile and --preview: a tile is always a full render"},
        {{"--tile", "--scale", "2", "a.tga"},
         "--tile and --scale: a tile's fineness is its size (give it with --size)"},
        {{"--tile=1", "a.tga"}, "--tile takes no value"},
        {{"--tile", "--view", "0.5,0.5,1.01,0,0,1", "a.tga"},
         "--tile at Z = 1.01: the stone lies at 0 <= Z <= 1, so the tile would be empty"},
        {{"--tile", "--view", "0.5,0.5,nan,0,0,1", "a.tga"},
         "--tile at Z = nan: the stone lies at 0 <= Z <= 1, so the tile would be empty"},
        {{"--height", "h.tga", "a.tga"},
         "--height \"h.tga\": a file name ending in .PNG (either case) is needed"},
        {{"--normal", "dir/.png", "a.tga"},
         "--normal \"dir/.png\": a file name ending in .PNG (either case) is needed"},
        {{"--normal-strength", "2", "a.tga"}, "--normal-strength is given without --normal"},
        {{"--normal-y", "up", "a.tga"}, "--normal-y is given without --normal"},
        {{"--normal", "n.png", "--normal-strength", "-1", "a.tga"},
         "--normal-strength \"-1\": a number from 0 to 100"},
        {{"--normal", "n.png", "--normal-strength", "nan", "a.tga"},
         "--normal-strength \"nan\": a number from 0 to 100"},
        {{"--normal", "n.png", "--normal-y", "left", "a.tga"},
         "--normal-y \"left\": up (OpenGL's convention) or down (DirectX's)"},
        {{"--height", "a.png", "a.png"},
         "\"a.png\" names the same file as \"a.png\": the image and each map need a file of their "
         "own"},
        {{"--height", "m.png", "--normal", "./x/../m.png", "a.tga"},
         "\"./x/../m.png\" names the same file as \"m.png\": the image and each map need a file "
         "of their own"},
    };
    TempDir dir;
    // With a good scene in place, a missing configuration cannot be the reason for a failure.
    testsupport::writeScene();
    for (const BadCase &c : cases) {
        const Finished done = render(c.args);
        std::string line;
        // Brackets around each argument keep empty ones and stray blanks visible in a failure
        // report.
        for (const std::string &arg : c.args) {
            line += " [" + arg + "]";
        }
        EXPECT_EQ(done.status, 2) << line;
        // The whole of standard error is compared, so a second complaint would fail too. The hint
        // about --help belongs to status 2; the messages for statuses 3 and 4 below end without
        // it.
        EXPECT_EQ(done.err,
                  "quelbor-render: " + c.says + "\nTry 'quelbor-render --help' for the options.\n")
            << line;
        EXPECT_EQ(done.out, "") << line;
    }
    // Most rows name a valid output, so this also shows that a refused command line creates no
    // image or map.
    EXPECT_EQ(testsupport::folderListing(), (std::vector<std::string>{"STONE.CFG", "STONE.PAL"}));
}

TEST(RenderBinary, HelpPrintsTheUsage) {
    // --help wins even over an earlier bad value: "--threads x" alone would end with status 2.
    const Finished done = render({"--threads", "x", "--help"});
    EXPECT_EQ(done.status, 0);
    // rfind with position 0 can match at the very start or not at all, so a result of 0 means that
    // the output begins with this text.
    EXPECT_EQ(done.out.rfind("Usage: quelbor-render [--config FILE] [--stone N] "
                             "[--view X,Y,Z,PHI,THE,ZOOM] [--preview] [--scale K] [--size WxH] "
                             "[--tile] [--height FILE.PNG] [--normal FILE.PNG] "
                             "[--normal-strength S] [--normal-y up|down] [--threads N] OUT\n",
                             0),
              0u)
        << done.out;
    EXPECT_NE(done.out.find("Exit status"), std::string::npos);
    EXPECT_EQ(done.err, "");
}

// The stone number a script reads, or the usage, lost to a full standard output: status 5, no
// image.
TEST(RenderBinary, AnUnwritableStandardOutputEndsWithStatusFive) {
    TempDir dir;
    testsupport::writeScene();
    // Every write to /dev/full fails with ENOSPC, which gives the message its last words. A shell
    // is needed for the redirection.
    for (const char *line :
         {"quelbor-render a.tga >/dev/full", "quelbor-render --help >/dev/full"}) {
        const Finished done = testsupport::runShell(line);
        EXPECT_EQ(done.status, 5) << line;
        EXPECT_EQ(done.err,
                  "quelbor-render: standard output cannot be written: No space left on device\n")
            << line;
    }
    EXPECT_EQ(testsupport::folderListing(), (std::vector<std::string>{"STONE.CFG", "STONE.PAL"}));
}

// Under valgrind's full leak check: --threads N starts N threads, and all are joined at the end.
TEST(RenderBinary, CleanUnderValgrindsFullLeakCheck) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "valgrind cannot run a sanitized build";
#endif
    // system returns the shell's status, which is not 0 when the command is not found; the test is
    // then skipped, not failed.
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "valgrind is not installed";
    }
    TempDir dir;
    testsupport::writeScene();
    for (const char *threads : {"1", "3"}) {
        // Status 9 marks an error found by valgrind and is none of the statuses these tests expect
        // from the program itself. With -q valgrind prints nothing unless it finds something, so
        // standard error can be required to be empty.
        const Finished done = runExecutable(
            "/bin/sh", {"-c", std::string("valgrind -q --leak-check=full --error-exitcode=9 ") +
                                  QUELBOR_RENDER_BINARY + " --threads " + threads +
                                  " --preview --stone 5 a.tga"});
        EXPECT_EQ(done.status, 0) << threads << " threads:\n" << done.err;
        EXPECT_EQ(done.err, "") << threads;
    }
}

TEST(RenderBinary, UnreadableInputsEndWithStatusThree) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // On Linux a folder can be opened for reading and fails at the first read, so this case needs
    // more than a check that the file opened.
    std::filesystem::create_directory("folder.cfg");
    std::filesystem::create_directory("scene");
    // The current folder gets no STONE.CFG of its own, which is what makes the first case fail.
    testsupport::writeFile("scene/STONE.CFG", testsupport::configText({}));
    testsupport::writeFile("STONE.PAL", testsupport::rampPalette()); // not the config's folder
    const std::vector<Case> cases = {
        {{"a.tga"}, "cannot read \"STONE.CFG\": No such file or directory"},
        {{"--config", "no/such.cfg", "a.tga"},
         "cannot read \"no/such.cfg\": No such file or directory"},
        {{"--config", "folder.cfg", "a.tga"}, "cannot read \"folder.cfg\": Is a directory"},
        {{"--stone", "5", "--config", "scene/STONE.CFG", "a.tga"},
         "cannot read the palette file \"STONE.PAL\" named in \"scene/STONE.CFG\": No such file "
         "or directory"},
    };
    for (const Case &c : cases) {
        const Finished done = render(c.args);
        EXPECT_EQ(done.status, 3) << c.says;
        EXPECT_EQ(done.err, "quelbor-render: " + c.says + "\n");
        // Checked after every case, so that an image left by one is not blamed on a later one.
        EXPECT_FALSE(std::filesystem::exists("a.tga"));
    }
}

TEST(RenderBinary, ImagesThatCannotBeWrittenEndWithStatusFourAndLeaveNothing) {
    TempDir dir;
    testsupport::writeScene();
    // A plain file used as a folder gives "Not a directory", while the two folders that bear
    // output names give "Is a directory".
    testsupport::writeFile("plain", "a file, not a folder");
    std::filesystem::create_directory("taken.tga");
    std::filesystem::create_directory("taken.png");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // A map that cannot be written keeps the image from being written too.
    for (const Case &c : {
             // The type name is spelled out in each row because a range-for over a braced list
             // cannot deduce the element type from bare braces.
             Case{{"missing/a.tga"},
                  "image \"missing/a.tga\" not written: No such file or directory"},
             Case{{"plain/a.png"}, "image \"plain/a.png\" not written: Not a directory"},
             Case{{"taken.tga"}, "image \"taken.tga\" not written: Is a directory"},
             Case{{"--height", "missing/h.png", "a.tga"},
                  "height map \"missing/h.png\" not written: No such file or directory"},
             Case{{"--height", "h.png", "--normal", "taken.png", "a.tga"},
                  "normal map \"taken.png\" not written: Is a directory"},
         }) {
        // A fixed stone goes in front of each row's arguments, so no run depends on the clock.
        std::vector<std::string> args{"--stone", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Finished done = render(args);
        EXPECT_EQ(done.status, 4) << c.says;
        EXPECT_EQ(done.err, "quelbor-render: " + c.says + "\n");
    }
    // h.png must be missing as well: in the last case the height map could be written, but the
    // normal map could not, and then nothing may stay.
    EXPECT_EQ(
        testsupport::folderListing(),
        (std::vector<std::string>{"STONE.CFG", "STONE.PAL", "plain", "taken.png", "taken.tga"}));
    // The folders must also be empty, since a temporary file or the image itself could have ended
    // up inside them.
    EXPECT_TRUE(std::filesystem::is_empty("taken.tga"));
    EXPECT_TRUE(std::filesystem::is_empty("taken.png"));
}

TEST(RenderBinary, WithoutAStoneTheClockPicksOneAndItsNumberIsPrinted) {
    TempDir dir;
    testsupport::writeScene();
    const Finished done = render({"a.tga"});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.err, ""); // no progress bar: standard error is not a terminal
    unsigned stone = 0;
    char end = 0;
    // The result 2 means that both the number and the character after it were read. %c does not
    // skip blanks, so end is the very next character, and the check for a newline rules out
    // anything stuck to the number.
    ASSERT_EQ(std::sscanf(done.out.c_str(), "Creating stone ...\nStone %u%c", &stone, &end), 2)
        << done.out;
    EXPECT_LT(stone, 1573040u);
    EXPECT_EQ(end, '\n');
    // That number makes that stone again.
    const Finished again = render({"--stone", std::to_string(stone), "b.tga"});
    ASSERT_EQ(again.status, 0) << again.err;
    // With --stone given, the number is not printed again.
    EXPECT_EQ(again.out, "Creating stone ...\n");
    // Byte equality shows that the printed number alone fixes the image; nothing else from the
    // clock may enter it.
    EXPECT_EQ(readFile("a.tga"), readFile("b.tga"));
}

// At scale 2 the TGA is the program's layout with 1280x960 in its header; the PNG, decoded by
// ImageMagick, shows through its palette exactly the colours of the TGA's indices through its map.
TEST(RenderBinary, PngAndTgaHoldTheSameImage) {
    TempDir dir;
    testsupport::writeScene();
    ASSERT_EQ(render({"--stone", "123", "--scale", "2", "a.tga"}).status, 0);
    // The capital extension also shows that the format is chosen without regard to case.
    ASSERT_EQ(render({"--stone", "123", "--scale", "2", "a.PNG"}).status, 0);
    const std::string tga = readFile("a.tga");
    const std::size_t pixels = 1280 * 960;
    // An 18-byte header, a map of 256 entries of 3 bytes (768), then one index byte per pixel.
    ASSERT_EQ(tga.size(), 18 + 768 + pixels);
    // Sizes are stored low byte first: 00 05 is 0x0500 = 1280 and C0 03 is 0x03C0 = 960. Before
    // them, 00 01 is the map length 256 and 0x18 its 24 bits per entry; after them come 8 bits per
    // pixel and 0x20 for rows from the top. The length 18 must be passed, as the text would
    // otherwise end at its first zero byte.
    EXPECT_EQ(tga.substr(0, 18), std::string("\x00\x01\x01\x00\x00\x00\x01\x18\x00\x00\x00\x00"
                                             "\x00\x05\xC0\x03\x08\x20",
                                             18));
    const std::string png = readFile("a.PNG");
    const std::string header = testsupport::pngChunk(png, "IHDR");
    ASSERT_EQ(header.size(), 13u);
    // PNG stores the high byte first, so the same 1280 and 960 read 00 00 05 00 and 00 00 03 C0.
    EXPECT_EQ(header.substr(0, 8), std::string("\x00\x00\x05\x00\x00\x00\x03\xC0", 8));
    EXPECT_EQ(header[8], 8); // bits per index
    EXPECT_EQ(header[9], 3); // colour type: indexed
    const std::string palette = testsupport::pngChunk(png, "PLTE");
    ASSERT_EQ(palette.size(), 768u);
    for (int i = 0; i < 256 * 3; i += 3) {
        // The TGA's map holds blue, green, red; the PNG's palette red, green, blue.
        const std::string rgb{tga[18 + i + 2], tga[18 + i + 1], tga[18 + i]};
        EXPECT_EQ(palette.substr(i, 3), rgb) << "entry " << i / 3;
    }
    EXPECT_EQ(testsupport::pngChunk(png, "tRNS"), "");

    // The rgb format has no header: three bytes per pixel, row by row, so pixel p starts at byte 3
    // * p.
    ASSERT_EQ(testsupport::runShell("convert a.PNG -depth 8 rgb:decoded.rgb").status, 0);
    const std::string decoded = readFile("decoded.rgb");
    ASSERT_EQ(decoded.size(), 3 * pixels);
    std::size_t differing = 0;
    int colours[256] = {};
    for (std::size_t p = 0; p < pixels; ++p) {
        // Plain char may be signed; without the cast an index above 127 would turn negative and
        // reach outside the arrays.
        const auto index = static_cast<unsigned char>(tga[18 + 768 + p]);
        colours[index] = 1;
        const char *entry = tga.data() + 18 + 3 * index;
        const char expected[3] = {entry[2], entry[1], entry[0]};
        // Differences are counted, not expected one by one, so a bad image gives one failure
        // instead of up to 1,228,800.
        differing += decoded.compare(3 * p, 3, expected, 3) != 0 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u);
    // Each entry of colours is 0 or 1, so the sum is the number of distinct indices in the image.
    int used = 0;
    for (const int c : colours) {
        used += c;
    }
    EXPECT_GT(used, 20); // a real render, not a blank
}

// quelbor-render with its standard error on a terminal: what it shows there, and how long it ran.
struct OnTerminal {
    // Stays -1 unless the child exits by itself, so death by a signal never looks like a real
    // status.
    int status = -1;
    std::string shown;
    double seconds = 0;
};

// Held: 0.2 s after "Creating stone" (the render under way: a scale 3 render on one thread takes
// over a second here), the process is stopped for 1.2 s, so that the render outlasts the bar's
// quiet second however fast the machine.
OnTerminal renderOnTerminal(const std::vector<std::string> &args, bool held = false) {
    OnTerminal result;
    const auto start = std::chrono::steady_clock::now();
    int terminal = -1;
    // Pending stdio output is flushed before the fork, so the child does not get a copy of it.
    std::fflush(nullptr);
    // The child gets the new terminal as its standard input, output and error at once. shown
    // therefore mixes both output streams, and the terminal turns each \n into \r\n.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        // argv[0] is the program's own path. execv wants pointers to non-const char, hence the
        // casts; the strings in args outlive the call.
        std::vector<char *> argv{const_cast<char *>(QUELBOR_RENDER_BINARY)};
        for (const std::string &arg : args) {
            argv.push_back(const_cast<char *>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(QUELBOR_RENDER_BINARY, argv.data());
        // Reached just when execv fails. _exit leaves at once, so the forked copy of the test
        // program runs no exit handlers and no further tests.
        _exit(127);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) {
            break; // EIO once the child has ended
        }
        result.shown.append(buffer, static_cast<std::size_t>(n));
        // The search runs over all the text so far, because one read may end in the middle of the
        // line.
        if (held && result.shown.find("Creating stone ...\r\n") != std::string::npos) {
            // Cleared first, so the process is stopped just once though the text stays in shown.
            held = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // The child is reaped only after the loop, so its number cannot pass to another
            // process before these signals. SIGCONT must follow, or the next read could wait for
            // ever on a stopped child.
            kill(child, SIGSTOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            kill(child, SIGCONT);
        }
    }
    int raw = 0;
    // Waiting comes after the terminal has been read to its end; a child with much to print could
    // otherwise block on a full terminal buffer and never exit.
    waitpid(child, &raw, 0);
    close(terminal);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// The bar is drawn only on a terminal (a file gets nothing: see the test above) and only once a
// render has run for about a second; it ends complete, on a line of its own.
TEST(RenderBinary, AProgressBarOnATerminalForLongRendersOnly) {
    TempDir dir;
    testsupport::writeScene();
    const OnTerminal quick = renderOnTerminal({"--stone", "1", "--preview", "quick.tga"});
    ASSERT_EQ(quick.status, 0);
    // An exact match, so not even one drawing of the bar is allowed in a quick render.
    EXPECT_EQ(quick.shown, "Creating stone ...\r\n");
    const OnTerminal slow = renderOnTerminal(
        {"--stone", "1", "--scale", "3", "--threads", "1", "slow.tga"}, /*held=*/true);
    ASSERT_EQ(slow.status, 0);
    EXPECT_NE(slow.shown.find("\rrendering ["), std::string::npos) << slow.shown;
    // Scale 3 of the 480 rows is 1440, and the closing \r\n shows the bar leaving the cursor on a
    // new line.
    EXPECT_NE(slow.shown.find("] 100% (1440 of 1440 rows)\r\n"), std::string::npos) << slow.shown;
}

// The variable is checked before anything is read, written or opened.
TEST(StoneChoice, BadQuelborStoneValuesEndWithStatusOneBeforeTheWindow) {
    TempDir dir;
    testsupport::writeScene();
    // 4294967296 is 2^32 and would wrap to 0 in 32 bits; the last value is too large even for 64
    // bits. An empty value counts as a bad number, not as an unset variable.
    for (const char *value : {"", "-1", "1573040", "abc", "12 ", " 12", "+5", "1e3", "0x10", "1.0",
                              "4294967296", "99999999999999999999"}) {
        const Finished done =
            runExecutable(QUELBOR_BINARY, {"STONE.TGA"}, {std::string("QUELBOR_STONE=") + value},
                          {"DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(done.status, 1) << value;
        // This program reports on standard output, with a blank before the newline, and leaves
        // standard error empty; quelbor-render does the reverse.
        EXPECT_EQ(done.out,
                  std::string("QUELBOR_STONE=\"") + value +
                      "\" refused: a stone number is a whole number from 0 to 1573039 \n");
        EXPECT_EQ(done.err, "");
    }
    // STONE.TGA, named on the command line, must not have been created.
    EXPECT_EQ(testsupport::folderListing(), (std::vector<std::string>{"STONE.CFG", "STONE.PAL"}));
}

} // namespace

namespace {

// ImageMagick's decoding of a PNG as raw samples ("gray" 16-bit big-endian, or "rgb" 8-bit).
std::string decoded(const std::string &png, const std::string &as) {
    const std::string out = png + ".raw";
    const auto done = testsupport::runShell("convert " + png + " -endian MSB " + as + ":" + out);
    // An ASSERT cannot be used in a function that returns a value, so a failed conversion is noted
    // here and the callers' size checks end the test.
    EXPECT_EQ(done.status, 0) << done.err;
    return readFile(out);
}

// An odd size on a finer grid, with both maps, read back by ImageMagick: the TGA carries the
// size, the height's high byte is the index, the field's outside is flat, and --size 640Kx480K
// is the --scale K image.
TEST(RenderBinary, SizesAndMapsReadBackByAnIndependentReader) {
    TempDir dir;
    testsupport::writeScene();
    const std::vector<std::string> view{"--stone", "99", "--view", "0.3,-0.5,0.5,0.2,0.9,0.8"};
    // Takes its list by value and puts the stone and the view in front of it, so that the three
    // renders differ just in the options given at the call.
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), view.begin(), view.end());
        return more;
    };
    const Finished done = render(with(
        {"--size", "301x77", "--scale", "3", "--height", "h.png", "--normal", "n.png", "a.tga"}));
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.err, "");
    const std::string tga = readFile("a.tga");
    const std::size_t pixels = 301 * 77;
    ASSERT_EQ(tga.size(), 18 + 768 + pixels);
    // Bytes 12 to 15 are width and height, low byte first: 2D 01 is 0x012D = 301 and 4D 00 is 77.
    EXPECT_EQ(tga.substr(12, 4), std::string("\x2D\x01\x4D\x00", 4));
    const std::string heights = decoded("h.png", "gray");
    const std::string normals = decoded("n.png", "rgb");
    ASSERT_EQ(heights.size(), 2 * pixels);
    ASSERT_EQ(normals.size(), 3 * pixels);
    std::size_t differing = 0;
    std::size_t outside = 0;
    std::size_t tilted = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
        // A height takes two bytes, high byte first, so byte 2 * p is the high half of sample p
        // and must equal that pixel's index in the TGA.
        differing += heights[2 * p] != tga[18 + 768 + p] ? 1 : 0;
        const std::string normal = normals.substr(3 * p, 3);
        // 80 80 FF encodes a normal pointing straight out of the surface, with x and y at their
        // middle value.
        tilted += normal != "\x80\x80\xFF" ? 1 : 0;
        // A height whose two bytes are both zero is counted as lying outside the field.
        if (heights.compare(2 * p, 2, std::string(2, '\0')) == 0) {
            ++outside;
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(outside, pixels / 4); // the view is centred on the field's edge at y = -0.5
    EXPECT_GT(tilted, pixels / 4);
    // The outside, away from the edge, is flat.
    const auto zero = [&](int r, int c) {
        return r < 0 || r >= 77 || c < 0 || c >= 301 ||
               heights.compare(2 * (r * 301 + c), 2, std::string(2, '\0')) == 0;
    };
    std::size_t flatOutside = 0;
    for (int r = 0; r < 77; ++r) {
        for (int c = 0; c < 301; ++c) {
            // A slope taken from neighbours can tilt a zero sample beside the edge, so a flat
            // normal is demanded just where the sample and its four neighbours are all zero.
            if (zero(r, c) && zero(r - 1, c) && zero(r + 1, c) && zero(r, c - 1) &&
                zero(r, c + 1)) {
                EXPECT_EQ(normals.substr(3 * (r * 301 + c), 3), "\x80\x80\xFF");
                ++flatOutside;
            }
        }
    }
    // Without this the loop above would also pass if it had found no sample to check.
    EXPECT_GT(flatOutside, pixels / 5);

    ASSERT_EQ(render(with({"--size", "1280x960", "--scale", "2", "b.tga"})).status, 0);
    ASSERT_EQ(render(with({"--scale", "2", "c.tga"})).status, 0);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two files of over a megabyte
    // each.
    EXPECT_TRUE(readFile("b.tga") == readFile("c.tga"));
}

} // namespace

namespace {

// A write that fails half-way (the file size limit, its signal set aside) leaves no file at all,
// of the image or of any map, whichever file it meets first.
TEST(RenderBinary, AnExportCutShortLeavesNoFile) {
    TempDir dir;
    testsupport::writeScene();
    // The shell counts the limit in blocks of 512 or 1024 bytes, so it is 200 or 400 KB. The TGA
    // alone needs 786 + 1200 * 900 = 1,080,786 bytes and passes either. An ignored signal stays
    // ignored in the programs a shell starts, so the write fails with an error instead of killing
    // the process.
    const Finished done = testsupport::runShell(
        "ulimit -f 400; trap '' XFSZ; quelbor-render --stone 7 --size 1200x900 --height h.png "
        "--normal n.png a.tga");
    EXPECT_EQ(done.status, 4) << done.err;
    // Just the end of the message is sought, since which of the three files fails first is left
    // open.
    EXPECT_NE(done.err.find("not written: File too large"), std::string::npos) << done.err;
    EXPECT_EQ(testsupport::folderListing(), (std::vector<std::string>{"STONE.CFG", "STONE.PAL"}));
}

} // namespace
