// child_process.cpp -- fork, exec and the child's output through files
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {
namespace {

// Starts programs or functions in forked children and returns what they printed and how they
// ended. runShell goes through runExecutable, which lets the child write to two temporary files
// and reads them back only after it has ended. runInChild executes a function in the fork itself
// and drains a pipe before waiting. Two further helpers list a folder and pick a chunk out of PNG
// bytes.
std::string slurp(std::FILE *file) {
    std::string text;
    // The child's writes moved the file offset it shares with this process, so reading has to
    // restart at the beginning.
    std::rewind(file);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

} // namespace

Finished runExecutable(const std::string &path, const std::vector<std::string> &args,
                       const std::vector<std::string> &sets,
                       const std::vector<std::string> &unsets) {
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::FILE *in = std::fopen("/dev/null", "r");
        dup2(fileno(in), STDIN_FILENO);
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        // Removals come first, so a name in both lists ends up set.
        for (const std::string &name : unsets) {
            unsetenv(name.c_str());
        }
        for (const std::string &set : sets) {
            // Only the first '=' splits: "A=b=c" sets A to "b=c".
            const std::size_t equals = set.find('=');
            setenv(set.substr(0, equals).c_str(), set.substr(equals + 1).c_str(), 1);
        }
        std::vector<char *> argv{const_cast<char *>(path.c_str())};
        for (const std::string &arg : args) {
            argv.push_back(const_cast<char *>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails; _exit keeps the child from running the parent's exit
        // handlers.
        _exit(127);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    Finished done;
    // A child killed by signal 9 gives 137, as a shell reports it.
    done.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    done.out = slurp(out);
    done.err = slurp(err);
    return done;
}

Finished runShell(const std::string &commandLine) {
    const std::string folder = std::filesystem::path(QUELBOR_RENDER_BINARY).parent_path().string();
    const char *const path = std::getenv("PATH");
    return runExecutable("/bin/sh", {"-c", commandLine},
                         {"PATH=" + folder + ":" + (path == nullptr ? "/usr/bin:/bin" : path)});
}

std::vector<std::string> folderListing(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting makes listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string pngChunk(const std::string &png, const char *type) {
    // Chunks start after the 8-byte PNG signature.
    std::size_t at = 8;
    while (at + 8 <= png.size()) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(png[i]); };
        const std::size_t length = (std::size_t{byte(at)} << 24) | (byte(at + 1) << 16) |
                                   (byte(at + 2) << 8) | byte(at + 3);
        if (png.compare(at + 4, 4, type) == 0) {
            return png.substr(at + 8, length);
        }
        // Length, type and CRC take 4 bytes each: a 13-byte chunk at 8 puts the next at 33.
        at += 12 + length;
    }
    return "";
}

ChildEnd runInChild(const std::function<void()> &body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
    }
    // Text still buffered here would be copied into the child, whose own flush would then add it
    // to the captured output.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[1]);
        body();
        std::fflush(nullptr);
        _exit(0);
    }
    // While the parent held this end open, read would never report end of file.
    close(pipeEnds[1]);
    ChildEnd end;
    char buffer[4096];
    ssize_t n = 0;
    // Reading comes before waitpid because a child facing a full pipe blocks and would never end.
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        end.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    end.exited = WIFEXITED(status);
    // A signal is given as its bare number here, without the 128 that runExecutable adds.
    end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return end;
}

} // namespace testsupport
