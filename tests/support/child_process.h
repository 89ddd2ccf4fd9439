// child_process.h -- running an executable as a user would: arguments, environment, folder
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct Finished {
    int status = -1; // exit status; 128 + the signal for a process a signal ended
    std::string out, err;
};

// Runs path with args in the current folder, with the environment changed by sets ("NAME=value")
// and unsets ("NAME"); standard input is /dev/null.
Finished runExecutable(const std::string &path, const std::vector<std::string> &args,
                       const std::vector<std::string> &sets = {},
                       const std::vector<std::string> &unsets = {});

// Runs a command line through /bin/sh -c, with the folder of the batch renderer first on PATH
// (as an installed quelbor-render would be).
Finished runShell(const std::string &commandLine);

// The names in a folder, hidden ones included, sorted.
std::vector<std::string> folderListing(const std::string &folder = ".");

// The first bytes of the PNG chunk of this type (after its length and type), or "" if none.
std::string pngChunk(const std::string &png, const char *type);

// Runs body in a forked child whose standard output is captured; the child ends with status 0
// when body returns.
struct ChildEnd {
    bool exited = false;
    int status = -1; // exit status, or the signal that ended it
    std::string output;
};
ChildEnd runInChild(const std::function<void()> &body);

} // namespace testsupport
