// save_check.cpp -- quelbor_save_check: this platform's whole-file writes and reads, case by case
//
// The saves must be whole or absent on every platform the program builds for, and the unit tests
// of the file layer need GoogleTest and POSIX, which a cross build has not. This program checks
// the same promises through the file layer's own calls in a scratch folder, and runs wherever the
// core runs (under qemu-user and wine too): a file appears only complete, replaces what stood
// there only then, leaves no temporary behind however the write ends (an exception, the exit
// path, the process killed), and reads back byte for byte. It ends with "N passed, N failed".
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "params/whole_file.h"

namespace savecheck {
namespace {

namespace fs = std::filesystem;

// Bytes that a text-mode write or read would change: CR LF, a lone LF, Ctrl-Z, NUL.
const std::string awkward = std::string("A\r\nB\nC\x1a", 7) + std::string(1, '\0') + "D";

std::string readAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writePlain(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names in the current folder, so that a stray temporary shows.
std::string listing() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto &name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

int save(const char *name, const std::string &bytes) {
    // Two pieces, so that a write cut after the first is a real half file.
    const std::size_t half = bytes.size() / 2;
    const params::FilePiece pieces[] = {{bytes.data(), half},
                                        {bytes.data() + half, bytes.size() - half}};
    return params::writeWholeFile(name, pieces, 2);
}

struct Failure {
    std::string why;
};

void expect(bool holds, const std::string &why) {
    if (!holds) {
        throw Failure{why};
    }
}

void expectError(int got, int want, const char *what) {
    expect(got == want, std::string(what) + ": got " + std::to_string(got) + " (" +
                            params::fileErrorText(got) + "), want " + std::to_string(want));
}

// A fresh, empty current folder for each case.
class CaseFolder {
  public:
    explicit CaseFolder(const fs::path &path) : previous_(fs::current_path()), path_(path) {
        fs::remove_all(path_);
        fs::create_directories(path_);
        fs::current_path(path_);
    }
    ~CaseFolder() {
        std::error_code error;
        fs::current_path(previous_, error);
        // Undo a read-only mark, which would keep the folder from being removed on Windows.
        for (const auto &entry : fs::directory_iterator(path_, error)) {
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
        }
        fs::remove_all(path_, error);
    }
    CaseFolder(const CaseFolder &) = delete;
    CaseFolder &operator=(const CaseFolder &) = delete;

  private:
    fs::path previous_, path_;
};

struct ThrownMidWrite {};

// The child of the killed-process case: ends the process between the two pieces, as a kill would,
// with no clean-up of its own.
int dieMidWrite(const char *folder) {
    fs::current_path(folder);
    params::wholeFileTestSeams.pieceWritten = [](std::size_t) { std::_Exit(3); };
    return save("SAVED.TGA", "the new image, never to be seen whole");
}

// Runs dieMidWrite in a child process on the folder; returns the child's exit status.
int endedChildStatus(const std::string &folder) {
#ifdef _WIN32
    char self[MAX_PATH];
    if (GetModuleFileNameA(nullptr, self, MAX_PATH) == 0) {
        return -1;
    }
    std::string line = std::string("\"") + self + "\" --die-mid-write \"" + folder + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (CreateProcessA(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &child) == 0) {
        return -1;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return static_cast<int>(status);
#else
    // A fork rather than a new program, which an emulator could not start.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        dieMidWrite(folder.c_str());
        std::_Exit(4); // the write ended without reaching its second piece
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

#ifndef _WIN32
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
#endif

// Runs body as an ordinary user: as it stands, or where this process is root (which may write any
// file) in a child that has become nobody in the current folder, handed to it. A failure in the
// child is the case's failure.
void asOrdinaryUser(const std::function<void()> &body) {
#ifdef _WIN32
    body();
#else
    if (::geteuid() != 0) {
        body();
        return;
    }
    expect(::chown(".", nobody, nogroup) == 0, std::string("chown: ") + std::strerror(errno));
    int pipeEnds[2];
    expect(::pipe(pipeEnds) == 0, "pipe");
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string why;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0) {
            why = "could not become nobody";
        } else {
            try {
                body();
            } catch (const Failure &failure) {
                why = failure.why;
            } catch (const std::exception &error) {
                why = error.what();
            }
        }
        if (!why.empty() && ::write(pipeEnds[1], why.data(), why.size()) < 0) {
            std::_Exit(2);
        }
        std::_Exit(why.empty() ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string why;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        why.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    expect(child > 0 && ::waitpid(child, &status, 0) == child, "no child");
    expect(WIFEXITED(status) && WEXITSTATUS(status) == 0,
           why.empty() ? "the child as nobody ended badly" : "as nobody: " + why);
#endif
}

struct Case {
    const char *name;
    std::function<void()> body;
};

std::vector<Case> cases() {
    return {
        {"a new file holds exactly the bytes, and nothing else is left",
         [] {
             expectError(save("NEW.TGA", awkward), 0, "save");
             expect(readAll("NEW.TGA") == awkward, "content differs");
             expect(listing() == "NEW.TGA", "folder holds: " + listing());
         }},
        {"an existing file is replaced whole",
         [] {
             writePlain("OLD.TGA", "the old image, longer than the new one");
             expectError(save("OLD.TGA", awkward), 0, "save");
             expect(readAll("OLD.TGA") == awkward, "content differs");
             expect(listing() == "OLD.TGA", "folder holds: " + listing());
         }},
        {"a file in a subfolder, named with either separator where the platform has two",
         [] {
             fs::create_directory("sub");
             expectError(save("sub/A.TGA", "a"), 0, "save with /");
             expect(readAll("sub/A.TGA") == "a", "content differs");
#ifdef _WIN32
             expectError(save("sub\\B.TGA", "b"), 0, "save with \\");
             expect(readAll("sub/B.TGA") == "b", "content differs");
#endif
         }},
        {"a folder under the name is refused and stays",
         [] {
             fs::create_directory("DIR.TGA");
             expectError(save("DIR.TGA", "x"), EISDIR, "save");
             expect(fs::is_directory("DIR.TGA"), "the folder is gone");
             expect(listing() == "DIR.TGA", "folder holds: " + listing());
         }},
        {"a missing folder is refused",
         [] {
             expectError(save("missing/X.TGA", "x"), ENOENT, "save");
             expect(listing().empty(), "folder holds: " + listing());
         }},
        {"a read-only file is not replaced",
         [] {
             // The rule follows what the user may write: root may write any file.
             asOrdinaryUser([] {
                 writePlain("RO.TGA", "kept");
                 fs::permissions("RO.TGA",
                                 fs::perms::owner_write | fs::perms::group_write |
                                     fs::perms::others_write,
                                 fs::perm_options::remove);
                 expectError(save("RO.TGA", "new"), EACCES, "save");
                 expect(readAll("RO.TGA") == "kept", "the file changed");
                 expect(listing() == "RO.TGA", "folder holds: " + listing());
             });
         }},
        {"a write cut short by an exception leaves the old file and no temporary",
         [] {
             writePlain("CUT.TGA", "old");
             params::wholeFileTestSeams.pieceWritten = [](std::size_t) { throw ThrownMidWrite{}; };
             bool thrown = false;
             try {
                 save("CUT.TGA", awkward);
             } catch (const ThrownMidWrite &) {
                 thrown = true;
             }
             params::wholeFileTestSeams.pieceWritten = nullptr;
             expect(thrown, "the seam was never reached");
             expect(readAll("CUT.TGA") == "old", "the old file changed");
             expect(listing() == "CUT.TGA", "folder holds: " + listing());
         }},
        {"the exit path during a write cancels it and removes the temporary",
         [] {
             writePlain("EXIT.TGA", "old");
             params::wholeFileTestSeams.pieceWritten = [](std::size_t) {
                 params::discardUnfinishedSave();
             };
             const int error = save("EXIT.TGA", awkward);
             params::wholeFileTestSeams.pieceWritten = nullptr;
             // Any later write makes no temporary: it is refused, or goes whole to a free name.
             const int again = save("OTHER.TGA", "x");
             params::resetUnfinishedSave();
             expectError(error, ECANCELED, "save");
             expect(readAll("EXIT.TGA") == "old", "the old file changed");
             expect(again == ECANCELED || again == 0, "a later save: " + std::to_string(again));
             expect(listing() == (again == 0 ? "EXIT.TGA OTHER.TGA" : "EXIT.TGA"),
                    "folder holds: " + listing());
         }},
        {"a process ended in the middle of a write leaves the old file and no temporary",
         [] {
             writePlain("SAVED.TGA", "old");
             const int status = endedChildStatus(fs::absolute(".").string());
             expect(status == 3, "the child ended with " + std::to_string(status));
             expect(readAll("SAVED.TGA") == "old", "the old file changed");
             expect(listing() == "SAVED.TGA", "folder holds: " + listing());
         }},
        {"a regular file reads back byte for byte, up to the limit",
         [] {
             writePlain("IN.BIN", awkward);
             std::string bytes;
             expectError(params::readFileStart("IN.BIN", bytes, 1000), 0, "read");
             expect(bytes == awkward, "content differs");
             expectError(params::readFileStart("IN.BIN", bytes, 4), 0, "read of 4");
             expect(bytes == awkward.substr(0, 4), "the limit was not kept");
         }},
        {"reading a folder or a missing file fails with its reason",
         [] {
             fs::create_directory("DIR");
             std::string bytes = "stale";
             expectError(params::readFileStart("DIR", bytes, 10), EISDIR, "a folder");
             expectError(params::readFileStart("NONE", bytes, 10), ENOENT, "a missing file");
             expect(bytes.empty(), "bytes left from before");
         }},
        {"an append adds to the end, and makes a missing file",
         [] {
             expectError(params::appendLine("LOG.TXT", "one\r\n", 5), 0, "first append");
             expectError(params::appendLine("LOG.TXT", "two\r\n", 5), 0, "second append");
             expect(readAll("LOG.TXT") == "one\r\ntwo\r\n", "content: " + readAll("LOG.TXT"));
             expect(listing() == "LOG.TXT", "folder holds: " + listing());
         }},
    };
}

fs::path scratchFolder() {
    for (int attempt = 0;; ++attempt) {
        const fs::path path =
            fs::temp_directory_path() /
            ("quelbor-save-check-" + std::to_string(std::rand()) + "-" + std::to_string(attempt));
        if (fs::create_directory(path)) {
            return path;
        }
    }
}

int run() {
    const fs::path scratch = scratchFolder();
    int passed = 0, failed = 0, index = 0;
    for (const Case &c : cases()) {
        std::string why;
        try {
            const CaseFolder folder(scratch / std::to_string(index++));
            c.body();
        } catch (const Failure &failure) {
            why = failure.why;
        } catch (const std::exception &error) {
            why = error.what();
        }
        params::wholeFileTestSeams = {};
        if (why.empty()) {
            ++passed;
            std::printf("ok    %s\n", c.name);
        } else {
            ++failed;
            std::printf("FAIL  %s: %s\n", c.name, why.c_str());
        }
    }
    std::error_code error;
    fs::remove_all(scratch, error);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

} // namespace
} // namespace savecheck

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--die-mid-write") == 0) {
        return savecheck::dieMidWrite(argv[2]);
    }
    if (argc != 1) {
        std::fputs("Usage: quelbor_save_check\n", stderr);
        return 2;
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return savecheck::run();
}
