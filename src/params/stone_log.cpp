// stone_log.cpp -- the save log's line, added at the log's end
#include "params/stone_log.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "params/printable.h"
#include "params/view_text.h"
#include "params/whole_file.h"

namespace params {
namespace {

// Characters a POSIX shell takes literally in a word.
bool plainWord(const std::string &word) {
    if (word.empty()) {
        return false;
    }
    for (const char c : word) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || std::strchr("_./-+=,:@%", c) != nullptr;
        if (!plain) {
            return false;
        }
    }
    return true;
}

// One shell word that stands for text exactly, for any POSIX shell. Single quotes keep everything
// but a single quote (written '\''). A control byte (a line feed would split the log's line) is
// written as an octal escape of printf inside a command substitution, which strips trailing line
// feeds only: the words written here end in a file name's extension.
std::string shellWord(const std::string &text) {
    if (plainWord(text)) {
        return text;
    }
    bool control = false;
    for (const char c : text) {
        control = control || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    }
    std::string word;
    if (!control) {
        word = "'";
        for (const char c : text) {
            word += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return word + "'";
    }
    word = "\"$(printf '";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\'' || c == '\\' || c == '%') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            word += escape;
        } else {
            word += c;
        }
    }
    return word + "')\"";
}

std::string configPath() {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr) {
        return "STONE.CFG";
    }
    return std::string(folder) + (std::strcmp(folder, "/") == 0 ? "" : "/") + "STONE.CFG";
}

std::string folderOf(const char *imageName) {
    const char *const slash = std::strrchr(imageName, '/');
    if (slash == nullptr) {
        return "";
    }
    return std::string(imageName, static_cast<std::size_t>(slash - imageName) + 1);
}

} // namespace

std::string stoneLogLine(const char *imageName, const SavedImageRecord &s) {
    const char *const slash = std::strrchr(imageName, '/');
    const std::string file = slash == nullptr ? imageName : slash + 1;
    const std::string stone = std::to_string(s.stone);
    if (!s.rendered) {
        return std::string("# ")
            .append(file)
            .append(": saved before any render, an empty image (stone ")
            .append(stone)
            .append(")");
    }
    const bool preview = s.preview;
    std::string line = std::string(renderCommandName) + " --config " + shellWord(configPath()) +
                       " --stone " + stone + " --view " + viewText(s.view);
    if (preview) {
        line += " --preview";
    }
    // A name beginning with a dash would read as an option.
    line += ' ';
    line += shellWord(file[0] == '-' ? std::string("./").append(file) : file);
    line += preview ? " # preview of stone " : " # full render of stone ";
    return line + stone;
}

void recordSave(const char *imageName, const SavedImageRecord &image) {
    const std::string path = folderOf(imageName) + stoneLogName;
    // Other programs may save in the same folder at the same moment: appendLine's locked write
    // keeps every line whole. A link under the name counts as no log and is never written through.
    const std::string line = stoneLogLine(imageName, image) + "\n";
    const int error = appendLine(path.c_str(), line.data(), line.size());
    if (error != 0 && error != ECANCELED) {
        std::printf("Save of \"%s\" not recorded in %s: %s \n", printable(imageName).c_str(),
                    printable(path).c_str(), fileErrorText(error));
    }
}

} // namespace params
